/*
 * Measures and paints the rounded chips of categories and tags, and offers them as widgets. Sizes
 * and painting take font and padding from the same metrics functions, so a chip's reported size
 * matches what is drawn. ChipPainter draws onto a given painter and keeps measured sizes in
 * caches; CategoryChip and TagChip size and paint themselves through it. A TagChip given a
 * callback also has a remove mark: the mouse, the keyboard and the accessible button all end in
 * remove(), and removeRect() tells where the mark is and whether there is one.
 */
#include "ui/theme/Chips.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The padding lies on both sides, so a chip is twice padX wider and twice padY higher than its
// content.
struct ChipMetrics {
    QFont font;
    qreal padX, padY;
};

ChipMetrics categoryMetrics(bool compact)
{
    return {Look::font(compact ? Look::caption2 : Look::caption, QFont::DemiBold), compact ? 7.0 : 9.0,
            compact ? 3.0 : 4.0};
}

ChipMetrics tagMetrics(bool compact)
{
    return compact ? ChipMetrics{Look::font(Look::caption2, QFont::DemiBold), 6, 2}
                   : ChipMetrics{Look::font(Look::callout, QFont::Medium), 9, 4};
}

constexpr qreal itemSpacing = 3;
constexpr qreal tagTintOpacity = 0.13;
// Measuring, painting, the click area and the focus ring all place the remove mark by this side;
// they move together when it changes.
constexpr qreal removeSide = 8;
// A chip's text never grows wider: a longer name or tag is elided.
constexpr qreal maxTextWidth = 240;

// A chip's text as drawn, and its width.
struct Fitted {
    QString text;
    qreal width;
};
Fitted fitted(const QString& text, const QFontMetricsF& metrics)
{
    // The width is that of the elided text, not of the whole one, so what follows the text in a
    // chip starts right after what is drawn.
    const QString shown = BoundedText::elided(text, metrics, maxTextWidth);
    return {shown, metrics.horizontalAdvance(shown)};
}

// The least a chip shows of a text: the whole of it when that is short, else its first
// leastCharacters characters (spaces aside, so "Web Development" keeps "Web D") and "…".
QString leastShown(const QString& text)
{
    // The last unit is left out of the count because it is the ellipsis. This holds only for a
    // text that was cut, which is why the loop below compares with the whole text first; that test
    // also ends it for an empty text.
    const auto counted = [](const QString& cut) {
        return std::count_if(cut.cbegin(), cut.cend() - 1, [](QChar c) { return !c.isSpace(); });
    };
    QString cut;
    // Each round keeps one more character, until enough of them are not spaces. The upper bound
    // ends the search in a text made mostly of spaces, which then keeps fewer visible characters.
    for (qsizetype characters = ChipPainter::leastCharacters; characters <= 4 * ChipPainter::leastCharacters;
         ++characters) {
        cut = BoundedText::cut(text, characters);
        if (cut == text || counted(cut) >= ChipPainter::leastCharacters)
            break;
    }
    return cut;
}

// The room a category chip `width` wide leaves its name: after its padding and its symbol.
qreal categoryTextRoom(const ChipMetrics& m, const QFontMetricsF& metrics, qreal width)
{
    // The 4 is the gap between symbol and name. The added pixel makes up for the rounding of the
    // chip's size: with a line height of 16, padding of 9 and a name 40.4 wide, the chip measures
    // 78.4 and is rounded to 78; without the pixel the room would be 40 and the name would be
    // elided in its own full-size chip.
    return std::max<qreal>(0, width - 2 * m.padX - metrics.height() - 4) + 1;
}

// A chip's text as it shows in `room` pixels: whole, or cut to fit with "…".
QString shownIn(const QString& text, const QFontMetricsF& metrics, qreal room)
{
    QString shown = BoundedText::elided(text, metrics, std::min(room, maxTextWidth));
    // "Home…", not "Home …"
    if (shown != text && shown.endsWith(QChar(0x2026))) {
        // For "Home …" end starts at 5, the place of the ellipsis, and steps back to 4; one unit
        // is then removed from there, which leaves "Home…". A name that fits whole and ends in an
        // ellipsis of its own is left as it is.
        qsizetype end = shown.size() - 1;
        while (end > 0 && shown.at(end - 1).isSpace())
            --end;
        shown.remove(end, shown.size() - 1 - end);
    }
    return shown;
}

