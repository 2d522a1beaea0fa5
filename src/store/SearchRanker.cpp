#include "store/SearchRanker.h"

#include "models/Tag.h"
#include "models/Text.h"
#include "platform/core/BackgroundPool.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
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

// A query word, prepared once per pass.
struct QueryWord {
    QString text;                // lower-cased, composed
    QList<char32_t> characters;
    std::vector<bool> inCategory; // by position in the pass's category names
    std::vector<quint8> inNumberedCategory; // by number in the records' categoryIDs()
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

constexpr quint8 notScored = 0xFF;
constexpr qsizetype prefetchDistance = 16; // records ahead

// A bit standing for a UTF-16 unit: a text holding a unit has its bit set, so a word with a bit the
// text lacks is nowhere in it. Letters and digits have bits of their own.
quint64 unitBit(char16_t unit)
{
    unsigned bit;
    if (unit >= u'a' && unit <= u'z')
        bit = unit - u'a';
    else if (unit >= u'0' && unit <= u'9')
        bit = 26 + (unit - u'0');
    else
        bit = 36 + unit % 28;
    return quint64(1) << bit;
}

quint64 unitBits(QStringView text, char16_t* any = nullptr)
{
    quint64 bits = 0;
    char16_t all = 0;
    for (const QChar c : text) {
        bits |= unitBit(c.unicode());
        all |= c.unicode();
    }
    if (any)
        *any |= all;
    return bits;
}

// Whether every ASCII letter and digit of the text is a character of its own (none joined to a
// combining mark or the like): then a one-letter word is in the text wherever its unit is.
bool lettersApart(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].unicode() < 0x300)
            continue;
        // A unit that may join its neighbours: the ASCII letters and digits beside it must not.
        auto alone = [&](qsizetype at) {
            const char16_t unit = text[at].unicode();
            const bool letter = (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
                                (unit >= u'A' && unit <= u'Z');
            return !letter || (Text::isCharacterBoundary(text, at) && Text::isCharacterBoundary(text, at + 1));
        };
        if ((i > 0 && !alone(i - 1)) || (i + 1 < n && !alone(i + 1)))
            return false;
    }
    return true;
}

// Whether the optimal-string-alignment distance from `word` to some start of `letters` (of about
// the word's length) is within the tolerance.
bool closeToWord(const char32_t* word, qsizetype n, const char32_t* letters, qsizetype length);

size_t hashOf(const char32_t* characters, size_t count)
{
    size_t hash = 1469598103934665603ULL;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ characters[i]) * 1099511628211ULL;
    return hash ^ (hash >> 29);
}

} // namespace

// The tables of distinct values the records point into; they only grow, and pass from one version
// of the records to the next with the records taken over.
struct Records::Tables {
    QHash<QString, quint32> hostsByName;       // composed
    QHash<QString, quint32> hostsByAddressHost; // as Bookmark::host() gives it
    std::vector<WordRun> hostWords;             // by host number, in otherWords
    std::vector<Folder> folders{Folder()};      // 0: no folder
    QHash<QString, quint32> foldersByText;
    QHash<QStringList, quint32> foldersByNames;
    std::vector<QStringList> tagSets{QStringList()}; // composed; 0: no tags
    QHash<QStringList, quint32> tagSetsByTags;       // as the bookmark holds them
    QHash<QStringList, quint32> tagSetsByComposed;
    std::vector<quint32> otherWords;
    // The texts of hosts and folders one after another, by number (a pass reads them in order).
    std::vector<char16_t> hostText, folderText;
    std::vector<size_t> hostStart{0}, folderStart{0, 0};
    // unitBits() of each host, folder and tag list: a word with a unit one lacks is not in it.
    std::vector<quint64> hostUnits, folderUnits{0}, tagUnits{0};

    static QStringView slice(const std::vector<char16_t>& text, const std::vector<size_t>& start, quint32 number)
    {
        return QStringView(text.data() + start[number], static_cast<qsizetype>(start[number + 1] - start[number]));
    }
    static void append(std::vector<char16_t>& text, std::vector<size_t>& start, QStringView value)
    {
        text.insert(text.end(), value.utf16(), value.utf16() + value.size());
        start.push_back(text.size());
    }

