#include "ui/theme/GlassButton.h"

#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {
constexpr int iconSpacing = 8;
}

GlassButton::GlassButton(const QString& text, Kind kind, Size size, QWidget* parent)
    : QPushButton(text, parent), m_kind(kind), m_size(size)
{
    setAttribute(Qt::WA_Hover);
    setFont(Look::font(size == Size::large ? Look::body : Look::callout,
                       kind == Kind::prominent ? QFont::DemiBold : QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

int GlassButton::height() const
{
    return m_size == Size::large ? 36 : 28;
}

int GlassButton::padding() const
{
    return m_size == Size::large ? 18 : 12;
}

void GlassButton::setLeading(QWidget* widget)
{
    m_leading = widget;
    widget->setParent(this);
    widget->installEventFilter(this);
    updateGeometry();
}

int GlassButton::leadingWidth() const
{
    return m_leading && !m_leading->isHidden() ? m_leading->width() + iconSpacing : 0;
}

bool GlassButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_leading &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        updateGeometry();
        update();
    }
    return QPushButton::eventFilter(watched, event);
}

QSize GlassButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QString label = text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    const int width = leadingWidth() + metrics.horizontalAdvance(label) + iconRoom(label);
    return {width + 2 * padding(), height()};
}

int GlassButton::iconRoom(const QString& label) const
{
    if (icon().isNull())
        return 0;
    return iconSize().width() + (label.isEmpty() ? 0 : iconSpacing);
}

void GlassButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QPushButton::enterEvent(event);
}

void GlassButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QPushButton::leaveEvent(event);
}

namespace {

// The wash over the glass, black in the light palette and white in the dark one.
QColor wash(const QPalette& palette, double opacity)
{
    return Palette::withAlpha(Look::isDark(palette) ? QColor(255, 255, 255) : QColor(0, 0, 0), opacity);
}

constexpr double pressedWash = 0.12;

} // namespace

QColor GlassButton::surface(const QPalette& palette)
{
    return Palette::over(wash(palette, pressedWash), palette.color(QPalette::Window));
}

void GlassButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    // With keyboard focus the capsule draws in a little: its ring takes the two outermost pixels and a
    // pixel of what is around keeps it apart from the fill, whatever the fill's colour.
    const QRectF area = hasFocus() ? bounds.adjusted(2, 2, -2, -2) : bounds;
    const QPainterPath shape = Look::roundedRect(area, area.height() / 2);
    const bool enabled = isEnabled();
    const bool pressed = isDown();
    QColor ink;
    if (m_kind == Kind::prominent && !enabled) {
        // Unmistakably off: the accent all but grey and faint, the words in the palette's disabled
        // colour.
        QColor fill = Palette::accent().toHsv();
        fill.setHsvF(fill.hsvHueF(), fill.hsvSaturationF() * 0.2f, fill.valueF(), 0.35f);
        painter.fillPath(shape, fill);
        ink = palette().color(QPalette::Disabled, QPalette::ButtonText);
    } else if (m_kind == Kind::prominent) {
        // The accent, as dark as white words need to read on it; under the pointer a shade darker.
        QColor fill = Palette::readableOn(Palette::accent(), Qt::white);
        if (pressed)
            fill = Palette::mixedWithBlack(fill, 0.15);
        else if (m_hovering)
            fill = Palette::mixedWithBlack(fill, 0.07);
        painter.fillPath(shape, fill);
        ink = Qt::white;
    } else {
        if (m_kind == Kind::glass) {
            Look::fillGlass(painter, shape, palette());
            painter.fillPath(shape,
                             wash(palette(), pressed ? pressedWash : (m_hovering && enabled ? 0.07 : 0.03)));
        } else if (pressed || (m_hovering && enabled)) {
            // Borderless: the surface it stands on, washed only under the pointer or pressed.
            painter.fillPath(shape, wash(palette(), pressed ? pressedWash : 0.07));
        }
        ink = palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Look::focusRing(palette()), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Look::roundedRect(bounds, bounds.height() / 2));
    }

    const QFontMetrics metrics(font());
    const QString label = text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    const int textWidth = metrics.horizontalAdvance(label);
    int left = (width() - leadingWidth() - textWidth - iconRoom(label)) / 2;
    if (leadingWidth() > 0) {
        // The leading widget, then the title.
        m_leading->move(left, (QWidget::height() - m_leading->height()) / 2);
        left += leadingWidth();
    }
    painter.setFont(font());
    painter.setPen(ink);
    // The symbol follows the title, as the design's labels put it.
    painter.drawText(QRect(left, 0, textWidth, QWidget::height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    if (!icon().isNull()) {
        const QSize side = iconSize();
        QPixmap pixmap = icon().pixmap(side, enabled ? QIcon::Normal : QIcon::Disabled);
        if (m_kind == Kind::prominent && !enabled) {
            // The symbol white on the accent, off it in the words' disabled colour.
            QPainter tint(&pixmap);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), ink);
        }
        painter.drawPixmap(QPoint(left + textWidth + iconRoom(label) - side.width(),
                                  (QWidget::height() - side.height()) / 2),
                           pixmap);
    }
}
