#pragma once

#include "models/Bookmark.h"
#include "store/SidebarItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// What the tag editor shows for its targets and what typing in its field commits, apart from
// any widget.
namespace TagEditorPresenter {

inline constexpr qsizetype maximumSuggestions = 12;

struct CurrentTag {
    QString tag;
    std::optional<QString> detail; // "2 of 3" when only some targets carry it
    friend bool operator==(const CurrentTag&, const CurrentTag&) = default;
};

struct State {
    qsizetype targetCount = 0;
    QString title;
    QString subtitle;
    QList<CurrentTag> current;
    QString query;
    QString suggestionsHeading; // "Your tags" or "Matching tags"
    QStringList suggestions;    // every candidate, best first (the sheet shows the first 12)
};

// `library` in library order; `allTags` ascending; `counts` the library-wide counts per sidebar item.
State state(const QList<Bookmark>& library, const QSet<QUuid>& targets, const QStringList& allTags,
            const QHash<SidebarItem, qsizetype>& counts, const QString& text);

// The normalized last comma piece of the field, or the empty text.
QString query(const QString& text);

// The comma rule: the tags to commit now and what stays in the field, or none when the text
// holds no comma.
struct CommaOutcome {
    QStringList commit;
    QString remaining;
    friend bool operator==(const CommaOutcome&, const CommaOutcome&) = default;
};
std::optional<CommaOutcome> applyCommaRule(const QString& text);

} // namespace TagEditorPresenter
