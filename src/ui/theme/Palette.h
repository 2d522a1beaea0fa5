#pragma once

#include <QColor>
#include <QLinearGradient>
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

} // namespace Palette
