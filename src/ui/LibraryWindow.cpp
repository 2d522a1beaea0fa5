#include "ui/LibraryWindow.h"

#include "platform/core/FilePanels.h"
#include "ui/views/BookmarkCollectionView.h"

#include <QToolBar>

LibraryWindow::LibraryWindow(LibraryStore& store, std::shared_ptr<FilePanels> panels, QWidget* parent)
    : QMainWindow(parent), m_panels(std::move(panels))
{
    setMinimumSize(860, 560);
    resize(1180, 760);
    m_pane = new BookmarkCollectionView(store, *m_panels, this);
    setCentralWidget(m_pane);
    auto* toolbar = addToolBar(QStringLiteral("Library"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(18, 18));
    m_pane->addToolbarItems(toolbar);
    setWindowTitle(m_pane->windowTitleText());
    connect(m_pane, &BookmarkCollectionView::windowTitleChanged, this, &QWidget::setWindowTitle);
}
