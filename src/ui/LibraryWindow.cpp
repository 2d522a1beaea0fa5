#include "ui/LibraryWindow.h"

#include "platform/core/FilePanels.h"
#include "platform/gui/DialogPrompter.h"
#include "store/LibraryStore.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BulkViews.h"

#include <QLineEdit>
#include <QToolBar>

LibraryWindow::LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels, QWidget* parent)
    : QMainWindow(parent), m_panels(std::move(panels))
{
    setMinimumSize(860, 560);
    resize(1180, 760);
    m_pane = new BookmarkCollectionView(store, *m_panels, this);
    m_library = new LibraryView(store, m_pane, this);
    setCentralWidget(m_library);
    m_prompter = std::make_unique<DialogPrompter>(this);
    BulkViews::install(*m_pane, store, *m_prompter, *this);
    auto* toolbar = addToolBar(QStringLiteral("Library"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(18, 18));
    m_pane->addToolbarItems(toolbar);
    toolbar->addWidget(m_library->searchField());
    setWindowTitle(m_pane->windowTitleText());
    connect(m_pane, &BookmarkCollectionView::windowTitleChanged, this, &QWidget::setWindowTitle);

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
