#pragma once

#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QTest>

#include <memory>

// The content pane over the small library, shown at 1000 × 700, with helpers to reach its cards.
struct PaneFixture : ViewFixture {
    std::unique_ptr<BookmarkCollectionView> pane;

    explicit PaneFixture(bool loaded = false) : ViewFixture(loaded)
    {
        fillLibrary();
        pane = std::make_unique<BookmarkCollectionView>(*store, panels);
        pane->resize(1000, 700);
        pane->show();
        QApplication::processEvents();
    }

    BookmarkGridView& grid() const { return *pane->grid(); }
    QPoint center(int row) const { return grid().cardRect(row).center(); }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, modifiers, center(row));
    }
    QUuid idAt(int row) const { return grid().gridModel().bookmark(row).id; }
    // The grid row of the library's i-th bookmark.
    int rowOf(qsizetype libraryIndex) const { return *grid().gridModel().row(at(libraryIndex).id); }
};
