/*
 * Draws a scrolling grid of cards on one viewport and turns mouse, keys, tooltips and menus into
 * actions on them. relayout() derives m_layout from the viewport width and the row count;
 * cardRect() maps a row to its rectangle and indexAt() a point back to its row, so painting,
 * hit-testing and scrolling share one geometry. Input becomes calls on the store, whose change
 * signals bring the repaint. Selection and keyboard focus are bookmark ids in the store, while
 * hover and press are row numbers kept here, valid only until the model resets.
 */
#include "ui/views/BookmarkGridView.h"

#include "platform/core/Pasteboard.h"
#include "store/LibraryStore.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/views/BookmarkGridAccessible.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkMenu.h"
#include "ui/views/BulkBarsPresenter.h"
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionHeader.h"
#include "ui/views/SelectionBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>

using namespace CollectionPresenter;

BookmarkGridView::BookmarkGridView(LibraryStore& store, BookmarkGridModel& model, QWidget* parent)
    : QAbstractItemView(parent), m_store(&store), m_model(&model)
{
    Accessibility::provide("BookmarkGridView", &BookmarkGridAccessible::create);
    setModel(&model);
    // Qt's own selection stays off: the selected cards are ids in the store, and the view's
    // selection overrides do nothing.
    setSelectionMode(NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held, and the hover would not follow
    // the pointer.
    setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Bookmarks"));
    verticalScrollBar()->setSingleStep(40);
    // A child of the viewport, which clips it; being a real widget it does not scroll by itself,
    // so relayout() and scrollContentsBy() place it.
    m_header = new CollectionHeader(viewport());

    const auto repaint = [this] { viewport()->update(); };
    connect(&store, &LibraryStore::selectedBookmarksChanged, this, [this] {
        viewport()->update();
        if (QAccessible::isActive()) {
            // Says only that the selection inside the grid changed, without naming a card, so one
            // event serves for a change of many.
            QAccessibleEvent event(this, QAccessible::SelectionWithin);
            QAccessible::updateAccessibility(&event);
        }
    });
    connect(&store, &LibraryStore::keyboardFocusChanged, this, [this] {
        viewport()->update();
        announceFocus();
    });
    connect(&store, &LibraryStore::categoriesChanged, this, repaint);
    connect(&IconMemo::shared(), &IconMemo::loaded, this, repaint);
    // Both members are rows of the old list and would point at other cards in the new one. This is
    // connected after setModel(), so the base class's own reset slot, which queues the layout, has
    // already run when executeDelayedItemsLayout() carries it out through updateGeometries().
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_hovered = -1;
        m_pressedRow = -1;
        // Laid out now, not after the next paint: a layout left for later paints the cards twice.
        executeDelayedItemsLayout();
    });
}

// Screen readers follow the focused card, which lives in the store, not in a child widget.
void BookmarkGridView::announceFocus()
{
    // Nothing is announced while the focus is elsewhere, even if the store's focused card changes,
    // since the keys would not act on it.
    if (!QAccessible::isActive() || !hasFocus())
        return;
    const auto& focus = m_store->keyboardFocus();
    const auto row = focus ? m_model->row(*focus) : std::nullopt;
    if (!row)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(BookmarkGridAccessible::childIndex(*row));
    QAccessible::updateAccessibility(&event);
}

