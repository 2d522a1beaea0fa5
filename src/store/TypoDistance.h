#pragma once

#include <QtGlobal>

// How far apart two words are when one may be a mistyping of the other: the optimal string
// alignment distance over user-perceived characters (as Text::characterID() numbers them), where
// insertion, deletion, substitution and the swap of two neighbours each cost 1.
namespace SearchRanker {

int typoDistance(const char32_t* a, qsizetype aLength, const char32_t* b, qsizetype bLength);

// Whether the distance from `word` (n characters) to some start of `letters` (of about the word's
// length) is within the tolerance: 1, or 2 for a word of more than 6 characters.
bool closeToWord(const char32_t* word, qsizetype n, const char32_t* letters, qsizetype length);

} // namespace SearchRanker
