#include "ui/library/LibraryView.h"

#include "store/LibraryStore.h"
#include "ui/library/SidebarView.h"
#include "ui/views/BookmarkCollectionView.h"

#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

LibraryView::LibraryView(LibraryStore& store, BookmarkCollectionView* pane, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_store(store)
{
    m_sidebar = new SidebarView(store, this);
    addWidget(m_sidebar);
    addWidget(pane);
    setCollapsible(0, true);
    setCollapsible(1, false);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({240, 940});
    setChildrenCollapsible(true);
    setHandleWidth(1);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search bookmarks"));
    m_search->setAccessibleName(m_search->placeholderText()); // the field's only words
    m_search->setClearButtonEnabled(true);
    for (QToolButton* clear : m_search->findChildren<QToolButton*>()) // it shows only a symbol
        clear->setAccessibleName(QStringLiteral("Clear"));
    m_search->setMaximumWidth(260);
    m_search->setText(store.searchText());
    connect(m_search, &QLineEdit::textChanged, &store, &LibraryStore::setSearchText);
    connect(&store, &LibraryStore::searchTextChanged, this, [this] {
        if (m_search->text() != m_store.searchText())
            m_search->setText(m_store.searchText());
    });
    // Escape clears the field; in an empty field it goes on to the bookmarks.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_search);
    escape->setContext(Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, [this, pane] {
        if (!m_search->text().isEmpty())
            m_search->clear();
        else
            pane->currentContent()->setFocus(Qt::ShortcutFocusReason);
    });
    // Every request focuses the field, also when it has focus or the sidebar is collapsed.
    connect(&store, &LibraryStore::searchFocusRequestsChanged, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
}
