#include "ui/views/BookmarkTableView.h"

#include "platform/core/Pasteboard.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Chips.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/views/BookmarkMenu.h"
#include "ui/views/BookmarkTableModel.h"
#include "ui/views/CollectionPresenter.h"
#include "ui/views/OpenGuard.h"
#include "ui/views/TableColumnTitles.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws the cells: icon, title and star; the category chip; tags in the accent colour; the rest
// in the secondary style. Text is drawn as it stands, never as rich text.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(BookmarkTableView* table) : QStyledItemDelegate(table), m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.state &= ~QStyle::State_HasFocus; // no focus frame around one cell of a row
        const QWidget* widget = option.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect.adjusted(6, 0, -6, 0);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        const QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        const QColor secondary = selected ? ink : Look::secondaryText(pal);
        // An unselected row's words and chips lie on the pane's backdrop.
        const QList<QColor> under = m_table->rowSurfaces();
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->setFont(Look::font(Look::body));
        const QFontMetrics metrics(painter->font());
        switch (index.column()) {
        case BookmarkTableModel::title: {
            const QString host = index.data(BookmarkTableModel::HostRole).toString();
            const QRectF icon(cell.left(), cell.center().y() - 9 + 1, 18, 18);
            std::optional<QImage> image = IconMemo::shared().image(host);
            if (!image)
                IconMemo::shared().requestAfterDrawing(host);
            FaviconPainter::paint(*painter, icon, host, image);
            const bool favorite = index.data(BookmarkTableModel::FavoriteRole).toBool();
            const int starRoom = favorite ? 8 + 12 : 0;
            const int left = int(icon.right()) + 8;
            const QString shown =
                BoundedText::elided(text, metrics, std::max(0, cell.right() - left - starRoom));
            painter->setPen(ink);
            const QRect textRect(left, cell.top(), metrics.horizontalAdvance(shown), cell.height());
            painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
            if (favorite)
                SymbolFont::draw(*painter, QRectF(textRect.right() + 8, cell.center().y() - 6 + 1, 12, 12),
                                 QStringLiteral("star.fill"), QColor(0xff, 0xcc, 0x00), Look::caption);
            break;
        }
        case BookmarkTableModel::category:
            // A column too narrow for a few characters of the name shows no chip.
            if (!text.isEmpty() && cell.width() >= ChipPainter::categoryLeastWidth(text, true)) {
                const QSize size = ChipPainter::categorySize(text, true);
                ChipPainter::paintCategory(
                    *painter,
                    QRectF(QPointF(cell.left(), cell.center().y() - size.height() / 2.0 + 1),
                           QSizeF(std::min<qreal>(size.width(), cell.width()), size.height())),
                    text, index.data(BookmarkTableModel::CategorySymbolRole).toString(),
                    index.data(BookmarkTableModel::CategoryColorRole).value<QColor>(), true,
                    // On a selected row the chip is a capsule of the selection's text colour.
                    selected ? QList<QColor>{option.palette.color(QPalette::HighlightedText)} : under,
                    selected);
            }
            break;
        default: {
            const QColor tags = Palette::readableOn(Palette::accent(), under);
            const QColor color =
                index.column() == BookmarkTableModel::tags ? (selected ? ink : tags) : secondary;
            painter->setPen(color);
            painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              BoundedText::elided(text, metrics, cell.width()));
            break;
        }
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, 28}; }

private:
    const BookmarkTableView* m_table;
};

} // namespace

