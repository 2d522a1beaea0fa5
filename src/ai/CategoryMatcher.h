#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Maps a free-text category name onto one of a list of known names.
namespace CategoryMatcher {

// The name of `names` the answer means, spelled as in the list: an exact match (ignoring case and
// surrounding blanks) first, then one containing the other, then the nearest by edit distance
// within a tolerance of 2 for names of up to 5 characters and a third of the length beyond.
std::optional<QString> snap(const QString& answer, const QStringList& names);

// Edit distance in user-perceived characters.
qsizetype levenshtein(const QString& a, const QString& b);

} // namespace CategoryMatcher
