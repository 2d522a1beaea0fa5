/*
 * Turns a list of bookmarks into search records: texts packed into one block, with hosts, folders,
 * tag lists and words replaced by numbers from tables of distinct values. The constructor first
 * takes those tables out of the previous records, so numbers stored earlier keep their meaning. It
 * then either takes all records over at once or goes bookmark by bookmark, copying an unchanged
 * record or making a new one. Both ways of that loop end in add(), which places the texts and
 * derives the keys that depend on them.
 */
#include "store/SearchRecords.h"

#include "models/Text.h"
#include "store/SearchQuery.h"
#include "store/WordIndex.h"

#include <limits>
#include <utility>

namespace SearchRanker {

namespace {

// Whether every ASCII letter and digit of the text is a character of its own (none joined to a
// combining mark or the like): then a one-letter word is in the text wherever its unit is.
bool lettersApart(QStringView text)
{
    const qsizetype n = text.size();
    // Only units from 0x300 up are looked at, with the neighbour on each side. In "x" followed by
    // U+0302 the mark at 1 finds the letter at 0, no boundary lies between them, and the answer is
    // false.
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].unicode() < 0x300)
            continue;
        // A unit that may join its neighbours: the ASCII letters and digits beside it must not.
        auto alone = [&](qsizetype at) {
            const char16_t unit = text[at].unicode();
            const bool letter = (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
                                (unit >= u'A' && unit <= u'Z');
            return !letter ||
                   (Text::isCharacterBoundary(text, at) && Text::isCharacterBoundary(text, at + 1));
        };
        if ((i > 0 && !alone(i - 1)) || (i + 1 < n && !alone(i + 1)))
            return false;
    }
    return true;
}

bool same(const QString& a, const QString& b)
{
    // The test for shared data spares comparing the characters when both strings are copies of one
    // another.
    return a.isSharedWith(b) || a == b;
}

} // namespace

Records::Records() : m_tables(std::make_unique<Tables>()) {}
// The header only declares Tables, and the unique_ptr needs the whole type to destroy one, so the
// destructor and the moves are defined here. A moved-from Records is left without tables.
Records::~Records() = default;
Records::Records(Records&& other) noexcept = default;
Records& Records::operator=(Records&& other) noexcept = default;

// Appends one number per word, in text order and with repeats, so a caller finds its run from the
// size of `into` before and after. "c++ tips" gives two numbers, for "c" and "tips": each "+" and
// the space flush, and a flush with nothing gathered adds nothing.
void Records::appendWords(QStringView text, std::vector<quint32>& into)
{
    // Kept between calls so its memory is reused; it must therefore be cleared on entry.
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
            if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
                (unit >= u'A' && unit <= u'Z'))
                word.push_back(unit);
            else
                flush();
            return;
        }
        const QStringView character = text.sliced(start, length);
        if (!isWordCharacter(character))
            flush();
        else
            word.push_back(Text::characterID(character));
    });
    // The last word has no separator after it to flush it.
    flush();
}

quint32 Records::hostNumber(const QString& composedHost)
{
    auto found = m_tables->hostsByName.constFind(composedHost);
    if (found != m_tables->hostsByName.cend())
        return *found;
    // The new number is the host's place in m_hosts and in the tables' host columns, so each of
    // them must gain exactly one element here.
    const auto number = static_cast<quint32>(m_hosts.size());
    m_tables->hostsByName.insert(composedHost, number);
    m_hosts.append(composedHost);
    Tables& t = *m_tables;
    Tables::append(t.hostText, t.hostStart, composedHost);
    t.hostUnits.push_back(unitBits(composedHost));
    // Hosts and folders share otherWords, so the run is measured around the call: with 40 words
    // there already, "docs.example.org" adds three and gets the run 40, 3.
    const auto start = static_cast<quint32>(t.otherWords.size());
    appendWords(composedHost, t.otherWords);
    t.hostWords.push_back(WordRun{start, static_cast<quint32>(t.otherWords.size()) - start});
    return number;
}

