#pragma once

#include "models/Text.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The reading of a typed search: the filters "site:", "in:", "#" and "tag:", and the words the rest
// is scored by.
namespace SearchRanker {

// The parts of a query.
struct Filters {
    QStringList sites;      // lower-cased, "site:" and one leading "www." removed
    QStringList categories; // lower-cased, "in:" removed
    QStringList tags;       // in tag form
    QString rest;           // every other token as typed, joined by single spaces
    friend bool operator==(const Filters&, const Filters&) = default;
};

Filters filters(const QString& query);

// The runs of letters and numbers of a text (every other character separates).
QStringList words(const QString& text);

// Whether a user-perceived character belongs to a word: a letter or a number by its first code point.
inline bool isWordCharacter(QStringView character)
{
    const char32_t first =
        character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate()
            ? QChar::surrogateToUcs4(character[0], character[1])
            : character[0].unicode();
    return Text::isLetterOrNumber(first);
}

// The words of a query as the exact reading compares them: lower-cased, composed.
QStringList queryWords(const QString& query);

} // namespace SearchRanker
