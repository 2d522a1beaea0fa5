#include "store/SearchRanker.h"

#include "models/Tag.h"
#include "models/Text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace SearchRanker {

namespace {

char32_t firstCodePoint(QStringView character)
{
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

// Appends the words of `text` to `words`, their characters to `characters`.
void appendWords(QStringView text, QList<char32_t>& characters, QList<Word>& words)
{
    std::optional<Word> current;
    Text::forEachCharacter(text, [&](qsizetype start, qsizetype length) {
        const QStringView character = text.sliced(start, length);
        if (!Text::isLetterOrNumber(firstCodePoint(character))) {
            if (current)
                words.append(*current);
            current.reset();
            return;
        }
        if (!current)
            current = Word{static_cast<quint32>(characters.size()), 0};
        characters.append(Text::characterID(character));
        ++current->length;
    });
    if (current)
        words.append(*current);
}

// The first place where `part` stands as whole characters in `text`; −1 when nowhere.
qsizetype findCharacters(QStringView text, QStringView part)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0)
            return -1;
        if (Text::isCharacterBoundary(text, at) && Text::isCharacterBoundary(text, at + part.size()))
            return at;
        from = at + 1;
    }
}

// A query word, prepared once per pass.
struct QueryWord {
    QString text;                // lower-cased, composed
    QList<char32_t> characters;
    std::vector<bool> inCategory; // by position in the pass's category names
};

// The category names of one pass, lower-cased, by id (the first category with an id wins).
struct CategoryNames {
    QHash<QUuid, int> position;
    QStringList names;

    explicit CategoryNames(const QList<BookmarkCategory>& categories)
    {
        for (const BookmarkCategory& category : categories) {
            if (position.contains(category.id))
                continue;
            position.insert(category.id, static_cast<int>(names.size()));
            names.append(Text::searchForm(category.name));
        }
    }

    int of(const std::optional<QUuid>& id) const
    {
        return id ? position.value(*id, -1) : -1;
    }
};

const Fields& recordOf(const Bookmark& bookmark, const FieldsMap& fields, std::optional<Fields>& local)
{
    const auto found = fields.constFind(bookmark.id);
    if (found != fields.cend())
        return *found;
    local.emplace(bookmark);
    return *local;
}

// The weight of a word for one bookmark; 0 excludes the bookmark.
int wordScore(const QueryWord& word, const Fields& record, int category, bool forgiveTypos)
{
    const QString& w = word.text;
    const qsizetype inTitle = findCharacters(record.title, w);
    if (inTitle == 0)
        return 12;
    for (const QString& tag : record.tags)
        if (tag == w)
            return 11;
    if (Text::hasCharacterPrefix(record.host, w))
        return 10;
    if (inTitle > 0)
        return 8;
    for (const QString& tag : record.tags)
        if (Text::hasCharacterPrefix(tag, w))
            return 7;
    if (Text::containsCharacters(record.host, w))
        return 6;
    if (category >= 0 && word.inCategory[static_cast<size_t>(category)])
        return 5;
    if (Text::containsCharacters(record.folder, w))
        return 4;
    if (Text::containsCharacters(record.url, w))
        return 3;
    if (!forgiveTypos || word.characters.size() < 4)
        return 0;
    if (closeToAWord(word.characters, record.characters, record.titleWords))
        return 2;
    if (closeToAWord(word.characters, record.characters, record.otherWords))
        return 1;
    return 0;
}

struct Scored {
    qsizetype position;
    qint64 score;
};

