#pragma once

#include <QDialog>

class LibraryStore;
class QuickSearchView;

// The Quick Open palette: a sheet over the main window in which a few typed letters and the
// arrow keys lead to a bookmark. Closing it in any way ends the store's presentation.
class QuickOpenPalette : public QDialog {
    Q_OBJECT
public:
    explicit QuickOpenPalette(LibraryStore& store, QWidget* parent = nullptr);
    QuickSearchView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    LibraryStore& m_store;
    QuickSearchView* m_view;
};