// Recomputes every position from the viewport width, the header's height and the row count.
// Columns share the width left after the gaps: a viewport of 1000 leaves 952 inside the margins,
// and 4 columns get (952 - 3 * 14) / 4 = 227 each. The grid is then 950 wide and starts at 24 + 1
// = 25. The divisions need a column count of at least 1.
void BookmarkGridView::relayout()
{
    Layout layout;
    layout.innerWidth = std::max(0, viewport()->width() - 2 * sideMargin);
    layout.columns = CollectionPresenter::columns(layout.innerWidth);
    // The cap at maxColumn can leave room over, which gridLeft splits evenly: one column in an
    // inner width of 400 is 300 wide and starts at 24 + 50 = 74.
    layout.columnWidth = std::min(
        maxColumn, std::max(1, (layout.innerWidth - (layout.columns - 1) * spacing) / layout.columns));
    const int gridWidth = layout.columns * layout.columnWidth + (layout.columns - 1) * spacing;
    layout.gridLeft = sideMargin + std::max(0, (layout.innerWidth - gridWidth) / 2);
    layout.headerHeight = m_header->heightForWidth(layout.innerWidth);
    layout.gridTop = headerTop() + layout.headerHeight + headerSpacing;
    const int count = m_model->rowCount();
    // Rounds up, so a part-filled last line counts: 9 cards in 4 columns give (9 + 3) / 4 = 3
    // lines, and no cards give 0.
    layout.rows = (count + layout.columns - 1) / layout.columns;
    layout.contentHeight = layout.gridTop + layout.rows * CardPainter::height +
                           std::max(0, layout.rows - 1) * spacing + bottomMargin;
    m_layout = layout;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Shrinking the range can pull the scroll value back. The header is therefore placed after
    // this, from the offset that holds now, and m_layout is stored before it.
    verticalScrollBar()->setRange(0, std::max(0, layout.contentHeight - viewport()->height()));
    m_header->setGeometry(sideMargin, headerTop() - verticalOffset(), layout.innerWidth, layout.headerHeight);
    // The signal goes out only on a real change, not on each layout. m_columns is also what
    // handleKey() passes on for the key moves.
    if (m_columns != layout.columns) {
        m_columns = layout.columns;
        emit columnsChanged(m_columns);
    }
    viewport()->update();
}

// Reserves room above the header. headerTop() takes the larger of this and topMargin, so a room of
// 60 starts the header at 60 and a room of 10 leaves it at 20.
void BookmarkGridView::setTopRoom(int room)
{
    if (room == m_topRoom)
        return;
    m_topRoom = room;
    relayout();
}

// Qt's item layout ends up here, which is how a model reset reaches relayout().
void BookmarkGridView::updateGeometries()
{
    relayout();
    QAbstractItemView::updateGeometries();
}

void BookmarkGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    relayout();
}

// Moves no pixels: card positions include the scroll offset, so a full repaint draws them in their
// new place. The header has to be moved by hand to stay level with them.
void BookmarkGridView::scrollContentsBy(int, int)
{
    m_header->move(sideMargin, headerTop() - verticalOffset());
    viewport()->update();
}

int BookmarkGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect BookmarkGridView::cardRect(int row) const
{
    const int column = row % m_layout.columns;
    const int line = row / m_layout.columns;
    return QRect(m_layout.gridLeft + column * (m_layout.columnWidth + spacing),
                 m_layout.gridTop + line * (CardPainter::height + spacing) - verticalOffset(),
                 m_layout.columnWidth, CardPainter::height);
}

QRect BookmarkGridView::visualRect(const QModelIndex& index) const
{
    return index.isValid() ? cardRect(index.row()) : QRect();
}

// The inverse of cardRect(). The remainders sort out the gaps: with cards 227 wide and a pitch of
// 241, x = 230 is column 0 but past its card, so it hits nothing. A free place in the last line is
// turned away by the row count.
QModelIndex BookmarkGridView::indexAt(const QPoint& point) const
{
    const int y = point.y() + verticalOffset() - m_layout.gridTop;
    const int x = point.x() - m_layout.gridLeft;
    // Tested before dividing, because integer division rounds towards zero and would put a point
    // just above or left of the grid into the first line or column.
    if (y < 0 || x < 0)
        return {};
    const int line = y / (CardPainter::height + spacing);
    const int column = x / (m_layout.columnWidth + spacing);
    if (column >= m_layout.columns || y % (CardPainter::height + spacing) >= CardPainter::height ||
        x % (m_layout.columnWidth + spacing) >= m_layout.columnWidth)
        return {};
    const int row = line * m_layout.columns + column;
    if (row >= m_model->rowCount())
        return {};
    return m_model->index(row);
}

void BookmarkGridView::scrollTo(const QModelIndex& index, ScrollHint)
{
    if (index.isValid())
        scrollToRow(index.row());
}