// Best first; equal scores keep their order. Scores fall in a narrow range, so a counting sort
// does it in one pass.
QList<qsizetype> bestFirst(const std::vector<Scored>& scored)
{
    QList<qsizetype> result;
    result.reserve(static_cast<qsizetype>(scored.size()));
    if (scored.empty())
        return result;
    const auto [low, high] = std::minmax_element(scored.begin(), scored.end(),
                                                 [](const Scored& a, const Scored& b) { return a.score < b.score; });
    const qint64 range = high->score - low->score;
    if (range > 100000) {
        std::vector<Scored> sorted = scored;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
        for (const Scored& s : sorted)
            result.append(s.position);
        return result;
    }
    std::vector<qsizetype> start(static_cast<size_t>(range) + 2, 0);
    for (const Scored& s : scored)
        ++start[static_cast<size_t>(high->score - s.score) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    result.resize(static_cast<qsizetype>(scored.size()));
    for (const Scored& s : scored)
        result[start[static_cast<size_t>(high->score - s.score)]++] = s.position;
    return result;
}

// The scoring pass over the candidates (positions in `bookmarks`).
QList<qsizetype> score(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates, const QString& query,
                       const QList<BookmarkCategory>& categories, const FieldsMap& fields, bool forgiveTypos)
{
    const CategoryNames names(categories);
    std::vector<QueryWord> words;
    for (const QString& token : Text::lowercased(query).split(u' ', Qt::SkipEmptyParts)) {
        QueryWord word;
        word.text = Text::composed(token);
        word.characters = Text::characterIDs(word.text);
        word.inCategory.reserve(static_cast<size_t>(names.names.size()));
        for (const QString& name : names.names)
            word.inCategory.push_back(Text::containsCharacters(name, word.text));
        words.push_back(std::move(word));
    }

    std::vector<Scored> scored;
    std::optional<Fields> local;
    for (const qsizetype position : candidates) {
        const Bookmark& bookmark = bookmarks[position];
        const Fields& record = recordOf(bookmark, fields, local);
        const int category = names.of(bookmark.categoryID);
        qint64 total = 0;
        bool excluded = false;
        for (const QueryWord& word : words) {
            const int weight = wordScore(word, record, category, forgiveTypos);
            if (weight == 0) {
                excluded = true;
                break;
            }
            total += weight;
        }
        if (excluded)
            continue;
        total += std::min<qint64>(bookmark.openCount, 10) + (bookmark.isFavorite ? 3 : 0);
        scored.push_back({position, total});
    }
    return bestFirst(scored);
}

QList<qsizetype> rankAmong(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates, const QString& query,
                           const QList<BookmarkCategory>& categories, const FieldsMap& fields)
{
    const Filters parts = filters(query);
    if (parts.sites.isEmpty() && parts.categories.isEmpty() && parts.tags.isEmpty()) {
        QList<qsizetype> exact = score(bookmarks, candidates, query, categories, fields, false);
        if (exact.size() > 2)
            return exact;
        return score(bookmarks, candidates, query, categories, fields, true);
    }

    QSet<QUuid> matchingCategories;
    if (!parts.categories.isEmpty()) {
        for (const BookmarkCategory& category : categories) {
            const QStringList nameWords = words(Text::searchForm(category.name));
            const bool matches = std::all_of(parts.categories.cbegin(), parts.categories.cend(), [&](const QString& term) {
                return std::any_of(nameWords.cbegin(), nameWords.cend(),
                                   [&](const QString& word) { return Text::hasCharacterPrefix(word, term); });
            });
            if (matches && !nameWords.isEmpty())
                matchingCategories.insert(category.id);
        }
    }

    QList<qsizetype> kept;
    std::optional<Fields> local;
    for (const qsizetype position : candidates) {
        const Bookmark& bookmark = bookmarks[position];
        if (!parts.categories.isEmpty() &&
            (!bookmark.categoryID || !matchingCategories.contains(*bookmark.categoryID)))
            continue;
        const Fields& record = recordOf(bookmark, fields, local);
        const bool onSites = std::all_of(parts.sites.cbegin(), parts.sites.cend(), [&](const QString& site) {
            return Text::containsCharacters(record.host, site);
        });
        if (!onSites)
            continue;
        const bool tagged = std::all_of(parts.tags.cbegin(), parts.tags.cend(), [&](const QString& term) {
            return std::any_of(record.tags.cbegin(), record.tags.cend(),
                               [&](const QString& tag) { return Text::hasCharacterPrefix(tag, term); });
        });
        if (tagged)
            kept.append(position);
    }

    const QString rest = Text::trimmedSpacesAndTabs(parts.rest);
    if (rest.isEmpty())
        return kept;
    return rankAmong(bookmarks, kept, rest, categories, fields);
}

QList<Word> wordsOf(const QStringList& texts, QList<char32_t>& characters)
{
    QList<Word> result;
    for (const QString& text : texts) {
        const QList<char32_t> ids = Text::characterIDs(Text::composed(text));
        result.append(Word{static_cast<quint32>(characters.size()), static_cast<quint32>(ids.size())});
        characters.append(ids);
    }
    return result;
}

} // namespace

