/*
 * Builds the table and both bars, hands them to the pane, and ties the tag editor to the store's
 * presented sheet.
 */
#include "ui/views/BulkViews.h"

#include "store/LibraryStore.h"
#include "ui/sheets/SheetPresentation.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/BrokenLinksBar.h"
#include "ui/views/SelectionBar.h"

namespace BulkViews {

void install(BookmarkCollectionView& pane, LibraryStore& store, Prompter& prompter, QWidget& window)
{
    auto* table = new BookmarkTableView(store, prompter);
    table->setBackdrop(pane.backdrop());
    pane.setTable(table);
    QObject::connect(&pane, &BookmarkCollectionView::barRoomChanged, table, &BookmarkTableView::setTopRoom);
    pane.setBars(new SelectionBar(store), new BrokenLinksBar(store, prompter));
    // The signal tells of changes only, so the room in force once the bars are set is passed on by
    // hand.
    table->setTopRoom(pane.barRoom());

    // The lambdas hold the store and window by reference, so both must outlive this arrangement.
    SheetPresentation::presentWhile(
        &store, &LibraryStore::presentedSheetChanged, window,
        [&store] { return store.presentedSheet() == LibraryStore::PresentedSheet::tags; },
        [&store, &window]() -> QDialog* { return new TagEditorSheet(store, &window); });
}

} // namespace BulkViews