// Works in content coordinates, which do not move with the scroll bar, and keeps one spacing of
// air around the card. With the offset at 0 and a viewport 600 high, a card whose bottom is at 899
// gives 899 + 14 - 600 = 313. A card already in full view, air included, leaves the target
// unchanged and nothing moves.
void BookmarkGridView::scrollToRow(int row)
{
    const QRect card = cardRect(row).translated(0, verticalOffset());
    int target = verticalOffset();
    // The top edge is tested first, so a card too tall for the viewport is aligned by its top when
    // that lies above the view.
    if (card.top() - spacing < target)
        target = card.top() - spacing;
    else if (card.bottom() + spacing > target + viewport()->height())
        target = card.bottom() + spacing - viewport()->height();
    target = std::clamp(target, 0, verticalScrollBar()->maximum());
    if (target == verticalOffset())
        return;
    // Two running animations would both write the scroll bar, each pulling towards its own end.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (Look::reduceMotion() || !isVisible()) {
        verticalScrollBar()->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(verticalOffset());
    animation->setEndValue(target);
    animation->setDuration(350);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    m_scrollAnimation = animation;
    // The animation deletes itself once stopped or finished; m_scrollAnimation is a QPointer and
    // turns null then, instead of dangling.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Gives Qt no cursor to move: the arrow keys go through handleKey() and the store's focus.
QModelIndex BookmarkGridView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return {};
}

// Inside a category's own section no category is returned; elsewhere it is looked up by the
// bookmark's id for it.
std::optional<BookmarkCategory> BookmarkGridView::shownCategory(const Bookmark& bookmark) const
{
    const auto& selection = m_store->selection();
    if (selection && selection->kind() == SidebarItem::Kind::category)
        return std::nullopt;
    return m_store->category(bookmark.categoryID);
}

// Gathers all that changes a card's appearance. Press, release and tooltip hit-tests build their
// geometry from this same look, so the parts they find are those that were painted.
CardLook BookmarkGridView::look(int row) const
{
    const Bookmark& bookmark = m_model->bookmark(row);
    const auto& selection = m_store->selection();
    const bool brokenSection = selection && selection->kind() == SidebarItem::Kind::broken;
    return cardLook(bookmark, shownCategory(bookmark), m_store->selectedBookmarks().contains(bookmark.id),
                    showsFocus(bookmark.id), row == m_hovered, brokenSection, Palette::accent());
}

bool BookmarkGridView::showsFocus(const QUuid& id) const
{
    // The ring marks where the keys act: only while they reach the grid.
    return hasFocus() && m_store->keyboardFocus() == id;
}

template <typename Visit> void BookmarkGridView::forRowsBetween(int top, int bottom, Visit&& visit) const
{
    const int count = m_model->rowCount();
    const int pitch = CardPainter::height + spacing;
    const int firstLine = std::max(0, (top + verticalOffset() - m_layout.gridTop - 4) / pitch);
    const int lastLine = std::max(0, (bottom + verticalOffset() - m_layout.gridTop + 4) / pitch);
    for (int line = firstLine; line <= lastLine; ++line) {
        for (int column = 0; column < m_layout.columns; ++column) {
            const int row = line * m_layout.columns + column;
            // Rows come in ascending order, so the first one past the end finishes the whole walk,
            // also in an empty list.
            if (row >= count)
                return;
            visit(row);
        }
    }
}

// Each card adds three overlapping rectangles: one inset by the band on all sides, one of full
// height between the corners, one of full width between them. What stays out is the part of each
// corner square beyond the inset box.
QRegion BookmarkGridView::coveredRegion() const
{
    QRegion covered;
    const QRect view = viewport()->rect();
    constexpr int band = CardPainter::surfaceBand;
    constexpr int corner = int(CardPainter::radius);
    forRowsBetween(view.top(), view.bottom(), [&](int row) {
        if (row == m_hovered) // grown about its centre, over its band
            return;
        const QRect card = cardRect(row);
        covered += card.adjusted(band, band, -band, -band);
        covered += card.adjusted(corner, 0, -corner, 0);
        covered += card.adjusted(0, corner, 0, -corner);
    });
    return covered & view;
}

