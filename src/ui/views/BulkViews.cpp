#include "ui/views/BulkViews.h"

#include "store/LibraryStore.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/BrokenLinksBar.h"
#include "ui/views/SelectionBar.h"

#include <QPointer>

namespace BulkViews {

void install(BookmarkCollectionView& pane, LibraryStore& store, Prompter& prompter, QWidget& window)
{
    pane.setTable(new BookmarkTableView(store, prompter));
    pane.setBars(new SelectionBar(store), new BrokenLinksBar(store, prompter));

    auto sheet = std::make_shared<QPointer<TagEditorSheet>>();
    const auto present = [&store, &window, sheet] {
        const bool wanted = store.presentedSheet() == LibraryStore::PresentedSheet::tags;
        if (wanted && !*sheet) {
            auto* dialog = new TagEditorSheet(store, &window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowModality(Qt::WindowModal);
            *sheet = dialog;
            dialog->open();
        } else if (!wanted && *sheet) {
            (*sheet)->close();
        }
    };
    QObject::connect(&store, &LibraryStore::presentedSheetChanged, &window, present);
    present();
}

} // namespace BulkViews
