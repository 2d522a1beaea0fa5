/*
 * Derives the names a bookmark is shown under from its address and title, and hashes bookmarks and
 * link checks. The address gives a lower-cased host, readableHost() turns that into Unicode where
 * this is allowed, and displayTitle() falls back on the result when the title is blank. Nothing is
 * cached: each call works from the current fields.
 */
#include "models/Bookmark.h"

#include "models/Text.h"

#include <QUrl>

#include <algorithm>

size_t qHash(const LinkCheck& check, size_t seed)
{
    // Presence is hashed beside the text, so an absent reason and an empty one are hashed from
    // different input.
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
    // Each result seeds the next step, so the same date counts differently as `dateAdded` and as
    // `lastOpened`. Only fields that operator== compares may go in, or equal bookmarks could hash
    // apart.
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

QString Bookmark::readableHost() const
{
    // The `::` is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return ::readableHost(host());
}

QString Bookmark::displayTitle() const
{
    QString trimmed = Text::trimmed(title);
    return trimmed.isEmpty() ? readableHost() : trimmed;
}

namespace {

// Whether a label shown in Unicode mixes the letters of two of the scripts whose letters look alike.
bool mixesLookAlikeScripts(QStringView label)
{
    bool latin = false, greek = false, cyrillic = false;
    for (const char32_t c : label.toUcs4()) {
        switch (QChar::script(c)) {
        case QChar::Script_Latin:
            latin = true;
            break;
        case QChar::Script_Greek:
            greek = true;
            break;
        case QChar::Script_Cyrillic:
            cyrillic = true;
            break;
        default:
            break;
        }
    }
    // Digits and hyphens belong to none of the three scripts. A wholly Cyrillic label gives 1 and
    // passes; one Latin letter in it gives 2.
    return int(latin) + int(greek) + int(cyrillic) > 1;
}

} // namespace

QString readableHost(const QString& host)
{
    // Only a name written with ACE labels or escapes reads otherwise; an IP literal, a whole
    // address or a plain name is shown as it is.
    const bool named = std::all_of(host.cbegin(), host.cend(), [](QChar c) {
        // Capitals fail this test, so the host must already be lower-cased, as host() leaves it.
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'%';
    });
    if (!named || (!host.contains(u"xn--") && !host.contains(u'%')))
        return host;
    const QByteArray ace = QUrl::toAce(QUrl::fromPercentEncoding(host.toLatin1()));
    if (ace.isEmpty()) // not a valid name
        return host;
    const QString shown = QUrl::fromAce(ace);
    // Labels are judged one by one, so a Cyrillic name under a Latin ending is no mix. One mixed
    // label returns the whole host to ASCII.
    for (const QStringView label : QStringView(shown).split(u'.'))
        if (mixesLookAlikeScripts(label))
            return QString::fromLatin1(ace);
    return shown;
}
