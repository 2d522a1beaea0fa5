#pragma once

#include "models/BrowserKind.h"
#include "models/URL.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

// One bookmark as a reader found it, before it is merged into the library.
struct RawBookmark {
    QString title;    // as stored by the source; may be empty
    URL url;          // admitted by BookmarkFilter::makeURL
    QStringList path; // folder names, outermost first
    std::optional<QDateTime> dateAdded;
    BrowserKind source = BrowserKind::file;
    QStringList tags; // normalized, without repeats

    friend bool operator==(const RawBookmark&, const RawBookmark&) = default;
};

size_t qHash(const RawBookmark& raw, size_t seed = 0);