// Goes through the lines that the dirty region's bounding box spans, then tests each card against
// the region itself, since the box of two distant patches also spans clean cards between them.
// Cards of which only the surface is redrawn are not counted in m_lastPainted.
void BookmarkGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    m_lastPainted = 0;
    if (m_model->rowCount() == 0)
        return;
    const QRegion& area = event->region();
    const QRect bounds = area.boundingRect();
    forRowsBetween(bounds.top(), bounds.bottom(), [&](int row) {
        const QRect card = cardRect(row);
        if (!area.intersects(card.adjusted(-4, -4, 4, 4)))
            return;
        const Bookmark& bookmark = m_model->bookmark(row);
        const bool hovered = row == m_hovered;
        // Only the band along the edge to repaint (the backdrop drifted beneath it): the surface does.
        constexpr int band = CardPainter::surfaceBand;
        // The hovered card takes the full path whatever part is dirty, which is why the surface
        // look below can pass false for hover.
        if (!hovered && !area.intersects(card.adjusted(band, band, -band, -band))) {
            const CardLook surface = cardSurface(bookmark, shownCategory(bookmark),
                                                 m_store->selectedBookmarks().contains(bookmark.id),
                                                 showsFocus(bookmark.id), false, Palette::accent());
            CardPainter::paintSurface(painter, card, surface, palette(), Palette::accent(), area);
            return;
        }
        // A missing icon does not hold up the drawing: the card is painted without it, and
        // IconMemo's loaded signal, connected in the constructor, repaints the viewport when one
        // arrives.
        const QString host = bookmark.host();
        std::optional<QImage> icon = IconMemo::shared().image(host);
        if (!icon)
            IconMemo::shared().requestAfterDrawing(host);
        CardPainter::paint(painter, card, bookmark, look(row), hovered, icon, palette(), Palette::accent());
        ++m_lastPainted;
    });
}

// The store keeps the focus as an id, while the key rules count in rows, so it is translated
// first. A focused bookmark that is not in the shown list counts as no focus. The outcome's index
// is a row of the same list, used for the action or turned back into an id.
bool BookmarkGridView::handleKey(Key key)
{
    const VisibleList& list = m_model->list();
    std::optional<qsizetype> focus;
    if (const auto& id = m_store->keyboardFocus()) {
        if (const auto row = m_model->row(*id))
            focus = *row;
    }
    const KeyOutcome outcome = CollectionPresenter::handleKey(key, list.size(), focus, m_columns);
    switch (outcome.kind) {
    case KeyOutcome::Kind::ignored:
        return false;
    case KeyOutcome::Kind::open:
        m_store->open(list.at(outcome.index));
        return true;
    case KeyOutcome::Kind::toggleFavorite:
        m_store->toggleFavorite(list.at(outcome.index).id);
        return true;
    case KeyOutcome::Kind::focus:
        m_store->setKeyboardFocus(list.at(outcome.index).id);
        scrollToRow(int(outcome.index));
        return true;
    }
    return false;
}

void BookmarkGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    viewport()->update(); // the focused card's ring shows
    // The focused card comes into view (the list may have changed meanwhile: a search cleared, a
    // new sort), so the next key acts from a card the person sees. Reached by the keyboard, the grid
    // without a focused card shows the focus on the first. Coming back to the window, or from a menu,
    // leaves the view where the person scrolled it.
    const Qt::FocusReason reason = event->reason();
    // Mouse, window activation and popup reasons fall out at the test below. Qt::OtherFocusReason,
    // the default of a plain setFocus(), may scroll to the focused card but does not choose one.
    const bool byKeyboard =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (!byKeyboard && reason != Qt::OtherFocusReason)
        return;
    const auto& focus = m_store->keyboardFocus();
    if (const auto row = focus ? m_model->row(*focus) : std::nullopt) {
        scrollToRow(*row);
    } else if (byKeyboard && m_model->rowCount() > 0) {
        m_store->setKeyboardFocus(m_model->bookmark(0).id);
        scrollToRow(0);
    }
}

void BookmarkGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    viewport()->update(); // the ring goes with the focus
}

// The selection outranks the focus and the two are not added up: 3 selected cards and a focused
// one give 3.
qsizetype BookmarkGridView::editTargetCount() const
{
    const qsizetype selected = m_store->selectedBookmarks().size();
    return selected > 0 ? selected : (m_store->keyboardFocus() ? 1 : 0);
}

