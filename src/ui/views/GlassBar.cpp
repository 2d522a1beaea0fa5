/*
 * Lays out buttons and dividers in a row on a painted glass capsule, and drops button titles when
 * the row is too wide. addButton() and addDivider() append in the order they are called.
 * fitWidth() compares the size hint with the given width and lets setCompact() restyle the
 * buttons. The contents margins hold the shadow, so the capsule fills only contentsRect().
 */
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
constexpr qreal shadowOpacity = 0.15;
} // namespace

GlassBar::GlassBar(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row->setSpacing(10);
    // 10 left and right, 8 top and bottom inside the capsule, plus the shadow's room.
    setContentsMargins(Look::shadowMargins(shadowRadius, shadowDown));
    m_row->setContentsMargins(10, 8, 10, 8);
}

// Only the shadow's room; the padding inside the capsule belongs to the row's layout.
QMargins GlassBar::shadowMargins() const
{
    return contentsMargins();
}

void GlassBar::fitWidth(int width)
{
    // The full width can only be measured with the titles showing, so a compact bar expands first
    // and shrinks again if it is too wide.
    if (m_compact) {
        // Would the titles fit again?
        setCompact(false);
        if (sizeHint().width() > width)
            setCompact(true);
    } else if (sizeHint().width() > width) {
        setCompact(true);
    }
}

void GlassBar::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_row->setSpacing(compact ? 4 : 10);
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // Buttons with a symbol and a title lose the title; the title stays their accessible name.
        if (button->icon().isNull())
            continue;
        // Marks the buttons whose title was taken away, so that expanding gives titles back to
        // these and leaves symbol-only buttons alone.
        const QVariant titled = button->property("tidewellTitled");
        if (compact && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
            button->setProperty("tidewellTitled", true);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // With the title hidden, the tooltip shows it, unless the button already has help of
            // its own.
            if (button->toolTip().isEmpty())
                button->setToolTip(button->text());
        } else if (!compact && titled.toBool()) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
    // Drops the layout's cached sizes, so the size hint that fitWidth() reads next matches the new
    // button style.
    m_row->invalidate();
    adjustSize();
}

void GlassBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The shadow goes first so that the glass covers its middle. Its radius and offset must be
    // those the constructor reserved margins for, or it would be clipped.
    Look::paintShadow(painter, capsule, -1, shadowOpacity, shadowRadius, shadowDown);
    Look::fillGlass(painter, Look::roundedRect(capsule, capsule.height() / 2), palette());
}

QToolButton* GlassBar::addButton(const QString& title, const QString& symbol, bool symbolOnly,
                                 const QString& help)
{
    // As a direct child, the button is found by setCompact() and deleted with the bar.
    auto* button = new QToolButton(this);
    button->setText(title);
    button->setAccessibleName(title);
    button->setIcon(Inks::icon(symbol, QPalette::ButtonText, 16));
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
    Inks::setColor(line, Ink::tertiary());
    m_row->addWidget(line);
    return line;
}
