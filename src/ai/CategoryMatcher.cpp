/*
 * Finds which known name a free-text answer means, in passes that grow looser: equal, one
 * containing the other, then nearest by edit distance. The passes compare lowercased copies kept
 * parallel to the names, so an index found in one list returns the original spelling from the
 * other. Distance and tolerance both count user-perceived characters.
 */
#include "ai/CategoryMatcher.h"

#include "models/Text.h"

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace {

// The pieces are views into `text`, so the string must outlive the list.
QList<QStringView> graphemes(const QString& text)
{
    QList<QStringView> pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        pieces.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return pieces;
}

} // namespace

qsizetype CategoryMatcher::levenshtein(const QString& a, const QString& b)
{
    const QList<QStringView> first = graphemes(a);
    const QList<QStringView> second = graphemes(b);
    if (first.isEmpty())
        return second.size();
    if (second.isEmpty())
        return first.size();
    // Two rows replace the full table: `previous[j]` is the distance between the first i - 1
    // pieces of `a` and the first j of `b`. "cat" to "cart" ends at 1.
    QList<qsizetype> previous(second.size() + 1);
    QList<qsizetype> current(second.size() + 1);
    for (qsizetype j = 0; j <= second.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= first.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= second.size(); ++j) {
            const qsizetype cost = first[i - 1] == second[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
        }
        std::swap(previous, current);
    }
    // The last swap moved the finished row into `previous`.
    return previous[second.size()];
}

std::optional<QString> CategoryMatcher::snap(const QString& answer, const QStringList& names)
{
    const QString key = Text::trimmed(answer).toLower();
    if (key.isEmpty() || names.isEmpty())
        return std::nullopt;
    QStringList lowered;
    lowered.reserve(names.size());
    for (const QString& name : names)
        lowered.append(name.toLower());

    for (qsizetype i = 0; i < names.size(); ++i)
        if (lowered[i] == key)
            return names[i];
    // List order decides when several names qualify.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (key.contains(lowered[i]) || lowered[i].contains(key))
            return names[i];

    qsizetype best = -1;
    qsizetype bestDistance = std::numeric_limits<qsizetype>::max();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const qsizetype distance = levenshtein(key, lowered[i]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // A 6-character name allows 6 / 3 = 2 edits, a 9-character one 3.
    const qsizetype length = Text::characterCount(names[best]);
    const bool close = length <= 5 ? bestDistance <= 2 : bestDistance <= length / 3;
    return close ? std::optional<QString>(names[best]) : std::nullopt;
}
