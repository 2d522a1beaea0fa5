#pragma once

#include "store/VisibleList.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/views/CollectionPresenter.h"

#include <QPointer>
#include <QWidget>

class AmbientBackground;
class BookmarkGridModel;
class BookmarkGridView;
class EmptyStateView;
class FilePanels;
class LibraryStore;
class QStackedWidget;
class QToolBar;

// The content pane: the visible bookmarks of the sidebar item as cards under the section header,
// or the empty state; the list mode's table and the floating bars plug in from their own views.
class BookmarkCollectionView : public QWidget {
    Q_OBJECT
public:
    BookmarkCollectionView(LibraryStore& store, FilePanels& panels, QWidget* parent = nullptr);
    ~BookmarkCollectionView() override;

    // The pane's toolbar items: view mode, sort, import, export.
    void addToolbarItems(QToolBar* toolbar);
    // The table shown in list mode (until there is one, list mode shows the cards).
    void setTable(QWidget* table);
    QWidget* table() const { return m_table; }
    // The bars floating over the top edge: the selection bar and the broken-links bar.
    void setBars(QWidget* selectionBar, QWidget* brokenLinksBar);
    // The room at the top of the content kept for a bar whether one shows or not (0 without bars):
    // a bar coming or going never moves what is under the pointer, and covers no header or first row.
    int barRoom() const { return m_barRoom; }

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    BookmarkGridView* grid() const { return m_grid; }
    EmptyStateView* emptyState() const { return m_empty; }
    AmbientBackground* backdrop() const { return m_backdrop; }
    QWidget* currentContent() const;
    // Tab goes from `previous` to the bookmarks (the grid or the table, whichever shows).
    void followInTabOrder(QWidget* previous);
    const CollectionPresenter::Header& header() const { return m_headerRecord; }
    QString windowTitleText() const { return m_windowTitle; }
    CollectionPresenter::Overlay overlay() const { return m_overlay; }

    // Reads the store again (the store's changes call it).
    void refresh();

signals:
    void windowTitleChanged(const QString& title);
    void viewModeChanged(ViewMode mode);
    void barRoomChanged(int room);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clearSelectionAndFocus();
    void keepFocusAfterRemoval(const VisibleList& before);
    void placeBars();

    LibraryStore* m_store;
    FilePanels* m_panels;
    AmbientBackground* m_backdrop;
    QStackedWidget* m_stack;
    BookmarkGridModel* m_model;
    BookmarkGridView* m_grid;
    EmptyStateView* m_empty;
    QPointer<QWidget> m_table;
    QPointer<QWidget> m_selectionBar;
    QPointer<QWidget> m_brokenBar;
    ViewMode m_viewMode = ViewMode::grid;
    CollectionPresenter::Header m_headerRecord;
    CollectionPresenter::Overlay m_overlay = CollectionPresenter::Overlay::none;
    QString m_windowTitle;
    int m_barRoom = 0;
};
