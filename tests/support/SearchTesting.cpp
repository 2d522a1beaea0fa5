/*
 * Builds whole search records and ranked bookmark lists from the compact data a Records holds. A
 * Record lays its texts in one block and splits title, host and folder into words that index a
 * shared character list. insert() appends such a record to the arrays of a Records and keeps a
 * full copy beside them; find() returns that copy, or makes one from the listed bookmark and keeps
 * it for later calls. The string functions at the end convert to character IDs and pass on to the
 * overloads that compare.
 */
#include "support/SearchTesting.h"

#include "models/Text.h"
#include "store/SearchQuery.h"
#include "store/TypoDistance.h"

#include <QMutex>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

namespace SearchRanker {

// The records made whole by find(), and copies of the records inserted.
struct Records::Whole {
    // Keyed by the record's number in m_entries, not by its id. A pointer given out by find()
    // lasts until insert() replaces that record or the map goes away.
    std::unordered_map<qsizetype, std::unique_ptr<Record>> made;
};

namespace {

// Guards the whole records of every Records (find() may be asked on several threads).
QMutex wholeMutex;

// Appends the words of `text` to `words`, their characters to `characters`.
void appendWords(QStringView text, QList<char32_t>& characters, QList<Word>& words)
{
    // The word being read, if any. With `characters` empty, "ab c" gives the words {0, 2} and {2,
    // 1}: the space ends a word and is not stored.
    std::optional<Word> current;
    Text::forEachCharacter(text, [&](qsizetype start, qsizetype length) {
        const QStringView character = text.sliced(start, length);
        if (!isWordCharacter(character)) {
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
    // A text that ends inside a word has no separator to close it.
    if (current)
        words.append(*current);
}

// Each text becomes exactly one word, even with spaces in it; an empty text gives a word of length
// 0, so the result keeps the order and size of `texts`.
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
    // The 4 counts the line break after each of the four texts.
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
    // Each start lies one past the previous line break, which slice() subtracts again. Title "ab",
    // host "c.d", no folder and url "u" give the starts 0, 3, 7, 8 and 10, so the host is 7 - 3 -
    // 1 = 3 units long.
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
    // The eight parts begin at units 0, 4, 8 and so on up to 28.
    for (size_t part = 0; part < titlePrefix.size(); ++part)
        titlePrefix[part] = Text::codePointPrefix(title, static_cast<qsizetype>(part) * 4);
}

// Makes the map at first use. find() calls this with wholeMutex held, since two threads could
// otherwise each make a map.
Records::Whole& RecordsTesting::whole(const Records& records)
{
    if (!records.m_whole)
        records.m_whole = std::make_shared<Records::Whole>();
    return *records.m_whole;
}

void RecordsTesting::insert(Records& records, const QUuid& id, const Record& record)
{
    Records::Entry entry;
    Records::Keys keys;
    keys.host = records.hostNumber(record.host().toString());
    keys.folder = record.folder().isEmpty() ? 0 : records.folderNumber(record.folder().toString());
    keys.tags = records.tagsNumber(record.tags());
    entry.words = static_cast<quint32>(records.m_titleWords.size());
    records.appendWords(record.title(), records.m_titleWords);
    // The words just appended are the growth of m_titleWords, so nothing else may append between
    // these lines.
    entry.wordCount = static_cast<quint32>(records.m_titleWords.size()) - entry.words;
    records.add(entry, keys, record.title(), record.url());
    auto copy = std::make_unique<Record>(record);
    copy->hostID = Records::noHost; // numbers belong to the records that gave them
    const auto found = records.m_index.constFind(id);
    if (found != records.m_index.cend()) { // the new record takes the old one's number
        records.m_inOrder = false;         // its text lies after the next one's
        // add() has put the new entry and its keys last. With five records and the id at number 2,
        // the new one arrives as number 5, moves to 2 and the last place is dropped, so m_index
        // stays right unchanged. Entries and keys must move together, as both are read by the same
        // number.
        records.m_entries[*found] = records.m_entries.back();
        records.m_entries.pop_back();
        records.m_keys[*found] = records.m_keys.back();
        records.m_keys.pop_back();
        whole(records).made[static_cast<qsizetype>(*found)] = std::move(copy);
        return;
    }
    records.m_index.insert(id, records.m_entries.size() - 1);
    whole(records).made[static_cast<qsizetype>(records.m_entries.size() - 1)] = std::move(copy);
}

const Record* RecordsTesting::find(const Records& records, const QUuid& id)
{
    const qsizetype record = records.recordOf(id);
    if (record == Records::noRecord)
        return nullptr;
    const QMutexLocker locker(&wholeMutex);
    std::unique_ptr<Record>& made = whole(records).made[record];
    // An inserted record already has its copy here, so it is not looked up in m_list; that copy
    // keeps noHost, while one made here gets its host number.
    if (!made) {
        const Records::Entry& e = records.m_entries[static_cast<size_t>(record)];
        made = std::make_unique<Record>(records.m_list[e.source]);
        made->hostID = records.m_keys[static_cast<size_t>(record)].host;
    }
    return made.get();
}

QList<Bookmark> rank(const QList<Bookmark>& bookmarks, const QString& query,
                     const QList<BookmarkCategory>& categories, const Records& records)
{
    const QList<qsizetype> positions = rankedPositions(bookmarks, query, categories, records);
    // If no position repeats, a sorted list of full length can only be 0, 1, 2 and so on. For
    // three bookmarks, 2, 0, 1 fails the test and is copied in that order.
    if (positions.size() == bookmarks.size() && std::is_sorted(positions.cbegin(), positions.cend()))
        return bookmarks; // everything, in the given order: share the list
    QList<Bookmark> result;
    result.reserve(positions.size());
    for (const qsizetype position : positions)
        result.append(bookmarks[position]);
    return result;
}

bool closeToAWord(const QString& word, const QStringList& words)
{
    QList<char32_t> characters;
    const QList<Word> list = wordsOf(words, characters);
    return closeToAWord(Text::characterIDs(Text::composed(word)), characters, list);
}

// Each word must be a run inside this very `characters` list, as its start is used as an offset
// without a check.
bool closeToAWord(const QList<char32_t>& word, const QList<char32_t>& characters, const QList<Word>& words)
{
    const qsizetype n = word.size();
    // An empty word is close to nothing, whatever the list holds.
    if (n == 0)
        return false;
    return std::any_of(words.cbegin(), words.cend(), [&](const Word& candidate) {
        return closeToWord(word.constData(), n, characters.constData() + candidate.start, candidate.length);
    });
}

// Lengths are counted in character IDs after composing, not in the units of the QString.
int typoDistance(const QString& a, const QString& b)
{
    const QList<char32_t> x = Text::characterIDs(Text::composed(a));
    const QList<char32_t> y = Text::characterIDs(Text::composed(b));
    return typoDistance(x.constData(), x.size(), y.constData(), y.size());
}

} // namespace SearchRanker