BookmarkTableView::BookmarkTableView(LibraryStore& store, Prompter& prompter, QWidget* parent)
    : QTableView(parent), m_store(&store), m_prompter(&prompter), m_model(new BookmarkTableModel(this))
{
    // Column titles that the keyboard reaches too; set before the model, which they read.
    setHorizontalHeader(new TableColumnTitles(&BookmarkTableModel::isSortable, this));
    setModel(m_model);
    setAccessibleName(QStringLiteral("Bookmarks")); // as the grid, which it stands for in list mode
    // The title and host ranks are the store's, made once per library version.
    m_model->setRankSource([this](CollationKeys::Text text) -> std::shared_ptr<const TextRanks> {
        return m_store->collationKeys(text);
    });
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table, as from the grid; the arrows move within it.
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The pane's backdrop shows behind the rows.
    viewport()->setAutoFillBackground(false);
    verticalHeader()->hide();
    // Fixed row heights: the view never asks 100,000 rows for their sizes.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(28);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(70);
    for (int column = 0; column < BookmarkTableModel::columnCount_; ++column)
        horizontalHeader()->resizeSection(column, idealWidths[column]);
    // The title takes the width the other columns leave, so the table fits beside the sidebar
    // without a horizontal scroll bar.
    horizontalHeader()->setSectionResizeMode(BookmarkTableModel::title, QHeaderView::Stretch);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(BookmarkTableModel::title, Qt::AscendingOrder);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!BookmarkTableModel::isSortable(column)) {
            // Category and Tags do not sort: the indicator stays where it was.
            horizontalHeader()->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
            return;
        }
        const Qt::SortOrder order =
            column == m_model->sortColumn() && m_model->sortOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        m_model->setSort(column, order);
        horizontalHeader()->setSortIndicator(column, order);
    });

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            openIds({m_model->bookmarkAt(index.row()).id});
    });
    connect(&IconMemo::shared(), &IconMemo::loaded, viewport(), qOverload<>(&QWidget::update));

    // A library change keeps the focus on the rows: on the row it was on, else (that row deleted or
    // moved out of the section) on the row that took the place of the first row that went.
    connect(&store, &LibraryStore::bookmarksChanged, this, [this] { reload(true, true); });
    connect(&store, &LibraryStore::categoriesChanged, this, [this] { reload(true); });
    connect(&store, &LibraryStore::searchTextChanged, this, [this] { reload(true); });
    connect(&store, &LibraryStore::sortOrderChanged, this, [this] { reload(true); });
    // Another sidebar item: the rows selected before are gone from view, so nothing stays selected.
    connect(&store, &LibraryStore::selectionChanged, this, [this] { reload(false); });
    reload(false);
}

void BookmarkTableView::setBackdrop(const AmbientBackground* backdrop)
{
    m_backdrop = backdrop;
    viewport()->update();
}

QList<QColor> BookmarkTableView::rowSurfaces() const
{
    if (m_backdrop)
        return m_backdrop->shownColors();
    return {palette().color(QPalette::Base)};
}

void BookmarkTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // In a narrow pane the other columns give up width (down to their least), so the title keeps
    // some; back at their widths once there is room again.
    int others = 0;
    for (int column = 1; column < BookmarkTableModel::columnCount_; ++column)
        others += idealWidths[column];
    const double scale = std::clamp(double(viewport()->width() - titleLeast) / others, 0.0, 1.0);
    if (scale >= 1 && !m_columnsNarrowed)
        return;
    m_columnsNarrowed = scale < 1;
    for (int column = 1; column < BookmarkTableModel::columnCount_; ++column)
        horizontalHeader()->resizeSection(
            column, std::max(horizontalHeader()->minimumSectionSize(), int(idealWidths[column] * scale)));
}

void BookmarkTableView::setTopRoom(int room)
{
    if (room == m_topRoom)
        return;
    m_topRoom = room;
    updateGeometries();
}

void BookmarkTableView::updateGeometries()
{
    if (m_placing)
        return;
    m_placing = true;
    QTableView::updateGeometries(); // the column titles right above the rows
    if (m_topRoom > 0) {
        // The same, lower by the room: the backdrop shows above the column titles.
        const int titles = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
        setViewportMargins(0, titles + m_topRoom, 0, 0);
        const QRect rows = viewport()->geometry();
        horizontalHeader()->setGeometry(rows.left(), rows.top() - titles, rows.width(), titles);
    }
    m_placing = false;
}

