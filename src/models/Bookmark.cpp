#include "models/Bookmark.h"

#include "models/Text.h"

size_t qHash(const LinkCheck& check, size_t seed)
{
    return qHashMulti(seed, check.checked, check.broken, check.reason.has_value(),
                      check.reason.value_or(QString()));
}

namespace {

template <typename T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace

size_t qHash(const Bookmark& b, size_t seed)
{
    seed = qHashMulti(seed, b.id, b.title, b.url, b.sources, b.originalPath, b.isManuallyPlaced, b.isFavorite,
                      b.openCount);
    seed = hashOptional(b.dateAdded, seed);
    seed = hashOptional(b.categoryID, seed);
    seed = hashOptional(b.lastOpened, seed);
    seed = hashOptional(b.linkCheck, seed);
    return hashOptional(b.tags, seed);
}

QString hostForDisplay(const URL& url)
{
    const std::optional<QString> host = url.host();
    if (!host)
        return url.absoluteString();
    QString lowered = host->toLower();
    if (lowered.startsWith(u"www."))
        lowered.remove(0, 4);
    return lowered;
}

QString Bookmark::host() const
{
    return hostForDisplay(url);
}

QString Bookmark::displayTitle() const
{
    QString trimmed = Text::trimmed(title);
    return trimmed.isEmpty() ? host() : trimmed;
}
