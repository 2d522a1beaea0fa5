#include "ui/theme/AppStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace {
constexpr int scrollBarWidth = 10;

// The edge of a control in the field edge colour, fainter while it is disabled.
QColor controlEdge(const QStyleOption* option)
{
    const QColor edge = Look::fieldEdge(option->palette);
    return option->state & QStyle::State_Enabled ? edge : Palette::withAlpha(edge, edge.alphaF() * 0.5);
}

// An edge `width` pixels wide just inside `rect`, its corners rounded like Fusion's controls.
void drawEdge(QPainter* painter, const QRectF& rect, const QColor& color, int width)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, width));
    painter->setBrush(Qt::NoBrush);
    const qreal inset = width / 2.0;
    painter->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), 2, 2);
    painter->restore();
}

// A check box's box: the base colour edged in the field edge, its mark in the text colour (Fusion
// edges it in the window colour a little darker, which vanishes on a dark window).
void drawCheckBox(QPainter* painter, const QStyleOption* option)
{
    const QPalette& palette = option->palette;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = palette.color(QPalette::Base);
    if (option->state & QStyle::State_Sunken) // pressed
        fill = Palette::over(Palette::withAlpha(palette.color(QPalette::Text), 0.08), fill);
    painter->setBrush(fill);
    painter->setPen(QPen(controlEdge(option), 1));
    painter->drawRoundedRect(box, 2, 2);
    if (option->state & (QStyle::State_On | QStyle::State_NoChange)) {
        const qreal side = box.width();
        QPainterPath mark;
        if (option->state & QStyle::State_NoChange) {
            mark.moveTo(box.left() + side * 0.25, box.center().y());
            mark.lineTo(box.right() - side * 0.25, box.center().y());
        } else {
            mark.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
            mark.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
            mark.lineTo(box.left() + side * 0.78, box.top() + side * 0.3);
        }
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(palette.color(QPalette::Text), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(mark);
    }
    painter->restore();
}

// A push button's or a drop-down's panel: Fusion raises it in a gradient lighter than the button
// colour and outlines it in the window colour a little darker, which fades into a dark window; ours is
// the button fill edged in the field edge, which stands out from both.
void drawPanel(QPainter* painter, const QStyleOption* option)
{
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool pressed = option->state & (QStyle::State_Sunken | QStyle::State_On);
    const bool hovered = enabled && (option->state & QStyle::State_MouseOver);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Look::buttonFill(option->palette, hovered, pressed));
    painter->setPen(QPen(controlEdge(option), 1));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::install()
{
    QApplication::setStyle(new AppStyle);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    // Transient bars: drawn over the content while it scrolls, with no arrow buttons.
    if (hint == SH_ScrollBar_Transient)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ScrollBarExtent)
        return scrollBarWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // Fusion edges a text field in the window colour a little darker, which all but vanishes on a
    // dark window, and marks focus in a pale accent: ours are the field edge and the focus ring. A
    // field of several lines is framed as a panel: the same edge and ring.
    if (element == PE_FrameLineEdit || (element == PE_Frame && Focus::isTextField(widget))) {
        const bool focused = option->state & State_HasFocus;
        drawEdge(painter, QRectF(option->rect),
                 focused ? Look::focusRing(option->palette) : Look::fieldEdge(option->palette), 1);
        return;
    }
    // Fusion marks keyboard focus on a button or a drop-down by drawing its outline in a pale
    // accent, and on a check box its box's edge and a paler frame around its words: ours are the
    // outline and the frame drawn in the focus ring.
    const bool keyboardFocus =
        (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    if (element == PE_FrameFocusRect) {
        if (option->state & State_KeyboardFocusChange) // as Fusion: not after a click
            drawEdge(painter, QRectF(option->rect), Look::focusRing(option->palette), 1);
        return;
    }
    if (element == PE_IndicatorCheckBox) {
        // The ring around the words marks keyboard focus; the box keeps its own edge.
        drawCheckBox(painter, option);
        return;
    }
    if (element == PE_IndicatorRadioButton && keyboardFocus) {
        // The ring around the words marks it; the box keeps its own edge.
        drawUnfocused(element, option, painter, widget);
        return;
    }
    if (element == PE_PanelButtonCommand) {
        drawPanel(painter, option);
        if (keyboardFocus)
            drawEdge(painter, QRectF(option->rect), Look::focusRing(option->palette), 2);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    // Fusion frames a tab's title in its pale focus mark without asking this style: the title is
    // drawn unfocused and framed here.
    if (element == CE_TabBarTabLabel && (option->state & State_HasFocus)) {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            QStyleOptionTab unfocused(*tab);
            unfocused.state &= ~State_HasFocus;
            QProxyStyle::drawControl(element, &unfocused, painter, widget);
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(*tab);
            // A pixel of the tab's own fill between the ring and the light line along the tab's edge.
            const int inset = 2 + proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
            frame.rect = tab->rect.adjusted(inset, inset, -inset, -inset);
            proxy()->drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::drawUnfocused(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // Fusion reads these elements from a button's option: a copy keeps its kind.
    const auto draw = [&](auto unfocused) {
        unfocused.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(element, &unfocused, painter, widget);
    };
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
        draw(QStyleOptionButton(*button));
    else
        draw(QStyleOption(*option));
}
