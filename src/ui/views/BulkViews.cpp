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
    pane.setTable(new BookmarkTableView(store, prompter));
    pane.setBars(new SelectionBar(store), new BrokenLinksBar(store, prompter));

    SheetPresentation::presentWhile(&store, &LibraryStore::presentedSheetChanged, window,
                                    [&store] { return store.presentedSheet() == LibraryStore::PresentedSheet::tags; },
                                    [&store, &window]() -> QDialog* { return new TagEditorSheet(store, &window); });
}

} // namespace BulkViews