Fields::Fields(const Bookmark& bookmark)
    : title(Text::searchForm(bookmark.displayTitle())),
      host(Text::composed(bookmark.host())),
      url(Text::searchForm(bookmark.url.absoluteString())),
      folder(Text::searchForm(bookmark.originalPath.join(u' ')))
{
    if (bookmark.tags) {
        tags.reserve(bookmark.tags->size());
        for (const QString& tag : *bookmark.tags)
            tags.append(Text::composed(tag));
    }
    appendWords(title, characters, titleWords);
    appendWords(QString(host + u' ' + folder), characters, otherWords);
}

QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QString& query,
                                 const QList<BookmarkCategory>& categories, const FieldsMap& fields)
{
    QList<qsizetype> all(bookmarks.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = i;
    return rankAmong(bookmarks, all, query, categories, fields);
}

QList<Bookmark> rank(const QList<Bookmark>& bookmarks, const QString& query,
                     const QList<BookmarkCategory>& categories, const FieldsMap& fields)
{
    const QList<qsizetype> positions = rankedPositions(bookmarks, query, categories, fields);
    if (positions.size() == bookmarks.size() && std::is_sorted(positions.cbegin(), positions.cend()))
        return bookmarks; // everything, in the given order: share the list
    QList<Bookmark> result;
    result.reserve(positions.size());
    for (const qsizetype position : positions)
        result.append(bookmarks[position]);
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
        if (Text::isLetterOrNumber(firstCodePoint(QStringView(text).sliced(at, length)))) {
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

bool closeToAWord(const QString& word, const QStringList& words)
{
    QList<char32_t> characters;
    const QList<Word> list = wordsOf(words, characters);
    return closeToAWord(Text::characterIDs(Text::composed(word)), characters, list);
}

bool closeToAWord(const QList<char32_t>& word, const QList<char32_t>& characters, const QList<Word>& words)
{
    const qsizetype n = word.size();
    if (n == 0)
        return false;
    const qsizetype tolerance = n > 6 ? 2 : 1;
    const qsizetype shortest = std::max<qsizetype>(1, n - tolerance);
    for (const Word& candidate : words) {
        const qsizetype length = candidate.length;
        if (length < n - tolerance || length == 0)
            continue;
        const char32_t* letters = characters.constData() + candidate.start;
        if (letters[0] != word[0] && !(n >= 2 && letters[0] == word[1]))
            continue;
        const qsizetype longest = std::min(length, n + tolerance);
        for (qsizetype prefix = shortest; prefix <= longest; ++prefix)
            if (typoDistance(word.constData(), n, letters, prefix) <= tolerance)
                return true;
    }
    return false;
}

int typoDistance(const QString& a, const QString& b)
{
    const QList<char32_t> x = Text::characterIDs(Text::composed(a));
    const QList<char32_t> y = Text::characterIDs(Text::composed(b));
    return typoDistance(x.constData(), x.size(), y.constData(), y.size());
}

int typoDistance(const char32_t* a, qsizetype aLength, const char32_t* b, qsizetype bLength)
{
    if (aLength == 0)
        return static_cast<int>(bLength);
    if (bLength == 0)
        return static_cast<int>(aLength);
    const qsizetype width = bLength + 1;
    thread_local std::vector<int> table;
    table.assign(static_cast<size_t>((aLength + 1) * width), 0);
    auto d = [&](qsizetype i, qsizetype j) -> int& { return table[static_cast<size_t>(i * width + j)]; };
    for (qsizetype i = 0; i <= aLength; ++i)
        d(i, 0) = static_cast<int>(i);
    for (qsizetype j = 0; j <= bLength; ++j)
        d(0, j) = static_cast<int>(j);
    for (qsizetype i = 1; i <= aLength; ++i) {
        for (qsizetype j = 1; j <= bLength; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int best = std::min({d(i - 1, j) + 1, d(i, j - 1) + 1, d(i - 1, j - 1) + cost});
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, d(i - 2, j - 2) + 1);
            d(i, j) = best;
        }
    }
    return d(aLength, bLength);
}

} // namespace SearchRanker
