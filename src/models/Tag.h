#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The single written form of tags: lower case, no white space or commas, words joined by "-",
// at most 40 user-perceived characters.
struct Tag {
    static constexpr qsizetype maximumLength = 40;

    // The tag form of a text; none when nothing is left.
    static std::optional<QString> normalize(const QString& text);

    // The list without repeats, first occurrences kept in order.
    static QStringList unique(const QStringList& tags);

    // Free text as typed ("#a #b", "travel plans, Mac") to its tags.
    static QStringList parse(const QString& text);
};
