#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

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

// The search record of one bookmark, built once per library version and kept by the store.
struct Fields {
    QString title;      // display title, lower-cased
    QString host;       // Bookmark::host()
    QString url;        // the whole address, lower-cased
    QString folder;     // the source folder names joined by spaces, lower-cased
    QStringList tags;   // as stored (empty when the bookmark has none)
    // The words of `title`, and of `host` + " " + `folder`, as characters (Text::characterID()).
    QList<char32_t> characters;
    QList<Word> titleWords;
    QList<Word> otherWords;

    Fields() = default;
    explicit Fields(const Bookmark& bookmark);
};

using FieldsMap = QHash<QUuid, Fields>;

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