// Takes the joined, lower-cased path, so different paths can share a number: "a b" alone and "a"
// above "b" both arrive as "a b".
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
    // 0 is kept for bookmarks without tags, as Keys::tags has it by default.
    if (composedTags.isEmpty())
        return 0;
    Tables& t = *m_tables;
    auto found = t.tagSetsByComposed.constFind(composedTags);
    if (found != t.tagSetsByComposed.cend())
        return *found;
    const auto number = static_cast<quint32>(t.tagSets.size());
    t.tagSets.push_back(composedTags);
    // The union of the tags' unit bits: a unit missing here is in none of them. The list itself is
    // the key, so the same tags in another order get another number.
    quint64 units = 0;
    for (const QString& tag : composedTags)
        units |= unitBits(tag);
    t.tagUnits.push_back(units);
    t.tagSetsByComposed.insert(composedTags, number);
    return number;
}

// The caller must have set the entry's source and word run and the keys' host, folder and tags;
// the rest is filled in here. The views must not point into this object's m_text, which may move
// as it grows.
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
    // The slower walk over both texts is needed only when a unit of 0x300 or above may be present.
    keys.lettersApart = any < 0x300 || (lettersApart(title) && lettersApart(url));
    m_entries.push_back(entry);
    m_keys.push_back(keys);
    // A start beyond 32 bits cannot be stored. As starts never decrease, the spans then simply
    // stop early, and those present still match the records by number.
    if (entry.text <= std::numeric_limits<quint32>::max())
        m_textSpans.push_back(TextSpan{static_cast<quint32>(entry.text), entry.titleLength});
}