// Chip sizes asked for over and over while painting (every card measures its chips), by text and
// density: a text's width in a chip's font holds until the application's font changes.
template <typename Value> class Measured {
public:
    // The value is kept under text and density alone, so measure() must depend on nothing else but
    // the application's font. It runs only when no value is kept.
    template <typename Measure> Value get(const QString& text, bool compact, Measure&& measure)
    {
        const QFont font = QApplication::font();
        if (font != m_font) {
            m_font = font;
            // Both densities are emptied, as the new font makes the values of either stale.
            for (QHash<QString, Value>& values : m_values)
                values.clear();
        }
        QHash<QString, Value>& values = m_values[compact ? 1 : 0];
        if (const auto found = values.constFind(text); found != values.cend())
            return *found;
        // Bounds the memory held: a full table is emptied as a whole and fills again from the
        // texts still being asked for.
        if (values.size() >= 4096)
            values.clear();
        const Value value = measure();
        values.insert(text, value);
        return value;
    }

private:
    QFont m_font;
    QHash<QString, Value> m_values[2];
};

QSize measuredCategorySize(const QString& name, bool compact)
{
    const ChipMetrics m = categoryMetrics(compact);
    const QFontMetricsF metrics(m.font);
    // The symbol takes a square as high as the line of text. In a compact chip with a line height
    // of 14 and a name 50 wide, that gives 14 + 4 + 50 + 14 = 82 by 14 + 6 = 20 pixels.
    const qreal symbol = metrics.height();
    return QSizeF(symbol + 4 + fitted(name, metrics).width + 2 * m.padX, metrics.height() + 2 * m.padY)
        .toSize();
}

QSize measuredTagSize(const QString& tag, const std::optional<QString>& detail, bool compact, bool removable)
{
    const ChipMetrics m = tagMetrics(compact);
    const QFontMetricsF metrics(m.font);
    // The "#" is part of the text that is elided, so it counts towards the width limit. A regular
    // chip whose text is 50 wide and which has a remove mark, but no detail, measures 50 + 3 + 8 +
    // 18 = 79 pixels across.
    qreal width = fitted(QStringLiteral("#") + tag, metrics).width;
    if (detail)
        width += itemSpacing + fitted(*detail, metrics).width;
    if (removable)
        width += itemSpacing + removeSide;
    return QSizeF(width + 2 * m.padX, metrics.height() + 2 * m.padY).toSize();
}

} // namespace

