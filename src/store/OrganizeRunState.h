#pragma once

#include "ai/OrganizeProgress.h"
#include "ai/OrganizerTypes.h"
#include "import/BookmarkFilter.h"
#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "platform/core/TaskHandle.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class LanguageModel;
class LibraryStore;
class Scheduler;

// The organize and sorting runs of the store, and their state: whether one runs, whether it
// re-organizes a filed library, its number, its progress and the clock that estimates the time left,
// and the handle that stops it. A run works off the main thread over copies of the library (the
// language model's engine, or the rule sorter when there is no model or it fails) and posts its
// progress and partial results; results are applied on the main thread only while the run number
// still names the run, so a stopped or superseded run changes nothing afterwards.
//
// Owned by the store. OrganizeRuns decides which engine a run uses and starts it here; the store
// applies the results to the library (LibraryStore::apply...) and announces the state through its
// signals.
class OrganizeRunState {
public:
    OrganizeRunState(LibraryStore& store, std::shared_ptr<Scheduler> scheduler);
    OrganizeRunState(const OrganizeRunState&) = delete;
    OrganizeRunState& operator=(const OrganizeRunState&) = delete;

    bool isOrganizing() const { return m_isOrganizing; }
    bool isReorganizing() const { return m_isReorganizing; }
    qint64 organizeRun() const { return m_organizeRun; }
    const OrganizeProgress& progress() const { return m_progress; }
    const ProgressClock& progressClock() const { return m_clock; }
    const std::optional<TaskHandle>& organizeTask() const { return m_organizeTask; }
    // What the import whose bookmarks the run files left out (LibraryStore::takeImportRefusals(),
    // taken as the run starts): its closing toast tells it again.
    const BookmarkFilter::Refused& importRefusals() const { return m_importRefusals; }
    // "about N min left" while sorting, once the progress clock has an estimate.
    std::optional<QString> timeLeftText() const;

    // With the language model, `model` answers its requests (none: the platform's model).
    void startOrganizeRun(bool useLanguageModel, std::shared_ptr<LanguageModel> model = {});
    void startSortingRun(bool useLanguageModel, std::shared_ptr<LanguageModel> model = {});
    // Stops the run: it changes nothing afterwards. True when the run was a re-organize.
    bool stop();

    // The state as the runs set it (tests set up a state through these too).
    void setOrganizing(bool organizing);
    void setReorganizing(bool reorganizing);
    qint64 advanceOrganizeRun() { return ++m_organizeRun; }
    void setProgress(const OrganizeProgress& progress); // also records or resets the progress clock
    void setOrganizeTask(const std::optional<TaskHandle>& task);

private:
    // `library` and `categories`: as they were when the run started.
    static QCoro::Task<> runOrganize(QPointer<LibraryStore> store, qint64 run, QList<Bookmark> library,
                                     QList<BookmarkCategory> categories, Granularity granularity,
                                     TaskHandle task,
                                     std::shared_ptr<LanguageModel> model); // none: the rule sorter
    // Files the result into the library off the main thread, then applies it (if the run is still
    // the store's); a library changed meanwhile is filed on the main thread.
    static QCoro::Task<> fileResult(QPointer<LibraryStore> store, qint64 run, OrganizerResult result,
                                    QList<Bookmark> kept, QHash<QString, QUuid> learned);
    static QCoro::Task<> runSorting(QPointer<LibraryStore> store, qint64 run,
                                    QList<ProposedCategory> proposals, QList<OrganizerItem> items,
                                    TaskHandle task, std::shared_ptr<LanguageModel> model);
    // Files the result into the library as it is now (the run's own filing was made from an older
    // one), then ends the run.
    void finishOrganizeRun(const OrganizerResult& result, const QList<Bookmark>& kept,
                           const QHash<QString, QUuid>& learned);
    void finishSortingRun(const QHash<QUuid, QString>& assignments, qsizetype itemCount);

    LibraryStore& m_store;
    std::shared_ptr<Scheduler> m_scheduler;
    bool m_isOrganizing = false;
    bool m_isReorganizing = false;
    qint64 m_organizeRun = 0;
    OrganizeProgress m_progress;
    ProgressClock m_clock;
    std::optional<TaskHandle> m_organizeTask;
    BookmarkFilter::Refused m_importRefusals;
};
