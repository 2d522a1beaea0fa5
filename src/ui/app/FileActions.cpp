/*
 * Runs the import, export and organize commands from the question asked of the person to the
 * result in the store. Export and import are coroutines: they ask for a place or files first, then
 * wait for the work without blocking the window. The store can be destroyed during a wait, so both
 * hold it in a QPointer and test that after resuming. Export hands its data to a background
 * thread, and the toast is shown back in the coroutine.
 */
#include "ui/app/FileActions.h"

#include "export/HTMLExporter.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/Clock.h"
#include "platform/core/FilePanels.h"
#include "platform/core/Prompter.h"
#include "platform/core/Workspace.h"
#include "store/LibraryStore.h"
#include "ui/library/SidebarPresenter.h"
#include "ui/root/RootPresenter.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace FileActions {

namespace {

// The store's time at the moment the export began, for the document made on another thread.
class StoppedClock final : public Clock {
public:
    // Holds one fixed time, so the worker thread needs no access to the store's clock.
    explicit StoppedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};

// Carries the outcome back from the worker thread, which shows nothing itself.
struct Written {
    bool done = false;
    QString reason; // the system's, when not done
};

Written writeDocument(const QString& path, const QList<Bookmark>& bookmarks,
                      const QList<BookmarkCategory>& categories, const QDateTime& now)
{
    const QByteArray bytes =
        HTMLExporter::exportLibrary(bookmarks, categories, QStringLiteral("Tidewell"), StoppedClock(now))
            .toUtf8();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure at
    // any of the three steps leaves an existing file as it was. A short write, say 900 of 1000
    // bytes, counts as failure because the sizes differ.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {true, {}};
    // The system's reason, read before cancelling clears it.
    Written failed{false, file.errorString()};
    file.cancelWriting();
    return failed;
}

} // namespace

QString exportFileName(const QDateTime& now)
{
    // The UTC date can differ from the local one: 23:30 on March 7 at five hours behind UTC gives
    // 2026-03-08.
    return QStringLiteral("Tidewell ") + now.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".html");
}

QCoro::Task<bool> exportLibrary(LibraryStore& store, FilePanels& panels, QDateTime now)
{
    const auto location = panels.saveHTMLFile(
        exportFileName(now),
        QStringLiteral("Import this file into any browser to get your organized bookmarks."));
    // No place chosen ends the export without a toast.
    if (!location)
        co_return false;
    // The lists are shared with the store, not copied: a change meanwhile detaches the store's own.
    QFuture<Written> writing = QtConcurrent::run(BackgroundPool::instance(), writeDocument, *location,
                                                 store.bookmarks(), store.categories(), store.clock().now());
    // Made before the wait; from then on the store is reached through `guard`, not through the
    // reference.
    QPointer<LibraryStore> guard(&store);
    const Written written = co_await writing;
    // The store is gone, so there is nowhere to show a toast, but the caller still learns whether
    // the file was written.
    if (!guard)
        co_return written.done;
    if (!written.done) {
        guard->showToast(QStringLiteral("exclamationmark.triangle"),
                         QStringLiteral("Couldn't save the file: ") +
                             RootPresenter::inSentence(written.reason));
        co_return false;
    }
    guard->showToast(QStringLiteral("square.and.arrow.up"),
                     QStringLiteral("Exported to ") + QFileInfo(*location).fileName());
    guard->workspace().revealFile(*location);
    co_return true;
}

QCoro::Task<> importFile(LibraryStore& store, FilePanels& panels)
{
    const QStringList files = panels.openBookmarkFiles(
        QStringLiteral("Choose a bookmarks file exported from any browser"), QStringLiteral("Import"));
    if (files.isEmpty())
        co_return;
    QPointer<LibraryStore> guard(&store);
    qsizetype total = 0;
    for (const QString& path : files) {
        // Tested before each file, since the store may have gone during the previous import.
        if (!guard)
            co_return;
        auto task = guard->importHTML(path);
        // Waits for one file before starting the next, which keeps the chosen order.
        total += co_await std::move(task);
    }
    // A total of 0 starts no run, so importing nothing new leaves the arrangement alone.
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
        // Declining leaves before anything in the store has changed.
        if (!prompter.confirm(confirmation))
            return;
    }
    store.organize();
}

} // namespace FileActions
