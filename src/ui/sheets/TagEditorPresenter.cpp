/*
 * Works out what the tag editor displays and what its text field commits, from plain values and
 * without changing the library. One path splits the text at its last comma into tags to commit and
 * a remainder. The other counts each tag over the targets, then derives the title, the current
 * tags and the ranked suggestions, filtered by the piece being typed.
 */
#include "ui/sheets/TagEditorPresenter.h"

#include "models/Tag.h"

#include <algorithm>

namespace TagEditorPresenter {

namespace {

// Strips spaces and tabs at both ends but keeps other whitespace, such as line breaks.
QString trimHorizontal(const QString& text)
{
    const auto horizontal = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && horizontal(text.at(start)))
        ++start;
    while (end > start && horizontal(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString query(const QString& text)
{
    // Empty pieces are skipped, so "a,b," still yields "b" as the last piece.
    const QStringList pieces = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    return Tag::normalize(pieces.last()).value_or(QString());
}

std::optional<CommaOutcome> applyCommaRule(const QString& text)
{
    // Empty pieces are kept here: "swift," splits into "swift" and an empty piece, so the tag is
    // committed and nothing remains. The remainder never holds a comma, so applying the rule to it
    // again gives none.
    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() < 2)
        return std::nullopt;
    const QStringList finished = pieces.mid(0, pieces.size() - 1);
    return CommaOutcome{Tag::parse(finished.join(QLatin1Char(','))), trimHorizontal(pieces.last())};
}

State state(const QList<Bookmark>& library, const QSet<QUuid>& targets, const QStringList& allTags,
            const QHash<SidebarItem, qsizetype>& counts, const QString& text)
{
    State result;
    QHash<QString, qsizetype> perTag;
    QStringList joined;
    const Bookmark* only = nullptr;
    if (!targets.isEmpty()) {
        for (const Bookmark& bookmark : library) {
            if (!targets.contains(bookmark.id))
                continue;
            ++result.targetCount;
            only = &bookmark;
            const QStringList tags = bookmark.tags.value_or(QStringList());
            // A list holding a tag twice still counts its bookmark once.
            for (const QString& tag : Tag::unique(tags))
                ++perTag[tag];
            joined.append(tags);
        }
    }
    // Counts only targets found in the library, so ids without a bookmark don't affect the title
    // or the "k of n" details.
    const qsizetype n = result.targetCount;
    if (n == 1) {
        result.title = QStringLiteral("Tags");
        result.subtitle = only->displayTitle();
    } else {
        result.title = QStringLiteral("Tag %1 Bookmarks").arg(n);
        result.subtitle =
            QStringLiteral("Tags you add go on all of them; removing one takes it off all of them.");
    }
    for (const QString& tag : Tag::unique(joined)) {
        const qsizetype k = perTag.value(tag);
        CurrentTag chip{tag, std::nullopt};
        if (n > 1 && k < n)
            chip.detail = QStringLiteral("%1 of %2").arg(k).arg(n);
        result.current.append(chip);
    }

    result.query = query(text);
    result.suggestionsHeading =
        result.query.isEmpty() ? QStringLiteral("Your tags") : QStringLiteral("Matching tags");
    if (n > 0) {
        for (const QString& tag : allTags) {
            // A tag on every target has nothing left to add; one on 2 of 3 is still offered.
            if (perTag.value(tag) >= n)
                continue;
            if (!result.query.isEmpty() && !tag.startsWith(result.query))
                continue;
            // The typed text already is this tag, so suggesting it would add nothing.
            if (tag == result.query)
                continue;
            result.suggestions.append(tag);
        }
        // Highest library count first; the stable sort leaves equal counts in the ascending order
        // of `allTags`.
        std::stable_sort(result.suggestions.begin(), result.suggestions.end(),
                         [&counts](const QString& a, const QString& b) {
                             return counts.value(SidebarItem::tag(a)) > counts.value(SidebarItem::tag(b));
                         });
    }
    return result;
}

} // namespace TagEditorPresenter
