#include "ui/theme/Look.h"

#include "ui/theme/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QWidget>
#include <QtMath>

#include <array>

namespace Look {

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(weight);
    return result;
}

QFont roundedBold(qreal pixelSize)
{
    return font(pixelSize, QFont::Bold);
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

namespace {

// The window's text colour at `opacity`, or as much more as it takes to reach `contrast` on the
// window colour (the faintest surface text sits on: the base colour sets it off further).
QColor faded(const QPalette& palette, float opacity, double contrast)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    // Painting asks for these colours all the time, and the palette seldom changes.
    struct Known {
        QRgb text, window;
        float opacity;
        QColor result;
    };
    static thread_local std::array<Known, 4> known{};
    static thread_local std::size_t next = 0;
    for (const Known& entry : known)
        if (entry.text == text.rgba() && entry.window == window.rgba() && entry.opacity == opacity &&
            entry.result.isValid())
            return entry.result;
    QColor result = Palette::withAlpha(text, opacity);
    for (int step = 1;
         step <= 100 && Palette::contrastRatio(Palette::over(result, window), window) < contrast; ++step)
        result = Palette::withAlpha(text, std::min(1.0, opacity + step * 0.01));
    known[next] = {text.rgba(), window.rgba(), opacity, result};
    next = (next + 1) % known.size();
    return result;
}

// Small text reads at WCAG AA (4.5:1), with a little to spare for rounding; a control's edge at 3:1.
constexpr double textContrast = 4.6;
constexpr double edgeContrast = 3.1;

} // namespace

QColor secondaryText(const QPalette& palette)
{
    return faded(palette, 0.6f, textContrast);
}

QColor tertiaryText(const QPalette& palette)
{
    return faded(palette, 0.35f, textContrast);
}

QColor fieldEdge(const QPalette& palette)
{
    return faded(palette, 0.15f, edgeContrast);
}

void fillGlass(QPainter& painter, const QPainterPath& shape, const QPalette& palette)
{
    painter.save();
    QColor fill = palette.color(QPalette::Window);
    // Without a blur behind it, a lighter fill lets the text underneath compete with the panel's own.
    fill.setAlphaF(0.9f);
    painter.fillPath(shape, fill);
    QColor border = isDark(palette) ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 170);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(shape);
    painter.restore();
}

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Its own role: inside a button a label would take the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

QLabel* plainLabel(const QString& text, const QFont& font, const Ink& ink, QWidget* parent)
{
    QLabel* label = plainLabel(text, font, parent);
    Inks::setColor(label, ink);
    return label;
}

QScrollArea* transparentScroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on
    return scroll;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    Inks::setColor(line, Ink(QPalette::WindowText, 0.25), QPalette::Window);
    return line;
}

void paintShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal opacity, qreal blur,
                 qreal offset)
{
    // Widening, fading copies of the shape, each adding a little darkness towards the middle.
    painter.save();
    painter.setPen(Qt::NoPen);
    for (qreal spread = blur; spread > 0; spread -= 2) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(float(opacity * (1.0 - spread / blur) / 3.0));
        const QRectF r = shape.adjusted(-spread / 2, -spread / 2 + offset, spread / 2, spread / 2 + offset);
        painter.fillPath(roundedRect(r, radius < 0 ? r.height() / 2 : radius + spread / 2), shade);
    }
    painter.restore();
}

QMargins shadowMargins(qreal blur, qreal offset)
{
    const int side = qCeil(blur / 2) + 1;
    return QMargins(side, std::max(0, side - qFloor(offset)), side, side + qCeil(offset));
}

bool reduceMotion()
{
    return qEnvironmentVariable("TIDEWELL_REDUCE_MOTION") == QLatin1String("1");
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace Look
