#pragma once

#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/app/LibraryCommands.h"
#include "ui/library/LibraryView.h"
#include "ui/library/SidebarView.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableView.h"

#include "ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <memory>

// The main window over a loaded store with the fixture's library, shown and active, its questions
// answered by a script.
struct MainWindowFixture : ViewFixture {
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::unique_ptr<LibraryWindow> window;

    MainWindowFixture() : ViewFixture(true)
    {
        fillLibrary();
        window = std::make_unique<LibraryWindow>(
            *store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}), prompter);
        window->resize(1180, 760);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
    ~MainWindowFixture()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close(); // a menu a test left open
    }

    QAction* action(CommandState::Command command) const { return window->commands()->action(command); }
    QLineEdit* search() const { return window->libraryView()->searchField(); }
    SidebarView* sidebar() const { return window->libraryView()->sidebar(); }
    BookmarkGridView* grid() const { return window->pane()->grid(); }
    // The table, shown in the grid's place.
    BookmarkTableView* table() const
    {
        window->pane()->setViewMode(ViewMode::list);
        QApplication::processEvents();
        return qobject_cast<BookmarkTableView*>(window->pane()->currentContent());
    }
    // The menu open now, if any.
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
};
