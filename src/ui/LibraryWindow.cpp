#include "ui/LibraryWindow.h"

#include "platform/core/FilePanels.h"
#include "platform/core/UndoManager.h"
#include "platform/gui/DialogPrompter.h"
#include "store/LibraryStore.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/library/SidebarView.h"
#include "ui/root/ContentView.h"
#include "ui/root/RootPresenter.h"
#include "ui/sheets/SheetPresentation.h"
#include "ui/theme/BoundedText.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/BulkViews.h"
#include "ui/windows/ContextMenuKeys.h"
#include "ui/windows/WindowKeys.h"

#include "ui/app/AboutDialog.h"
#include "ui/app/EditTargets.h"
#include "ui/app/LibraryCommands.h"
#include "ui/app/QuitGuard.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QShortcut>

#include <QLineEdit>
#include <QToolBar>

LibraryWindow::LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels,
                             std::shared_ptr<Prompter> prompter, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_panels(std::move(panels)), m_prompter(std::move(prompter))
{
    // Smaller than the design's 860 × 560, so the window fits a 1920 × 1080 screen at 200 %
    // (960 × 540 points) with its frame and a panel; the views still lay out at this size.
    setMinimumSize(720, 480);
    resize(1180, 760);
    m_pane = new BookmarkCollectionView(store, *m_panels, this);
    m_library = new LibraryView(store, m_pane, this);
    m_content = new ContentView(store, *m_panels, m_library, this);
    setCentralWidget(m_content);
    m_undo = new UndoManager(this);
    RootPresenter::attachUndoManager(store, m_undo);
    if (!m_prompter)
        m_prompter = std::make_shared<DialogPrompter>(this);
    // The sidebar's Organize button asks the same question the Library menu asks.
    m_library->sidebar()->prompter = m_prompter.get();
    // Queued: a quit asked for before the event loop runs (a signal during start-up) is not lost.
    endApplication = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    installMenus();
    connect(m_content, &ContentView::windowRequested, this, &LibraryWindow::windowRequested);
    BulkViews::install(*m_pane, store, *m_prompter, *this);
    // The commands on the selection follow the view that shows, and the rows selected in the list.
    connect(m_pane, &BookmarkCollectionView::viewModeChanged, m_commands, &LibraryCommands::refresh);
    if (auto* table = qobject_cast<BookmarkTableView*>(m_pane->table()))
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, m_commands,
                &LibraryCommands::refresh);
    SheetPresentation::installMainWindowSheets(*this, store, *m_panels);
    auto* toolbar = addToolBar(QStringLiteral("Library"));
    m_toolbar = toolbar;
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(18, 18));
    m_pane->addToolbarItems(toolbar);
    toolbar->addWidget(m_library->searchField());
    m_commands->letShortcutsThrough(m_library->searchField());
    m_pane->followInTabOrder(m_library->searchField());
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
    const auto updateToolbar = [this] {
        m_toolbar->setVisible(showsLibrary());
        updateTitle();
    };
    connect(&store, &LibraryStore::hasLoadedChanged, this, updateToolbar);
    connect(&store, &LibraryStore::bookmarksChanged, this, updateToolbar);
    updateToolbar();
    updateTitle();

    // The new-category sheet, while the store asks for it; closing it ends the presentation.
    connect(&store, &LibraryStore::presentedSheetChanged, this, [this, &store] {
        if (store.presentedSheet() != LibraryStore::PresentedSheet::newCategory ||
            findChild<NewCategorySheet*>())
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

LibraryWindow::~LibraryWindow()
{
    // Focus moves as the children go; Undo and Redo, made after the undo manager, no longer follow it.
    disconnect(m_commands, nullptr, this, nullptr);
}

bool LibraryWindow::showsLibrary() const
{
    return RootPresenter::content(m_store.hasLoaded() || m_store.isPreview(), m_store.bookmarks().size()) ==
           RootPresenter::Content::library;
}

void LibraryWindow::updateTitle()
{
    // The window's own name until the library shows; then the pane's title.
    const QString title = showsLibrary() ? m_title : QStringLiteral("Tidewell");
    setWindowTitle(RootPresenter::windowTitle(
        title, m_store.savesBlocked(), m_store.loadProblem().has_value(), m_store.saveProblem().has_value()));
}

void LibraryWindow::installMenus()
{
    LibraryCommands::Targets targets;
    targets.setViewMode = [this](ViewMode mode) { m_pane->setViewMode(mode); };
    targets.quit = [this] { requestQuit(); };
    targets.showAbout = [this] { showAbout(); };
    targets.renameCategory = [this](const BookmarkCategory& category) {
        m_library->sidebar()->presentEditSheet(category);
    };
    targets.listSelection = [this]() -> std::optional<QList<QUuid>> {
        auto* table = qobject_cast<BookmarkTableView*>(m_pane->table());
        if (m_pane->viewMode() != ViewMode::list || !table)
            return std::nullopt;
        return table->selectedIds();
    };
    m_commands = new LibraryCommands(m_store, *m_panels, *m_prompter, std::move(targets), this);

    // Undo and Redo are the edit target's while it is a text field with edits of its own to take
    // back or make again (as its keys are), else the library's.
    const auto step = [this](bool back) {
        QWidget* target = m_commands->editTarget();
        if (!EditTargets::textHistory(target).any())
            back ? m_undo->undo() : m_undo->redo();
        else if (back)
            EditTargets::undoText(target);
        else
            EditTargets::redoText(target);
    };
    m_undoAction = new QAction(QStringLiteral("Undo"), this);
    m_undoAction->setShortcut(QKeySequence::Undo);
    connect(m_undoAction, &QAction::triggered, this, [step] { step(true); });
    m_redoAction = new QAction(QStringLiteral("Redo"), this);
    m_redoAction->setShortcut(QKeySequence::Redo);
    connect(m_redoAction, &QAction::triggered, this, [step] { step(false); });
    // The library's steps are named ("Undo Delete"); a field's are not.
    const auto update = [this] {
        const EditTargets::TextHistory text = EditTargets::textHistory(m_commands->editTarget());
        const bool library = !text.any();
        const QString undoName = library ? m_undo->undoActionName() : QString();
        const QString redoName = library ? m_undo->redoActionName() : QString();
        m_undoAction->setText(undoName.isEmpty()
                                  ? QStringLiteral("&Undo")
                                  : QStringLiteral("&Undo ") + BoundedText::menuText(undoName));
        m_redoAction->setText(redoName.isEmpty()
                                  ? QStringLiteral("&Redo")
                                  : QStringLiteral("&Redo ") + BoundedText::menuText(redoName));
        m_undoAction->setEnabled(library ? m_undo->canUndo() : text.undo);
        m_redoAction->setEnabled(library ? m_undo->canRedo() : text.redo);
    };
    connect(m_undo, &UndoManager::changed, this, update);
    connect(m_commands, &LibraryCommands::editingChanged, this, update);
    update();

    m_commands->install(menuBar(), {m_undoAction, m_redoAction});
    connect(m_commands, &LibraryCommands::windowRequested, this, &LibraryWindow::windowRequested);
    // Escape closes an open list or menu before anything of the window.
    WindowKeys::popupsTakeEscape();
    // The Menu key and Shift+F10 open the menu of what has focus.
    ContextMenuKeys::install();
    // F10 opens the menu bar, as it does elsewhere on the desktop.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (QAction* first = menuBar()->actions().value(0))
            menuBar()->setActiveAction(first);
    });
}

