#pragma once

// What tests read of the search beside what the application uses: the search record of one
// bookmark made whole, search records built one record at a time, and the ranked bookmarks
// themselves rather than their positions.

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "store/SearchRanker.h"
#include "store/TypoDistance.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <array>

namespace SearchRanker {

// One word of a search record: a run of its `characters`.
struct Word {
    quint32 start = 0;
    quint32 length = 0;
};

// The search record of one bookmark, whole. Its texts sit in one block, so a word found nowhere in
// it is ruled out with one search.
class Record {
public:
    Record() = default;
    explicit Record(const Bookmark& bookmark);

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
    // rank a few hosts instead of every bookmark's); Records::noHost for a record made on its own.
    quint32 hostID = Records::noHost;
    // The first 32 units of the title packed by Text::codePointPrefix(), as the site order packs them.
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

// Search records record by record.
class RecordsTesting {
public:
    // Adds the record of `id` to `records` (replacing the one it has), as a bookmark they were not
    // built from.
    static void insert(Records& records, const QUuid& id, const Record& record);
    // The record of `id` as a whole, made when asked for; null when there is none.
    static const Record* find(const Records& records, const QUuid& id);

private:
    static Records::Whole& whole(const Records& records);
};

// The bookmarks that match, best first (equal scores in the given order); a query of filters only
// keeps the given order. A bookmark without a record gets one for this call.
QList<Bookmark> rank(const QList<Bookmark>& bookmarks, const QString& query,
                     const QList<BookmarkCategory>& categories, const Records& records);

// Whether a query word is a likely misspelling of one of the words or of the start of one.
bool closeToAWord(const QString& word, const QStringList& words);
bool closeToAWord(const QList<char32_t>& word, const QList<char32_t>& characters, const QList<Word>& words);

// typoDistance() of two texts.
int typoDistance(const QString& a, const QString& b);

} // namespace SearchRanker
