#pragma once

#include "import/RawBookmark.h"

#include <QList>
#include <QStringList>

// The titles a reader yielded, in its order.
inline QStringList titles(const QList<RawBookmark>& raws)
{
    QStringList result;
    for (const RawBookmark& raw : raws)
        result.append(raw.title);
    return result;
}
