/*
 * Draws an on/off switch on top of QAbstractButton, which holds the checked state and handles
 * clicks and keys. The size chosen at construction fixes the track, and sizeHint adds room around
 * it for the focus ring. Painting goes from back to front: track, knob edge, knob, then ring.
 */
#include "ui/theme/ToggleSwitch.h"

#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

ToggleSwitch::ToggleSwitch(QWidget* parent, Size size) : QAbstractButton(parent), m_size(size)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return trackSize() + QSize(2 * ringRoom, 2 * ringRoom);
}

QSize ToggleSwitch::trackSize() const
{
    switch (m_size) {
    case Size::small:
        return {32, 18};
    case Size::regular:
        break;
    case Size::large:
        return {44, 25};
    }
    // The regular size breaks out of the switch to arrive here.
    return {38, 22};
}

bool ToggleSwitch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QSizeF size = trackSize();
    const QRectF track(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    const qreal radius = track.height() / 2.0;

    // Off, the track is as faint as still tells where the switch is (3:1), as a field's edge is.
    QColor fill = isChecked() ? Palette::accent() : Look::fieldEdge(pal);
    // Scales the alpha the fill already has, so a translucent edge colour fades in proportion.
    if (!isEnabled())
        fill = Palette::withAlpha(fill, fill.alphaF() * 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    // At the regular size the knob is 22 - 4 = 18 wide, so its left edge sits 2 from the track's
    // left when off and 38 - 2 - 18 = 18 when on.
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    painter.setBrush(QColor(0, 0, 0, 40)); // a soft edge under the knob
    // Half a pixel larger all round and half a pixel lower, so it shows one pixel below the knob
    // and none above.
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    QColor knobColor = Qt::white;
    if (!isEnabled())
        knobColor.setAlphaF(0.7);
    painter.setBrush(knobColor);
    painter.drawEllipse(knobRect);

    if (hasFocus()) {
        // Two whole pixels wide, a pixel clear of the track.
        painter.setPen(QPen(Look::focusRing(palette()), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles this outline, covering 1 to 3 pixels outside the track; ringRoom must
        // leave at least 3 or the ring is clipped.
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}
