/*
 * Paints a glass shape and its shadow inside one widget and lays out message cards on it. The
 * constructor turns the shadow's blur and offset into contents margins, and the rest builds on
 * these: the size helpers add or remove them, and the glass and the card's layout stay inside
 * them.
 */
#include "ui/root/GlassPanel.h"

#include "ui/theme/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

GlassPanel::GlassPanel(qreal radius, qreal shadowOpacity, qreal shadowBlur, qreal shadowOffset,
                       QWidget* parent)
    : QWidget(parent), m_radius(radius), m_shadowOpacity(shadowOpacity), m_shadowBlur(shadowBlur),
      m_shadowOffset(shadowOffset)
{
    setContentsMargins(Look::shadowMargins(shadowBlur, shadowOffset));
}

QSize GlassPanel::glassSizeHint() const
{
    return sizeHint().shrunkBy(contentsMargins());
}

void GlassPanel::setGlassGeometry(const QRect& glass)
{
    setGeometry(glass.marginsAdded(contentsMargins()));
}

void GlassPanel::setGlassWidth(int width)
{
    // The fixed width counts the whole widget, so both shadow margins go on top of the glass's
    // width.
    setFixedWidth(width + contentsMargins().left() + contentsMargins().right());
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height gives the capsule round ends: a contents height of 40 leaves an area 39 high
    // and a radius of 19.5.
    const qreal radius = m_radius < 0 ? area.height() / 2 : m_radius;
    Look::paintShadow(painter, area, radius, m_shadowOpacity, m_shadowBlur, m_shadowOffset);
    Look::fillGlass(painter, Look::roundedRect(area, radius), palette());
}

GlassPanel::MessageLayout GlassPanel::layOutMessage(const QPixmap& symbol, const QString& title,
                                                    const QString& explanation, int trailingWidth)
{
    constexpr int width = 520, padding = 16, spacing = 12, symbolSide = 22;
    MessageLayout layout{};
    // A widget takes one layout, so a panel can call this once.
    layout.row = new QHBoxLayout(this);
    layout.row->setContentsMargins(padding, padding, padding, padding);
    layout.row->setSpacing(spacing);
    layout.row->setAlignment(Qt::AlignTop);
    auto* icon = new QLabel(this);
    icon->setPixmap(symbol);
    layout.row->addWidget(icon, 0, Qt::AlignTop);

    layout.column = new QVBoxLayout;
    layout.column->setSpacing(3);
    auto* headline = new QLabel(title, this);
    headline->setTextFormat(Qt::PlainText);
    headline->setFont(Look::font(Look::headline, QFont::DemiBold));
    layout.column->addWidget(headline);
    layout.explanation = new QLabel(explanation, this);
    layout.explanation->setTextFormat(Qt::PlainText);
    layout.explanation->setWordWrap(true); // never cut off: as many lines as it needs
    layout.explanation->setFont(Look::font(Look::callout));
    Inks::setColor(layout.explanation, Ink::secondary());
    // What the padding, symbol and gap leave of 520: 454 without a trailing widget. A trailing one
    // takes its own width and one more gap.
    layout.explanation->setFixedWidth(width - padding * 2 - symbolSide - spacing -
                                      (trailingWidth > 0 ? trailingWidth + spacing : 0));
    layout.column->addWidget(layout.explanation);
    layout.buttons = new QHBoxLayout;
    layout.buttons->setContentsMargins(0, 4, 0, 0);
    layout.column->addLayout(layout.buttons);
    layout.row->addLayout(layout.column, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return layout;
}
