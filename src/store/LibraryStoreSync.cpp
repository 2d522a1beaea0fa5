// Browser sync (the check the loop runs every 60 s and the window runs on activation) and the
// bring-back of deleted bookmarks. Neither records an undo step.

#include "platform/core/BackgroundPool.h"
#include "platform/core/Settings.h"
#include "store/LibraryStore.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

bool LibraryStore::autoSync() const
{
    return m_settings->boolean(autoSyncKey).value_or(true); // absent or not a Boolean: on
}

QCoro::Task<> LibraryStore::checkForBrowserChanges()
{
    if (!autoSync())
        co_return;
    if (!m_hasLoaded || isOrganizing() || m_isImporting || m_bookmarks.isEmpty() || m_syncedSources.isEmpty())
        co_return;

    // Only file dates are read here; a file touched within a second of its recorded date is the
    // same file (the library keeps whole seconds).
    QList<std::pair<QString, QDateTime>> changed;
    for (auto it = m_syncedSources.cbegin(); it != m_syncedSources.cend(); ++it) {
        const std::optional<QDateTime> date = modificationDate(it.key());
        if (date && *date > it.value().addMSecs(1000))
            changed.append({it.key(), *date});
    }
    if (changed.isEmpty())
        co_return;

    QList<DetectedSource> chosen;
    for (const auto& [path, date] : std::as_const(changed)) {
        const auto source =
            std::find_if(m_detectedSources.cbegin(), m_detectedSources.cend(),
                         [&path = path](const DetectedSource& s) { return s.fileURL == path; });
        if (source != m_detectedSources.cend())
            chosen.append(*source);
    }
    if (chosen.isEmpty())
        co_return; // nothing to read, and no date may move without a read

    QPointer<LibraryStore> self(this);
    // A named future: GCC 12 destroys lambda temporaries of a co_await expression twice.
    QFuture<SourcesRead> reading =
        QtConcurrent::run(BackgroundPool::instance(), [chosen] { return readSourcesReporting(chosen); });
    const SourcesRead read = co_await reading;
    if (!self)
        co_return;

    // A date moves only for a file that was read: a failed read is tried again at the next check
    // instead of waiting for the browser's next change.
    QMap<QString, QDateTime> synced = m_syncedSources;
    for (const auto& [path, date] : std::as_const(changed)) {
        const bool wasRead =
            std::any_of(chosen.cbegin(), chosen.cend(),
                        [&path = path](const DetectedSource& s) { return s.fileURL == path; }) &&
            !read.failed(path);
        // An entry removed meanwhile (the library was reset) is not brought back.
        if (wasRead && synced.contains(path))
            synced.insert(path, date);
    }
    setSyncedSources(synced);

    const qsizetype added = read.bookmarks.isEmpty() ? 0 : merge(read.bookmarks, true);
    scheduleSave();
    if (added <= 0)
        co_return;

    QStringList names;
    for (const DetectedSource& source : std::as_const(chosen))
        if (!names.contains(source.browserName))
            names.append(source.browserName);
    std::sort(names.begin(), names.end());
    showToast(QStringLiteral("arrow.triangle.2.circlepath"),
              QString::number(added) + QStringLiteral(" new bookmark") +
                  (added == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from ") +
                  names.join(QStringLiteral(" & ")));
    if (!m_categories.isEmpty())
        sortUnsorted();
}

QCoro::Task<> LibraryStore::bringBackDeleted()
{
    if (m_deletedKeys.isEmpty())
        co_return;
    setDeletedKeys({});

    QList<DetectedSource> chosen;
    for (const DetectedSource& source : std::as_const(m_detectedSources))
        if (m_syncedSources.contains(source.fileURL) && !source.needsPermission)
            chosen.append(source);

    QPointer<LibraryStore> self(this);
    QFuture<QList<RawBookmark>> reading =
        QtConcurrent::run(BackgroundPool::instance(), [chosen] { return readSources(chosen); });
    const QList<RawBookmark> raw = co_await reading;
    if (!self)
        co_return;

    const qsizetype added = merge(raw, false);
    scheduleSave();
    showToast(QStringLiteral("arrow.uturn.backward"),
              added > 0 ? QString::number(added) + QStringLiteral(" bookmark") +
                              (added == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" brought back")
                        : QStringLiteral("Nothing to bring back"));
    if (added > 0 && !m_categories.isEmpty())
        sortUnsorted();
}
