#include "ui/views/BookmarkCollectionView.h"

#include "platform/core/Settings.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/app/FileActions.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Ink.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/CollectionHeader.h"
#include "ui/views/GlassBar.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace CollectionPresenter;

BookmarkCollectionView::BookmarkCollectionView(LibraryStore& store, FilePanels& panels, QWidget* parent)
    : QWidget(parent), m_store(&store), m_panels(&panels)
{
    m_backdrop = new AmbientBackground(this);
    m_stack = new QStackedWidget(this);
    m_stack->setAutoFillBackground(false);
    m_model = new BookmarkGridModel(this);
    m_grid = new BookmarkGridView(store, *m_model, m_stack);
    m_empty = new EmptyStateView(m_stack);
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_empty);
    m_viewMode = ViewModes::current(store.settings());
    // The drift of the backdrop repaints what the cards leave of it, not the cards.
    m_backdrop->setCovered([this] {
        if (m_stack->currentWidget() != m_grid || !m_grid->isVisible())
            return QRegion();
        QWidget* cards = m_grid->viewport();
        return m_grid->coveredRegion().translated(cards->mapTo(this, QPoint(0, 0)) - m_backdrop->pos());
    });

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &BookmarkCollectionView::clearSelectionAndFocus);

    // Everything the pane shows follows from these.
    connect(&store, &LibraryStore::categoriesChanged, this, &BookmarkCollectionView::refresh);
    for (auto signal : {&LibraryStore::searchTextChanged, &LibraryStore::sortOrderChanged}) {
        connect(&store, signal, this, [this] {
            refresh();
            // In a new order or filter the focused card may stand anywhere: while the keys reach the
            // grid, it comes into view, so the next key goes on from a card the person sees.
            const auto& focus = m_store->keyboardFocus();
            if (const auto row = focus && m_grid->hasFocus() ? m_model->row(*focus) : std::nullopt)
                m_grid->scrollToRow(*row);
        });
    }
    connect(&store, &LibraryStore::bookmarksChanged, this, [this] {
        const VisibleList before = m_model->list();
        refresh();
        keepFocusAfterRemoval(before);
    });
    connect(&store, &LibraryStore::selectedBookmarksChanged, this, [this] {
        m_overlay = CollectionPresenter::overlay(!m_store->selectedBookmarks().isEmpty(),
                                                 m_store->selection(), m_model->rowCount());
        placeBars();
    });
    connect(&store, &LibraryStore::selectionChanged, this, [this] {
        clearSelectionAndFocus();
        refresh();
    });
    refresh();
}

BookmarkCollectionView::~BookmarkCollectionView() = default;

void BookmarkCollectionView::clearSelectionAndFocus()
{
    m_store->setSelectedBookmarks({});
    m_store->setKeyboardFocus(std::nullopt);
}

void BookmarkCollectionView::keepFocusAfterRemoval(const VisibleList& before)
{
    // The keyboard focus stays on the cards: when the focused card (or, without one, a selected card)
    // left the list, the card that took its place has it, so the next arrow goes on from there. Cards
    // that leave by themselves (duplicates folded as the library loads, a browser's sync) move no
    // focus and scroll nothing.
    const VisibleList& after = m_model->list();
    if (after.size() >= before.size())
        return;
    const auto& focus = m_store->keyboardFocus();
    if (focus && m_model->row(*focus))
        return;
    QSet<QUuid> shown;
    shown.reserve(after.size());
    for (const Bookmark& bookmark : after)
        shown.insert(bookmark.id);
    const QSet<QUuid>& selected = m_store->selectedBookmarks();
    const auto removedByThePerson = [&] {
        for (const Bookmark& bookmark : before)
            if (!shown.contains(bookmark.id) && selected.contains(bookmark.id))
                return true;
        return false;
    };
    if (!focus && !removedByThePerson())
        return;
    const auto next = CollectionPresenter::focusAfterRemoval(
        before.size(), [&](qsizetype i) { return shown.contains(before.at(i).id); });
    if (!next)
        return;
    m_store->setKeyboardFocus(before.at(*next).id);
    if (m_grid->hasFocus())
        m_grid->scrollToRow(*m_model->row(before.at(*next).id));
}

