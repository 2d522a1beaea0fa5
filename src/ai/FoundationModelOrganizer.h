#pragma once

#include "ai/OrganizerTypes.h"
#include "platform/core/LanguageModel.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

class EmbeddingIndex;
class SentenceEmbedding;

// The organizing engine over the on-device language model. A run asks the model for a category
// plan, then files the items in numbered batches of lines, several batches at once; what the model
// leaves open is filed by splitting the batch, by the nearest category in meaning, and finally in
// "Everything Else". Model failures while sorting never end the run; only cancellation does.
class FoundationModelOrganizer {
public:
    static inline const QString engineName = QStringLiteral("Apple Intelligence");
    static constexpr double fallbackDistance = 1.0;

    // One numbered line of a sorting request: one bookmark, or the bookmarks of one busy site.
    struct SortUnit {
        QList<QUuid> ids; // never empty, in item order
        QString line;
        QString label;
        QString fallbackText;
        friend bool operator==(const SortUnit&, const SortUnit&) = default;
    };
    using SortPair = std::pair<SortUnit, QString>;

    // What the engine reaches of the platform.
    struct Platform {
        std::shared_ptr<LanguageModel> model;
        std::shared_ptr<SentenceEmbedding> embedding; // none: no fallback by meaning
    };

    FoundationModelOrganizer(Platform platform, int batchSize = 10, int concurrency = 2)
        : m_platform(std::move(platform)), m_batchSize(batchSize), m_concurrency(concurrency)
    {
    }
    int batchSize() const { return m_batchSize; }
    int concurrency() const { return m_concurrency; }

    // --- Availability and shared sets ---

    // The reason the model cannot be used now, read afresh; none when it is available.
    static std::optional<LanguageModel::UnavailableReason> unavailableReason(const LanguageModel& model);
    // The text people see for that reason.
    // The reason as a person here reads it.
    static QString unavailableText(LanguageModel::UnavailableReason reason);
    // The reason as written for a system that has the model's settings.
    static QString writtenUnavailableText(LanguageModel::UnavailableReason reason);
    // Hosts of shared platforms, whose pages have no common subject (PlatformHosts::all()).
    static const QSet<QString>& platformHosts();
    static const QSet<QString>& stopwords();

    // --- The run (must be started on the main thread) ---

    // Plans the categories, files every item, tidies the list. Throws OrganizeCancelled when
    // cancelled, and the plan request's errors unchanged.
    QCoro::Task<OrganizerResult> organize(QList<OrganizerItem> items, Granularity granularity,
                                          ProgressCallback progress, PartialCallback partial,
                                          CancelFlag cancelled) const;

    // Files the items into the categories (names of the answers may also be "Everything Else").
    // Covers every item; fails only with OrganizeCancelled. Batches run on a thread pool of the
    // phase's own; the callbacks are called from its threads for finished batches.
    static QCoro::Task<QHash<QUuid, QString>> sortPhase(QList<OrganizerItem> items,
                                                        QList<ProposedCategory> categories, int batchSize,
                                                        int concurrency, ProgressCallback progress,
                                                        PartialCallback partial, OrganizeProgress base,
                                                        Platform platform, CancelFlag cancelled);

    // One batch with its fallback ladder; blocking, never fails, every unit comes back named.
    static QList<SortPair> sort(const QList<SortUnit>& units, const QStringList& names,
                                const QString& instructions, LanguageModel& model, EmbeddingIndex& embedder,
                                const CancelFlag& cancelled);

    // --- The category plan ---

    static QList<std::pair<QString, int>> topKeywords(const QList<OrganizerItem>& items, int limit);
    static QString librarySummary(const QList<OrganizerItem>& items);
    static QString planInstructions(int minimum, int maximum);
    static GenerationSchema planSchema(int minimum, int maximum);
    static LanguageModel::Request planRequest(const QList<OrganizerItem>& items, Granularity granularity);
    // Reads the plan; throws the read's error, or ImportError::unreadable("category plan").
    static QList<ProposedCategory> readPlan(const GeneratedContent& answer);
    // The whole plan request: prepared and read on the calling thread, the model asked on a worker.
    static QCoro::Task<QList<ProposedCategory>> designTaxonomy(QList<OrganizerItem> items,
                                                               Granularity granularity,
                                                               std::shared_ptr<LanguageModel> model,
                                                               CancelFlag cancelled);

    // --- Sorting requests ---

    static QString sortingInstructions(const QList<ProposedCategory>& categories);
    static QString sortingPrompt(const QList<SortUnit>& units);
    static GenerationSchema sortingSchema(const QStringList& names, int lineCount);
    // One request for the units (blocking). Pairs in unit order, only the answered units; throws the
    // model's errors and ImportError::unreadable("sorting response") when too few were answered.
    static QList<SortPair> requestSort(const QList<SortUnit>& units, const QStringList& names,
                                       const QString& instructions, LanguageModel& model,
                                       const CancelFlag& cancelled);
    static QList<SortPair> readSorting(const GeneratedContent& answer, const QList<SortUnit>& units,
                                       const QStringList& names);

    // --- Folder matches and lines ---

    static QHash<QUuid, QString> folderMatches(const QList<OrganizerItem>& items,
                                               const QList<ProposedCategory>& categories);
    static QList<SortUnit> makeUnits(const QList<OrganizerItem>& items);

private:
    Platform m_platform;
    int m_batchSize;
    int m_concurrency;
};
