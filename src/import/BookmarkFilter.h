#pragma once

#include "models/URL.h"

#include <QString>

#include <optional>

// The one rule that decides which addresses may enter the library: web links only.
struct BookmarkFilter {
    // An http or https address with a host, from the text of a bookmark's address; none otherwise.
    static std::optional<URL> makeURL(const QString& text);

    // The scheme is http or https (any letter case) and there is a host.
    static bool isImportable(const URL& url);
};