void BookmarkCollectionView::followInTabOrder(QWidget* previous)
{
    QWidget::setTabOrder(previous, m_grid);
    if (!m_table)
        return;
    // The hidden one is passed over. A table's column titles, a Tab stop of their own, come before
    // its rows, as on screen.
    QWidget* first = m_table;
    if (auto* table = qobject_cast<QTableView*>(m_table.data());
        table && table->horizontalHeader()->focusPolicy() & Qt::TabFocus)
        first = table->horizontalHeader();
    QWidget::setTabOrder(m_grid, first);
    if (first != m_table)
        QWidget::setTabOrder(first, m_table);
}

QWidget* BookmarkCollectionView::currentContent() const
{
    return m_stack->currentWidget();
}

void BookmarkCollectionView::refresh()
{
    const VisibleList visible = m_store->visibleBookmarks();
    m_headerRecord = CollectionPresenter::header(m_store->selection(), m_store->categories());
    m_backdrop->setTint(m_headerRecord.color);
    m_backdrop->setIntensity(AmbientBackground::paneIntensity);
    m_model->setList(visible);
    m_grid->header()->set(m_headerRecord, visible.size());
    QWidget* content = m_grid;
    if (visible.isEmpty()) {
        m_empty->set(!m_store->searchText().isEmpty(), m_headerRecord.title);
        content = m_empty;
    } else if (m_viewMode == ViewMode::list && m_table) {
        content = m_table;
    }
    if (m_stack->currentWidget() != content) {
        // A change of results keeps keyboard focus where it is: the grid takes it over only from the
        // pane's own previous content, never from the search field or another control.
        const QWidget* focused = QApplication::focusWidget();
        const bool paneHadFocus = focused && m_stack->isAncestorOf(focused);
        m_stack->setCurrentWidget(content);
        if (paneHadFocus && content == m_grid && isVisible())
            m_grid->setFocus(Qt::OtherFocusReason);
    }
    const QString title = CollectionPresenter::windowTitle(m_headerRecord, visible.size());
    if (title != m_windowTitle) {
        m_windowTitle = title;
        emit windowTitleChanged(title);
    }
    m_overlay = CollectionPresenter::overlay(!m_store->selectedBookmarks().isEmpty(), m_store->selection(),
                                             visible.size());
    placeBars();
}

void BookmarkCollectionView::setTable(QWidget* table)
{
    m_table = table;
    if (table)
        m_stack->addWidget(table);
    refresh();
}

void BookmarkCollectionView::setBars(QWidget* selectionBar, QWidget* brokenLinksBar)
{
    m_selectionBar = selectionBar;
    m_brokenBar = brokenLinksBar;
    for (QWidget* bar : {selectionBar, brokenLinksBar}) {
        if (bar)
            bar->setParent(this);
    }
    placeBars();
}

void BookmarkCollectionView::placeBars()
{
    // A bar floats 12 points below the pane's top edge, over the content. The content keeps the
    // room of the taller bar at its top at all times (the grid above its header, the table above
    // its column titles), so a bar coming or going moves nothing and covers neither.
    constexpr int barTop = 12;
    constexpr int gapBelowBar = 8;
    int room = 0;
    const auto place = [this, &room](QWidget* bar, bool shown) {
        if (!bar)
            return;
        auto* glass = qobject_cast<GlassBar*>(bar);
        const QMargins shadow = glass ? glass->shadowMargins() : QMargins();
        if (glass)
            glass->fitWidth(width() - 16);
        const QSize size = bar->sizeHint();
        room = std::max(room, barTop + size.height() - shadow.top() - shadow.bottom() + gapBelowBar);
        // A bar going away with the keyboard focus in it (its Delete or Done was pressed) hands the
        // focus to the bookmarks it acted on, not to whatever follows it in the Tab order.
        if (!shown && bar->isVisible() && bar->isAncestorOf(QApplication::focusWidget()) && isVisible())
            currentContent()->setFocus(Qt::OtherFocusReason);
        bar->setVisible(shown);
        if (!shown)
            return;
        bar->setGeometry((width() - size.width()) / 2, barTop - shadow.top(), size.width(), size.height());
        bar->raise();
    };
    place(m_selectionBar, m_overlay == Overlay::selectionBar);
    place(m_brokenBar, m_overlay == Overlay::brokenLinksBar);
    m_stack->setGeometry(rect());
    if (room != m_barRoom) {
        m_barRoom = room;
        m_grid->setTopRoom(room);
        emit barRoomChanged(room);
    }
}

