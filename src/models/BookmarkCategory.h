#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// A category bookmarks are filed in.
struct BookmarkCategory {
    QUuid id = QUuid::createUuid();
    QString name;
    QString symbol;        // a symbol name
    qint64 colorIndex = 0; // index into the category palette
    QString summary;

    friend bool operator==(const BookmarkCategory&, const BookmarkCategory&) = default;
};

inline size_t qHash(const BookmarkCategory& c, size_t seed = 0)
{
    return qHashMulti(seed, c.id, c.name, c.symbol, c.colorIndex, c.summary);
}
