#pragma once

#include "ai/OrganizeProgress.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

// What an organizing engine sees of one bookmark.
struct OrganizerItem {
    QUuid id;
    QString title;
    QString host;   // Bookmark::host()
    QString folder; // source folders joined with " / ", innermost last; empty when none
    friend bool operator==(const OrganizerItem&, const OrganizerItem&) = default;
};

// A category as an engine proposes it, before it has an id or a colour.
struct ProposedCategory {
    QString name;
    QString symbol;
    QString summary;
    friend bool operator==(const ProposedCategory&, const ProposedCategory&) = default;
};

// An engine's answer to one run: categories in the engine's order, bookmark id to category name.
struct OrganizerResult {
    QList<ProposedCategory> categories;
    QHash<QUuid, QString> assignments;
    QString engineName;
};

// What an engine streams while it works: the category plan, or a batch of filed bookmarks.
using PartialUpdate = std::variant<QList<ProposedCategory>, QHash<QUuid, QString>>;

using ProgressCallback = std::function<void(const OrganizeProgress&)>;
using PartialCallback = std::function<void(const PartialUpdate&)>;

// Thrown by an engine whose run was cancelled.
struct OrganizeCancelled : std::exception {
    const char* what() const noexcept override { return "organizing was cancelled"; }
};

// A flag an engine polls between items; shared with whoever may stop it.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// The catch-all category every engine files into what fits nowhere; recognised by its exact name.
struct CatchAll {
    static inline const QString name = QStringLiteral("Everything Else");
    static inline const QString symbol = QStringLiteral("tray.full");
    static inline const QString summary = QStringLiteral("Bookmarks that didn't fit anywhere else");
    static ProposedCategory proposal() { return {name, symbol, summary}; }
};

// How many categories an organize run aims at (settings key "granularity").
enum class Granularity { fewer, balanced, more };

QString rawValue(Granularity granularity);
std::optional<Granularity> granularityFromRawValue(QStringView text);
// The closed range of category counts aimed at for that many bookmarks.
std::pair<int, int> categoryRange(Granularity granularity, qsizetype bookmarkCount);

// Which engine organizes (settings key "engine").
enum class EnginePreference { automatic, appleIntelligence, builtIn };

QString rawValue(EnginePreference preference);
std::optional<EnginePreference> enginePreferenceFromRawValue(QStringView text);