void BookmarkCollectionView::setViewMode(ViewMode mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    ViewModes::store(m_store->settings(), mode);
    emit viewModeChanged(mode);
    refresh();
}

void BookmarkCollectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    placeBars();
}

void BookmarkCollectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The bookmarks (the grid or the table's rows) are where keys go when the pane appears, unless a
    // text field is being typed in.
    QWidget* content = m_stack->currentWidget();
    if ((content == m_grid || (m_table && content == m_table)) &&
        !Focus::isTextField(QApplication::focusWidget()))
        content->setFocus(Qt::OtherFocusReason);
}

void BookmarkCollectionView::addToolbarItems(QToolBar* toolbar)
{
    const Ink ink = Ink::primary();
    const auto symbolButton = [&](const QString& symbol, const QString& label, const QString& help) {
        auto* button = new QToolButton(toolbar);
        button->setIcon(Inks::icon(symbol, ink, 18));
        button->setText(label);
        button->setToolTip(help);
        button->setAccessibleName(label);
        button->setAutoRaise(true);
        return button;
    };

    // "View": two image-only segments.
    auto* segments = new QWidget(toolbar);
    segments->setToolTip(QStringLiteral("Grid or list"));
    segments->setAccessibleName(QStringLiteral("View"));
    auto* segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    const std::pair<ViewMode, QString> modes[] = {{ViewMode::grid, QStringLiteral("square.grid.2x2")},
                                                  {ViewMode::list, QStringLiteral("list.bullet")}};
    for (const auto& [mode, symbol] : modes) {
        // The segments show only their symbols; a screen reader names them as the View menu does.
        QToolButton* button =
            symbolButton(symbol, mode == ViewMode::grid ? QStringLiteral("Grid") : QStringLiteral("List"),
                         QStringLiteral("Grid or list"));
        button->setCheckable(true);
        button->setChecked(mode == m_viewMode);
        group->addButton(button, int(mode));
        segmentsLayout->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setViewMode(ViewMode(id)); });
    connect(this, &BookmarkCollectionView::viewModeChanged, group,
            [group](ViewMode mode) { group->button(int(mode))->setChecked(true); });
    toolbar->addWidget(segments);

    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    // "Sort": the inline picker "Sort By".
    QToolButton* sort = symbolButton(QStringLiteral("arrow.up.arrow.down"), QStringLiteral("Sort"),
                                     QStringLiteral("Sort bookmarks"));
    auto* sortMenu = new QMenu(sort);
    sortMenu->addSection(QStringLiteral("Sort By"));
    auto* orders = new QActionGroup(sortMenu);
    for (SortOrder order : allSortOrders()) {
        QAction* action = sortMenu->addAction(title(order));
        action->setCheckable(true);
        action->setChecked(order == m_store->sortOrder());
        orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, order] { m_store->setSortOrder(order); });
        connect(m_store, &LibraryStore::sortOrderChanged, action,
                [this, action, order] { action->setChecked(m_store->sortOrder() == order); });
    }
    sort->setMenu(sortMenu);
    sort->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(sort);

    // "Import".
    QToolButton* import = symbolButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import"),
                                       QStringLiteral("Import more bookmarks"));
    auto* importMenu = new QMenu(import);
    importMenu->addAction(
        Inks::icon(QStringLiteral("globe"), ink), QStringLiteral("From Browsers…"), this,
        [this] { m_store->setPresentedSheet(LibraryStore::PresentedSheet::importSources); });
    importMenu->addAction(Inks::icon(QStringLiteral("doc"), ink), QStringLiteral("From a File…"), this,
                          [this] { FileActions::importFile(*m_store, *m_panels); });
    import->setMenu(importMenu);
    import->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(import);

    // "Export".
    QToolButton* exportButton = symbolButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Export"),
                                             QStringLiteral("Export as bookmarks.html for any browser"));
    connect(exportButton, &QToolButton::clicked, this,
            [this] { FileActions::exportLibrary(*m_store, *m_panels); });
    toolbar->addWidget(exportButton);
}
