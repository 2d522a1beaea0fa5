#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "platform/core/Clock.h"

#include <QList>
#include <QString>

// Writes the library as one Netscape bookmark HTML document: a root folder holding "Favorites",
// one folder per category in the order given, and "Unsorted". Empty folders are left out.
struct HTMLExporter {
    // The whole document, every line ending in a line feed. (`export` is a C++ keyword.)
    static QString exportLibrary(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories,
                                 const QString& rootName, const Clock& clock = *Clock::system());

    // The four replacements the document applies to every text it takes from the library.
    static QString escape(const QString& text);

private:
    static void folder(QString& out, const QString& name, const QList<const Bookmark*>& members, int indent,
                       qint64 now, const Clock& clock);
};
