/*
 * Splits a typed query at spaces and sorts its tokens into site, category and tag filters, joining
 * the others again as the text to score. Two further readings cut text into words: queryWords at
 * spaces only, words at every character that is neither a letter nor a number.
 */
#include "store/SearchQuery.h"

#include "models/Tag.h"
#include "models/Text.h"

namespace SearchRanker {

QStringList queryWords(const QString& query)
{
    QStringList result;
    for (const QString& token : Text::lowercased(query).split(u' ', Qt::SkipEmptyParts))
        result.append(Text::composed(token));
    return result;
}

Filters filters(const QString& query)
{
    static const QString site = QStringLiteral("site:");
    static const QString in = QStringLiteral("in:");
    static const QString tag = QStringLiteral("tag:");
    Filters result;
    QStringList rest;
    for (const QString& token : query.split(u' ', Qt::SkipEmptyParts)) {
        const QString lower = Text::searchForm(token);
        // A bare "site:" has 5 characters and stays ordinary text; "site:a" has 6 and filters on
        // "a".
        if (Text::hasCharacterPrefix(lower, site) && Text::characterCount(lower) > 5) {
            QString term = lower.mid(site.size());
            if (term.startsWith(u"www."))
                term.remove(0, 4);
            result.sites.append(term);
        } else if (Text::hasCharacterPrefix(lower, in) && Text::characterCount(lower) > 3) {
            result.categories.append(lower.mid(in.size()));
        } else if (lower.startsWith(u'#') && Tag::normalize(token)) {
            result.tags.append(Text::composed(*Tag::normalize(token)));
        } else if (Text::hasCharacterPrefix(lower, tag) && Tag::normalize(lower.mid(tag.size()))) {
            result.tags.append(Text::composed(*Tag::normalize(lower.mid(tag.size()))));
        } else {
            // The token is kept rather than its search form, so the rest has the letter case
            // typed.
            rest.append(token);
        }
    }
    result.rest = rest.join(u' ');
    return result;
}

QStringList words(const QString& text)
{
    QStringList result;
    qsizetype start = -1;
    qsizetype end = 0;
    Text::forEachCharacter(text, [&](qsizetype at, qsizetype length) {
        // In "ab-c3" the dash closes the run from 0 to 2, giving "ab"; "c3" reaches the end of the
        // text and is added after the loop.
        if (isWordCharacter(QStringView(text).sliced(at, length))) {
            if (start < 0)
                start = at;
            end = at + length;
        } else if (start >= 0) {
            result.append(text.sliced(start, end - start));
            start = -1;
        }
    });
    if (start >= 0)
        result.append(text.sliced(start, end - start));
    return result;
}

} // namespace SearchRanker