    // The distinct words, as characters (Text::characterID()).
    std::vector<char32_t> characters;
    std::vector<WordRun> words;
    std::vector<quint32> table; // open addressing: word number + 1, 0 empty

    quint32 wordNumber(const char32_t* word, size_t count)
    {
        if (table.size() < 2 * (words.size() + 1))
            grow();
        const size_t mask = table.size() - 1;
        for (size_t at = hashOf(word, count) & mask;; at = (at + 1) & mask) {
            const quint32 held = table[at];
            if (held == 0) {
                const auto number = static_cast<quint32>(words.size());
                words.push_back(WordRun{static_cast<quint32>(characters.size()), static_cast<quint32>(count)});
                characters.insert(characters.end(), word, word + count);
                table[at] = number + 1;
                return number;
            }
            const WordRun run = words[held - 1];
            if (run.count == count && std::equal(word, word + count, characters.data() + run.start))
                return held - 1;
        }
    }

    void grow()
    {
        size_t size = 1024; // a power of two
        while (size < 4 * (words.size() + 1))
            size *= 2;
        std::vector<quint32> larger(size, 0);
        const size_t mask = larger.size() - 1;
        for (size_t number = 0; number < words.size(); ++number) {
            size_t at = hashOf(characters.data() + words[number].start, words[number].count) & mask;
            while (larger[at] != 0)
                at = (at + 1) & mask;
            larger[at] = static_cast<quint32>(number + 1);
        }
        table = std::move(larger);
    }
};

// The weighing of a query over the records' index: what a pass needs of the tables of distinct
// hosts, folders, tag lists and words, each weighed once per query word when first met.
class Index {
public:
    using Entry = Records::Entry;
    using Keys = Records::Keys;

    // The answers of one query word for the tables of one Records.
    class Word {
    public:
        Word(const Records& records, const QueryWord& word) : m_records(records), m_word(word)
        {
            const Records::Tables& t = *records.m_tables;
            m_units = unitBits(word.text);
            const char16_t only = word.text.size() == 1 ? word.text[0].unicode() : 0;
            m_letter = (only >= u'a' && only <= u'z') || (only >= u'0' && only <= u'9') ? only : 0;
            m_hostWeights = Weights(t.hostUnits.size());
            m_folderWeights = Weights(t.folderUnits.size());
            m_tagWeights = Weights(t.tagUnits.size());
        }

        // The number of distinct hosts, folders and tag lists.
        size_t tableSize() const { return size_t(m_hostWeights.size) + m_folderWeights.size + m_tagWeights.size; }
        // Weighs the word against every distinct host, folder and tag list at once, where a pass
        // meets most of them (else each is weighed when first met).
        void weighAllTables()
        {
            for (quint32 i = 0; i < m_hostWeights.size; ++i)
                hostWeight(i);
            for (quint32 i = 0; i < m_folderWeights.size; ++i)
                folderWeight(i);
            for (quint32 i = 0; i < m_tagWeights.size; ++i)
                tagWeight(i);
        }

        // The word's weight for a host (starting with it 10, holding it 6), a folder (holding it 4)
        // and a tag list (a tag the same 11, a tag starting with it 7). A text lacking a unit of the
        // word cannot hold it: most are ruled out by their units.
        int hostWeight(quint32 number) const
        {
            const int known = m_hostWeights.known(number);
            return Q_LIKELY(known >= 0) ? known : m_hostWeights.keep(number, weighHost(number));
        }
        int folderWeight(quint32 number) const
        {
            const int known = m_folderWeights.known(number);
            return Q_LIKELY(known >= 0) ? known : m_folderWeights.keep(number, weighFolder(number));
        }
        int tagWeight(quint32 number) const
        {
            const int known = m_tagWeights.known(number);
            return Q_LIKELY(known >= 0) ? known : m_tagWeights.keep(number, weighTags(number));
        }

