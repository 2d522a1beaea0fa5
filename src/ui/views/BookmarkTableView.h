#pragma once

#include <QPointer>
#include <QTableView>
#include <QUuid>

class AmbientBackground;
class BookmarkTableModel;
class LibraryStore;
class Prompter;

// The list form of the pane: five columns over the visible bookmarks, a row selection of its own
// (in the selection model, so only rows shown can be acted on), a sort by Title, Site or Added,
// opening on double-click or Return, Delete, and a context menu for one or several rows.
class BookmarkTableView : public QTableView {
    Q_OBJECT
public:
    BookmarkTableView(LibraryStore& store, Prompter& prompter, QWidget* parent = nullptr);

    BookmarkTableModel* tableModel() const { return m_model; }
    // The ids of the selected rows, in row order.
    QList<QUuid> selectedIds() const;

    // Reads the store's visible list again; `keepSelection` keeps the selected rows still shown and
    // the current row; `followRemovals` moves the current row to the one that took the place of the
    // first row gone, when the current row is gone.
    void reload(bool keepSelection = true, bool followRemovals = false);

    // Room kept above the column titles for a bar floating over the table.
    void setTopRoom(int room);
    // What the rows lie on, the pane's backdrop showing through: the words of unselected rows read on
    // it wherever it drifts. Until told, the base colour.
    void setBackdrop(const AmbientBackground* backdrop);
    QList<QColor> rowSurfaces() const;

    // Opens the bookmarks in library order, asking first when there are many.
    void openIds(const QList<QUuid>& ids);
    void deleteSelected();
    // The selected rows' links as a Markdown list, in row order (as the selection bar's Copy Links).
    void copyLinks();
    // Adds the links on the clipboard, as the grid's Paste does.
    void pasteLinks();
    // The menu for these rows (one row: the bookmark's menu); none for no rows.
    QMenu* menuFor(const QList<QUuid>& ids, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<int> selectedRows() const; // in row order

    QPointer<LibraryStore> m_store;
    QPointer<const AmbientBackground> m_backdrop;
    Prompter* m_prompter;
    BookmarkTableModel* m_model;
    bool m_stale = false;     // the store changed while the table was hidden
    bool m_keepOnShow = true; // and no change of sidebar item came in between
    int m_topRoom = 0;
    bool m_columnsNarrowed = false;
    static constexpr int idealWidths[] = {380, 180, 160, 140, 110};
    static constexpr int titleLeast = 180;
    bool m_placing = false;
};
