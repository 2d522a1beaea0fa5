#pragma once

#include <QList>

// Deletes in a list of eight, in the grid and the table alike, and where the focus goes after each:
// to the bookmark that took the place of the first one deleted, else to the one before it.
struct DeleteCase {
    const char* name;
    QList<int> deleted; // positions; one is the focused bookmark, several a selection (the last focused)
    int focused;        // the position, before the delete, of the bookmark that has the focus after it
};

inline const QList<DeleteCase>& deleteCases()
{
    static const QList<DeleteCase> cases = {
        {"one in the middle", {3}, 4},   {"the first", {0}, 1},       {"the last", {7}, 6},
        {"several apart", {2, 5, 4}, 3}, {"the last two", {6, 7}, 5},
    };
    return cases;
}
