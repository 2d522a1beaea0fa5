#include "ui/app/FileActions.h"

#include "export/HTMLExporter.h"
#include "platform/core/FilePanels.h"
#include "platform/core/Prompter.h"
#include "platform/core/Workspace.h"
#include "store/LibraryStore.h"
#include "ui/library/SidebarPresenter.h"
#include "ui/root/RootPresenter.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace FileActions {

QString exportFileName(const QDateTime& now)
{
    return QStringLiteral("Tidewell ") + now.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".html");
}

bool exportLibrary(LibraryStore& store, FilePanels& panels, const QDateTime& now)
{
    const auto location = panels.saveHTMLFile(exportFileName(now),
                                              QStringLiteral("Import this file into any browser to get your organized bookmarks."));
    if (!location)
        return false;
    const QString document = HTMLExporter::exportLibrary(store.bookmarks(), store.categories(), QStringLiteral("Tidewell"), store.clock());
    QSaveFile file(*location);
    const QByteArray bytes = document.toUtf8();
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        // The system's reason, read before cancelling clears it.
        const QString reason = file.errorString();
        file.cancelWriting();
        store.showToast(QStringLiteral("exclamationmark.triangle"),
                        QStringLiteral("Couldn't save the file: ") + RootPresenter::inSentence(reason));
        return false;
    }
    store.showToast(QStringLiteral("square.and.arrow.up"), QStringLiteral("Exported to ") + QFileInfo(*location).fileName());
    store.workspace().revealFile(*location);
    return true;
}

QCoro::Task<> importFile(LibraryStore& store, FilePanels& panels)
{
    const QStringList files = panels.openBookmarkFiles(QStringLiteral("Choose a bookmarks file exported from any browser"),
                                                       QStringLiteral("Import"));
    if (files.isEmpty())
        co_return;
    QPointer<LibraryStore> guard(&store);
    qsizetype total = 0;
    for (const QString& path : files) {
        if (!guard)
            co_return;
        auto task = guard->importHTML(path);
        total += co_await std::move(task);
    }
    if (!guard || total == 0)
        co_return;
    if (!guard->categories().isEmpty())
        guard->sortUnsorted();
    else
        guard->organize();
}

void organize(LibraryStore& store, Prompter& prompter)
{
    if (!store.categories().isEmpty()) {
        const SidebarPresenter::ReorganizeQuestion question =
            SidebarPresenter::reorganizeQuestion(store.bookmarks(), store.organizesWithLanguageModel());
        Prompter::Confirmation confirmation;
        confirmation.title = question.message;
        confirmation.message = question.details;
        confirmation.action = QStringLiteral("Re-organize");
        confirmation.actionIsDefault = true;
        if (!prompter.confirm(confirmation))
            return;
    }
    store.organize();
}

} // namespace FileActions
