/*
 * Ties three dialogs to the store's state: each is built when its condition starts to hold and
 * closed when it stops, with the check also run once at installation.
 */
#include "ui/sheets/SheetPresentation.h"

#include "store/LibraryStore.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"

namespace SheetPresentation {

void installMainWindowSheets(QWidget& window, LibraryStore& store, FilePanels& panels)
{
    using Sheet = LibraryStore::PresentedSheet;
    // This and the next call listen to the same signal; each tests for its own value, so a switch
    // between the two closes one and opens the other.
    presentWhile(
        &store, &LibraryStore::presentedSheetChanged, window,
        [&store] { return store.presentedSheet() == Sheet::importSources; },
        [&store, &panels, &window]() -> QDialog* { return new ImportSheet(store, panels, &window); });
    presentWhile(
        &store, &LibraryStore::presentedSheetChanged, window,
        [&store] { return store.presentedSheet() == Sheet::insights; },
        [&store, &window]() -> QDialog* { return new InsightsSheet(store, &window); });
    presentWhile(
        &store, &LibraryStore::isQuickOpenPresentedChanged, window,
        [&store] { return store.isQuickOpenPresented(); },
        [&store, &window]() -> QDialog* { return new QuickOpenPalette(store, &window); });
}

} // namespace SheetPresentation
