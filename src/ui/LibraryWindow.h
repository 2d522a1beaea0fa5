#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class BookmarkCollectionView;
class FilePanels;
class Prompter;
class LibraryStore;
class LibraryCommands;
class LibraryView;
class ContentView;
class UndoManager;
class QAction;
class QToolBar;
class QCloseEvent;

// The main window: the menu bar, the toolbar, the root content (backdrop, welcome screen or library
// view with its overlays) and the Edit menu's Undo and Redo over the window's undo manager. Closing
// it quits the application, unless the application keeps running without it (the tray search).
class LibraryWindow : public QMainWindow {
    Q_OBJECT
public:
    // `prompter` asks the window's questions; none: window-modal message boxes.
    LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels,
                  std::shared_ptr<Prompter> prompter = nullptr, QWidget* parent = nullptr);
    ~LibraryWindow() override;
    BookmarkCollectionView* pane() const { return m_pane; }
    LibraryView* libraryView() const { return m_library; }
    ContentView* contentView() const { return m_content; }
    UndoManager* undoManager() const { return m_undo; }
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    LibraryCommands* commands() const { return m_commands; }
    Prompter& prompter() const { return *m_prompter; }

    // The person asked to quit (Quit, or closing the window while nothing keeps the application
    // running). Writes what the library file does not hold yet and, when it cannot be written,
    // asks first (keep trying, quit anyway, or export a bookmarks file); then ends the application.
    void requestQuit();
    // Ends the application now, with nothing asked (termination signals come here: a session's end
    // must not wait for an answer). What the library file does not hold is written first; when it
    // cannot be, the whole library goes to a file of its own (LibraryStore::saveAtSessionEnd()) and
    // standard error says where.
    void quit();
    bool isQuitting() const { return m_quitting; }

    // While it answers true (the tray search is shown), closing the window only hides it.
    std::function<bool()> keepsRunningWhenClosed;
    // Leaves the event loop; tests replace it.
    std::function<void()> endApplication;

signals:
    // A window the menus or the root view ask for by identifier: "settings", "tips", "feedback".
    void windowRequested(const QString& identifier);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LibraryStore& m_store;
    std::shared_ptr<FilePanels> m_panels;
    BookmarkCollectionView* m_pane;
    LibraryView* m_library;
    std::shared_ptr<Prompter> m_prompter;
    ContentView* m_content;
    UndoManager* m_undo;
    QAction* m_undoAction;
    QAction* m_redoAction;
    QToolBar* m_toolbar;
    LibraryCommands* m_commands;
    QString m_title;
    bool m_quitting = false;

    // Ends the application once nothing more is to be saved or asked.
    void endNow();
    void updateTitle();
    void installMenus();
    void showAbout();
    bool showsLibrary() const;
};
