#pragma once

#include "ui/views/CollectionPresenter.h"

#include <QAbstractItemView>
#include <QPointer>

class BookmarkGridModel;
class CollectionHeader;
class LibraryStore;
class QVariantAnimation;

// The card grid under its section header. Cards are painted, not built: only the rows in view are
// drawn and hit-tested, with positions computed from the fixed card height, so the size of the
// list costs nothing beyond the list itself. Selection, focus and favourites live in the store.
class BookmarkGridView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int sideMargin = 24;
    static constexpr int topMargin = 20;
    static constexpr int bottomMargin = 90;
    static constexpr int headerSpacing = 18;
    static constexpr int spacing = 14;
    static constexpr int minColumn = 210;
    static constexpr int maxColumn = 300;

    BookmarkGridView(LibraryStore& store, BookmarkGridModel& model, QWidget* parent = nullptr);

    CollectionHeader* header() const { return m_header; }
    BookmarkGridModel& gridModel() const { return *m_model; }
    // Room kept above the header for a bar floating over the grid; the header starts below it
    // (or at topMargin, whichever is lower).
    void setTopRoom(int room);
    // Columns laid out now (1 before the first layout).
    int columns() const { return m_columns; }
    // The card of a row, in viewport coordinates.
    QRect cardRect(int row) const;
    int hoveredRow() const { return m_hovered; }
    // Rows painted by the last paint (for tests of the lazy drawing).
    int lastPaintedRows() const { return m_lastPainted; }
    // Where the cards in view hide what lies beneath them, in viewport coordinates: each card but
    // for its surface band (the glass at its edge and corners, where the backdrop shows through).
    QRegion coveredRegion() const;

    LibraryStore& store() const { return *m_store; }
    // How the row's card looks now (selection, focus, hover, section).
    CollectionPresenter::CardLook look(int row) const;
    // A click on the row's card with those modifiers held (the click rules).
    void clickCard(int row, Qt::KeyboardModifiers modifiers);

    // Scrolls just far enough to show the row's card (animated unless motion is reduced).
    void scrollToRow(int row);
    // The key model of the pane; true when handled.
    bool handleKey(CollectionPresenter::Key key);

    // The editing group on the cards (the Edit menu's commands and the grid's own keys). Copy and
    // Delete take the selection, else the card with the keyboard focus; Select All takes the cards
    // shown; Paste adds the links on the clipboard.
    qsizetype editTargetCount() const;
    void copyLinks();
    void deleteSelectionOrFocus();
    void selectAllShown();
    void pasteLinks();

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    void columnsChanged(int columns);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Layout {
        int innerWidth = 0;
        int columns = 1;
        int columnWidth = minColumn;
        int gridLeft = sideMargin;
        int gridTop = topMargin;
        int headerHeight = 0;
        int rows = 0;
        int contentHeight = 0;
    };
    void relayout();
    int headerTop() const { return std::max(topMargin, m_topRoom); }
    // The rows whose cards lie in the band of viewport lines from top to bottom, row by row.
    template <typename Visit> void forRowsBetween(int top, int bottom, Visit&& visit) const;
    std::optional<BookmarkCategory> shownCategory(const Bookmark& bookmark) const;
    // Whether the card of that bookmark shows the keyboard focus.
    bool showsFocus(const QUuid& id) const;
    void setHovered(int row);
    void dragBookmark(int row);
    void announceFocus();

    LibraryStore* m_store;
    BookmarkGridModel* m_model;
    CollectionHeader* m_header;
    Layout m_layout;
    int m_columns = 1;
    int m_topRoom = 0;
    int m_hovered = -1;
    int m_pressedRow = -1;
    QPoint m_pressPoint;
    bool m_pressOnStar = false;
    int m_lastPainted = 0;
    QPointer<QVariantAnimation> m_scrollAnimation;
};