        // Weighs the title and address of every record by one scan of the whole block of texts,
        // where a pass reads most records: a record the scan passes by holds the word in neither.
        // (A word of one unit needs none: the unit masks answer for it.)
        void scanAll()
        {
            const std::vector<Records::TextSpan>& starts = m_records.m_textSpans;
            const size_t n = starts.size();
            if (!m_records.m_inOrder || m_word.text.size() < 2 || n == 0 || n != m_records.m_entries.size())
                return;
            m_textWeights.assign(n, 0);
            const QStringView all = m_records.allText();
            const QStringView w = m_word.text;
            size_t r = 0;
            for (qsizetype at = Text::indexOf(all, w); at >= 0;) {
                // The record holding `at`: the last one starting at or before it, found by steps
                // doubling from the record before.
                size_t below = r, step = 1;
                while (below + step < n && starts[below + step].start <= at) {
                    below += step;
                    step *= 2;
                }
                r = static_cast<size_t>(std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(below) + 1,
                                                         starts.begin() + static_cast<std::ptrdiff_t>(std::min(n, below + step)),
                                                         at, [](qsizetype a, Records::TextSpan s) { return a < s.start; }) -
                                        starts.begin()) - 1;
                // The record's texts run to where the next one's begin.
                const qsizetype start = starts[r].start;
                const qsizetype end = r + 1 < n ? qsizetype(starts[r + 1].start) : all.size();
                const QStringView title = all.sliced(start, starts[r].titleLength);
                m_textWeights[r] = static_cast<quint8>(
                    textWeight(title, all.sliced(start + title.size(), end - start - title.size()), at - start));
                if (r + 1 >= n)
                    break;
                // Later places in this record add nothing: go on from the next one.
                at = Text::indexOf(all, w, std::max(at + 1, end));
            }
            m_scanned = true;
        }

        // Whether weighing a record reads its texts as a rule (else its keys and the scan answer).
        bool readsTexts() const { return !m_scanned && !m_letter; }

        // The weight of the word for a record by the exact conditions; 0 when it meets none. Each
        // condition has a weight of its own, and the weight is the highest met: the title starting
        // with the word 12, a tag the same 11, the host starting with it 10, the title holding it 8,
        // a tag starting with it 7, the host holding it 6, the name of the category 5, the folder 4,
        // the address 3. The category is looked up only when it matters.
        template <typename InCategory> int exactWeight(qsizetype record, InCategory&& inCategory) const
        {
            const Keys& k = m_records.m_keys[static_cast<size_t>(record)];
            int text = 0; // −1: the address is still to be read
            if (m_scanned) {
                text = m_textWeights[static_cast<size_t>(record)];
            } else if (m_letter && k.lettersApart) {
                // A word of one letter or digit is where its unit is, in a record whose letters stand apart.
                text = (k.titleUnits & m_units) ? (k.first == m_letter ? 12 : 8) : (k.urlUnits & m_units) ? 3 : 0;
            } else if (((k.titleUnits | k.urlUnits) & m_units) == m_units) {
                // Title and address are read only when they hold every unit of the word.
                const qsizetype inTitle = Text::findCharacters(m_records.title(record), m_word.text);
                text = inTitle == 0 ? 12 : inTitle > 0 ? 8 : -1;
            }
            if (text == 12)
                return 12;
            const int weight = std::max({text, tagWeight(k.tags), hostWeight(k.host), folderWeight(k.folder)});
            if (weight >= 5)
                return weight;
            if (inCategory())
                return 5;
            if (weight > 0)
                return weight;
            return text < 0 && Text::containsCharacters(m_records.url(record), m_word.text) ? 3 : 0;
        }

