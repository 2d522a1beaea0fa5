#pragma once

#include "ui/search/QuickSearchModel.h"

#include "models/BookmarkCategory.h"
#include <QList>

#include <QLocale>
#include <QPoint>
#include <QWidget>

class LibraryStore;
class QLabel;
class QScrollArea;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The search field and its rows, as the Quick Open palette (560 wide, a "return" marker on the
// highlighted row, category chips) and the tray search (380 wide, suggestions with a heading, an
// empty-library state and a footer) show them. Keys typed in the field go to the model.
class QuickSearchView : public QWidget {
    Q_OBJECT
public:
    QuickSearchView(LibraryStore& store, QuickSearchModel::Flavor flavor, QWidget* parent = nullptr);

    QuickSearchModel& model() { return *m_model; }
    QLineEdit* field() const { return m_field; }
    // The row widgets shown, in order.
    const QList<QWidget*>& rows() const { return m_rows; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* headingLabel() const { return m_heading; }
    // The tray's "Open Tidewell" (footer) and "Open Tidewell to Import" (empty library); none in Quick Open.
    QPushButton* openAppButton() const { return m_openApp; }
    QPushButton* importButton() const { return m_import; }
    // The tray's placeholder: "Search " + the library's size + " bookmarks".
    static QString trayPlaceholder(qsizetype count, const QLocale& locale);

    // The tray, each time it is shown: the field takes focus, then the query is emptied.
    void prepareToShow();

signals:
    // Close the window holding this view.
    void dismissRequested();
    // The tray's buttons: bring up the main window.
    void mainWindowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildRows();
    // The pointer is over `row` at `global`: a hover when it moved since the last position seen.
    void pointerOver(int row, QPoint global);

    LibraryStore& m_store;
    QuickSearchModel* m_model;
    QLineEdit* m_field;
    QScrollArea* m_listScroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QLabel* m_heading = nullptr;
    QLabel* m_empty;
    QWidget* m_emptyLibrary = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_openApp = nullptr;
    QList<QWidget*> m_rows;
    QPoint m_pointer;        // where the pointer was last seen over the rows, or when the view showed
    QList<Bookmark> m_shown; // what the rows were built from
    QList<BookmarkCategory> m_shownCategories; // and the categories they name
};
