#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

class FilePanels;
class Prompter;
class LibraryStore;

// Importing bookmark files and exporting the library through the file panels, and starting an
// organize run that asks first when it would replace the categories.
namespace FileActions {

// "Tidewell 2026-03-07.html": the date of `now` in UTC.
QString exportFileName(const QDateTime& now);
// Asks where to save, writes the library as bookmark HTML atomically in UTF-8, and reports the
// outcome with a toast ("Exported to <name>" and the file revealed, or "Couldn't save the file: "
// and the system's reason). The library as it is when the place is chosen is written, off the main
// thread: the window answers meanwhile. True when the file was written.
QCoro::Task<bool> exportLibrary(LibraryStore& store, FilePanels& panels,
                                QDateTime now = QDateTime::currentDateTimeUtc());
// Asks for bookmark HTML files and imports them in the order chosen; when anything was added it
// sorts the new bookmarks (categories exist) or organizes the library.
QCoro::Task<> importFile(LibraryStore& store, FilePanels& panels);
// Without categories the organize run starts at once; with categories it starts only after the
// person agrees to re-organize every bookmark not placed by hand.
void organize(LibraryStore& store, Prompter& prompter);

} // namespace FileActions
