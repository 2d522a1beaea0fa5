#include "ui/views/GlassBar.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/Look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
// The shadow: black at 0.15, radius 14, 6 down. The widget keeps room for it around the capsule.
constexpr int shadowRadius = 14;
constexpr int shadowDown = 6;
} // namespace

GlassBar::GlassBar(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row->setSpacing(10);
    // 10 left and right, 8 top and bottom inside the capsule, plus the shadow's room.
    m_row->setContentsMargins(10 + shadowRadius, 8 + shadowRadius / 2, 10 + shadowRadius,
                              8 + shadowRadius / 2 + shadowDown);
}

void GlassBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(shadowRadius, shadowRadius / 2.0, -shadowRadius,
                                                   -(shadowRadius / 2.0 + shadowDown));
    const qreal radius = capsule.height() / 2;
    // A soft shadow made of a few widening, fading capsules.
    for (int step = shadowRadius; step > 0; step -= 2) {
        const qreal spread = step;
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.15 * (1.0 - qreal(step) / shadowRadius) / 3.0);
        const QRectF r = capsule.adjusted(-spread / 2, -spread / 2 + shadowDown, spread / 2, spread / 2 + shadowDown);
        painter.fillPath(Look::roundedRect(r, r.height() / 2), shade);
    }
    Look::fillGlass(painter, Look::roundedRect(capsule, radius), palette());
}

QToolButton* GlassBar::addButton(const QString& title, const QString& symbol, bool symbolOnly, const QString& help)
{
    auto* button = new QToolButton(this);
    button->setText(title);
    button->setAccessibleName(title);
    button->setIcon(SymbolFont::icon(symbol, palette().color(QPalette::ButtonText), 16));
    button->setToolButtonStyle(symbolOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setFont(Look::font(Look::body));
    m_row->addWidget(button);
    return button;
}

QWidget* GlassBar::addDivider()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(18);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, Look::tertiaryText(palette()));
    line->setPalette(p);
    m_row->addWidget(line);
    return line;
}
