#pragma once

#include <QMainWindow>

#include <memory>

class BookmarkCollectionView;
class FilePanels;
class Prompter;
class LibraryStore;
class LibraryView;

// The main window as far as it exists: the toolbar and the content pane over the library.
class LibraryWindow : public QMainWindow {
    Q_OBJECT
public:
    LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels, QWidget* parent = nullptr);
    ~LibraryWindow() override;
    BookmarkCollectionView* pane() const { return m_pane; }
    LibraryView* libraryView() const { return m_library; }

private:
    std::shared_ptr<FilePanels> m_panels;
    BookmarkCollectionView* m_pane;
    LibraryView* m_library;
    std::unique_ptr<Prompter> m_prompter;
};
