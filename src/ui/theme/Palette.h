#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>
#include <QString>

#include <array>

// The twelve category colours, the colour of a web host and the system colours the windows use.
namespace Palette {

constexpr int count = 12;

// In this order: stored category colour indices refer to it.
const std::array<QColor, count>& colors();
// The colour at ((index mod 12) + 12) mod 12: every integer is accepted.
int wrappedIndex(qint64 index);
QColor color(qint64 index);
// FNV-1a 64 over the host's UTF-8 bytes, unchanged, modulo 12.
quint64 hostHash(const QString& host);
int hostIndex(const QString& host);
QColor hostColor(const QString& host);

QColor accent();
QColor yellow();
QColor teal();
QColor gray();
QColor red();
QColor orange();
QColor green();

// The standard gradient of a colour: a little lighter at the top, the colour at the bottom.
QLinearGradient gradient(const QColor& color, const QRectF& rect);
// `color` mixed with black by `amount` (0 to 1) in a perceptual space (OKLab).
QColor mixedWithBlack(const QColor& color, double amount);
// The colour at another opacity.
QColor withAlpha(QColor color, double alpha);
// `top` painted over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom);
// The contrast ratio of two opaque colours (WCAG 2), from 1 to 21.
double contrastRatio(const QColor& first, const QColor& second);

// A category chip is its colour at this opacity behind text and symbol in the colour. Where that
// text would be hard to read on `surface` (a pale cyan on its own pale tint), chipText gives the
// colour darkened or lightened until it reaches the contrast small text needs (WCAG AA).
inline constexpr double chipTintOpacity = 0.14;
inline constexpr double chipTextContrast = 4.6; // AA for small text is 4.5
QColor chipBackground(const QColor& color, const QColor& surface);
QColor chipText(const QColor& color, const QColor& surface);
// The same where the chip may sit on any of `surfaces` (a row over the drifting backdrop): its text
// reads on its tint over each.
QColor chipText(const QColor& color, const QList<QColor>& surfaces);
// `color`, darkened (on a light background) or lightened (on a dark one) as little as it takes to
// read on the opaque `background` at `contrast`.
QColor readableOn(const QColor& color, const QColor& background, double contrast = chipTextContrast);
// The same on every one of `backgrounds`, all light or all dark (as the first one is).
QColor readableOn(const QColor& color, const QList<QColor>& backgrounds, double contrast = chipTextContrast);

} // namespace Palette
