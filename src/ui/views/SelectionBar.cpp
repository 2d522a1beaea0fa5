/*
 * Builds a row of bulk-action controls and turns their clicks into calls on the store, with the
 * selection read from it at that moment. The store's selection signal leads back to refresh(),
 * which updates the count and the Open All button. Moving and deleting empty the selection once
 * the store has done its part; tagging, favouriting and copying do not touch it here. The store is
 * held weakly, so the handlers check that it still exists before they use it.
 */
#include "ui/views/SelectionBar.h"

#include "platform/core/Pasteboard.h"
#include "platform/core/Workspace.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Look.h"
#include "ui/views/BulkBarsPresenter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

SelectionBar::SelectionBar(LibraryStore& store, QWidget* parent) : GlassBar(parent), m_store(&store)
{
    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    QFont countFont = Look::font(Look::callout, QFont::DemiBold);
    m_count->setFont(countFont);
    m_count->setContentsMargins(6, 0, 0, 0);
    row()->addWidget(m_count);
    addDivider();

    m_move = addButton(QStringLiteral("Move to"), QStringLiteral("folder"), false);
    m_move->setPopupMode(QToolButton::InstantPopup);
    auto* moveMenu = new QMenu(m_move);
    m_move->setMenu(moveMenu);
    // The menu is filled just before it opens, so it lists the categories as they are then and
    // needs no update when they change.
    connect(moveMenu, &QMenu::aboutToShow, this, &SelectionBar::fillMoveMenu);

    m_tag =
        addButton(QStringLiteral("Tag"), QStringLiteral("tag"), true, QStringLiteral("Add or remove tags"));
    connect(m_tag, &QToolButton::clicked, this, &SelectionBar::tag);
    m_favorite = addButton(QStringLiteral("Favorite"), QStringLiteral("star"), true,
                           QStringLiteral("Add to Favorites"));
    // This button only adds: favorite() passes true for the whole selection, whatever state its
    // bookmarks are in.
    connect(m_favorite, &QToolButton::clicked, this, &SelectionBar::favorite);
    m_copy = addButton(QStringLiteral("Copy Links"), QStringLiteral("doc.on.doc"), true,
                       QStringLiteral("Copy as a Markdown list"));
    connect(m_copy, &QToolButton::clicked, this, &SelectionBar::copyLinks);

    // Linux has no share service: sharing is a mail with the links, or the links on the clipboard.
    m_share = addButton(QStringLiteral("Share"), QStringLiteral("square.and.arrow.up"), true,
                        QStringLiteral("Share"));
    m_share->setPopupMode(QToolButton::InstantPopup);
    auto* shareMenu = new QMenu(m_share);
    connect(shareMenu->addAction(QStringLiteral("Email Links")), &QAction::triggered, this,
            &SelectionBar::mailLinks);
    connect(shareMenu->addAction(QStringLiteral("Copy Links")), &QAction::triggered, this, [this] {
        if (!m_store)
            return;
        // Works from the same list as mailLinks(): the selection narrowed to what the pane shows,
        // in the pane's order. Here it becomes plain text with one link per line, not the Markdown
        // of copyLinks().
        const QList<QUrl> links = BulkBarsPresenter::sharedLinks(
            BulkBarsPresenter::visibleSelection(m_store->visibleBookmarks(), m_store->selectedBookmarks()));
        QStringList lines;
        for (const QUrl& link : links)
            lines.append(link.toString());
        m_store->pasteboard().clearContents();
        m_store->pasteboard().setString(lines.join(QLatin1Char('\n')));
    });
    m_share->setMenu(shareMenu);

    m_openAll = addButton(QStringLiteral("Open All"), QStringLiteral("arrow.up.right.square"), true);
    connect(m_openAll, &QToolButton::clicked, this, &SelectionBar::openAll);
    m_delete = addButton(QStringLiteral("Delete"), QStringLiteral("trash"), false);
    connect(m_delete, &QToolButton::clicked, this, &SelectionBar::deleteSelection);
    addDivider();

    m_selectAll = addButton(QStringLiteral("Select All"), QString(), false);
    m_selectAll->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_selectAll, &QToolButton::clicked, this, &SelectionBar::selectAll);
    m_done = addButton(QStringLiteral("Done"), QString(), false);
    m_done->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_done, &QToolButton::clicked, this, &SelectionBar::done);
    // Escape is the pane's own shortcut (it empties the selection, as Done does): a second one here
    // would make the key ambiguous and neither would run.

    connect(&store, &LibraryStore::selectedBookmarksChanged, this, &SelectionBar::refresh);
    // The signal tells only of later changes, so the first count and the state of Open All are set
    // by hand.
    refresh();
}

