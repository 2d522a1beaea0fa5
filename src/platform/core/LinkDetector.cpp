#include "platform/core/LinkDetector.h"

#include <QRegularExpression>
#include <QSet>

namespace LinkDetector {

namespace {

// Generic and country domains that people write bare. Country codes that are mostly seen as file
// extensions (md, py, rs, sh, cc) are left out, so "README.md" and "setup.py" stay text.
const QSet<QString>& topLevelDomains()
{
    static const QSet<QString> domains = [] {
        const char* const names[] = {
            "com",     "net",   "org",   "edu",    "gov",     "mil",   "int",     "info",    "biz",
            "name",    "pro",   "aero",  "coop",   "museum",  "io",    "co",      "ai",      "app",
            "dev",     "me",    "tv",    "fm",     "ly",      "gg",    "to",      "xyz",     "site",
            "online",  "tech",  "blog",  "news",   "shop",    "store", "page",    "cloud",   "design",
            "art",     "wiki",  "email", "studio", "space",   "live",  "media",   "network", "social",
            "website", "world", "today", "agency", "systems", "tools", "academy", "health",  "travel",
            "mobi",    "jobs",  "eu",    "asia",   "us",      "uk",    "ca",      "au",      "nz",
            "ie",      "de",    "fr",    "it",     "es",      "pt",    "nl",      "be",      "lu",
            "ch",      "at",    "se",    "no",     "dk",      "fi",    "is",      "pl",      "cz",
            "sk",      "hu",    "ro",    "bg",     "gr",      "si",    "hr",      "ba",      "lt",
            "lv",      "ee",    "ua",    "by",     "ru",      "tr",    "il",      "ae",      "sa",
            "in",      "jp",    "cn",    "kr",     "tw",      "hk",    "sg",      "my",      "th",
            "vn",      "id",    "ph",    "pk",     "bd",      "za",    "ng",      "ke",      "eg",
            "ma",      "br",    "ar",    "cl",     "mx",      "pe",    "uy",      "ve",
        };
        QSet<QString> set;
        for (const char* name : names)
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return domains;
}

// Characters that may stand in an address; the rest of the text ends it.
constexpr auto addressBody = R"([^\s<>"'`{}|\\^\x{00A0}\x{2000}-\x{200B}\x{3000}]*)";

const QRegularExpression& pattern()
{
    static const QRegularExpression expression(
        QStringLiteral(
            R"((?<scheme>\b[A-Za-z][A-Za-z0-9+.\-]*://)%1)"
            R"(|(?<www>\bwww\.[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)+)%1)"
            R"(|(?<bare>\b(?:[A-Za-z0-9](?:[A-Za-z0-9\-]{0,61}[A-Za-z0-9])?\.)+(?<tld>[A-Za-z]{2,24})\b(?::[0-9]{1,5})?)(?<rest>/%1)?)")
            .arg(QString::fromLatin1(addressBody)),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// Drops what ends a sentence or closes a bracket opened before the link.
QString trimTrailing(QString link)
{
    for (;;) {
        if (link.isEmpty())
            return link;
        const QChar last = link.back();
        if (QStringLiteral(".,;:!?*").contains(last)) {
            link.chop(1);
            continue;
        }
        const auto closes = [&](QChar open, QChar close) {
            return last == close && link.count(close) > link.count(open);
        };
        if (closes(u'(', u')') || closes(u'[', u']')) {
            link.chop(1);
            continue;
        }
        return link;
    }
}

} // namespace

bool isKnownTopLevelDomain(const QString& tld)
{
    return topLevelDomains().contains(tld);
}

QStringList detect(const QString& text)
{
    QStringList links;
    QRegularExpressionMatchIterator it = pattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        const QChar before = start > 0 ? text.at(start - 1) : QChar();
        const qsizetype end = match.capturedEnd();
        const QChar after = end < text.size() ? text.at(end) : QChar();

        if (match.hasCaptured(u"scheme")) {
            const QString link = trimTrailing(match.captured());
            // A scheme with nothing after it is no address.
            if (link.size() > match.capturedLength(u"scheme"))
                links.append(link);
            continue;
        }
        // A name inside an e-mail address, a path or a longer word is no link.
        if (before == u'@' || before == u'/' || before == u'\\' || before == u'.' || before == u'~' ||
            after == u'@')
            continue;
        if (match.hasCaptured(u"www")) {
            links.append(QStringLiteral("http://") + trimTrailing(match.captured()));
            continue;
        }
        if (!isKnownTopLevelDomain(match.captured(u"tld").toLower()))
            continue;
        links.append(QStringLiteral("http://") + trimTrailing(match.captured()));
    }
    return links;
}

} // namespace LinkDetector
