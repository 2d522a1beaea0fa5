#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <optional>

// Small text rules shared by the whole system: trimming as people expect it, counting
// user-perceived characters (grapheme clusters) rather than UTF-16 units, and the comparisons the
// queries make: full lower-casing, canonical equivalence (texts compared in their composed form)
// and code-point order.
namespace Text {

// Removes white space and line breaks (no-break space included) from both ends.
QString trimmed(const QString& text);

// Removes the tab and every Unicode space separator from both ends; line breaks stay.
QString trimmedSpacesAndTabs(const QString& text);

// The first `count` user-perceived characters of the text.
QString leftCharacters(const QString& text, qsizetype count);
// The same, and no more than `units` UTF-16 units: the cut falls between characters, or between
// code points within a first character longer than that. Reads no further into the text than that.
QString leftCharacters(const QString& text, qsizetype count, qsizetype units);

// The most user-perceived characters a name keeps when it enters the library (a title, a folder
// name, a category's name or summary): pages of text, more than anyone reads as a name, few enough
// for every list, search and sort to handle at once.
inline constexpr qsizetype longestName = 4000;
// The text cut to longestName characters, and to four units a character (no one character, or run
// of joined ones, may stretch without end); the text itself when it is within both.
QString cutToLongestName(const QString& text);

// The number of user-perceived characters in the text.
qsizetype characterCount(const QString& text);

// True for a character that splits words: any Unicode white space or line break.
bool isWhiteSpace(char32_t character);

// The full Unicode lower-case mapping ("İ" becomes "i" and a combining dot), the same in every locale.
QString lowercased(const QString& text);

// The canonical composed form (NFC): canonically equivalent texts become the same code points.
QString composed(const QString& text);

// Lower-cased, then composed: the form in which searches compare texts.
QString searchForm(const QString& text);

// Orders two texts by their code points (not by UTF-16 units, which place letters beyond U+FFFF
// before U+E000–U+FFFF). Both should be composed already; compareCanonical() composes them first.
int compareCodePoints(QStringView a, QStringView b);
int compareCanonical(const QString& a, const QString& b);

// Four UTF-16 units of a text from `start`, packed so that integers compare as the texts do in
// code-point order (a shorter text is padded with the lowest value, so equal numbers need the
// whole texts, or their lengths, to decide).
quint64 codePointPrefix(QStringView text, qsizetype start);

// Letters and numbers by their Unicode general category, judged on the whole code point.
bool isLetterOrNumber(char32_t codePoint);

// Whether a user-perceived character starts (or the text ends) at this UTF-16 position.
bool isCharacterBoundary(QStringView text, qsizetype position);

// The first place of `part` in `text` at or after `from`, unit by unit; −1 when nowhere. Faster than
// QStringView::indexOf() for the short words of a search: a vectorised search for the first unit,
// then a comparison of the rest.
qsizetype indexOf(QStringView text, QStringView part, qsizetype from = 0);
// The vector instructions indexOf() searches with, narrowest first: the widest the processor offers,
// or, for tests of every way through the search, a narrower one asked for by name.
enum class Vectors { none, sse2, avx2 };
Vectors widestVectors();
// indexOf() with vectors no wider than `vectors` (nor than the processor offers).
qsizetype indexOf(QStringView text, QStringView part, qsizetype from, Vectors vectors);

// Whether two texts hold the same units: a loop the compiler keeps inline, quicker than a library
// comparison for the short words of a search.
inline bool sameUnits(const char16_t* a, const char16_t* b, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
inline bool sameUnits(QStringView a, QStringView b)
{
    return a.size() == b.size() && sameUnits(a.utf16(), b.utf16(), a.size());
}

// Prefix and containment by whole characters: a match must begin and end between characters, so
// "e" is not found in "é" even where that is written as "e" and a combining accent. Both texts
// should be in composed form, which makes canonically equivalent texts compare equal.
bool hasCharacterPrefix(QStringView text, QStringView prefix);
// The first place where `part` stands as whole characters in `text` (0 for an empty part); −1 when nowhere.
qsizetype findCharacters(QStringView text, QStringView part);
inline bool containsCharacters(QStringView text, QStringView part)
{
    return findCharacters(text, part) >= 0;
}

// A number standing for one user-perceived character: its code point when it is one, else a number
// above U+10FFFF given to that exact sequence of code points for the life of the process.
char32_t characterID(QStringView character);

// The characters of a text as characterID() numbers.
QList<char32_t> characterIDs(QStringView text);

// Calls f(start, length) for each user-perceived character, in UTF-16 positions.
template <typename F> void forEachCharacter(QStringView text, F&& f)
{
    std::optional<QTextBoundaryFinder> finder; // only for text beyond the fast path
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t unit = text[i].unicode();
        // Below U+0300 nothing joins a character to the next one except CR LF.
        if (unit < 0x300 &&
            (i + 1 == size || (text[i + 1].unicode() < 0x300 && !(unit == u'\r' && text[i + 1] == u'\n')))) {
            f(i, qsizetype(1));
            ++i;
            continue;
        }
        if (!finder)
            finder.emplace(QTextBoundaryFinder::Grapheme, text.data(), size);
        finder->setPosition(i);
        qsizetype next = finder->toNextBoundary();
        if (next <= i)
            next = size;
        f(i, next - i);
        i = next;
    }
}

} // namespace Text