void BookmarkTableView::reload(bool keepSelection, bool followRemovals)
{
    if (!m_store)
        return;
    if (!isVisible()) {
        // Hidden (the grid is showing): sorting 100,000 rows for nobody would slow every edit, so
        // the rows are read again when the table shows.
        m_stale = true;
        m_keepOnShow = m_keepOnShow && keepSelection;
        return;
    }
    m_stale = false;
    m_keepOnShow = true;
    const QList<QUuid> kept = keepSelection ? selectedIds() : QList<QUuid>{};
    const QModelIndex current = currentIndex();
    const std::optional<QUuid> currentId = keepSelection && current.isValid()
                                               ? std::optional(m_model->bookmarkAt(current.row()).id)
                                               : std::nullopt;
    const BookmarkTableModel::Rows before = m_model->rows();
    m_model->setList(m_store->visibleBookmarks(), m_store->categories(), !m_store->searchText().isEmpty());
    QItemSelection restored;
    for (const QUuid& id : kept) {
        const int row = m_model->rowOf(id);
        if (row >= 0)
            restored.select(m_model->index(row, 0),
                            m_model->index(row, BookmarkTableModel::columnCount_ - 1));
    }
    if (!kept.isEmpty())
        selectionModel()->select(restored, QItemSelectionModel::ClearAndSelect);
    const int column = current.isValid() ? current.column() : 0;
    if (currentId && m_model->rowOf(*currentId) >= 0) {
        selectionModel()->setCurrentIndex(m_model->index(m_model->rowOf(*currentId), column),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    // Only a current row that left is followed: rows that leave by themselves (a sync) while no row
    // is current make none current.
    if (!followRemovals || !currentId || m_model->rowCount() >= before.size())
        return;
    const auto next = CollectionPresenter::focusAfterRemoval(
        before.size(), [&](qsizetype i) { return m_model->rowOf(before.idAt(i)) >= 0; });
    if (!next)
        return;
    // The row that took the place is where the keys go on from; with nothing else selected it is
    // selected too, as the arrows would leave it, so Delete and Return go on from there.
    const QModelIndex place = m_model->index(m_model->rowOf(before.idAt(*next)), column);
    selectionModel()->setCurrentIndex(place, restored.isEmpty() ? QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows
                                                                : QItemSelectionModel::NoUpdate);
}

QList<int> BookmarkTableView::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<QUuid> BookmarkTableView::selectedIds() const
{
    QList<QUuid> ids;
    for (int row : selectedRows())
        ids.append(m_model->bookmarkAt(row).id);
    return ids;
}

void BookmarkTableView::copyLinks()
{
    QList<Bookmark> rows;
    for (int row : selectedRows())
        rows.append(m_model->bookmarkAt(row));
    if (m_store && !rows.isEmpty())
        m_store->copyAsMarkdown(rows);
}

void BookmarkTableView::pasteLinks()
{
    if (m_store)
        m_store->addLinksFromClipboard();
}

void BookmarkTableView::openIds(const QList<QUuid>& ids)
{
    if (!m_store || ids.isEmpty())
        return;
    const QSet<QUuid> wanted(ids.cbegin(), ids.cend());
    QList<Bookmark> opening;
    for (const Bookmark& bookmark : m_store->bookmarks()) {
        if (wanted.contains(bookmark.id))
            opening.append(bookmark);
    }
    if (opening.isEmpty() || !OpenGuard::mayOpen(*m_prompter, opening.size()) || !m_store)
        return;
    for (const Bookmark& bookmark : opening)
        m_store->open(bookmark);
}

void BookmarkTableView::deleteSelected()
{
    const QList<QUuid> ids = selectedIds();
    if (m_store && !ids.isEmpty())
        m_store->deleteBookmarks(QSet<QUuid>(ids.cbegin(), ids.cend()));
}

QMenu* BookmarkTableView::menuFor(const QList<QUuid>& ids, QWidget* parent)
{
    if (!m_store || ids.isEmpty())
        return nullptr;
    if (ids.size() == 1) {
        for (const Bookmark& bookmark : m_store->bookmarks()) {
            if (bookmark.id == ids.first())
                return BookmarkMenu::build(*m_store, bookmark, parent);
        }
    }
    auto* menu = new QMenu(parent);
    const qsizetype n = ids.size();
    QMenu* move = menu->addMenu(QStringLiteral("Move %1 to").arg(n));
    const Ink ink = Ink::primary();
    QPointer<LibraryStore> store = m_store;
    for (const BookmarkCategory& category : m_store->categories()) {
        const QUuid id = category.id;
        connect(move->addAction(Inks::icon(category.symbol, ink), BoundedText::menuText(category.name)),
                &QAction::triggered, this, [store, ids, id] {
                    if (store)
                        store->move(ids, id);
                });
    }
    connect(
        menu->addAction(Inks::icon(QStringLiteral("tag"), ink), QStringLiteral("Tag %1 Bookmarks…").arg(n)),
        &QAction::triggered, this, [store, ids] {
            if (store)
                store->editTags(QSet<QUuid>(ids.cbegin(), ids.cend()));
        });
    connect(menu->addAction(QStringLiteral("Delete %1 Bookmarks").arg(n)), &QAction::triggered, this,
            [store, ids] {
                if (store)
                    store->deleteBookmarks(QSet<QUuid>(ids.cbegin(), ids.cend()));
            });
    return menu;
}

void BookmarkTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click's menu is the clicked row's, at the pointer; the keys' (Menu, Shift+F10) the focused
    // row's, at the row.
    const bool keys = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex at = keys ? currentIndex() : indexAt(event->pos());
    if (!at.isValid())
        return; // no row: no menu, and not the window's either
    QList<QUuid> ids = selectedIds();
    const QUuid row = m_model->bookmarkAt(at.row()).id;
    if (!ids.contains(row)) {
        // A row outside the selection is acted on alone (whatever modifier is held: Shift of Shift+F10).
        selectionModel()->setCurrentIndex(at,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ids = {row};
    }
    QPoint place = event->globalPos();
    if (keys) {
        scrollTo(at);
        place = viewport()->mapToGlobal(visualRect(at).center());
    }
    if (QMenu* menu = menuFor(ids, this)) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(place);
    }
}

void BookmarkTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (m_stale)
        reload(m_keepOnShow);
}

void BookmarkTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The cells draw no focus frame of their own: while the table has focus, a ring marks the
    // current row, where the arrow keys start.
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    const QRect row(0, rowViewportPosition(current.row()), viewport()->width(), rowHeight(current.row()));
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // On a selected row (drawn in the accent) the ring takes the selection's text colour.
    const bool selected =
        selectionModel() && selectionModel()->isRowSelected(current.row(), current.parent());
    painter.setPen(
        QPen(selected ? palette().color(QPalette::HighlightedText) : Look::focusRing(palette()), 2));
    // Two whole pixels wide, a pixel of the row's own fill apart from a selected row beside it.
    painter.drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), 4, 4);
}

// The ring spans the row: the whole view is drawn again when it moves, comes or goes.
void BookmarkTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
    // As the grid does with its focused card: reached by the keys (or handed back by a layer that
    // went), the current row comes into view, wherever the rows were scrolled or sorted meanwhile.
    // A click, a closing menu or the window coming back leave them where they are.
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason) &&
        currentIndex().isValid())
        scrollTo(currentIndex());
}

void BookmarkTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void BookmarkTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
}

void BookmarkTableView::keyPressEvent(QKeyEvent* event)
{
    // Tab is not the table's: Ctrl+Tab leaves too, as from any control that keeps Tab for itself.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // As in the grid: a clipboard with links pastes them, whether or not the menu's Paste was on.
    if (event == QKeySequence::Paste && m_store && m_store->pasteboard().offersLinks()) {
        pasteLinks();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openIds(selectedIds());
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        deleteSelected();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}