namespace ChipPainter {

QSize categorySize(const QString& name, bool compact)
{
    // One cache for each thread, so it needs no lock.
    thread_local Measured<QSize> sizes;
    return sizes.get(name, compact, [&] { return measuredCategorySize(name, compact); });
}

qreal categoryLeastWidth(const QString& name, bool compact)
{
    thread_local Measured<qreal> widths;
    return widths.get(name, compact, [&] {
        const ChipMetrics m = categoryMetrics(compact);
        const QFontMetricsF metrics(m.font);
        const qreal least = metrics.horizontalAdvance(leastShown(name));
        // Rounded up so that the shortened name fits, then held to the full chip's width, which is
        // rounded to nearest: a short name whose chip measures 78.4 would otherwise get a least
        // width of 79, above its full width of 78.
        return std::min<qreal>(categorySize(name, compact).width(),
                               std::ceil(metrics.height() + 4 + std::min(least, maxTextWidth) + 2 * m.padX));
    });
}

// Uses the same room and the same cut as paintCategory(), so a caller learns exactly the text that
// is painted at this width.
QString categoryShown(const QString& name, bool compact, qreal width)
{
    const ChipMetrics m = categoryMetrics(compact);
    const QFontMetricsF metrics(m.font);
    return shownIn(name, metrics, categoryTextRoom(m, metrics, width));
}

void paintCategory(QPainter& painter, const QRectF& rect, const QString& name, const QString& symbol,
                   const QColor& color, bool compact, const QList<QColor>& surfaces, bool backed)
{
    const ChipMetrics m = categoryMetrics(compact);
    const QFontMetricsF metrics(m.font);
    painter.save();
    // A rectangle narrower than the padding and symbol need would otherwise have them painted
    // beyond its edge.
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A backed chip is filled with a colour worked out for the first surface alone; otherwise a
    // translucent tint lets what lies beneath show through. The ink is chosen for the whole list
    // of surfaces in both cases.
    painter.setBrush(backed ? Palette::chipBackground(color, surfaces.value(0))
                            : Palette::withAlpha(color, Palette::chipTintOpacity));
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    const QColor ink = Palette::chipText(color, surfaces);
    const qreal side = metrics.height();
    SymbolFont::draw(painter, QRectF(rect.left() + m.padX, rect.top() + m.padY, side, side), symbol, ink,
                     side * 0.95);
    painter.setFont(m.font);
    painter.setPen(ink);
    const QRectF text(rect.left() + m.padX + side + 4, rect.top() + m.padY,
                      categoryTextRoom(m, metrics, rect.width()), metrics.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownIn(name, metrics, text.width()));
    painter.restore();
}

QSize tagSize(const QString& tag, const std::optional<QString>& detail, bool compact, bool removable)
{
    // The cache knows only text and density, so a chip with a detail or a remove mark has to be
    // measured afresh: kept there, its size would be handed out for the plain chip of the same
    // tag.
    if (!detail && !removable) { // as every card asks
        thread_local Measured<QSize> sizes;
        return sizes.get(tag, compact, [&] { return measuredTagSize(tag, std::nullopt, compact, false); });
    }
    return measuredTagSize(tag, detail, compact, removable);
}

qreal tagLeastWidth(const QString& tag, bool compact)
{
    thread_local Measured<qreal> widths;
    return widths.get(tag, compact, [&] {
        const ChipMetrics m = tagMetrics(compact);
        const QFontMetricsF metrics(m.font);
        const qreal least = metrics.horizontalAdvance(QStringLiteral("#") + leastShown(tag));
        return std::min<qreal>(tagSize(tag, std::nullopt, compact, false).width(),
                               std::ceil(std::min(least, maxTextWidth) + 2 * m.padX));
    });
}

QString tagShown(const QString& tag, bool compact, qreal width)
{
    const ChipMetrics m = tagMetrics(compact);
    // The spare pixel offsets the rounding in tagSize(), as in categoryTextRoom(): a tag given its
    // full width is not elided.
    return shownIn(QStringLiteral("#") + tag, QFontMetricsF(m.font),
                   std::max<qreal>(0, width - 2 * m.padX) + 1);
}

QColor tagBackground(const QColor& accent, const QColor& surface)
{
    // The tint already blended into the surface, giving the colour that paintTag()'s translucent
    // fill shows there. Both must use the same opacity, or the ink would be chosen against a
    // background that is not the one seen.
    return Palette::over(Palette::withAlpha(accent, tagTintOpacity), surface);
}

QColor tagInk(const QColor& accent, const QColor& surface)
{
    return tagInk(accent, QList<QColor>{surface});
}

// The text lies on the tinted chip, not on the bare surface, so each surface is tinted before the
// readable colour is sought for all of them together.
QColor tagInk(const QColor& accent, const QList<QColor>& surfaces)
{
    QList<QColor> backgrounds;
    for (const QColor& surface : surfaces)
        backgrounds.append(tagBackground(accent, surface));
    return Palette::readableOn(accent, backgrounds);
}

void paintTag(QPainter& painter, const QPointF& topLeft, const QString& tag,
              const std::optional<QString>& detail, bool compact, bool removable, const QColor& accent,
              const QColor& secondary, const QList<QColor>& surfaces, std::optional<qreal> width)
{
    const ChipMetrics m = tagMetrics(compact);
    const QFontMetricsF metrics(m.font);
    QRectF rect(topLeft, QSizeF(tagSize(tag, detail, compact, removable)));
    // A given width can only narrow the chip; a wider one leaves it at its own size.
    if (width)
        rect.setWidth(std::min(rect.width(), *width));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withAlpha(accent, tagTintOpacity));
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.setFont(m.font);
    qreal x = rect.left() + m.padX;
    Fitted text = fitted(QStringLiteral("#") + tag, metrics);
    // The text fitted above is for the full chip. Its width is measured again after the cut, since
    // the detail and the remove mark are placed from it.
    if (width) {
        text.text = tagShown(tag, compact, rect.width());
        text.width = metrics.horizontalAdvance(text.text);
    }
    painter.setPen(tagInk(accent, surfaces));
    painter.drawText(QRectF(x, rect.top() + m.padY, text.width + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.text);
    x += text.width + itemSpacing;
    if (detail) {
        const Fitted shown = fitted(*detail, metrics);
        painter.setPen(secondary);
        painter.drawText(QRectF(x, rect.top() + m.padY, shown.width + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown.text);
        x += shown.width + itemSpacing;
    }
    if (removable)
        SymbolFont::draw(painter, QRectF(x, rect.center().y() - removeSide / 2, removeSide, removeSide),
                         QStringLiteral("xmark"), accent, removeSide + 2);
    painter.restore();
}

} // namespace ChipPainter

namespace {

// A tag chip is text to assistive technology ("#news", its detail as the description); its remove
// mark, when it has one, is a button of its own.
class TagChipAccessible : public QAccessibleWidget {
public:
    explicit TagChipAccessible(TagChip* chip) : QAccessibleWidget(chip, QAccessible::StaticText) {}

