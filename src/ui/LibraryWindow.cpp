#include "ui/LibraryWindow.h"

#include "platform/core/FilePanels.h"
#include "platform/gui/DialogPrompter.h"
#include "store/LibraryStore.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BulkViews.h"
#include "platform/core/UndoManager.h"
#include "ui/root/ContentView.h"
#include "ui/root/RootPresenter.h"
#include "ui/app/QuitGuard.h"

#include <QCloseEvent>

#include <QAction>
#include <QMenuBar>

#include <QLineEdit>
#include <QToolBar>

LibraryWindow::LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_panels(std::move(panels))
{
    setMinimumSize(860, 560);
    resize(1180, 760);
    m_pane = new BookmarkCollectionView(store, *m_panels, this);
    m_library = new LibraryView(store, m_pane, this);
    m_content = new ContentView(store, *m_panels, m_library, this);
    setCentralWidget(m_content);
    m_undo = new UndoManager(this);
    RootPresenter::attachUndoManager(store, m_undo);
    installEditMenu();
    m_prompter = std::make_unique<DialogPrompter>(this);
    BulkViews::install(*m_pane, store, *m_prompter, *this);
    auto* toolbar = addToolBar(QStringLiteral("Library"));
    m_toolbar = toolbar;
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(18, 18));
    m_pane->addToolbarItems(toolbar);
    toolbar->addWidget(m_library->searchField());
    m_title = m_pane->windowTitleText();
    connect(m_pane, &BookmarkCollectionView::windowTitleChanged, this, [this](const QString& title) {
        m_title = title;
        updateTitle();
    });
    // Once the banner is gone while saving stays blocked, the title keeps saying so.
    connect(&store, &LibraryStore::savesBlockedChanged, this, &LibraryWindow::updateTitle);
    connect(&store, &LibraryStore::loadProblemChanged, this, &LibraryWindow::updateTitle);
    connect(&store, &LibraryStore::saveProblemChanged, this, &LibraryWindow::updateTitle);
    // The toolbar belongs to the library view, not to the backdrop or the welcome screen.
    const auto updateToolbar = [this, &store] {
        m_toolbar->setVisible(RootPresenter::content(store.hasLoaded() || store.isPreview(), store.bookmarks().size())
                              == RootPresenter::Content::library);
    };
    connect(&store, &LibraryStore::hasLoadedChanged, this, updateToolbar);
    connect(&store, &LibraryStore::bookmarksChanged, this, updateToolbar);
    updateToolbar();
    updateTitle();

    // The new-category sheet, while the store asks for it; closing it ends the presentation.
    connect(&store, &LibraryStore::presentedSheetChanged, this, [this, &store] {
        if (store.presentedSheet() != LibraryStore::PresentedSheet::newCategory || findChild<NewCategorySheet*>())
            return;
        auto* sheet = new NewCategorySheet(store, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet, &QDialog::finished, this, [&store] {
            if (store.presentedSheet() == LibraryStore::PresentedSheet::newCategory)
                store.setPresentedSheet(std::nullopt);
        });
        sheet->open();
    });
}

LibraryWindow::~LibraryWindow() = default;

void LibraryWindow::updateTitle()
{
    setWindowTitle(RootPresenter::windowTitle(m_title, m_store.savesBlocked(), m_store.loadProblem().has_value(),
                                              m_store.saveProblem().has_value()));
}

bool LibraryWindow::mayQuit()
{
    return QuitGuard::mayQuit(m_store, *m_prompter, *m_panels);
}

void LibraryWindow::closeEvent(QCloseEvent* event)
{
    if (mayQuit())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

void LibraryWindow::installEditMenu()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    m_undoAction = edit->addAction(QStringLiteral("Undo"), m_undo, &UndoManager::undo);
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = edit->addAction(QStringLiteral("Redo"), m_undo, &UndoManager::redo);
    m_redoAction->setShortcut(QKeySequence::Redo);
    // The actions name the step they would take ("Undo Delete").
    const auto update = [this] {
        const QString undoName = m_undo->undoActionName();
        const QString redoName = m_undo->redoActionName();
        m_undoAction->setText(undoName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + undoName);
        m_redoAction->setText(redoName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + redoName);
        m_undoAction->setEnabled(m_undo->canUndo());
        m_redoAction->setEnabled(m_undo->canRedo());
    };
    connect(m_undo, &UndoManager::changed, this, update);
    update();
}