// Only the hosts and tables leave `previous` at once, and together, because the host numbers in
// the tables are places in m_hosts. Its list, entries, keys, texts and index must stay intact
// until the loop below has read them.
Records::Records(const QList<Bookmark>& bookmarks, Records&& previous)
    : m_list(bookmarks), m_hosts(std::move(previous.m_hosts)), m_tables(std::move(previous.m_tables))
{
    if (!m_tables) // the previous records were moved from
        m_tables = std::make_unique<Tables>();
    QHash<QUuid, quint32> categoryNumbers;
    // The facts ranking reads beside the records, the categories numbered in order of first use.
    auto factsOf = [this, &categoryNumbers](const Bookmark& bookmark) {
        // 0 is the null id that m_categoryIDs starts with. Bookmarks in A, none, B, A get 1, 0, 2,
        // 1.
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
        return Facts{bookmark.openCount, category, bookmark.isFavorite};
    };
    // The same bookmarks with the same texts in the same places (an organize run files the library
    // anew, a star or an opening changes a bookmark's facts): every record is taken over as it is,
    // without a copy, and only the facts are made anew.
    if (holdsTheSameRecords(bookmarks, previous)) {
        m_slots = std::move(previous.m_slots);
        m_entries = std::move(previous.m_entries);
        m_keys = std::move(previous.m_keys);
        m_textSpans = std::move(previous.m_textSpans);
        m_text = std::move(previous.m_text);
        m_titleWords = std::move(previous.m_titleWords);
        m_index = std::move(previous.m_index);
        // Describes the block of text just taken over, so it must come along with it.
        m_inOrder = previous.m_inOrder;
        m_reused = bookmarks.size();
        m_facts.reserve(static_cast<size_t>(bookmarks.size()));
        for (const Bookmark& bookmark : bookmarks)
            m_facts.push_back(factsOf(bookmark));
        return;
    }
    Tables& t = *m_tables;
    const auto count = static_cast<size_t>(bookmarks.size());
    m_entries.reserve(count);
    m_keys.reserve(count);
    m_textSpans.reserve(count);
    m_slots.reserve(count);
    m_facts.reserve(count);
    m_index.reserve(bookmarks.size());
    qsizetype textSize = 0;
    // An estimate from the raw texts with a sixteenth to spare, as their search forms may differ
    // in length: 1600 units reserve 1700. The block still grows if that is too little.
    for (const Bookmark& bookmark : bookmarks)
        textSize += bookmark.title.size() + bookmark.url.absoluteString().size();
    m_text.reserve(static_cast<size_t>(textSize + textSize / 16));
    m_titleWords.reserve(count * 8);

    for (qsizetype position = 0; position < bookmarks.size(); ++position) {
        const Bookmark& bookmark = bookmarks[position];
        // Facts go by position, not by record, so this comes before the check for a repeated id.
        // Ids A, B, A give three facts, slots 0, 1, 0 and two records.
        m_facts.push_back(factsOf(bookmark));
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
            // The texts are compared with the bookmark the record was made from, which for a
            // repeated id need not be the one at this position. Path and tags count too, since the
            // copied keys hold their numbers. A record with no source has nothing to compare and
            // is made anew.
            const Entry& was = previous.m_entries[static_cast<size_t>(old)];
            const Bookmark* source = was.source >= 0 ? &previous.m_list[was.source] : nullptr;
            if (source && same(source->title, bookmark.title) &&
                same(source->url.absoluteString(), bookmark.url.absoluteString()) &&
                source->originalPath == bookmark.originalPath && source->tags == bookmark.tags) {
                Entry entry = was;
                entry.source = position;
                // The run moves to the end of the new word list: words at 120 in the old one may
                // begin at 30 here. The word numbers themselves stay valid, since the tables were
                // taken over.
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
        // The table by raw host spares composing a host seen before; hostNumber() then joins
        // spellings that compose to the same text. Folders and tags below are looked up in the
        // same two steps.
        auto host = t.hostsByAddressHost.constFind(addressHost);
        if (host == t.hostsByAddressHost.cend())
            host = t.hostsByAddressHost.insert(addressHost, hostNumber(Text::composed(addressHost)));
        keys.host = *host;
        if (!bookmark.originalPath.isEmpty()) {
            auto folder = t.foldersByNames.constFind(bookmark.originalPath);
            if (folder == t.foldersByNames.cend())
                folder = t.foldersByNames.insert(
                    bookmark.originalPath, folderNumber(Text::searchForm(bookmark.originalPath.join(u' '))));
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
        const QString title =
            Text::searchForm(trimmedTitle.isEmpty() ? readableHost(addressHost) : trimmedTitle);
        const QString url = Text::searchForm(bookmark.url.absoluteString());
        // The start must be noted before the words are appended, and the count taken after.
        entry.words = static_cast<quint32>(m_titleWords.size());
        appendWords(title, m_titleWords);
        entry.wordCount = static_cast<quint32>(m_titleWords.size()) - entry.words;
        add(entry, keys, title, url);
    }
}

// Equal counts of entries and bookmarks rule out repeated ids, and each slot and source must equal
// its position, so the old records fit the new list without renumbering. An empty list answers
// false and takes the ordinary path, which then adds nothing.
bool Records::holdsTheSameRecords(const QList<Bookmark>& bookmarks, const Records& previous)
{
    const auto count = static_cast<size_t>(bookmarks.size());
    if (count == 0 || previous.m_list.size() != bookmarks.size() || previous.m_entries.size() != count ||
        previous.m_slots.size() != count)
        return false;
    for (qsizetype position = 0; position < bookmarks.size(); ++position) {
        const auto at = static_cast<size_t>(position);
        const Bookmark& now = bookmarks[position];
        const Bookmark& was = previous.m_list[position];
        // The sizes checked above make these lookups valid, and the cheap comparisons come before
        // the texts.
        if (previous.m_slots[at] != at || previous.m_entries[at].source != position || now.id != was.id ||
            !same(now.title, was.title) || !same(now.url.absoluteString(), was.url.absoluteString()) ||
            now.originalPath != was.originalPath || now.tags != was.tags)
            return false;
    }
    return true;
}

qsizetype Records::recordOf(const QUuid& id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? noRecord : static_cast<qsizetype>(*found);
}

} // namespace SearchRanker