    // Gives null for an object that is not a TagChip.
    static QAccessibleInterface* create(QObject* object)
    {
        auto* chip = qobject_cast<TagChip*>(object);
        return chip ? new TagChipAccessible(chip) : nullptr;
    }

    // The child follows removeRect(), so a chip without a callback offers assistive technology no
    // button.
    int childCount() const override { return chip()->removeRect().isEmpty() ? 0 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0 || childCount() == 0)
            return nullptr;
        return m_remove.button(chip(), const_cast<TagChipAccessible*>(this), [this] {
            // The hooks may outlive the chip, so they hold it weakly: present() turns false once
            // the chip is gone.
            QPointer<TagChip> chip = this->chip();
            PaintedButtonAccessible::Hooks hooks;
            hooks.present = [chip] { return chip && !chip->removeRect().isEmpty(); };
            hooks.name = [chip] { return QStringLiteral("Remove tag ") + BoundedText::cut(chip->tag()); };
            hooks.screenRect = [chip] {
                return Accessibility::onScreen(chip, chip->removeRect().toAlignedRect());
            };
            hooks.press = [chip] { chip->remove(); };
            hooks.focused = [chip] { return chip && chip->hasFocus(); };
            return hooks;
        });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_remove.indexOf(child); }
    // The chip takes the keyboard focus for its remove mark.
    QAccessibleInterface* focusChild() const override { return chip()->hasFocus() ? child(0) : nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return PaintedButtonSlot::hit(child(0), x, y);
    }

private:
    TagChip* chip() const { return static_cast<TagChip*>(widget()); }
    PaintedButtonSlot m_remove;
};

} // namespace

CategoryChip::CategoryChip(QString name, QString symbol, QColor color, bool compact, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_symbol(std::move(symbol)), m_color(color),
      m_compact(compact)
{
    Accessibility::provide("CategoryChip", &Accessibility::withRole<QAccessible::StaticText>);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The name is painted: a screen reader reads it from here.
    setAccessibleName(BoundedText::cut(m_name));
}

QSize CategoryChip::sizeHint() const
{
    return ChipPainter::categorySize(m_name, m_compact);
}

void CategoryChip::setSurface(std::optional<QColor> surface)
{
    // An unchanged surface causes no repaint. Passing no surface goes back to the palette's window
    // colour, which surface() reads at each call and which so follows a change of palette.
    if (m_surface == surface)
        return;
    m_surface = std::move(surface);
    update();
}

QColor CategoryChip::surface() const
{
    return m_surface.value_or(palette().color(QPalette::Window));
}

QColor CategoryChip::ink() const
{
    return Palette::chipText(m_color, surface());
}

void CategoryChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painted at the chip's own size from the top left corner, whatever size the widget was given.
    ChipPainter::paintCategory(painter, QRectF(QPointF(0, 0), ChipPainter::categorySize(m_name, m_compact)),
                               m_name, m_symbol, m_color, m_compact, {surface()});
}