void SelectionBar::refresh()
{
    if (!m_store)
        return;
    const qsizetype count = m_store->selectedBookmarks().size();
    m_count->setText(BulkBarsPresenter::selectedText(count));
    m_openAll->setEnabled(BulkBarsPresenter::openAllEnabled(count));
    m_openAll->setToolTip(BulkBarsPresenter::openAllHelp(count));
    // The count's text changes its width with the number, so the bar is fitted to its contents
    // again.
    adjustSize();
}

void SelectionBar::fillMoveMenu()
{
    QMenu* menu = m_move->menu();
    // Clearing deletes the actions of the last opening and their connections with them; otherwise
    // each opening would add the categories once more.
    menu->clear();
    if (!m_store)
        return;
    for (const BookmarkCategory& category : m_store->categories()) {
        QAction* action = menu->addAction(Inks::icon(category.symbol, Ink::primary()),
                                          BoundedText::menuText(category.name));
        // The lambda runs after this loop has ended, so it keeps a copy of the id and not a
        // reference to the category.
        const QUuid id = category.id;
        connect(action, &QAction::triggered, this, [this, id] { moveTo(id); });
    }
}

void SelectionBar::moveTo(const QUuid& categoryID)
{
    if (!m_store)
        return;
    // The selection is a set, so the ids reach the store in no particular order.
    const QSet<QUuid> selection = m_store->selectedBookmarks();
    m_store->move(QList<QUuid>(selection.cbegin(), selection.cend()), categoryID);
    m_store->setSelectedBookmarks({});
}

void SelectionBar::tag()
{
    if (m_store)
        m_store->editTags(m_store->selectedBookmarks());
}

void SelectionBar::favorite()
{
    if (m_store)
        m_store->setFavorite(m_store->selectedBookmarks(), true);
}

void SelectionBar::copyLinks()
{
    if (m_store)
        copySelectedLinks(*m_store);
}

void SelectionBar::copySelectedLinks(LibraryStore& store)
{
    store.copyAsMarkdown(
        BulkBarsPresenter::visibleSelection(store.visibleBookmarks(), store.selectedBookmarks()));
}

void SelectionBar::mailLinks()
{
    if (!m_store)
        return;
    QStringList lines;
    for (const QUrl& link : BulkBarsPresenter::sharedLinks(
             BulkBarsPresenter::visibleSelection(m_store->visibleBookmarks(), m_store->selectedBookmarks())))
        lines.append(link.toString());
    // Percent-encoding keeps the links inside the mail's body: an & in a link becomes %26 and
    // cannot begin another mail field, and each line break becomes %0A. fromEncoded() takes the
    // text as encoded already, so it is not encoded twice.
    const QUrl mailto = QUrl::fromEncoded(QByteArrayLiteral("mailto:?body=") +
                                          QUrl::toPercentEncoding(lines.join(QLatin1Char('\n'))));
    m_store->workspace().openMail(mailto);
}

void SelectionBar::openAll()
{
    if (!m_store)
        return;
    const QSet<QUuid> selection = m_store->selectedBookmarks();
    // The same test that enables the button is made again, because this method is public and can
    // be called without it.
    if (!BulkBarsPresenter::openAllEnabled(selection.size()))
        return;
    // The targets are picked from bookmarks(), not from visibleBookmarks() as the copied and
    // mailed links are.
    for (const Bookmark& bookmark : BulkBarsPresenter::openAllTargets(m_store->bookmarks(), selection))
        m_store->open(bookmark);
}

void SelectionBar::deleteSelection()
{
    if (!m_store)
        return;
    // Deleting comes first: once emptied, the selection could no longer tell which bookmarks are
    // meant.
    m_store->deleteBookmarks(m_store->selectedBookmarks());
    m_store->setSelectedBookmarks({});
}

void SelectionBar::selectAll()
{
    // This replaces the selection with the ids of the list now shown; it does not add to what was
    // selected before.
    if (m_store)
        m_store->setSelectedBookmarks(BulkBarsPresenter::allIds(m_store->visibleBookmarks()));
}

void SelectionBar::done()
{
    if (m_store)
        m_store->setSelectedBookmarks({});
}
