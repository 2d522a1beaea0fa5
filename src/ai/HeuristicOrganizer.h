#pragma once

#include "ai/OrganizerTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The built-in rule sorter: files bookmarks into a fixed set of categories by their site, title
// words and folder words, needing no language model. It is pure (no state, constant tables), so
// any thread may run it.
class HeuristicOrganizer {
public:
    struct Rule {
        QString name;
        QString symbol;
        QString summary;
        QStringList hosts;    // lower case: "host" or "host/path"
        QStringList keywords; // lower case, one or two words
    };

    static inline const QString engineName = QStringLiteral("Built-in rules");

    static const QList<Rule>& rules();             // 18, in classification order
    static const QList<Rule>& developmentSplits(); // 3, used to split "Development"

    // Files every item; reports progress for the first item, every 25th and the last. Throws
    // OrganizeCancelled when `cancelled` becomes true between items. Sends no partial updates.
    OrganizerResult organize(const QList<OrganizerItem>& items, Granularity granularity,
                             const ProgressCallback& progress, const CancelFlag& cancelled = {}) const;

    // Files every item into one of the existing categories' names, or "Everything Else".
    QHash<QUuid, QString> sortInto(const QList<ProposedCategory>& categories,
                                   const QList<OrganizerItem>& items) const;

    // Keeps categories large enough and few enough; re-files the rest to "Everything Else".
    static QList<ProposedCategory> mergeSmall(const QList<ProposedCategory>& categories,
                                              QHash<QUuid, QString>& assignments, Granularity granularity,
                                              int extra);

    // Lower-cased words: cut at every character that is not a letter, mark or digit.
    static QStringList tokens(const QString& text);
    static int score(const OrganizerItem& item, const Rule& rule);
    // The best rule's name when it scores at least 2; earlier rules win ties.
    static std::optional<QString> classify(const OrganizerItem& item);
    // The one split scoring highest above 0; none on a tie or when none scores.
    static std::optional<QString> bestSplit(const OrganizerItem& item);
    // Splits a crowded "Development" (60 or more items and at least a fifth of all) into the
    // splits that gather 3 or more items; returns the splits made, in table order.
    static QList<ProposedCategory> splitOversized(const QList<OrganizerItem>& items,
                                                  QHash<QUuid, QString>& assignments);
};
