#include "ui/root/GlassPanel.h"

#include "ui/theme/Look.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

GlassPanel::GlassPanel(qreal radius, qreal shadowOpacity, qreal shadowBlur, qreal shadowOffset, QWidget* parent)
    : QWidget(parent), m_radius(radius)
{
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(255 * shadowOpacity)));
    shadow->setBlurRadius(shadowBlur);
    shadow->setOffset(0, shadowOffset);
    setGraphicsEffect(shadow);
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_radius < 0 ? area.height() / 2 : m_radius;
    Look::fillGlass(painter, Look::roundedRect(area, radius), palette());
}
