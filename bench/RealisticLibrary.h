#pragma once

#include "models/LibrarySnapshot.h"

#include <QByteArray>

// Deterministic libraries shaped like a person's years of bookmarking: a few big sites and a long
// tail of small ones, each with its own address shapes (repositories, videos, articles, questions),
// titles as the pages give them ("… - YouTube", "… | Site"), folders nested up to five deep, tags on
// some, about 3 in 100 addresses saved twice (again, or with www, http, a slash or tracking added).
// The same count and seed always give the same library; at 100,000 its file is about 38 MB.
namespace RealisticLibrary {

LibrarySnapshot make(int bookmarkCount, quint64 seed = 7);

// The same bookmarks as a browser writes them to a bookmark HTML file: nested folders, ADD_DATE,
// TAGS on the tagged ones, titles escaped.
QByteArray bookmarkHTML(int bookmarkCount, quint64 seed = 7);

// A few queries people type, by what they find in such a library.
inline constexpr const char* frequentWord = "github";      // a site name: thousands of matches
inline constexpr const char* twoWords = "python tutorial"; // two common words: hundreds
inline constexpr const char* rareWord = "kubernetes";      // one uncommon word: a few thousand
inline constexpr const char* typo = "kubrenetes";          // the exact reading finds nothing

} // namespace RealisticLibrary
