#pragma once

#include <QSplitter>

class BookmarkCollectionView;
class LibraryStore;
class QLineEdit;
class SidebarView;

// The library's split view: the sidebar beside the collection pane, and the toolbar's search field
// whose text is the store's search text.
class LibraryView : public QSplitter {
    Q_OBJECT
public:
    LibraryView(LibraryStore& store, BookmarkCollectionView* pane, QWidget* parent = nullptr);
    SidebarView* sidebar() const { return m_sidebar; }
    // The search field; the window places it in its toolbar.
    QLineEdit* searchField() const { return m_search; }

private:
    LibraryStore& m_store;
    SidebarView* m_sidebar;
    QLineEdit* m_search;
};