TagChip::TagChip(QString tag, std::optional<QString> detail, bool compact, std::function<void()> onRemove,
                 QWidget* parent)
    : QWidget(parent), m_tag(std::move(tag)), m_detail(std::move(detail)), m_compact(compact),
      m_onRemove(std::move(onRemove))
{
    Accessibility::provide("TagChip", &TagChipAccessible::create);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("#") + BoundedText::cut(m_tag));
    if (m_detail)
        setAccessibleDescription(BoundedText::cut(*m_detail));
    // Tab reaches the remove mark; a click elsewhere on the chip does not take the focus.
    if (m_onRemove)
        setFocusPolicy(Qt::TabFocus);
}

void TagChip::remove()
{
    // Calling an empty std::function throws, so a chip without a callback ignores the request.
    if (m_onRemove)
        m_onRemove();
}

QSize TagChip::sizeHint() const
{
    return ChipPainter::tagSize(m_tag, m_detail, m_compact, bool(m_onRemove));
}

QRectF TagChip::removeRect() const
{
    // The empty rectangle stands for "no remove mark": it contains no point, so the mouse and
    // tooltip handlers need no test of their own for it.
    if (!m_onRemove)
        return {};
    // The same values as padX in tagMetrics(); they have to change together, or the click area and
    // the ring drift away from the painted mark.
    const qreal pad = m_compact ? 6 : 9;
    // The area is larger than the mark so that it is easy to hit: the full height, and from 2
    // pixels before the mark to the chip's right edge. In a regular chip 100 wide it starts at 81
    // and is 19 wide; a compact one has 16.
    return QRectF(width() - pad - removeSide - 2, 0, removeSide + pad + 2, height());
}

void TagChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ChipPainter::paintTag(painter, QPointF(0, 0), m_tag, m_detail, m_compact, bool(m_onRemove),
                          Palette::accent(), Look::secondaryText(palette()),
                          {palette().color(QPalette::Window)});
    if (hasFocus() && m_onRemove) {
        // A ring around the remove mark alone: it is what Space or Return presses.
        const qreal pad = m_compact ? 6 : 9;
        // In a regular chip 100 wide the mark spans 83 to 91, so its centre is at 87. The ring of
        // radius 5.5 begins at 81.5, while the text ends about 3 pixels before the mark, near 80.
        const QPointF mark(width() - pad - removeSide / 2, height() / 2.0);
        const qreal radius = removeSide / 2 + 1.5; // clear of the mark and of the text before it
        QPainterPath ring;
        ring.addEllipse(mark, radius, radius);
        Focus::drawRing(painter, ring, palette());
    }
}

void TagChip::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!m_onRemove)
        return;
    // The focus is the remove mark's (what Space presses): a screen reader hears that button, told
    // once Qt has told the focus of the chip itself.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call is queued, and the focus may have moved on before it runs. With the chip as
            // its context, Qt drops the call if the chip is destroyed first.
            if (!hasFocus())
                return;
            QAccessibleEvent focus(this, QAccessible::Focus);
            // Child 0 is the remove button that TagChipAccessible gives.
            focus.setChild(0);
            QAccessible::updateAccessibility(&focus);
        },
        Qt::QueuedConnection);
}

void TagChip::keyPressEvent(QKeyEvent* event)
{
    const bool space = event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier;
    if (m_onRemove && (space || Focus::isReturn(event))) {
        remove();
        return;
    }
    // Other keys, and Space with a modifier, go to the base class, which leaves them to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

void TagChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onRemove && event->button() == Qt::LeftButton && removeRect().contains(event->position()))
        remove();
}

bool TagChip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (removeRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Remove #") + BoundedText::cut(m_tag), this);
        else
            QToolTip::hideText();
        // Reported as handled in both cases, so QWidget shows no tooltip of its own. Away from the
        // mark, a tooltip still open is hidden.
        return true;
    }
    return QWidget::event(event);
}
