/*
 * Offers two actions on the store's visible list: deleting all of it after a question, and
 * checking its links again. Store signals lead to refresh(), which sets the count and the enabled
 * state, while clicks lead to deleteAll() and checkAgain(), which read the list afresh. The store
 * is held weakly, so these three do nothing once it is gone.
 */
#include "ui/views/BrokenLinksBar.h"

#include "platform/core/Prompter.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/views/BulkBarsPresenter.h"

#include <QToolButton>

BrokenLinksBar::BrokenLinksBar(LibraryStore& store, Prompter& prompter, QWidget* parent)
    : GlassBar(parent), m_store(&store), m_prompter(&prompter)
{
    m_deleteAll = addButton(QString(), QStringLiteral("trash"), false);
    // The prominent style tinted red: white on red.
    m_deleteAll->setAutoRaise(false);
    m_deleteAll->setIcon(SymbolFont::icon(QStringLiteral("trash"), Qt::white, 16));
    m_deleteAll->setStyleSheet(QStringLiteral("QToolButton { background: #e5484d; color: white; border: none;"
                                              " border-radius: 11px; padding: 3px 10px; }"
                                              "QToolButton:pressed { background: #c73a3f; }"));
    connect(m_deleteAll, &QToolButton::clicked, this, &BrokenLinksBar::deleteAll);
    m_checkAgain = addButton(QStringLiteral("Check Again"), QStringLiteral("arrow.clockwise"), false);
    connect(m_checkAgain, &QToolButton::clicked, this, &BrokenLinksBar::checkAgain);

    connect(&store, &LibraryStore::isCheckingLinksChanged, this, &BrokenLinksBar::refresh);
    connect(&store, &LibraryStore::bookmarksChanged, this, &BrokenLinksBar::refresh);
    connect(&store, &LibraryStore::selectionChanged, this, &BrokenLinksBar::refresh);
    // Both buttons must exist by now, as refresh() writes to each; the signals report later
    // changes only.
    refresh();
}

QList<Bookmark> BrokenLinksBar::items() const
{
    // The Broken Links section is short; its list is copied only here, when the bar acts or is built.
    return m_store ? m_store->visibleBookmarks().toList() : QList<Bookmark>{};
}

void BrokenLinksBar::refresh()
{
    if (!m_store)
        return;
    const qsizetype count = m_store->visibleBookmarks().size();
    m_deleteAll->setText(BulkBarsPresenter::deleteAllTitle(count));
    m_deleteAll->setAccessibleName(m_deleteAll->text());
    m_checkAgain->setEnabled(!m_store->isCheckingLinks());
    // The title's width follows the count, as from 9 to 10.
    adjustSize();
}

void BrokenLinksBar::deleteAll()
{
    if (!m_store)
        return;
    // One copy serves the question and the deletion, so what goes is what was asked about, even if
    // the visible list changes meanwhile.
    const QList<Bookmark> listed = items();
    if (listed.isEmpty())
        return;
    Prompter::Confirmation ask;
    ask.title = BulkBarsPresenter::confirmTitle(listed.size());
    ask.message = BulkBarsPresenter::confirmMessage(listed);
    ask.action = BulkBarsPresenter::confirmAction(listed.size());
    ask.destructive = true;
    // The store may have gone while the question was open, so it is tested again.
    if (!m_prompter->confirm(ask) || !m_store)
        return;
    m_store->deleteBookmarks(BulkBarsPresenter::ids(listed));
    m_store->setSelection(SidebarItem::all());
}

void BrokenLinksBar::checkAgain()
{
    // A direct call bypasses the disabled button, so a running check is ruled out here too.
    if (!m_store || m_store->isCheckingLinks())
        return;
    m_store->checkLinks(BulkBarsPresenter::ids(items()));
}
