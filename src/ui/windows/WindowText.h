#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Labels of the secondary windows: plain text in a design text style and a tone that follows the
// window's palette (light or dark) whenever it changes.
namespace WindowText {

enum class Tone { primary, secondary, tertiary, accent, orange, red, green };

// A plain-text label; `wraps` lets it take as many lines as it needs.
QLabel* label(const QString& text, qreal pixelSize, QFont::Weight weight = QFont::Normal,
              Tone tone = Tone::primary, bool wraps = false, QWidget* parent = nullptr);
void setTone(QLabel* label, Tone tone);
// Colours every label under `root` by its tone from root's palette; windows call it when their
// palette changes.
void applyTones(QWidget* root);
// The icon of a symbol for a label in that tone.
void setSymbol(QLabel* label, const QString& symbol, int side, Tone tone);

} // namespace WindowText
