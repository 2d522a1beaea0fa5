/*
 * Paints the heading above the card grid and the message that takes the grid's place, as two
 * widgets that draw their text themselves. In both, set() stores values from CollectionPresenter,
 * passes the words on as accessible text and schedules a repaint, and paintEvent() lays everything
 * out afresh from the stored values. The heading's height depends on how its count line wraps, so
 * heightForWidth() and paintEvent() must use the same fonts, gaps and limit of two lines.
 */
#include "ui/views/CollectionHeader.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// Side of the square symbol tile. Text starts after tile and gap, so a width of 600 leaves 600 -
// 52 - 14 = 534 for it.
constexpr int tile = 52;
constexpr int gap = 14;

} // namespace

CollectionHeader::CollectionHeader(QWidget* parent) : QWidget(parent)
{
    Accessibility::provide("CollectionHeader", &Accessibility::withRole<QAccessible::Heading>);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CollectionHeader::set(const CollectionPresenter::Header& header, qsizetype count)
{
    // Setting equal values again costs no new layout or repaint.
    if (header == m_header && count == m_count)
        return;
    m_header = header;
    m_count = count;
    // The title and count line are painted: a screen reader hears them from here.
    setAccessibleName(BoundedText::cut(m_header.title));
    // countLine() reads m_header and m_count, so both must be assigned before this.
    setAccessibleDescription(BoundedText::cut(countLine()));
    // A new summary can wrap to another number of lines. Without this the layout would keep the
    // old height, as update() only repaints.
    updateGeometry();
    update();
}

QString CollectionHeader::countLine() const
{
    return CollectionPresenter::countLine(m_count, m_header.summary);
}

int CollectionHeader::heightForWidth(int width) const
{
    const QFontMetricsF title(Look::roundedBold(Look::largeTitle));
    const QFont callout = Look::font(Look::callout);
    const qreal textWidth = width - tile - gap;
    const auto lines = BoundedText::wrapped(countLine(), callout, textWidth, 2);
    const qreal height = title.height() + 3 + lines.size() * QFontMetricsF(callout).lineSpacing();
    // At least 64, which leaves 6 above and below the tile. Taller text sets the height, rounded
    // up so that fractional font metrics don't clip the last line: 70.3 becomes 71.
    return int(std::ceil(std::max<qreal>(tile + 12, height)));
}

QSize CollectionHeader::sizeHint() const
{
    return QSize(600, heightForWidth(600));
}

void CollectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = Look::roundedBold(Look::largeTitle);
    const QFont callout = Look::font(Look::callout);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF calloutMetrics(callout);
    const qreal textWidth = width() - tile - gap;
    const QStringList lines = BoundedText::wrapped(countLine(), callout, textWidth, 2);
    const qreal textHeight = titleMetrics.height() + 3 + lines.size() * calloutMetrics.lineSpacing();
    // The taller of tile and text is centred in the widget, and the other is centred against it.
    // With a height of 64 and text 50 high, top is 6, the tile starts at 6 and the text at 7.
    const qreal contentHeight = std::max<qreal>(tile, textHeight);
    const qreal top = (height() - contentHeight) / 2;

    // The tile: the filled symbol on the colour's gradient, casting a coloured shadow.
    const QRectF tileRect(0, top + (contentHeight - tile) / 2, tile, tile);
    // Three faint shapes from large to small overlap into a soft edge. For i = 3 the shape is 64
    // by 62 with radius 21, for i = 1 it is 56 by 54 with radius 17. The tile must be painted
    // after them, since they also cover its area.
    for (int i = 3; i >= 1; --i) {
        const QPainterPath glow = Look::roundedRect(
            tileRect.translated(0, 5).adjusted(-i * 2, -i * 2 + 2, i * 2, i * 2), 15 + i * 2);
        painter.fillPath(glow, Palette::withAlpha(m_header.color, 0.4 / 6));
    }
    const QPainterPath shape = Look::roundedRect(tileRect, 15);
    painter.fillPath(shape, Palette::gradient(m_header.color, tileRect));
    SymbolFont::draw(painter, tileRect, SymbolFont::filled(m_header.symbol), Qt::white, 26);

    const qreal x = tile + gap;
    qreal y = top + (contentHeight - textHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(palette().color(QPalette::WindowText));
    // The title stays on one line and is elided, so only the count line affects the height.
    painter.drawText(QRectF(x, y, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     BoundedText::elided(m_header.title, titleMetrics, textWidth));
    y += titleMetrics.height() + 3;
    painter.setFont(callout);
    painter.setPen(Look::secondaryText(palette()));
    for (const QString& line : lines) {
        painter.drawText(QRectF(x, y, textWidth, calloutMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += calloutMetrics.lineSpacing();
    }
}

EmptyStateView::EmptyStateView(QWidget* parent) : QWidget(parent)
{
    Accessibility::provide("EmptyStateView", &Accessibility::withRole<QAccessible::StaticText>);
    setAttribute(Qt::WA_TranslucentBackground);
}

void EmptyStateView::set(bool searching, const QString& title)
{
    m_state = CollectionPresenter::emptyState(searching, title);
    setAccessibleName(m_state.label);
    setAccessibleDescription(m_state.description);
    update();
}

void EmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont label = Look::font(17, QFont::Bold);
    const QFont description = Look::font(Look::body);
    const QFontMetricsF labelMetrics(label);
    // At most 420 wide, otherwise 20 free on each side: a view 400 wide gives 360, one 800 wide
    // gives 420 starting at 190.
    const qreal width = std::min<qreal>(420, this->width() - 40);
    const QStringList lines = BoundedText::wrapped(m_state.description, description, width, 3);
    const qreal descriptionLine = QFontMetricsF(description).lineSpacing();
    // Must add up the same heights and gaps by which y advances below, or the block is no longer
    // centred. The description adds up to three lines.
    const qreal total = 48 + 14 + labelMetrics.height() + 6 + lines.size() * descriptionLine;
    qreal y = (height() - total) / 2;
    const qreal left = (this->width() - width) / 2;
    SymbolFont::draw(painter, QRectF(left, y, width, 48), m_state.symbol, Look::secondaryText(palette()), 48);
    y += 48 + 14;
    painter.setFont(label);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(left, y, width, labelMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     BoundedText::elided(m_state.label, labelMetrics, width));
    y += labelMetrics.height() + 6;
    painter.setFont(description);
    painter.setPen(Look::secondaryText(palette()));
    for (const QString& line : lines) {
        painter.drawText(QRectF(left, y, width, descriptionLine),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += descriptionLine;
    }
}
