#pragma once

#include "models/LibrarySnapshot.h"
#include "models/URL.h"

#include <QString>

#include <optional>

// The one rule that decides which addresses may enter the library: web links only.
struct BookmarkFilter {
    // The longest address admitted: the library file holds it and its key (one character longer
    // at most). A longer one is refused, not cut: cut, it would name another page.
    static constexpr qsizetype longestAddress = LibrarySnapshot::longestText - 1;

    // What the readers left out that a person would look for: web links too long to keep.
    struct Refused {
        qsizetype tooLong = 0;
        Refused& operator+=(const Refused& other)
        {
            tooLong += other.tooLong;
            return *this;
        }
    };

    // An http or https address with a host, no longer than longestAddress, from the text of a
    // bookmark's address; none otherwise. A web link refused for its length is counted in
    // `refused` when given.
    static std::optional<URL> makeURL(const QString& text, Refused* refused = nullptr);

    // The scheme is http or https (any letter case) and there is a host.
    static bool isImportable(const URL& url);
};
