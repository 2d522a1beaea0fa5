#pragma once

#include <QMainWindow>

#include <memory>

class BookmarkCollectionView;
class FilePanels;
class Prompter;
class LibraryStore;
class LibraryView;
class ContentView;
class UndoManager;
class QAction;
class QToolBar;
class QCloseEvent;

// The main window: the toolbar, the root content (backdrop, welcome screen or library view with
// its overlays) and the Edit menu's Undo and Redo over the window's undo manager.
class LibraryWindow : public QMainWindow {
    Q_OBJECT
public:
    LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels, QWidget* parent = nullptr);
    ~LibraryWindow() override;
    BookmarkCollectionView* pane() const { return m_pane; }
    LibraryView* libraryView() const { return m_library; }
    ContentView* contentView() const { return m_content; }
    UndoManager* undoManager() const { return m_undo; }
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }

    // Whether the application may quit now: writes what the library file does not hold yet and,
    // when it cannot be written, asks first (keep trying, quit anyway, or export a bookmarks file).
    // Every way of quitting calls it before quitting; closing the window does.
    bool mayQuit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LibraryStore& m_store;
    std::shared_ptr<FilePanels> m_panels;
    BookmarkCollectionView* m_pane;
    LibraryView* m_library;
    std::unique_ptr<Prompter> m_prompter;
    ContentView* m_content;
    UndoManager* m_undo;
    QAction* m_undoAction;
    QAction* m_redoAction;
    QToolBar* m_toolbar;
    QString m_title;

    void updateTitle();
    void installEditMenu();
};
