/*
 * Wraps a layout's items into rows, filling each row as far as it goes. The rule stands twice, in
 * static functions that see only sizes: measure() gives the height for a width, place() the
 * rectangles. Qt asks heightForWidth() first and then calls setGeometry(), so both functions must
 * break rows at the same items, or the height reserved would not fit the rows placed.
 */
#include "ui/theme/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() gives the item up to its caller and returns null once the list is empty, which ends
    // the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// Three 50 by 20 items in width 110 with spacing 6: the second ends at 106 and stays, the third
// would end at 162 and wraps, so the height is 20 + 6 + 20 = 46. No items give 0.
int FlowLayout::measure(const QList<QSize>& sizes, int width, int spacing)
{
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize& size : sizes) {
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}

QList<QRect> FlowLayout::place(const QList<QSize>& sizes, const QRect& bounds, int spacing)
{
    QList<QRect> rects;
    int x = bounds.left(), y = bounds.top(), rowHeight = 0;
    // Not bounds.right(), which is one less and would wrap an item that fits exactly.
    const int maxX = bounds.left() + bounds.width();
    for (const QSize& size : sizes) {
        if (x + size.width() > maxX && x > bounds.left()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        rects.append(QRect(QPoint(x, y), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return rects;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSize> FlowLayout::sizes() const
{
    QList<QSize> result;
    for (QLayoutItem* item : m_items)
        result.append(item->sizeHint());
    return result;
}

QSize FlowLayout::sizeHint() const
{
    // An open proposal measures against 400 points.
    return QSize(400, measure(sizes(), 400, spacing()));
}

QSize FlowLayout::minimumSize() const
{
    int width = 0;
    for (const QSize& size : sizes())
        width = std::max(width, size.width());
    // Only the widest item limits the width; the height depends on the width and comes from
    // heightForWidth().
    return QSize(width, 0);
}

int FlowLayout::heightForWidth(int width) const
{
    return measure(sizes(), width, spacing());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QRect> rects = place(sizes(), rect, spacing());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(rects.at(i));
}