        // Prepares forgivingWeight(): which distinct words, hosts and folders are close to the word.
        void prepareForgiving()
        {
            const Records::Tables& tables = *m_records.m_tables;
            const QList<char32_t>& q = m_word.characters;
            const qsizetype n = q.size();
            const qsizetype tolerance = n > 6 ? 2 : 1;
            m_closeWords.assign(tables.words.size(), 0);
            for (size_t i = 0; i < tables.words.size(); ++i) {
                const Records::WordRun run = tables.words[i];
                const char32_t* letters = tables.characters.data() + run.start;
                if (static_cast<qsizetype>(run.count) < n - tolerance ||
                    (letters[0] != q[0] && letters[0] != q[1])) // ruled out as closeToAWord rules it out
                    continue;
                m_closeWords[i] = closeToWord(q.constData(), n, letters, run.count) ? 1 : 0;
            }
            auto anyClose = [&](Records::WordRun run) {
                for (quint32 k = run.start; k < run.start + run.count; ++k)
                    if (m_closeWords[tables.otherWords[k]])
                        return true;
                return false;
            };
            m_closeHosts.resize(tables.hostWords.size());
            for (size_t i = 0; i < tables.hostWords.size(); ++i)
                m_closeHosts[i] = anyClose(tables.hostWords[i]) ? 1 : 0;
            m_closeFolders.resize(tables.folders.size());
            for (size_t i = 0; i < tables.folders.size(); ++i)
                m_closeFolders[i] = anyClose(tables.folders[i].words) ? 1 : 0;
        }

        // The weight of a word that met no exact condition, when typos are forgiven; 0 excludes.
        int forgivingWeight(qsizetype record) const
        {
            if (m_word.characters.size() < 4)
                return 0;
            const Entry& e = m_records.m_entries[static_cast<size_t>(record)];
            const quint32* words = m_records.m_titleWords.data() + e.words;
            for (quint32 k = 0; k < e.wordCount; ++k)
                if (m_closeWords[words[k]])
                    return 2;
            const Keys& keys = m_records.m_keys[static_cast<size_t>(record)];
            if (m_closeHosts[keys.host] || m_closeFolders[keys.folder])
                return 1;
            return 0;
        }

    private:
        // (Apart from the lookups above, which every record makes.)
        Q_DECL_COLD_FUNCTION int weighHost(quint32 number) const
        {
            const Records::Tables& t = *m_records.m_tables;
            if ((t.hostUnits[number] & m_units) != m_units)
                return 0;
            const QStringView host = Records::Tables::slice(t.hostText, t.hostStart, number);
            return Text::hasCharacterPrefix(host, m_word.text) ? 10 : Text::containsCharacters(host, m_word.text) ? 6 : 0;
        }
        Q_DECL_COLD_FUNCTION int weighFolder(quint32 number) const
        {
            const Records::Tables& t = *m_records.m_tables;
            return (t.folderUnits[number] & m_units) == m_units &&
                           Text::containsCharacters(Records::Tables::slice(t.folderText, t.folderStart, number), m_word.text)
                       ? 4
                       : 0;
        }
        Q_DECL_COLD_FUNCTION int weighTags(quint32 number) const
        {
            const Records::Tables& t = *m_records.m_tables;
            if ((t.tagUnits[number] & m_units) != m_units) // also no tags (0)
                return 0;
            int weight = 0;
            // Read as const: these lists are shared with the tables' keys, and a non-const begin()
            // would detach them, on several threads at once.
            for (const QString& tag : std::as_const(t.tagSets[number])) {
                if (Text::sameUnits(tag, m_word.text))
                    return 11;
                if (Text::hasCharacterPrefix(tag, m_word.text))
                    weight = 7;
            }
            return weight;
        }

        // The weight of a title and address that first hold the word's units `at` units from the
        // title's start: 12 for a title starting with the word, 8 for a title holding
        // it, 3 for an address holding it, else 0.
        int textWeight(QStringView title, QStringView url, qsizetype at) const
        {
            const QStringView w = m_word.text;
            const qsizetype n = w.size();
            // No place before `at` holds the units, so none in the title when they run past its end there.
            if (at + n <= title.size()) {
                const qsizetype inTitle = Text::isCharacterBoundary(title, at) && Text::isCharacterBoundary(title, at + n)
                                              ? at
                                              : Text::findCharacters(title, w);
                if (inTitle >= 0)
                    return inTitle == 0 ? 12 : 8;
            }
            const qsizetype inURL = at - title.size();
            if (inURL >= 0 && inURL + n <= url.size() && Text::isCharacterBoundary(url, inURL) &&
                Text::isCharacterBoundary(url, inURL + n))
                return 3;
            return Text::containsCharacters(url, w) ? 3 : 0;
        }

