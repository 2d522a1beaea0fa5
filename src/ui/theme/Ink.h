#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

// A colour named by its part in the look rather than by its value: a role of the palette in force
// at an opacity (the text, and its secondary and tertiary strengths), or a fixed colour (a tint, white
// on the accent). Whatever is drawn in an ink is read again when the palette changes, so switching
// between light and dark while running reaches every label and symbol.
class Ink {
public:
    Ink(QPalette::ColorRole role = QPalette::WindowText, qreal alpha = 1.0) : m_role(role), m_alpha(alpha) {}
    Ink(const QColor& fixed) : m_fixed(fixed) {}
    Ink(Qt::GlobalColor fixed) : m_fixed(QColor(fixed)) {}

    static Ink primary() { return Ink(QPalette::WindowText); }
    // The text faded to its secondary and tertiary strengths, never below what small text needs to
    // read on the window (Look::secondaryText, Look::tertiaryText).
    static Ink secondary();
    static Ink tertiary();
    // Words in a signal colour: `color` as dark (or light) as reads on the window; symbols drawn in
    // this ink keep it as it is.
    static Ink readable(const QColor& color);

    QColor in(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active) const;
    bool operator==(const Ink& other) const = default;

private:
    std::optional<QColor> m_fixed;
    QPalette::ColorRole m_role = QPalette::WindowText;
    qreal m_alpha = 1.0;
    QColor (*m_readable)(const QPalette&) = nullptr; // a faded text that keeps its contrast
    bool m_readableOnWindow = false;                 // a fixed colour made to read on the window
};

namespace Inks {

// The palette a widget takes from its surroundings (its parent's, or the application's for a
// window), before any colour set on the widget itself.
QPalette surrounding(const QWidget* widget);

// Runs `apply` now and again whenever the palette of `widget` changes. A later call with the same
// `key` replaces the earlier one.
void follow(QWidget* widget, const QString& key, std::function<void()> apply);

// Colours `role` of the widget's palette (its text, for a label) in `ink` taken from its surroundings.
void setColor(QWidget* widget, const Ink& ink, QPalette::ColorRole role = QPalette::WindowText);

// A style sheet on `widget` that is read again when the palette changes: the colours a sheet names
// with palette(...), and those Qt gives the widget's text, are otherwise fixed when it is set.
void setStyleSheet(QWidget* widget, const QString& sheet);

// A symbol as an icon whose colour is read from the application's palette whenever it is drawn, at
// the size asked for (sharp at any scale); disabled icons take the disabled colours.
QIcon icon(const QString& symbol, const Ink& ink, int side = 16);

// A label showing a symbol `side` points square in `ink`, following palette changes.
void setSymbol(QLabel* label, const QString& symbol, const Ink& ink, int side);

} // namespace Inks
