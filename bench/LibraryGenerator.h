#pragma once

#include "ai/OrganizerTypes.h"
#include "models/LibrarySnapshot.h"

// Deterministic synthetic libraries: the same count and seed always give the same library.
// Titles, hosts, folders, tags and dates look like a real person's, with some non-ASCII text
// and some duplicate addresses (about 1 in 200 differ from another only by tracking or case).
namespace LibraryGenerator {

LibrarySnapshot make(int bookmarkCount, quint64 seed = 42);

// What the organizing engines receive of such a library.
QList<OrganizerItem> organizerItems(int bookmarkCount, quint64 seed = 42);

} // namespace LibraryGenerator
