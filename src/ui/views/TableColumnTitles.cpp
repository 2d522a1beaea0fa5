#include "ui/views/TableColumnTitles.h"

#include "ui/theme/Accessibility.h"
#include "ui/theme/Look.h"

#include <QKeyEvent>
#include <QPainter>

TableColumnTitles::TableColumnTitles(std::function<bool(int)> sorts, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_sorts(std::move(sorts))
{
    Accessibility::provide("TableColumnTitles", &Accessibility::withRole<QAccessible::ColumnHeader>);
    // A Tab stop; a click sorts and leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral("Left and Right choose a column; Space sorts by it."));
    connect(this, &QHeaderView::sortIndicatorChanged, this, [this](int section) {
        if (m_sorts(section))
            setFocusedSection(section); // the title clicked is where the keys go on from
        updateHeard();
    });
    connect(this, &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_sorts(section))
            setFocusedSection(section);
    });
    updateHeard();
}

QString TableColumnTitles::heardTitle(int section) const
{
    QString title =
        model() ? model()->headerData(section, orientation(), Qt::DisplayRole).toString() : QString();
    if (isSortIndicatorShown() && sortIndicatorSection() == section)
        title += sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral(", sorted ascending")
                                                            : QStringLiteral(", sorted descending");
    return title;
}

void TableColumnTitles::setModel(QAbstractItemModel* model)
{
    QHeaderView::setModel(model);
    updateHeard();
}

void TableColumnTitles::updateHeard()
{
    // A new name is announced (Qt tells assistive technology of every change of it).
    setAccessibleName(heardTitle(m_focused));
}

void TableColumnTitles::setFocusedSection(int section)
{
    if (section == m_focused)
        return;
    const int previous = m_focused;
    m_focused = section;
    updateSection(previous);
    updateSection(section);
    updateHeard();
}

void TableColumnTitles::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Ctrl+Tab leaves, as from any control that keeps Tab for itself.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Along the titles as they stand on screen, right to left too, passing those that do not sort.
        const bool forward = (key == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        for (int visual = visualIndex(m_focused) + (forward ? 1 : -1); visual >= 0 && visual < count();
             visual += forward ? 1 : -1) {
            const int section = logicalIndex(visual);
            if (!isSectionHidden(section) && m_sorts(section)) {
                setFocusedSection(section);
                break;
            }
        }
        return;
    }
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit sectionClicked(m_focused);
        return;
    }
    // Nothing else passes on to the rows below: Delete or Return there would act on bookmarks the
    // person does not have in view as focused.
    event->accept();
}

void TableColumnTitles::focusInEvent(QFocusEvent* event)
{
    QHeaderView::focusInEvent(event);
    if (!m_sorts(m_focused) && m_sorts(sortIndicatorSection()))
        setFocusedSection(sortIndicatorSection());
    viewport()->update();
}

void TableColumnTitles::focusOutEvent(QFocusEvent* event)
{
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

void TableColumnTitles::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!hasFocus() || logicalIndex != m_focused)
        return;
    painter->save();
    painter->setClipRect(rect); // the style leaves a clip of its own behind
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Look::focusRing(palette()), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}
