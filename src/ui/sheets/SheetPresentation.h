#pragma once

#include "ui/app/WindowFrames.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class FilePanels;
class LibraryStore;

namespace SheetPresentation {

// Shows a sheet made by `make` over `window` (window-modal, opened with open()) whenever `changed`
// fires and `wanted` holds and none is shown, and closes it when `wanted` stops holding. Each
// presentation gets a new sheet; the sheet itself gives the store's value back when it closes.
template <typename Sender, typename Signal>
void presentWhile(Sender* sender, Signal changed, QWidget& window, std::function<bool()> wanted,
                  std::function<QDialog*()> make)
{
    auto sheet = std::make_shared<QPointer<QDialog>>();
    const auto present = [sheet, wanted = std::move(wanted), make = std::move(make)] {
        const bool want = wanted();
        if (want && !*sheet) {
            QDialog* dialog = make();
            WindowFrames::sheet(*dialog);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowModality(Qt::WindowModal);
            *sheet = dialog;
            dialog->open();
        } else if (!want && *sheet) {
            (*sheet)->close();
        }
    };
    QObject::connect(sender, changed, &window, present);
    present();
}

// The import sheet and the insights sheet while the store's presented sheet names them, and the
// Quick Open palette while the store asks for it, over the main window.
void installMainWindowSheets(QWidget& window, LibraryStore& store, FilePanels& panels);

} // namespace SheetPresentation
