#include "store/SearchRanker.h"

#include "models/Text.h"
#include "platform/core/BackgroundPool.h"
#include "store/WordIndex.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace SearchRanker {

namespace {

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

    int of(const std::optional<QUuid>& id) const { return id ? position.value(*id, -1) : -1; }
};

constexpr quint8 notScored = 0xFF;
constexpr qsizetype prefetchDistance = 16; // records ahead

bool plainASCII(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7F;
}

struct Scored {
    qsizetype position;
    qint32 score;
    quint8 last; // the weight of the query's last word
};

// Best first; equal scores keep their order. Scores fall in a narrow range, so a counting sort
// does it in one pass.
QList<qsizetype> bestFirst(const std::vector<Scored>& scored)
{
    QList<qsizetype> result;
    result.reserve(static_cast<qsizetype>(scored.size()));
    if (scored.empty())
        return result;
    const auto [low, high] = std::minmax_element(
        scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    const qint64 range = qint64(high->score) - qint64(low->score);
    if (range > 100000) {
        std::vector<Scored> sorted = scored;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Scored& a, const Scored& b) { return a.score > b.score; });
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

// A score as kept: summed in 64 bits, it keeps 32 (only a query of hundreds of millions of words
// could weigh more).
qint32 heldScore(qint64 total)
{
    return static_cast<qint32>(std::clamp<qint64>(total, 0, std::numeric_limits<qint32>::max()));
}

// Adds the candidate with `base` and the weights of words first ..< wordCount (weightOf(k) for word
// k, in order), unless a word weighs nothing: the words after it are not weighed.
template <typename Weight>
void addIfEveryWordWeighs(size_t first, size_t wordCount, qsizetype position, qint64 base,
                          std::vector<Scored>& scored, Weight&& weightOf)
{
    qint64 total = base;
    int weight = 0;
    for (size_t k = first; k < wordCount; ++k) {
        weight = weightOf(k);
        if (weight == 0)
            return;
        total += weight;
    }
    scored.push_back({position, heldScore(total), static_cast<quint8>(weight)});
}

// Runs pass(begin, end, scored) over 0..count in order, in chunks on several threads when there
// are many: each chunk scores on its own, and the chunks' results are joined in their order.
// `scored` is emptied first; its memory is reused (fresh memory costs more than the pass).
template <typename Pass> void inChunks(qsizetype count, std::vector<Scored>& scored, Pass&& pass)
{
    constexpr qsizetype perChunk = 8192;
    scored.clear();
    if (count < 4 * perChunk || !BackgroundPool::isParallel()) {
        scored.reserve(static_cast<size_t>(count));
        pass(0, count, scored);
        return;
    }
    std::vector<std::pair<qsizetype, std::vector<Scored>>> chunks;
    for (qsizetype begin = 0; begin < count; begin += perChunk)
        chunks.emplace_back(begin, std::vector<Scored>());
    QtConcurrent::blockingMap(BackgroundPool::instance(), chunks,
                              [&](std::pair<qsizetype, std::vector<Scored>>& chunk) {
                                  pass(chunk.first, std::min(count, chunk.first + perChunk), chunk.second);
                              });
    size_t total = 0;
    for (const auto& chunk : chunks)
        total += chunk.second.size();
    scored.reserve(total);
    for (const auto& chunk : chunks)
        scored.insert(scored.end(), chunk.second.cbegin(), chunk.second.cend());
}

// Where the record of each candidate is: in the records given, or (for bookmarks they lack) in
// records made for this call.
class Located {
public:
    Located(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates, const Records& records)
        : m_records(records), m_ownList(records.builtFrom(bookmarks))
    {
        if (m_ownList)
            return;
        m_numbers.resize(static_cast<size_t>(candidates.size()));
        QList<Bookmark> missing;
        for (qsizetype c = 0; c < candidates.size(); ++c) {
            const Bookmark& bookmark = bookmarks[candidates[c]];
            qsizetype number = records.recordOf(bookmark, candidates[c]);
            if (number == Records::noRecord) {
                number = -2 - missing.size();
                missing.append(bookmark);
            }
            m_numbers[static_cast<size_t>(c)] = number;
        }
        if (!missing.isEmpty())
            m_extra = std::make_unique<Records>(missing);
    }

    bool ownList() const { return m_ownList; }
    const Records* extra() const { return m_extra.get(); }
    // The records and record number of candidate c at `position`.
    std::pair<const Records*, qsizetype> at(qsizetype c, qsizetype position) const
    {
        if (m_ownList)
            return {&m_records, m_records.recordAt(position)};
        const qsizetype number = m_numbers[static_cast<size_t>(c)];
        if (number >= 0)
            return {&m_records, number};
        // The records made here hold the missing bookmarks in order, each its own.
        return {m_extra.get(), m_extra->recordAt(-2 - number)};
    }

private:
    const Records& m_records;
    bool m_ownList = false;
    std::vector<qsizetype> m_numbers;
    std::unique_ptr<Records> m_extra;
};

// The scoring passes over the candidates (positions in `bookmarks`): the exact one, and when that
// finds 2 bookmarks or fewer, the forgiving one, which reuses the exact weights found so far.
// With `narrowing`, the candidates are the exact matches of that earlier search, whose scores hold
// the weights of this query's words before `firstNew` (and of one more, which `replacesLast` takes
// out); then nothing is returned where the typo-tolerant reading would be needed.
struct Narrowing {
    const Search* previous = nullptr;
    size_t firstNew = 0;
    bool replacesLast = false;
};

std::optional<Search> score(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates,
                            const QString& query, const QList<BookmarkCategory>& categories,
                            const Records& records, const Narrowing& narrowing = {})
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
        word.inAnyCategory =
            std::find(word.inCategory.cbegin(), word.inCategory.cend(), true) != word.inCategory.cend();
        words.push_back(std::move(word));
    }
    const size_t wordCount = words.size();
    const Located located(bookmarks, candidates, records);
    const bool ownList = located.ownList();
    // The tables of each word, for the records given and for those made here.
    std::vector<std::unique_ptr<Index::Word>> indexWords, extraWords;
    for (const QueryWord& word : words) {
        indexWords.push_back(std::make_unique<Index::Word>(records, word));
        if (located.extra())
            extraWords.push_back(std::make_unique<Index::Word>(*located.extra(), word));
    }
    // The words weighed: those of a narrowed search from the first one it changed or added.
    const Search* const previous = narrowing.previous;
    const size_t firstNew = previous ? narrowing.firstNew : 0;
    const auto weighed = indexWords.begin() + static_cast<std::ptrdiff_t>(firstNew);
    // Where an eighth of the records or more are read, one scan of all texts weighs them for each
    // word (reading candidates' texts where they lie apart costs about ten times as much per
    // record); where the candidates are as many as the tables hold, each word is weighed against
    // every entry at once.
    for (auto word = weighed; word != indexWords.end(); ++word) {
        if (candidates.size() >= records.size() / 8)
            (*word)->scanAll();
        if (static_cast<size_t>(candidates.size()) >= (*word)->tableSize())
            (*word)->weighAllTables();
    }
    const bool readsTexts =
        std::any_of(weighed, indexWords.end(), [](const auto& word) { return word->readsTexts(); });
    // Whether the bookmark at `position` is in a category whose name holds word k: read through
    // the category numbers of the records for the list they were built from.
    if (ownList)
        for (QueryWord& word : words)
            for (const QUuid& id : records.categoryIDs()) {
                const int at = id.isNull() ? -1 : names.of(id);
                word.inNumberedCategory.push_back(at >= 0 && word.inCategory[static_cast<size_t>(at)]);
            }
    auto inCategory = [&](size_t k, qsizetype position) {
        const QueryWord& word = words[k];
        if (!word.inAnyCategory)
            return false;
        if (ownList)
            return word.inNumberedCategory[records.factsAt(position).category] != 0;
        const int at = names.of(bookmarks[position].categoryID);
        return at >= 0 && word.inCategory[static_cast<size_t>(at)];
    };
    auto indexWord = [&](const Records* in, size_t k) -> const Index::Word& {
        return in == &records ? *indexWords[k] : *extraWords[k];
    };

    // The buffers of a pass, kept for the next one on this thread: 2 MB for a library of 100,000.
    // (Bound to references here: a thread_local named in a lambda run on a pool thread is that thread's.)
    thread_local std::vector<quint8> weightBuffer;
    thread_local std::vector<Scored> exactBuffer, forgivenBuffer;
    std::vector<quint8>& weights = weightBuffer;
    std::vector<Scored>& exactScores = exactBuffer;
    std::vector<Scored>& forgivenScores = forgivenBuffer;
    weights.assign(narrowing.previous ? 0 : static_cast<size_t>(candidates.size()) * wordCount, notScored);
    // The list the records were built from is read through them, without touching a bookmark.
    auto factsOf = [&](qsizetype position) {
        if (ownList)
            return records.factsAt(position);
        const Bookmark& bookmark = bookmarks[position];
        return Records::Facts{bookmark.openCount, 0, bookmark.isFavorite};
    };
    // A hand-edited file may hold any count: below none it gives no bonus, above ten that of ten.
    auto bonus = [](const Records::Facts& facts) {
        return std::clamp<qint64>(facts.openCount, 0, 10) + (facts.isFavorite ? 3 : 0);
    };
    // The score of candidate c before the words weighed: the bonus, or the earlier search's score
    // of the words kept.
    auto baseOf = [&](qsizetype c, qsizetype position) -> qint64 {
        const auto at = static_cast<size_t>(c);
        return previous ? previous->exactScores[at] - (narrowing.replacesLast ? previous->lastWeights[at] : 0)
                        : bonus(factsOf(position));
    };

    auto exactPass = [&](qsizetype begin, qsizetype end, std::vector<Scored>& scored) {
        for (qsizetype c = begin; c < end; ++c) {
            const qsizetype position = candidates[c];
            const std::pair<const Records*, qsizetype> found = located.at(c, position);
            const Records* const in = found.first; // named apart: lambdas below capture them
            const qsizetype record = found.second;
            // Narrowed candidates lie apart in the index: ask for a later one's keys ahead of
            // time, and for the entry and text of a nearer one whose entry has come by now.
            if (ownList && c + 2 * prefetchDistance < end) {
                const qsizetype later = records.recordAt(candidates[c + 2 * prefetchDistance]);
                if (later >= 0) {
                    __builtin_prefetch(&Index::keys(records, later));
                    if (readsTexts)
                        __builtin_prefetch(&Index::entry(records, later));
                }
                const qsizetype ahead = records.recordAt(candidates[c + prefetchDistance]);
                if (ahead >= 0 && readsTexts)
                    __builtin_prefetch(Index::textOf(records, ahead));
            }
            addIfEveryWordWeighs(firstNew, wordCount, position, baseOf(c, position), scored, [&](size_t k) {
                const int weight =
                    indexWord(in, k).exactWeight(record, [&] { return inCategory(k, position); });
                if (!previous) // (a narrowed search has no forgiving pass)
                    weights[static_cast<size_t>(c) * wordCount + k] = static_cast<quint8>(weight);
                return weight;
            });
        }
    };
    // The same where one word is weighed over the list the records were built from, as each
    // keystroke does: leaner, it reads only what that word needs.
    const bool scattered = candidates.size() < records.size() / 4; // else the processor fetches ahead unasked
    auto oneWordPass = [&](qsizetype begin, qsizetype end, std::vector<Scored>& scored) {
        const size_t k = firstNew;
        const Index::Word& word = *indexWords[k];
        for (qsizetype c = begin; c < end; ++c) {
            const qsizetype position = candidates[c];
            if (scattered && c + prefetchDistance < end) {
                const qsizetype ahead = records.recordAt(candidates[c + prefetchDistance]);
                if (ahead >= 0)
                    __builtin_prefetch(&Index::keys(records, ahead));
            }
            const int weight =
                word.exactWeight(records.recordAt(position), [&] { return inCategory(k, position); });
            if (!previous)
                weights[static_cast<size_t>(c)] = static_cast<quint8>(weight);
            if (weight != 0)
                scored.push_back(
                    {position, heldScore(baseOf(c, position) + weight), static_cast<quint8>(weight)});
        }
    };
    if (ownList && firstNew + 1 == wordCount && !readsTexts)
        inChunks(candidates.size(), exactScores, oneWordPass);
    else
        inChunks(candidates.size(), exactScores, exactPass);
    const std::vector<Scored>& scored = exactScores;
    Search result;
    result.narrowable = true;
    result.exactMatches.resize(static_cast<qsizetype>(scored.size()));
    result.exactScores.resize(scored.size());
    result.lastWeights.resize(scored.size());
    for (size_t i = 0; i < scored.size(); ++i) {
        result.exactMatches[static_cast<qsizetype>(i)] = scored[i].position;
        result.exactScores[i] = scored[i].score;
        result.lastWeights[i] = scored[i].last;
    }
    // Only words of 4 characters or more can be forgiven; without one the reading stays the same.
    const bool forgivable = std::any_of(words.cbegin(), words.cend(),
                                        [](const QueryWord& word) { return word.characters.size() >= 4; });
    if (scored.size() > 2 || !forgivable) {
        result.ranked = bestFirst(scored);
        return result;
    }

    if (previous)
        return std::nullopt; // the typo-tolerant reading looks beyond the earlier matches
    for (size_t k = 0; k < wordCount; ++k) {
        if (words[k].characters.size() < 4)
            continue;
        indexWords[k]->prepareForgiving();
        if (located.extra())
            extraWords[k]->prepareForgiving();
    }
    auto forgivingPass = [&](qsizetype begin, qsizetype end, std::vector<Scored>& scored) {
        for (qsizetype c = begin; c < end; ++c) {
            const qsizetype position = candidates[c];
            const Records::Facts f = factsOf(position);
            const std::pair<const Records*, qsizetype> found = located.at(c, position);
            const Records* const in = found.first; // named apart: lambdas below capture them
            const qsizetype record = found.second;
            addIfEveryWordWeighs(0, wordCount, position, bonus(f), scored, [&](size_t k) {
                int weight = weights[static_cast<size_t>(c) * wordCount + k];
                if (weight == notScored) {
                    weight = indexWord(in, k).exactWeight(record, [&] { return inCategory(k, position); });
                }
                if (weight == 0)
                    weight = indexWord(in, k).forgivingWeight(record);
                return weight;
            });
        }
    };
    inChunks(candidates.size(), forgivenScores, forgivingPass);
    result.ranked = bestFirst(forgivenScores);
    result.forgave = true;
    return result;
}

