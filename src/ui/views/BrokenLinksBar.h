#pragma once

#include "models/Bookmark.h"
#include "ui/views/GlassBar.h"

#include <QPointer>

class LibraryStore;
class Prompter;
class QToolButton;

// The Broken Links section's bar: delete every listed bookmark (after asking) or check them again.
// The list is the pane's visible list, read from the store when the bar is built and when it acts.
class BrokenLinksBar : public GlassBar {
    Q_OBJECT
public:
    BrokenLinksBar(LibraryStore& store, Prompter& prompter, QWidget* parent = nullptr);

    void refresh();

    QToolButton* deleteAllButton() const { return m_deleteAll; }
    QToolButton* checkAgainButton() const { return m_checkAgain; }

    // Asks first; on yes deletes the listed bookmarks in one undoable step and shows All Bookmarks.
    void deleteAll();
    void checkAgain();

private:
    QList<Bookmark> items() const;

    QPointer<LibraryStore> m_store;
    Prompter* m_prompter;
    QToolButton* m_deleteAll;
    QToolButton* m_checkAgain;
};
