/*
 * Keeps what a label should look like in dynamic properties of the QLabel itself: its tone and,
 * for a symbol, the name and side. setTone() and setSymbol() store these and paint at once;
 * applyTones() later reads them back to paint the labels below a window again from the window's
 * palette. A label that was never given a tone is passed over.
 */
#include "ui/windows/WindowText.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QLabel>

namespace WindowText {

namespace {

const char* const toneProperty = "tidewellTone";
const char* const symbolProperty = "tidewellSymbol";
const char* const symbolSideProperty = "tidewellSymbolSide";

QColor colour(Tone tone, const QPalette& palette)
{
    switch (tone) {
    case Tone::primary:
        return palette.color(QPalette::WindowText);
    case Tone::secondary:
        return Look::secondaryText(palette);
    case Tone::tertiary:
        return Look::tertiaryText(palette);
    case Tone::accent:
        return Palette::accent();
    case Tone::orange:
        return Palette::orange();
    case Tone::red:
        return Palette::red();
    case Tone::green:
        return Palette::green();
    }
    // Reached only by a value outside the enumeration, which the int stored in a property could
    // hold.
    return palette.color(QPalette::WindowText);
}

void paint(QLabel* label, const QPalette& palette)
{
    const QVariant tone = label->property(toneProperty);
    if (!tone.isValid())
        return;
    const QColor color = colour(Tone(tone.toInt()), palette);
    const QString symbol = label->property(symbolProperty).toString();
    if (!symbol.isEmpty()) {
        const int side = label->property(symbolSideProperty).toInt();
        label->setPixmap(SymbolFont::icon(symbol, color, side).pixmap(side, side));
        return;
    }
    // Words in a signal colour take it as dark (or light) as reads on the window; symbols keep it.
    QPalette own = label->palette();
    own.setColor(QPalette::WindowText, Palette::readableOn(color, palette.color(QPalette::Window)));
    label->setPalette(own);
}

} // namespace

QLabel* label(const QString& text, qreal pixelSize, QFont::Weight weight, Tone tone, bool wraps,
              QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(Look::font(pixelSize, weight));
    result->setWordWrap(wraps);
    setTone(result, tone);
    return result;
}

void setTone(QLabel* label, Tone tone)
{
    label->setProperty(toneProperty, int(tone));
    // The parent's palette comes first because paint() writes its colour into the label's own
    // WindowText: going from red to primary, the label's palette would answer with the old red.
    paint(label, label->parentWidget() ? label->parentWidget()->palette() : label->palette());
}

void applyTones(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        paint(label, root->palette());
}

void setSymbol(QLabel* label, const QString& symbol, int side, Tone tone)
{
    // Both properties must be in place before setTone(), which paints at once and draws a pixmap
    // only if it finds a symbol name.
    label->setProperty(symbolProperty, symbol);
    label->setProperty(symbolSideProperty, side);
    label->setFixedSize(side, side);
    setTone(label, tone);
}

} // namespace WindowText
