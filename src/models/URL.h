#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// The parts of an address as an RFC 3986 URI reference, as views into its text.
struct URLParts {
    QStringView scheme;
    bool hasScheme = false;
    bool hasAuthority = false;
    QStringView userInfo;
    bool hasUserInfo = false;
    QStringView host; // as written, brackets of an IP literal included
    QStringView port;
    bool hasPort = false;
    QStringView path;
    QStringView query;
    bool hasQuery = false;
    QStringView fragment;
    bool hasFragment = false;

    // Splits any text (RFC 3986, appendix B); never fails.
    static URLParts split(QStringView text);
};

// An absolute address as the library keeps it: the text that was admitted, unchanged.
// Equality and hashing go by that text. Qt's QUrl rewrites what it parses (host case,
// international hosts, escapes), so it is only made on demand, to hand the address to the system.
class URL {
public:
    URL() = default;

    // A strictly valid absolute URL (a scheme, then only characters an RFC 3986 URI may hold,
    // well-formed escapes, a numeric port); none for anything else. The text is kept as given.
    static std::optional<URL> fromString(const QString& text);
    // The text with every character that may not stand in an address written as the percent
    // escapes of its UTF-8 bytes (spaces, non-ASCII letters, "{", "|", a "%" that starts no escape,
    // a second "#", brackets outside an IP-literal host). Well-formed escapes stay as they are, so
    // nothing is encoded twice. None for text that is not valid UTF-16.
    static std::optional<QString> escaped(QStringView text);

    const QString& absoluteString() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    QString scheme() const;
    // The host in its percent-encoded form, brackets of an IP literal removed; none when the
    // address has no host or an empty one.
    std::optional<QString> host() const;
    bool isFileURL() const;
    QUrl toQUrl() const;

    // The canonical key that decides whether two addresses are the same bookmark.
    QString dedupKey() const;
    // qHash(dedupKey(), seed), without making the key.
    size_t dedupKeyHash(size_t seed = 0) const;
    // The same key under the older, shorter list of tracking parameters.
    QString legacyDedupKey() const;

    // Whether a query item name (already lower-cased) only tracks the visitor.
    static bool isTrackingParameter(QStringView name);
    static bool isLegacyTrackingParameter(QStringView name);

    friend bool operator==(const URL& a, const URL& b) { return a.m_text == b.m_text; }

private:
    explicit URL(QString text) : m_text(std::move(text)) {}
    QString canonicalKey(bool (*isTracking)(QStringView)) const;
    // Writes the key into `out`, which holds at least one character more than the address, and
    // gives its length.
    qsizetype writeCanonicalKey(char16_t* out, bool (*isTracking)(QStringView)) const;

    QString m_text;
};

inline size_t qHash(const URL& url, size_t seed = 0)
{
    return qHash(url.absoluteString(), seed);
}
