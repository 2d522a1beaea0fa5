#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

// Answers a typed search over a list of bookmarks: the filters "site:", "in:", "#" and "tag:"
// narrow the list, every other word is scored against the bookmark's texts with fixed weights, and
// the matches come back best first. When the exact reading finds two bookmarks or fewer, the query
// is read again forgiving mistyped words. Texts are compared lower-cased, in composed form and by
// whole user-perceived characters; diacritics are not folded ("cafe" does not find "café").
namespace SearchRanker {

// One word of a search record: a run of its `characters`.
struct Word {
    quint32 start = 0;
    quint32 length = 0;
};

// The search record of one bookmark. Its texts sit in one block, so a word found nowhere in it is
// ruled out with one search.
class Fields {
public:
    Fields() = default;
    explicit Fields(const Bookmark& bookmark);

    QStringView title() const { return slice(0); }  // display title, lower-cased
    QStringView host() const { return slice(1); }   // Bookmark::host()
    QStringView folder() const { return slice(2); } // the source folder names joined by spaces, lower-cased
    QStringView url() const { return slice(3); }    // the whole address, lower-cased
    const QStringList& tags() const { return m_tags; } // as stored (empty when the bookmark has none)
    // Every text above, and the tags, separated by line breaks.
    const QString& text() const { return m_text; }

    // The words of the title, and of host + " " + folder, as characters (Text::characterID()).
    QList<char32_t> characters;
    QList<Word> titleWords;
    QList<Word> otherWords;

    // The number of the host among the hosts of the Records holding this record (orders by site
    // rank a few hosts instead of every bookmark's); noHost for a record made on its own.
    static constexpr quint32 noHost = 0xFFFFFFFF;
    quint32 hostID = noHost;
    // The first 32 units of the title packed by Text::codePointPrefix(), for the site order.
    std::array<quint64, 8> titlePrefix{};

private:
    QStringView slice(int field) const
    {
        return QStringView(m_text).sliced(m_starts[field], m_starts[field + 1] - m_starts[field] - 1);
    }

    QString m_text;
    std::array<qsizetype, 5> m_starts{1, 1, 1, 1, 1}; // where each text begins; the last: after the url
    QStringList m_tags;
};

// The search records of a library: by id, and by position in the list they were built from, which
// spares the lookup when the list searched is the library itself.
class Records {
public:
    Records() = default;
    // The records of the bookmarks; of two bookmarks with one id, the first one's.
    explicit Records(const QList<Bookmark>& bookmarks) : Records(bookmarks, Records()) {}
    // The same, taking over the records in `previous` of bookmarks whose texts have not changed.
    Records(const QList<Bookmark>& bookmarks, Records&& previous);

    void insert(const QUuid& id, const Fields& fields);
    const Fields* find(const QUuid& id) const;
    // The record of `bookmark`, which stands at `position` in the list searched.
    const Fields* find(const Bookmark& bookmark, qsizetype position) const
    {
        if (position >= 0 && static_cast<size_t>(position) < m_ids.size() && m_ids[static_cast<size_t>(position)] == bookmark.id)
            return &m_fields[m_slots[static_cast<size_t>(position)]];
        return find(bookmark.id);
    }
    // Whether these were built from this very list (shared, not merely equal): then the record of
    // the bookmark at a position is atPosition(position), with no bookmark to compare.
    bool builtFrom(const QList<Bookmark>& bookmarks) const { return m_list.isSharedWith(bookmarks); }
    // The record at `position` of the list these were built from, unchecked (also to fetch memory
    // ahead of its use).
    const Fields* atPosition(qsizetype position) const
    {
        if (position < 0 || static_cast<size_t>(position) >= m_slots.size())
            return nullptr;
        return &m_fields[m_slots[static_cast<size_t>(position)]];
    }
    // What ranking reads of the bookmark at `position` besides its record, kept side by side so a
    // search over the list they were built from reads no bookmark.
    struct Facts {
        qint64 openCount = 0;
        std::optional<QUuid> categoryID;
        bool isFavorite = false;
    };
    const Facts& factsAt(qsizetype position) const { return m_facts[static_cast<size_t>(position)]; }
    qsizetype size() const { return static_cast<qsizetype>(m_fields.size()); }
    // How many records were taken over from the previous version when these were built.
    qsizetype reused() const { return m_reused; }
    // The hosts by Fields::hostID.
    const QStringList& hosts() const { return m_hosts; }

private:
    // What a record was made from, to tell whether it still holds.
    struct Source {
        bool built = false; // false: inserted by hand, or already taken over
        QString title;
        QString url;
        QStringList folders;
        std::optional<QStringList> tags;
    };

