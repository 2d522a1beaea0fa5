#pragma once

#include <QString>

// Small text rules shared by the whole system: trimming as people expect it and counting
// user-perceived characters (grapheme clusters) rather than UTF-16 units.
namespace Text {

// Removes white space and line breaks (no-break space included) from both ends.
QString trimmed(const QString& text);

// The first `count` user-perceived characters of the text.
QString leftCharacters(const QString& text, qsizetype count);

// The number of user-perceived characters in the text.
qsizetype characterCount(const QString& text);

// True for a character that splits words: any Unicode white space or line break.
bool isWhiteSpace(char32_t character);

} // namespace Text