        const Records& m_records;
        const QueryWord& m_word;
        quint64 m_units = 0;
        char16_t m_letter = 0; // the word when it is one ASCII letter or digit
        bool m_scanned = false;
        // Weights by number, each found when first asked for: by threads at once, so each is one
        // atomic byte, 0 until found (a thread that finds it 0 finds the same weight).
        struct Weights {
            std::unique_ptr<std::atomic<quint8>[]> values;
            quint32 size = 0;
            Weights() = default;
            explicit Weights(size_t count) : values(new std::atomic<quint8>[count]()), size(static_cast<quint32>(count)) {}
            static constexpr quint8 found = 0x80;
            // The weight of `number` when found, else −1.
            int known(quint32 number) const
            {
                const quint8 value = values[number].load(std::memory_order_relaxed);
                return value ? value & ~found : -1;
            }
            int keep(quint32 number, int weight) const
            {
                values[number].store(found | static_cast<quint8>(weight), std::memory_order_relaxed);
                return weight;
            }
        };
        Weights m_hostWeights, m_folderWeights, m_tagWeights;
        std::vector<quint8> m_textWeights; // by record, when scanned: the title's and address's
        std::vector<quint8> m_closeWords, m_closeHosts, m_closeFolders;
    };

    static const Entry& entry(const Records& records, qsizetype record)
    {
        return records.m_entries[static_cast<size_t>(record)];
    }
    static const QStringList& tagsOf(const Records& records, qsizetype record)
    {
        return records.m_tables->tagSets[records.m_keys[static_cast<size_t>(record)].tags];
    }
    static const Keys& keys(const Records& records, qsizetype record)
    {
        return records.m_keys[static_cast<size_t>(record)];
    }
    static const char16_t* textOf(const Records& records, qsizetype record)
    {
        return records.m_text.data() + entry(records, record).text;
    }
};

