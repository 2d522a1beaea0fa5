#include "store/SearchRanker.h"

#include "models/Tag.h"
#include "models/Text.h"
#include "platform/core/BackgroundPool.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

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
        const qsizetype at = Text::indexOf(text, part, from);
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
    bool inAnyCategory = false;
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

const Fields& recordOf(const Bookmark& bookmark, qsizetype position, const Records& records,
                       std::optional<Fields>& local)
{
    if (const Fields* found = records.find(bookmark, position))
        return *found;
    local.emplace(bookmark);
    return *local;
}

constexpr quint8 notScored = 0xFF;
constexpr qsizetype prefetchDistance = 16; // records ahead

// The weight of a word for one bookmark by the exact conditions; 0 when it meets none. The
// category's place among the names is looked up only when it matters.
int exactWeight(const QueryWord& word, const Fields& record, const CategoryNames& names,
                const std::optional<QUuid>& category)
{
    const QStringView w = word.text;
    auto inCategory = [&] {
        if (!word.inAnyCategory)
            return false;
        const int at = names.of(category);
        return at >= 0 && word.inCategory[static_cast<size_t>(at)];
    };
    if (Text::indexOf(record.text(), w) < 0) // nowhere in the record's texts
        return inCategory() ? 5 : 0;
    const QStringView title = record.title();
    const qsizetype inTitle = findCharacters(title, w);
    if (inTitle == 0)
        return 12;
    for (const QString& tag : record.tags())
        if (Text::sameUnits(tag, w))
            return 11;
    const QStringView host = record.host();
    if (Text::hasCharacterPrefix(host, w))
        return 10;
    if (inTitle > 0)
        return 8;
    for (const QString& tag : record.tags())
        if (Text::hasCharacterPrefix(tag, w))
            return 7;
    if (Text::containsCharacters(host, w))
        return 6;
    if (inCategory())
        return 5;
    if (Text::containsCharacters(record.folder(), w))
        return 4;
    if (Text::containsCharacters(record.url(), w))
        return 3;
    return 0;
}

// The weight of a word that met no exact condition, when typos are forgiven; 0 excludes.
int forgivingWeight(const QueryWord& word, const Fields& record)
{
    if (word.characters.size() < 4)
        return 0;
    if (closeToAWord(word.characters, record.characters, record.titleWords))
        return 2;
    if (closeToAWord(word.characters, record.characters, record.otherWords))
        return 1;
    return 0;
}

// The optimal-string-alignment distances from all of a to each prefix of b (the table's last row),
// computed three rows at a time so memory stays linear whatever the lengths. Valid until the next
// call on this thread.
const int* distanceTable(const char32_t* a, qsizetype aLength, const char32_t* b, qsizetype bLength)
{
    const auto width = static_cast<size_t>(bLength + 1);
    thread_local std::vector<int> rows;
    rows.resize(3 * width);
    int* before = rows.data();          // row i − 2
    int* previous = before + width;     // row i − 1
    int* current = previous + width;    // row i
    for (size_t j = 0; j < width; ++j)
        current[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= aLength; ++i) {
        std::swap(before, previous);
        std::swap(previous, current); // `current` now holds row i − 3, overwritten below
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= bLength; ++j) {
            const auto at = static_cast<size_t>(j);
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int best = std::min({previous[at] + 1, current[at - 1] + 1, previous[at - 1] + cost});
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, before[at - 2] + 1);
            current[at] = best;
        }
    }
    return current;
}

// The words of a query as the exact reading compares them: lower-cased, composed.
QStringList queryWords(const QString& query)
{
    QStringList result;
    for (const QString& token : Text::lowercased(query).split(u' ', Qt::SkipEmptyParts))
        result.append(Text::composed(token));
    return result;
}

