#pragma once

#include "models/Bookmark.h"

#include <QList>
#include <QString>

#include <optional>

// Markdown link lists, as copied to the clipboard.
struct LinkFormatter {
    // "## heading", an empty line (only with a heading), then one "- [title](address)" line per
    // bookmark in the order given; lines joined by line feeds, none after the last.
    static QString markdown(const QList<Bookmark>& bookmarks, const std::optional<QString>& heading);
};