namespace {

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

bool closeToWord(const char32_t* word, qsizetype n, const char32_t* letters, qsizetype length)
{
    const qsizetype tolerance = n > 6 ? 2 : 1;
    const qsizetype shortest = std::max<qsizetype>(1, n - tolerance);
    if (length < n - tolerance || length == 0)
        return false;
    if (letters[0] != word[0] && !(n >= 2 && letters[0] == word[1]))
        return false;
    // One table against the longest prefix holds the distance to every shorter prefix in its
    // last row.
    const qsizetype longest = std::min(length, n + tolerance);
    const int* lastRow = distanceTable(word, n, letters, longest);
    for (qsizetype prefix = shortest; prefix <= longest; ++prefix)
        if (lastRow[prefix] <= tolerance)
            return true;
    return false;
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
    const auto [low, high] = std::minmax_element(scored.begin(), scored.end(),
                                                 [](const Scored& a, const Scored& b) { return a.score < b.score; });
    const qint64 range = qint64(high->score) - qint64(low->score);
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

// A score as kept: summed in 64 bits, it keeps 32 (only a query of hundreds of millions of words
// could weigh more).
qint32 heldScore(qint64 total)
{
    return static_cast<qint32>(std::clamp<qint64>(total, 0, std::numeric_limits<qint32>::max()));
}

// Adds the candidate with `base` and the weights of words first ..< wordCount (weightOf(k) for word
// k, in order), unless a word weighs nothing: the words after it are not weighed.
template <typename Weight>
void addIfEveryWordWeighs(size_t first, size_t wordCount, qsizetype position, qint64 base, std::vector<Scored>& scored,
                          Weight&& weightOf)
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
    QtConcurrent::blockingMap(BackgroundPool::instance(), chunks, [&](std::pair<qsizetype, std::vector<Scored>>& chunk) {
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

std::optional<Search> score(const QList<Bookmark>& bookmarks, const QList<qsizetype>& candidates, const QString& query,
                            const QList<BookmarkCategory>& categories, const Records& records,
                            const Narrowing& narrowing = {})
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
    // Where most records are read, one scan of the texts weighs them for each word; where the
    // candidates are as many as the tables hold, each word is weighed against every entry at once.
    for (auto word = weighed; word != indexWords.end(); ++word) {
        if (candidates.size() >= records.size() / 4)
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
                const int weight = indexWord(in, k).exactWeight(record, [&] { return inCategory(k, position); });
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
            const int weight = word.exactWeight(records.recordAt(position), [&] { return inCategory(k, position); });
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
            const bool matches = std::all_of(parts.categories.cbegin(), parts.categories.cend(), [&](const QString& term) {
                return std::any_of(nameWords.cbegin(), nameWords.cend(),
                                   [&](const QString& word) { return Text::hasCharacterPrefix(word, term); });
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

Record::Record(const Bookmark& bookmark)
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

// The records made whole on demand by find(), and copies of the records inserted by hand.
struct Records::Whole {
    QMutex mutex;
    std::unordered_map<qsizetype, std::unique_ptr<Record>> made;
};

Records::Records() : m_tables(std::make_unique<Tables>()), m_whole(std::make_unique<Whole>()) {}
Records::~Records() = default;
Records::Records(Records&& other) noexcept = default;
Records& Records::operator=(Records&& other) noexcept = default;

void Records::appendWords(QStringView text, std::vector<quint32>& into)
{
    thread_local std::vector<char32_t> word;
    word.clear();
    auto flush = [&] {
        if (!word.empty())
            into.push_back(m_tables->wordNumber(word.data(), word.size()));
        word.clear();
    };
    Text::forEachCharacter(text, [&](qsizetype start, qsizetype length) {
        const char16_t unit = text[start].unicode();
        if (length == 1 && unit < 0x80) { // the letters and numbers of ASCII are its letters and digits
            if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z'))
                word.push_back(unit);
            else
                flush();
            return;
        }
        const QStringView character = text.sliced(start, length);
        if (!Text::isLetterOrNumber(firstCodePoint(character)))
            flush();
        else
            word.push_back(Text::characterID(character));
    });
    flush();
}

quint32 Records::hostNumber(const QString& composedHost)
{
    auto found = m_tables->hostsByName.constFind(composedHost);
    if (found != m_tables->hostsByName.cend())
        return *found;
    const auto number = static_cast<quint32>(m_hosts.size());
    m_tables->hostsByName.insert(composedHost, number);
    m_hosts.append(composedHost);
    Tables& t = *m_tables;
    Tables::append(t.hostText, t.hostStart, composedHost);
    t.hostUnits.push_back(unitBits(composedHost));
    const auto start = static_cast<quint32>(t.otherWords.size());
    appendWords(composedHost, t.otherWords);
    t.hostWords.push_back(WordRun{start, static_cast<quint32>(t.otherWords.size()) - start});
    return number;
}

quint32 Records::folderNumber(const QString& text)
{
    Tables& t = *m_tables;
    auto found = t.foldersByText.constFind(text);
    if (found != t.foldersByText.cend())
        return *found;
    const auto number = static_cast<quint32>(t.folders.size());
    const auto start = static_cast<quint32>(t.otherWords.size());
    appendWords(text, t.otherWords);
    t.folders.push_back(Folder{WordRun{start, static_cast<quint32>(t.otherWords.size()) - start}});
    Tables::append(t.folderText, t.folderStart, text);
    t.folderUnits.push_back(unitBits(text));
    t.foldersByText.insert(text, number);
    return number;
}

quint32 Records::tagsNumber(const QStringList& composedTags)
{
    if (composedTags.isEmpty())
        return 0;
    Tables& t = *m_tables;
    auto found = t.tagSetsByComposed.constFind(composedTags);
    if (found != t.tagSetsByComposed.cend())
        return *found;
    const auto number = static_cast<quint32>(t.tagSets.size());
    t.tagSets.push_back(composedTags);
    quint64 units = 0;
    for (const QString& tag : composedTags)
        units |= unitBits(tag);
    t.tagUnits.push_back(units);
    t.tagSetsByComposed.insert(composedTags, number);
    return number;
}

void Records::add(Entry entry, Keys keys, QStringView title, QStringView url)
{
    entry.text = static_cast<qsizetype>(m_text.size());
    entry.titleLength = static_cast<quint32>(title.size());
    entry.urlLength = static_cast<quint32>(url.size());
    m_text.insert(m_text.end(), title.utf16(), title.utf16() + title.size());
    m_text.insert(m_text.end(), url.utf16(), url.utf16() + url.size());
    char16_t any = 0;
    keys.titleUnits = unitBits(title, &any);
    keys.urlUnits = unitBits(url, &any);
    keys.first = title.isEmpty() ? 0 : title[0].unicode();
    keys.lettersApart = any < 0x300 || (lettersApart(title) && lettersApart(url));
    m_entries.push_back(entry);
    m_keys.push_back(keys);
    if (entry.text <= std::numeric_limits<quint32>::max())
        m_textSpans.push_back(TextSpan{static_cast<quint32>(entry.text), entry.titleLength});
}

Records::Records(const QList<Bookmark>& bookmarks, Records&& previous)
    : m_list(bookmarks), m_hosts(std::move(previous.m_hosts)), m_tables(std::move(previous.m_tables)),
      m_whole(std::make_unique<Whole>())
{
    if (!m_tables) // the previous records were moved from
        m_tables = std::make_unique<Tables>();
    Tables& t = *m_tables;
    const auto count = static_cast<size_t>(bookmarks.size());
    m_entries.reserve(count);
    m_keys.reserve(count);
    m_textSpans.reserve(count);
    m_slots.reserve(count);
    m_facts.reserve(count);
    m_index.reserve(bookmarks.size());
    qsizetype textSize = 0;
    for (const Bookmark& bookmark : bookmarks)
        textSize += bookmark.title.size() + bookmark.url.absoluteString().size();
    m_text.reserve(static_cast<size_t>(textSize + textSize / 16));
    m_titleWords.reserve(count * 8);

    QHash<QUuid, quint32> categoryNumbers;
    for (qsizetype position = 0; position < bookmarks.size(); ++position) {
        const Bookmark& bookmark = bookmarks[position];
        quint32 category = 0;
        if (bookmark.categoryID) {
            const auto known = categoryNumbers.constFind(*bookmark.categoryID);
            if (known != categoryNumbers.cend()) {
                category = *known;
            } else {
                category = static_cast<quint32>(m_categoryIDs.size());
                m_categoryIDs.push_back(*bookmark.categoryID);
                categoryNumbers.insert(*bookmark.categoryID, category);
            }
        }
        m_facts.push_back(Facts{bookmark.openCount, category, bookmark.isFavorite});
        const auto known = m_index.constFind(bookmark.id);
        if (known != m_index.cend()) { // a second bookmark with this id: the first one's record
            m_slots.push_back(*known);
            continue;
        }
        const size_t slot = m_entries.size();
        m_index.insert(bookmark.id, slot);
        m_slots.push_back(slot);

        // A record made from a bookmark with the same texts is taken over.
        qsizetype old = previous.recordOf(bookmark, position);
        if (old != noRecord) {
            const Entry& was = previous.m_entries[static_cast<size_t>(old)];
            const Bookmark* source = was.source >= 0 ? &previous.m_list[was.source] : nullptr;
            if (source && same(source->title, bookmark.title) &&
                same(source->url.absoluteString(), bookmark.url.absoluteString()) &&
                source->originalPath == bookmark.originalPath && source->tags == bookmark.tags) {
                Entry entry = was;
                entry.source = position;
                entry.words = static_cast<quint32>(m_titleWords.size());
                m_titleWords.insert(m_titleWords.end(), previous.m_titleWords.begin() + was.words,
                                    previous.m_titleWords.begin() + was.words + was.wordCount);
                add(entry, previous.m_keys[static_cast<size_t>(old)], previous.title(old), previous.url(old));
                ++m_reused;
                continue;
            }
        }

        Entry entry;
        Keys keys;
        entry.source = position;
        const QString addressHost = bookmark.host();
        auto host = t.hostsByAddressHost.constFind(addressHost);
        if (host == t.hostsByAddressHost.cend())
            host = t.hostsByAddressHost.insert(addressHost, hostNumber(Text::composed(addressHost)));
        keys.host = *host;
        if (!bookmark.originalPath.isEmpty()) {
            auto folder = t.foldersByNames.constFind(bookmark.originalPath);
            if (folder == t.foldersByNames.cend())
                folder = t.foldersByNames.insert(bookmark.originalPath,
                                                 folderNumber(Text::searchForm(bookmark.originalPath.join(u' '))));
            keys.folder = *folder;
        }
        if (bookmark.tags && !bookmark.tags->isEmpty()) {
            auto tags = t.tagSetsByTags.constFind(*bookmark.tags);
            if (tags == t.tagSetsByTags.cend()) {
                QStringList composedTags;
                for (const QString& tag : *bookmark.tags)
                    composedTags.append(Text::composed(tag));
                tags = t.tagSetsByTags.insert(*bookmark.tags, tagsNumber(composedTags));
            }
            keys.tags = *tags;
        }
        const QString trimmedTitle = Text::trimmed(bookmark.title); // Bookmark::displayTitle(), host reused
        const QString title = Text::searchForm(trimmedTitle.isEmpty() ? addressHost : trimmedTitle);
        const QString url = Text::searchForm(bookmark.url.absoluteString());
        entry.words = static_cast<quint32>(m_titleWords.size());
        appendWords(title, m_titleWords);
        entry.wordCount = static_cast<quint32>(m_titleWords.size()) - entry.words;
        add(entry, keys, title, url);
    }
}

void Records::insert(const QUuid& id, const Record& record)
{
    Entry entry;
    Keys keys;
    keys.host = hostNumber(record.host().toString());
    keys.folder = record.folder().isEmpty() ? 0 : folderNumber(record.folder().toString());
    keys.tags = tagsNumber(record.tags());
    entry.words = static_cast<quint32>(m_titleWords.size());
    appendWords(record.title(), m_titleWords);
    entry.wordCount = static_cast<quint32>(m_titleWords.size()) - entry.words;
    add(entry, keys, record.title(), record.url());
    auto copy = std::make_unique<Record>(record);
    copy->hostID = Record::noHost; // numbers belong to the records that gave them
    const auto found = m_index.constFind(id);
    if (found != m_index.cend()) { // the new record takes the old one's number
        m_inOrder = false; // its text lies after the next one's
        m_entries[*found] = m_entries.back();
        m_entries.pop_back();
        m_keys[*found] = m_keys.back();
        m_keys.pop_back();
        m_whole->made[static_cast<qsizetype>(*found)] = std::move(copy);
        return;
    }
    m_index.insert(id, m_entries.size() - 1);
    m_whole->made[static_cast<qsizetype>(m_entries.size() - 1)] = std::move(copy);
}

qsizetype Records::recordOf(const QUuid& id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? noRecord : static_cast<qsizetype>(*found);
}

const Record* Records::find(const QUuid& id) const
{
    const qsizetype record = recordOf(id);
    if (record == noRecord)
        return nullptr;
    const QMutexLocker locker(&m_whole->mutex);
    std::unique_ptr<Record>& made = m_whole->made[record];
    if (!made) {
        const Entry& e = m_entries[static_cast<size_t>(record)];
        made = std::make_unique<Record>(m_list[e.source]);
        made->hostID = m_keys[static_cast<size_t>(record)].host;
    }
    return made.get();
}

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
                     const QList<BookmarkCategory>& categories, const Records& records)
{
    const QList<qsizetype> positions = rankedPositions(bookmarks, query, categories, records);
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
    return std::any_of(words.cbegin(), words.cend(), [&](const Word& candidate) {
        return closeToWord(word.constData(), n, characters.constData() + candidate.start, candidate.length);
    });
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