bool plainASCII(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7F;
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

// Adds the candidate with the sum of its words' weights (weightOf(k) for word k, in order), unless
// a word weighs nothing: the words after it are not weighed.
template <typename Weight>
void addIfEveryWordWeighs(size_t wordCount, qsizetype position, qint64 bonus, std::vector<Scored>& scored,
                          Weight&& weightOf)
{
    qint64 total = 0;
    for (size_t k = 0; k < wordCount; ++k) {
        const int weight = weightOf(k);
        if (weight == 0)
            return;
        total += weight;
    }
    scored.push_back({position, total + bonus});
}

// Runs pass(begin, end, scored) over 0..count in order, in chunks on several threads when there
// are many: each chunk scores on its own, and the chunks' results are joined in their order.
template <typename Pass> std::vector<Scored> inChunks(qsizetype count, Pass&& pass)
{
    constexpr qsizetype perChunk = 8192;
    std::vector<Scored> scored;
    if (count < 4 * perChunk || !BackgroundPool::isParallel()) {
        pass(0, count, scored);
        return scored;
    }
    std::vector<std::pair<qsizetype, std::vector<Scored>>> chunks;
    for (qsizetype begin = 0; begin < count; begin += perChunk)
        chunks.emplace_back(begin, std::vector<Scored>());
    QtConcurrent::blockingMap(BackgroundPool::instance(), chunks, [&](std::pair<qsizetype, std::vector<Scored>>& chunk) {
        pass(chunk.first, std::min(count, chunk.first + perChunk), chunk.second);
    });
    size_t total = 0;
    for (const auto& chunk : chunks)
        total += chunk.second.size();
    scored.reserve(total);
    for (const auto& chunk : chunks)
        scored.insert(scored.end(), chunk.second.cbegin(), chunk.second.cend());
    return scored;
}

// The scoring passes over the candidates (positions in `bookmarks`): the exact one, and when that
// finds 2 bookmarks or fewer, the forgiving one, which reuses the exact weights found so far.
Search score(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates, const QString& query,
             const QList<BookmarkCategory>& categories, const Records& records)
{
    const CategoryNames names(categories);
    std::vector<QueryWord> words;
    for (QString& text : queryWords(query)) {
        QueryWord word;
        word.text = std::move(text);
        word.characters = Text::characterIDs(word.text);
        word.inCategory.reserve(static_cast<size_t>(names.names.size()));
        for (const QString& name : names.names)
            word.inCategory.push_back(Text::containsCharacters(name, word.text));
        word.inAnyCategory = std::find(word.inCategory.cbegin(), word.inCategory.cend(), true) != word.inCategory.cend();
        words.push_back(std::move(word));
    }
    const size_t wordCount = words.size();
    std::vector<quint8> weights(static_cast<size_t>(candidates.size()) * wordCount, notScored);
    // The list the records were built from is read through them, without touching a bookmark.
    const bool ownList = records.builtFrom(bookmarks);
    auto factsOf = [&](qsizetype position) {
        if (ownList)
            return records.factsAt(position);
        const Bookmark& bookmark = bookmarks[position];
        return Records::Facts{bookmark.openCount, bookmark.categoryID, bookmark.isFavorite};
    };
    auto bonus = [](const Records::Facts& facts) {
        return std::min<qint64>(facts.openCount, 10) + (facts.isFavorite ? 3 : 0);
    };

    auto exactPass = [&](qsizetype begin, qsizetype end, std::vector<Scored>& scored) {
        std::optional<Fields> local;
        for (qsizetype c = begin; c < end; ++c) {
            const qsizetype position = candidates[c];
            const Records::Facts facts = factsOf(position);
            const Fields& record = ownList ? *records.atPosition(position)
                                           : recordOf(bookmarks[position], position, records, local);
            // The texts of a library's records lie all over memory: ask for a later one ahead of time.
            if (c + prefetchDistance < end) {
                const qsizetype ahead = candidates[c + prefetchDistance];
                if (!ownList)
                    __builtin_prefetch(&bookmarks[ahead]);
                if (const Fields* later = records.atPosition(ahead)) {
                    const char* text = reinterpret_cast<const char*>(later->text().constData());
                    __builtin_prefetch(text);
                    __builtin_prefetch(text + 64);
                    __builtin_prefetch(text + 128);
                    __builtin_prefetch(text + 192);
                    __builtin_prefetch(text + 256);
                }
            }
            addIfEveryWordWeighs(wordCount, position, bonus(facts), scored, [&](size_t k) {
                const int weight = exactWeight(words[k], record, names, facts.categoryID);
                weights[static_cast<size_t>(c) * wordCount + k] = static_cast<quint8>(weight);
                return weight;
            });
        }
    };
    std::vector<Scored> scored = inChunks(candidates.size(), exactPass);
    Search result;
    result.narrowable = true;
    result.exactMatches.reserve(static_cast<qsizetype>(scored.size()));
    for (const Scored& s : scored)
        result.exactMatches.append(s.position);
    // Only words of 4 characters or more can be forgiven; without one the reading stays the same.
    const bool forgivable = std::any_of(words.cbegin(), words.cend(),
                                        [](const QueryWord& word) { return word.characters.size() >= 4; });
    if (scored.size() > 2 || !forgivable) {
        result.ranked = bestFirst(scored);
        return result;
    }

    auto forgivingPass = [&](qsizetype begin, qsizetype end, std::vector<Scored>& scored) {
        for (qsizetype c = begin; c < end; ++c) {
            const qsizetype position = candidates[c];
            const Records::Facts facts = factsOf(position);
            if (c + prefetchDistance < end) {
                const qsizetype ahead = candidates[c + prefetchDistance];
                if (!ownList)
                    __builtin_prefetch(&bookmarks[ahead]);
                if (const Fields* later = records.atPosition(ahead)) {
                    __builtin_prefetch(later->characters.constData());
                    __builtin_prefetch(later->titleWords.constData());
                    __builtin_prefetch(later->otherWords.constData());
                }
            }
            std::optional<Fields> built;
            const Fields* record = nullptr;
            addIfEveryWordWeighs(wordCount, position, bonus(facts), scored, [&](size_t k) {
                int weight = weights[static_cast<size_t>(c) * wordCount + k];
                if (weight == 0 || weight == notScored) {
                    if (!record)
                        record = ownList ? records.atPosition(position)
                                         : &recordOf(bookmarks[position], position, records, built);
                    if (weight == notScored)
                        weight = exactWeight(words[k], *record, names, facts.categoryID);
                    if (weight == 0)
                        weight = forgivingWeight(words[k], *record);
                }
                return weight;
            });
        }
    };
    result.ranked = bestFirst(inChunks(candidates.size(), forgivingPass));
    result.forgave = true;
    return result;
}

Search rankAmong(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates, const QString& query,
                 const QList<BookmarkCategory>& categories, const Records& fields)
{
    const Filters parts = filters(query);
    if (parts.sites.isEmpty() && parts.categories.isEmpty() && parts.tags.isEmpty())
        return score(bookmarks, candidates, query, categories, fields);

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
        const Fields& record = recordOf(bookmark, position, fields, local);
        const bool onSites = std::all_of(parts.sites.cbegin(), parts.sites.cend(), [&](const QString& site) {
            return Text::containsCharacters(record.host(), site);
        });
        if (!onSites)
            continue;
        const bool tagged = std::all_of(parts.tags.cbegin(), parts.tags.cend(), [&](const QString& term) {
            return std::any_of(record.tags().cbegin(), record.tags().cend(),
                               [&](const QString& tag) { return Text::hasCharacterPrefix(tag, term); });
        });
        if (tagged)
            kept.append(position);
    }

    const QString rest = Text::trimmedSpacesAndTabs(parts.rest);
    Search result = rest.isEmpty() ? Search{std::move(kept), {}, false, false}
                                   : rankAmong(bookmarks, kept, rest, categories, fields);
    result.narrowable = false;
    result.exactMatches.clear();
    return result;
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
{
    const QString title = Text::searchForm(bookmark.displayTitle());
    const QString host = Text::composed(bookmark.host());
    const QString folder = Text::searchForm(bookmark.originalPath.join(u' '));
    const QString url = Text::searchForm(bookmark.url.absoluteString());
    if (bookmark.tags) {
        m_tags.reserve(bookmark.tags->size());
        for (const QString& tag : *bookmark.tags)
            m_tags.append(Text::composed(tag));
    }
    qsizetype size = title.size() + host.size() + folder.size() + url.size() + 4;
    for (const QString& tag : m_tags)
        size += tag.size() + 1;
    m_text.reserve(size);
    int field = 0;
    for (const QString* part : {&title, &host, &folder, &url}) {
        m_starts[static_cast<size_t>(field++)] = m_text.size();
        m_text += *part;
        m_text += u'\n';
    }
    m_starts[4] = m_text.size();
    for (const QString& tag : m_tags) {
        m_text += tag;
        m_text += u'\n';
    }
    characters.reserve(title.size() + host.size() + folder.size());
    appendWords(title, characters, titleWords);
    // The words of host + " " + folder: no word runs across the space.
    appendWords(host, characters, otherWords);
    appendWords(folder, characters, otherWords);
    for (size_t part = 0; part < titlePrefix.size(); ++part)
        titlePrefix[part] = Text::codePointPrefix(title, static_cast<qsizetype>(part) * 4);
}

namespace {

bool same(const QString& a, const QString& b)
{
    return a.isSharedWith(b) || a == b;
}

} // namespace

Records::Records(const QList<Bookmark>& bookmarks, Records&& previous) : m_list(bookmarks)
{
    const auto count = static_cast<size_t>(bookmarks.size());
    m_fields.reserve(count);
    m_sources.reserve(count);
    m_ids.reserve(count);
    m_slots.reserve(count);
    m_facts.reserve(count);
    m_index.reserve(bookmarks.size());
    // Host numbers carry over with the records taken over (the table only grows).
    m_hosts = std::move(previous.m_hosts);
    m_hostIDs = std::move(previous.m_hostIDs);
    std::vector<std::pair<size_t, qsizetype>> toBuild; // slot, position
    for (qsizetype position = 0; position < bookmarks.size(); ++position) {
        const Bookmark& bookmark = bookmarks[position];
        m_ids.push_back(bookmark.id);
        m_facts.push_back(Facts{bookmark.openCount, bookmark.categoryID, bookmark.isFavorite});
        const auto known = m_index.constFind(bookmark.id);
        if (known != m_index.cend()) { // a second bookmark with this id: the first one's record
            m_slots.push_back(*known);
            continue;
        }
        const size_t slot = m_fields.size();
        std::optional<size_t> old;
        if (static_cast<size_t>(position) < previous.m_ids.size() && previous.m_ids[static_cast<size_t>(position)] == bookmark.id)
            old = previous.m_slots[static_cast<size_t>(position)];
        else if (const auto found = previous.m_index.constFind(bookmark.id); found != previous.m_index.cend())
            old = *found;
        Source* source = old ? &previous.m_sources[*old] : nullptr;
        if (source && source->built && same(source->title, bookmark.title) &&
            same(source->url, bookmark.url.absoluteString()) && source->folders == bookmark.originalPath &&
            source->tags == bookmark.tags) {
            m_fields.push_back(std::move(previous.m_fields[*old]));
            m_sources.push_back(std::move(*source));
            source->built = false; // taken
            ++m_reused;
        } else {
            m_fields.emplace_back();
            toBuild.emplace_back(slot, position);
            m_sources.push_back(Source{true, bookmark.title, bookmark.url.absoluteString(), bookmark.originalPath,
                                       bookmark.tags});
        }
        m_index.insert(bookmark.id, slot);
        m_slots.push_back(slot);
    }

    // Each record stands alone, so a whole library's are made on several threads.
    auto build = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            m_fields[toBuild[i].first] = Fields(bookmarks[toBuild[i].second]);
    };
    constexpr size_t perChunk = 2048;
    if (toBuild.size() >= 8 * perChunk && BackgroundPool::isParallel()) {
        std::vector<size_t> chunks;
        for (size_t begin = 0; begin < toBuild.size(); begin += perChunk)
            chunks.push_back(begin);
        QtConcurrent::blockingMap(BackgroundPool::instance(), chunks, [&](size_t begin) { build(begin, std::min(toBuild.size(), begin + perChunk)); });
    } else {
        build(0, toBuild.size());
    }

    for (const auto& [slot, position] : toBuild) {
        Fields& made = m_fields[slot];
        const QString host = made.host().toString();
        auto id = m_hostIDs.constFind(host);
        if (id == m_hostIDs.cend()) {
            id = m_hostIDs.insert(host, static_cast<quint32>(m_hosts.size()));
            m_hosts.append(host);
        }
        made.hostID = *id;
    }
}