    QList<Bookmark> m_list;     // the list built from
    std::vector<Facts> m_facts; // by position in it
    std::vector<Fields> m_fields;
    std::vector<Source> m_sources;
    std::vector<QUuid> m_ids;     // by position in the list the records were built from
    std::vector<size_t> m_slots;  // that position's record
    QHash<QUuid, size_t> m_index;
    QStringList m_hosts;
    QHash<QString, quint32> m_hostIDs;
    qsizetype m_reused = 0;
};

using FieldsMap = Records;

// The parts of a query.
struct Filters {
    QStringList sites;      // lower-cased, "site:" and one leading "www." removed
    QStringList categories; // lower-cased, "in:" removed
    QStringList tags;       // in tag form
    QString rest;           // every other token as typed, joined by single spaces
    friend bool operator==(const Filters&, const Filters&) = default;
};

// The bookmarks that match, best first (equal scores in the given order); a query of filters only
// keeps the given order. A bookmark without a record gets one for this call.
QList<Bookmark> rank(const QList<Bookmark>& bookmarks, const QString& query,
                     const QList<BookmarkCategory>& categories, const FieldsMap& fields);
// The same answer as positions in `bookmarks`.
QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QString& query,
                                 const QList<BookmarkCategory>& categories, const FieldsMap& fields);
// The same over the bookmarks at `among` (positions in `bookmarks`, in the order searched), without
// copying them out; the answer is positions in `bookmarks`.
QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among,
                                 const QString& query, const QList<BookmarkCategory>& categories,
                                 const FieldsMap& fields);

// A search whose answer can narrow the next one.
struct Search {
    QList<qsizetype> ranked;       // the answer, as rankedPositions() gives it
    QList<qsizetype> exactMatches; // what the exact reading kept, in the order searched (when narrowable)
    bool narrowable = false;       // the query held no filters
    bool forgave = false;          // the answer is the typo-tolerant reading's
};
// rankedPositions() over `among`, keeping what a later, longer query needs.
Search search(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among, const QString& query,
              const QList<BookmarkCategory>& categories, const FieldsMap& fields);
// Whether everything the exact reading of `next` finds, the exact reading of `previous` found too,
// so `next` need only search previous.exactMatches (then, if that reading forgives, everything
// again): `next` adds words to `previous`, or letters to its last word where both sides of the join
// are plain ASCII (a join between other characters may not be a character boundary). Neither holds
// a filter.
bool narrows(const QString& previous, const QString& next);

Filters filters(const QString& query);

// The runs of letters and numbers of a text (every other character separates).
QStringList words(const QString& text);

// Whether a query word is a likely misspelling of one of the words or of the start of one.
bool closeToAWord(const QString& word, const QStringList& words);
bool closeToAWord(const QList<char32_t>& word, const QList<char32_t>& characters, const QList<Word>& words);

// Optimal string alignment distance over user-perceived characters: insertion, deletion,
// substitution and the swap of two neighbours each cost 1.
int typoDistance(const QString& a, const QString& b);
int typoDistance(const char32_t* a, qsizetype aLength, const char32_t* b, qsizetype bLength);

} // namespace SearchRanker