void LibraryWindow::showAbout()
{
    if (auto* shown = findChild<AboutDialog*>()) {
        shown->raise();
        shown->activateWindow();
        return;
    }
    auto* about = new AboutDialog(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void LibraryWindow::requestQuit()
{
    // Edits the library file does not hold are never dropped without asking.
    if (QuitGuard::mayQuit(m_store, *m_prompter, *m_panels))
        endNow();
}

void LibraryWindow::quit()
{
    const LibraryStore::SessionEnd end = m_store.saveAtSessionEnd();
    if (!end.saved) {
        const QString why = RootPresenter::inSentence(end.reason);
        if (!end.keptAt.isEmpty())
            qWarning().noquote() << QStringLiteral(
                                        "Tidewell couldn't save your library (%1), so it kept the whole "
                                        "library, with your latest changes, in %2")
                                        .arg(why, end.keptAt);
        else
            qWarning().noquote() << QStringLiteral(
                                        "Tidewell couldn't save your library (%1), nor keep it in a file "
                                        "of its own (%2): your latest changes are lost.")
                                        .arg(why, RootPresenter::inSentence(end.keepProblem));
    }
    endNow();
}

void LibraryWindow::endNow()
{
    // Asked again (a second signal), it asks the event loop again; the save is written once.
    m_quitting = true;
    m_store.flushPendingSave();
    endApplication();
}

void LibraryWindow::closeEvent(QCloseEvent* event)
{
    // Closing windows is part of quitting.
    if (m_quitting) {
        event->accept();
        return;
    }
    event->ignore();
    if (keepsRunningWhenClosed && keepsRunningWhenClosed()) {
        hide();
        return;
    }
    requestQuit();
    // Unless a question kept the application running, the window closes with it.
    event->setAccepted(m_quitting);
}