// Without a selection the focused card is copied, provided that it is among the cards shown;
// otherwise nothing happens.
void BookmarkGridView::copyLinks()
{
    if (!m_store->selectedBookmarks().isEmpty()) {
        SelectionBar::copySelectedLinks(*m_store);
        return;
    }
    const auto& focus = m_store->keyboardFocus();
    if (const auto row = focus ? m_model->row(*focus) : std::nullopt)
        m_store->copyAsMarkdown({m_model->bookmark(*row)});
}

void BookmarkGridView::deleteSelectionOrFocus()
{
    m_store->deleteSelectionOrFocus();
}

void BookmarkGridView::selectAllShown()
{
    m_store->setSelectedBookmarks(BulkBarsPresenter::allIds(m_model->list()));
}

void BookmarkGridView::pasteLinks()
{
    m_store->addLinksFromClipboard();
}

// Translates Qt keys into the pane's own and hands them to handleKey(). What is not used is
// ignored explicitly, so it travels on to the parent widget. The base class is not called: its
// type-ahead search and cursor moves work on Qt's current index, which this view does not use.
void BookmarkGridView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::SelectAll) {
        selectAllShown();
        event->accept();
        return;
    }
    if (event == QKeySequence::Paste) {
        // Paste is taken only when the clipboard offers links; otherwise it passes to the parent.
        if (m_store->pasteboard().offersLinks()) {
            pasteLinks();
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    std::optional<Key> key;
    switch (event->key()) {
    case Qt::Key_Up:
        key = Key::up;
        break;
    case Qt::Key_Down:
        key = Key::down;
        break;
    case Qt::Key_Left:
        key = Key::left;
        break;
    case Qt::Key_Right:
        key = Key::right;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = Key::ret;
        break;
    case Qt::Key_Space:
        key = Key::space;
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        deleteSelectionOrFocus();
        event->accept();
        return;
    default:
        break;
    }
    if (key && handleKey(*key)) {
        event->accept();
        return;
    }
    event->ignore();
}

// Repaints just the card left and the card entered, where -1 stands for none. The 6 extra pixels
// on each side take in the hovered card, which is drawn larger than its rectangle.
void BookmarkGridView::setHovered(int row)
{
    if (row == m_hovered)
        return;
    if (m_hovered >= 0 && m_hovered < m_model->rowCount())
        viewport()->update(cardRect(m_hovered).adjusted(-6, -6, 6, 6));
    m_hovered = row;
    if (row >= 0)
        viewport()->update(cardRect(row).adjusted(-6, -6, 6, 6));
}

// Only records where the press began; the action waits for the release, so that a drag can still
// take its place. The mouse reason keeps focusInEvent() from scrolling the card away under the
// pointer.
void BookmarkGridView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Cleared before the button is tested, so pressing another button during a left press cancels
    // the pending click.
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_pressedRow = index.row();
    m_pressPoint = event->position().toPoint();
    const auto geometry =
        CardPainter::geometry(cardRect(m_pressedRow), m_model->bookmark(m_pressedRow), look(m_pressedRow));
    m_pressOnStar = CardPainter::hit(geometry, event->position()) == CardPainter::Part::star;
}

void BookmarkGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHovered(index.isValid() ? index.row() : -1);
    // Manhattan length adds both directions: with a start distance of 10, a move of 6 across and 4
    // down begins the drag.
    if (m_pressedRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressedRow;
        // Cleared before the drag, which blocks in its own event loop, so that no later release or
        // move treats the same press as a click or a second drag.
        m_pressedRow = -1;
        dragBookmark(row);
    }
}

// A click counts only if it ends on the card where it began. The star needs both ends on it: a
// press on the star released elsewhere on that card is an ordinary click.
void BookmarkGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != pressed)
        return;
    const Bookmark& bookmark = m_model->bookmark(pressed);
    const auto geometry = CardPainter::geometry(cardRect(pressed), bookmark, look(pressed));
    if (m_pressOnStar && CardPainter::hit(geometry, event->position()) == CardPainter::Part::star) {
        m_store->toggleFavorite(bookmark.id);
        return;
    }
    clickCard(pressed, event->modifiers());
}

