#pragma once

#include "models/Bookmark.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

namespace SearchRanker {

// The search records of a library, kept as an index: the lower-cased titles and addresses of all
// bookmarks in one block of text, read in order by a search; hosts, folder paths and tag lists in
// tables of distinct values (a search weighs each once); the words of titles, hosts and folders as
// numbers in a table of distinct words, so the typo-tolerant reading measures each distinct word
// once. Records are found by id, and by position in the list they were built from, which spares
// the lookup when the list searched is the library itself. The ranker (SearchRanker.h) weighs
// queries against them through WordIndex.h.
class Records {
public:
    Records();
    ~Records();
    Records(Records&& other) noexcept;
    Records& operator=(Records&& other) noexcept;
    // The records of the bookmarks; of two bookmarks with one id, the first one's.
    explicit Records(const QList<Bookmark>& bookmarks) : Records(bookmarks, Records()) {}
    // The same, taking over the records in `previous` of bookmarks whose texts have not changed.
    Records(const QList<Bookmark>& bookmarks, Records&& previous);

    // Records by number (0 ..< size()); noRecord where there is none.
    static constexpr qsizetype noRecord = -1;
    // hostID() of a record made on its own, whose host has no number here.
    static constexpr quint32 noHost = 0xFFFFFFFF;
    // The record of `bookmark`, which stands at `position` in the list searched.
    qsizetype recordOf(const Bookmark& bookmark, qsizetype position) const
    {
        if (position >= 0 && position < m_list.size() && m_list[position].id == bookmark.id)
            return static_cast<qsizetype>(m_slots[static_cast<size_t>(position)]);
        return recordOf(bookmark.id);
    }
    qsizetype recordOf(const QUuid& id) const;
    // The record at `position` of the list these were built from.
    qsizetype recordAt(qsizetype position) const
    {
        if (position < 0 || static_cast<size_t>(position) >= m_slots.size())
            return noRecord;
        return static_cast<qsizetype>(m_slots[static_cast<size_t>(position)]);
    }
    // Whether these were built from this very list (shared, not merely equal): then the record of
    // the bookmark at a position is recordAt(position), with no bookmark to compare.
    bool builtFrom(const QList<Bookmark>& bookmarks) const { return m_list.isSharedWith(bookmarks); }

    // The texts of a record: the display title, the whole address (both lower-cased), Bookmark::host().
    QStringView title(qsizetype record) const
    {
        const Entry& e = m_entries[static_cast<size_t>(record)];
        return QStringView(m_text.data() + e.text, e.titleLength);
    }
    QStringView url(qsizetype record) const
    {
        const Entry& e = m_entries[static_cast<size_t>(record)];
        return QStringView(m_text.data() + e.text + e.titleLength, e.urlLength);
    }
    QStringView host(qsizetype record) const { return m_hosts[m_keys[static_cast<size_t>(record)].host]; }
    // The number of the record's host in hosts(); noHost for a record inserted by hand.
    quint32 hostID(qsizetype record) const
    {
        const auto r = static_cast<size_t>(record);
        return m_entries[r].source < 0 ? noHost : m_keys[r].host;
    }
    // The titles and addresses of every record, one after another.
    QStringView allText() const { return QStringView(m_text.data(), static_cast<qsizetype>(m_text.size())); }

    // What ranking reads of the bookmark at `position` besides its record, kept side by side so a
    // search over the list they were built from reads no bookmark.
    struct Facts {
        qint64 openCount = 0;
        quint32 category = 0; // in categoryIDs()
        bool isFavorite = false;
    };
    const Facts& factsAt(qsizetype position) const { return m_facts[static_cast<size_t>(position)]; }
    // The categories of the bookmarks by Facts::category; the first stands for none.
    const std::vector<QUuid>& categoryIDs() const { return m_categoryIDs; }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    // How many records were taken over from the previous version when these were built.
    qsizetype reused() const { return m_reused; }
    // The hosts by hostID().
    const QStringList& hosts() const { return m_hosts; }

private:
    friend class Index;
    friend class RecordsTesting; // records one by one, and whole, for tests
    struct Entry {
        qsizetype text = 0; // where the title begins in m_text; the url follows it
        quint32 titleLength = 0;
        quint32 urlLength = 0;
        quint32 words = 0; // the title's words in m_titleWords
        quint32 wordCount = 0;
        qsizetype source = -1; // the position in m_list it was made from; −1: inserted
    };
    // What a search weighs every record by before it reads a text, side by side in 32 bytes.
    struct alignas(32) Keys {   // (no key straddles two cache lines)
        quint64 titleUnits = 0; // unitBit() of every unit of the title
        quint64 urlUnits = 0;   // and of the url
        quint32 host = 0;       // in m_hosts
        quint32 folder = 0;     // in m_folders
        quint32 tags = 0;       // in m_tagSets (0: none)
        char16_t first = 0;     // the title's first unit
        // Every ASCII letter and digit of title and url is a character of its own, so a word of
        // one such letter is found in them by its unit bit alone.
        bool lettersApart = false;
    };
    // A run of numbers in m_otherWords.
    struct WordRun {
        quint32 start = 0;
        quint32 count = 0;
    };
    struct Folder {
        WordRun words; // of the names joined by spaces, lower-cased
    };
    struct Tables; // what passes to the next version (only grows)
    struct Whole;  // the whole records RecordsTesting made

    // Whether `bookmarks` are, position by position, the bookmarks `previous` was built from with the
    // same texts (their facts aside), each its own record.
    static bool holdsTheSameRecords(const QList<Bookmark>& bookmarks, const Records& previous);
    void add(Entry entry, Keys keys, QStringView title, QStringView url);
    quint32 hostNumber(const QString& composedHost);
    quint32 folderNumber(const QString& text);
    quint32 tagsNumber(const QStringList& composedTags);
    void appendWords(QStringView text, std::vector<quint32>& into);

    QList<Bookmark> m_list;      // the list built from
    std::vector<Facts> m_facts;  // by position in it
    std::vector<size_t> m_slots; // that position's record
    std::vector<Entry> m_entries;
    std::vector<Keys> m_keys; // by record, as m_entries
    // Where each record's texts begin in m_text and the length of its title, compactly, for a scan
    // to find the record of a place and weigh it (while the records lie in order and the first
    // 4 G units hold them).
    struct TextSpan {
        quint32 start = 0;
        quint32 titleLength = 0;
    };
    std::vector<TextSpan> m_textSpans;
    std::vector<QUuid> m_categoryIDs{QUuid()};
    std::vector<char16_t> m_text;
    std::vector<quint32> m_titleWords;
    QHash<QUuid, size_t> m_index;
    QStringList m_hosts;
    std::unique_ptr<Tables> m_tables;
    mutable std::shared_ptr<Whole> m_whole; // made by RecordsTesting when first needed
    qsizetype m_reused = 0;
    bool m_inOrder = true; // the records' texts lie in the order of their numbers
};

} // namespace SearchRanker