Search rankAmong(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates, const QString& query,
                 const QList<BookmarkCategory>& categories, const Records& records)
{
    const Filters parts = filters(query);
    if (parts.sites.isEmpty() && parts.categories.isEmpty() && parts.tags.isEmpty())
        return *score(bookmarks, candidates, query, categories, records);

    QSet<QUuid> matchingCategories;
    if (!parts.categories.isEmpty()) {
        for (const BookmarkCategory& category : categories) {
            const QStringList nameWords = words(Text::searchForm(category.name));
            const bool matches =
                std::all_of(parts.categories.cbegin(), parts.categories.cend(), [&](const QString& term) {
                    return std::any_of(nameWords.cbegin(), nameWords.cend(), [&](const QString& word) {
                        return Text::hasCharacterPrefix(word, term);
                    });
                });
            if (matches && !nameWords.isEmpty())
                matchingCategories.insert(category.id);
        }
    }

    QList<qsizetype> kept;
    const Located located(bookmarks, candidates, records);
    for (qsizetype c = 0; c < candidates.size(); ++c) {
        const qsizetype position = candidates[c];
        const Bookmark& bookmark = bookmarks[position];
        if (!parts.categories.isEmpty() &&
            (!bookmark.categoryID || !matchingCategories.contains(*bookmark.categoryID)))
            continue;
        const std::pair<const Records*, qsizetype> found = located.at(c, position);
        const Records* const in = found.first; // named apart: lambdas below capture them
        const qsizetype record = found.second;
        const QStringView host = in->host(record);
        const bool onSites = std::all_of(parts.sites.cbegin(), parts.sites.cend(), [&](const QString& site) {
            return Text::containsCharacters(host, site);
        });
        if (!onSites)
            continue;
        const QStringList& tags = Index::tagsOf(*in, record);
        const bool tagged = std::all_of(parts.tags.cbegin(), parts.tags.cend(), [&](const QString& term) {
            return std::any_of(tags.cbegin(), tags.cend(),
                               [&](const QString& tag) { return Text::hasCharacterPrefix(tag, term); });
        });
        if (tagged)
            kept.append(position);
    }

    const QString rest = Text::trimmedSpacesAndTabs(parts.rest);
    Search result = rest.isEmpty() ? Search{std::move(kept), {}, false, false, {}, {}}
                                   : rankAmong(bookmarks, kept, rest, categories, records);
    result.narrowable = false;
    result.exactMatches.clear();
    return result;
}

} // namespace

QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QString& query,
                                 const QList<BookmarkCategory>& categories, const Records& records)
{
    QList<qsizetype> all(bookmarks.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = i;
    return rankAmong(bookmarks, all, query, categories, records).ranked;
}

QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among,
                                 const QString& query, const QList<BookmarkCategory>& categories,
                                 const Records& records)
{
    return rankAmong(bookmarks, among, query, categories, records).ranked;
}

Search search(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among, const QString& query,
              const QList<BookmarkCategory>& categories, const Records& records)
{
    return rankAmong(bookmarks, among, query, categories, records);
}

std::optional<Search> searchNarrowed(const QList<Bookmark>& bookmarks, const Search& previous,
                                     const QString& previousQuery, const QString& next,
                                     const QList<BookmarkCategory>& categories, const Records& records)
{
    Q_ASSERT(previous.exactScores.size() == static_cast<size_t>(previous.exactMatches.size()));
    const QStringList before = queryWords(previousQuery);
    const QStringList after = queryWords(next);
    // The words before the last one of the earlier query are the same; so is that one when it
    // was not lengthened.
    Narrowing narrowing{&previous, static_cast<size_t>(before.size()), false};
    if (before.isEmpty() || after.size() < before.size())
        return std::nullopt;
    if (after[before.size() - 1] != before.back() || after.size() == before.size()) {
        narrowing.firstNew = static_cast<size_t>(before.size()) - 1;
        narrowing.replacesLast = true;
    }
    return score(bookmarks, previous.exactMatches, next, categories, records, narrowing);
}

bool narrows(const QString& previous, const QString& next)
{
    auto unfiltered = [](const QString& query) {
        const Filters parts = filters(query);
        return parts.sites.isEmpty() && parts.categories.isEmpty() && parts.tags.isEmpty();
    };
    if (!next.startsWith(previous) || next.size() == previous.size() || !unfiltered(previous) ||
        !unfiltered(next))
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
    return now.size() > was.size() && now.startsWith(was) && plainASCII(was.back()) &&
           plainASCII(now[was.size()]);
}

} // namespace SearchRanker
