#pragma once

#include "ui/views/GlassBar.h"

#include <QPointer>

class LibraryStore;
class QLabel;
class QToolButton;

// The bulk actions for the selected bookmarks: move, tag, favourite, copy, share, open, delete.
// It reads the pane's list from the store each time an action runs, so it never holds a copy.
class SelectionBar : public GlassBar {
    Q_OBJECT
public:
    explicit SelectionBar(LibraryStore& store, QWidget* parent = nullptr);

    // Reads the selection again (the store's changes call it).
    void refresh();

    QLabel* countLabel() const { return m_count; }
    QToolButton* moveButton() const { return m_move; }
    QToolButton* tagButton() const { return m_tag; }
    QToolButton* favoriteButton() const { return m_favorite; }
    QToolButton* copyButton() const { return m_copy; }
    QToolButton* shareButton() const { return m_share; }
    QToolButton* openAllButton() const { return m_openAll; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* selectAllButton() const { return m_selectAll; }
    QToolButton* doneButton() const { return m_done; }

    // The actions, as the buttons run them.
    void moveTo(const QUuid& categoryID);
    void tag();
    void favorite();
    void copyLinks();
    // Copy Links: the selected bookmarks the pane shows, in its order, as a Markdown list.
    static void copySelectedLinks(LibraryStore& store);
    void mailLinks();
    void openAll();
    void deleteSelection();
    void selectAll();
    void done();

private:
    void fillMoveMenu();

    QPointer<LibraryStore> m_store;
    QLabel* m_count;
    QToolButton* m_move;
    QToolButton* m_tag;
    QToolButton* m_favorite;
    QToolButton* m_copy;
    QToolButton* m_share;
    QToolButton* m_openAll;
    QToolButton* m_delete;
    QToolButton* m_selectAll;
    QToolButton* m_done;
};
