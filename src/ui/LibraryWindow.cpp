#include "ui/LibraryWindow.h"

#include "platform/core/FilePanels.h"
#include "platform/gui/DialogPrompter.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BulkViews.h"

#include <QToolBar>

LibraryWindow::LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels, QWidget* parent)
    : QMainWindow(parent), m_panels(std::move(panels))
{
    setMinimumSize(860, 560);
    resize(1180, 760);
    m_pane = new BookmarkCollectionView(store, *m_panels, this);
    setCentralWidget(m_pane);
    m_prompter = std::make_unique<DialogPrompter>(this);
    BulkViews::install(*m_pane, store, *m_prompter, *this);
    auto* toolbar = addToolBar(QStringLiteral("Library"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(18, 18));
    m_pane->addToolbarItems(toolbar);
    setWindowTitle(m_pane->windowTitleText());
    connect(m_pane, &BookmarkCollectionView::windowTitleChanged, this, &QWidget::setWindowTitle);
}

LibraryWindow::~LibraryWindow() = default;