// Without forwarding, m_pressedRow would still be -1 from the first release, and the second
// release would do nothing.
void BookmarkGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No double-click action: the second press counts as another click.
    mousePressEvent(event);
}

void BookmarkGridView::clickCard(int row, Qt::KeyboardModifiers modifiers)
{
    // A copy, not a reference into the list, so it stays valid if the store replaces the shown
    // bookmarks during the call.
    const Bookmark bookmark = m_model->bookmark(row);
    switch (click(modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier,
                  !m_store->selectedBookmarks().isEmpty())) {
    case ClickAction::extendSelection:
        m_store->extendSelection(bookmark.id, m_model->list());
        break;
    case ClickAction::toggleSelection:
        m_store->toggleSelection(bookmark.id);
        break;
    case ClickAction::open:
        m_store->open(bookmark);
        break;
    }
}

void BookmarkGridView::dragBookmark(int row)
{
    const Bookmark& bookmark = m_model->bookmark(row);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data. exec() returns only when the drag has ended.
    drag->setMimeData(m_model->mimeData({m_model->index(row)}));
    const QImage image = CardPainter::dragImage(bookmark.displayTitle(), palette(), devicePixelRatioF());
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(QPoint(12, 12));
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

void BookmarkGridView::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QAbstractItemView::leaveEvent(event);
}

void BookmarkGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click's menu is the clicked card's, at the pointer; the keys' (Menu, Shift+F10) the focused
    // card's (else the first selected one's), at the card.
    std::optional<int> row;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const auto& focus = m_store->keyboardFocus();
        row = focus ? m_model->row(*focus) : std::nullopt;
        if (!row) {
            // Compares rows and does not stop at the first id found: selected cards in rows 7, 2
            // and 5 give row 2. Selected bookmarks that are not shown have no row and are passed
            // over.
            for (const QUuid& id : m_store->selectedBookmarks())
                if (const auto selected = m_model->row(id); selected && (!row || *selected < *row))
                    row = selected;
        }
        if (row) {
            // Scrolled before the point is computed, since cardRect() depends on the scroll
            // offset.
            scrollToRow(*row);
            if (m_scrollAnimation) { // the menu opens where the card comes to rest
                const int end = m_scrollAnimation->endValue().toInt();
                m_scrollAnimation->stop();
                verticalScrollBar()->setValue(end);
            }
            at = viewport()->mapToGlobal(cardRect(*row).center());
        }
    } else if (const QModelIndex index = indexAt(viewport()->mapFrom(this, event->pos())); index.isValid()) {
        row = index.row();
    }
    if (!row)
        return; // no card: no menu, and not the window's either
    QMenu* menu = BookmarkMenu::build(*m_store, m_model->bookmark(*row), this);
    menu->popup(at);
}

// Handles tooltips here and leaves other events to the base class, which passes them to the
// handlers above. The text is cut before it is escaped, so the cut cannot split an entity such as
// &amp;. The card's rectangle given to showText() makes the tip vanish once the pointer leaves
// that card.
bool BookmarkGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        const Bookmark& bookmark = m_model->bookmark(index.row());
        const CardLook cardLook = look(index.row());
        // The address is the fallback, for parts without a text of their own and for a badge whose
        // look carries none.
        QString text = bookmark.url.absoluteString();
        switch (
            CardPainter::hit(CardPainter::geometry(cardRect(index.row()), bookmark, cardLook), help->pos())) {
        case CardPainter::Part::star:
            text = bookmark.isFavorite ? QStringLiteral("Remove from Favorites")
                                       : QStringLiteral("Add to Favorites");
            break;
        case CardPainter::Part::tags:
            text = cardLook.tagsHelp;
            break;
        case CardPainter::Part::badge:
            text = cardLook.brokenBadge.value_or(text);
            break;
        case CardPainter::Part::site:
            text = cardLook.siteHelp;
            break;
        default:
            break;
        }
        // Plain text: a tooltip starting with a tag would otherwise be read as rich text.
        QToolTip::showText(
            help->globalPos(),
            BoundedText::cut(text).toHtmlEscaped().prepend(QStringLiteral("<p style='white-space:pre'>")),
            viewport(), cardRect(index.row()));
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}