void Records::insert(const QUuid& id, const Fields& given)
{
    Fields fields = given;
    fields.hostID = Fields::noHost; // numbers belong to the records that gave them
    const auto found = m_index.constFind(id);
    if (found != m_index.cend()) {
        m_fields[*found] = fields;
        m_sources[*found] = Source();
        return;
    }
    m_index.insert(id, m_fields.size());
    m_fields.push_back(fields);
    m_sources.push_back(Source());
}

const Fields* Records::find(const QUuid& id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? nullptr : &m_fields[*found];
}

QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QString& query,
                                 const QList<BookmarkCategory>& categories, const FieldsMap& fields)
{
    QList<qsizetype> all(bookmarks.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = i;
    return rankAmong(bookmarks, all, query, categories, fields).ranked;
}

QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among,
                                 const QString& query, const QList<BookmarkCategory>& categories,
                                 const FieldsMap& fields)
{
    return rankAmong(bookmarks, among, query, categories, fields).ranked;
}

Search search(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among, const QString& query,
              const QList<BookmarkCategory>& categories, const FieldsMap& fields)
{
    return rankAmong(bookmarks, among, query, categories, fields);
}

bool narrows(const QString& previous, const QString& next)
{
    auto unfiltered = [](const QString& query) {
        const Filters parts = filters(query);
        return parts.sites.isEmpty() && parts.categories.isEmpty() && parts.tags.isEmpty();
    };
    if (!next.startsWith(previous) || next.size() == previous.size() || !unfiltered(previous) || !unfiltered(next))
        return false;
    const QStringList before = queryWords(previous);
    const QStringList after = queryWords(next);
    if (before.isEmpty() || after.size() < before.size())
        return false;
    const qsizetype last = before.size() - 1;
    for (qsizetype i = 0; i < last; ++i)
        if (after[i] != before[i])
            return false;
    const QString& was = before[last];
    const QString& now = after[last];
    if (now == was)
        return true; // only words added: each must weigh too
    return now.size() > was.size() && now.startsWith(was) && plainASCII(was.back()) && plainASCII(now[was.size()]);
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
        // One table against the longest prefix holds the distance to every shorter prefix in its
        // last row.
        const qsizetype longest = std::min(length, n + tolerance);
        const int* lastRow = distanceTable(word.constData(), n, letters, longest);
        for (qsizetype prefix = shortest; prefix <= longest; ++prefix)
            if (lastRow[prefix] <= tolerance)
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
    return distanceTable(a, aLength, b, bLength)[bLength];
}

} // namespace SearchRanker
