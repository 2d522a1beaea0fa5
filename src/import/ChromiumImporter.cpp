#include "import/ChromiumImporter.h"

#include "import/BookmarkFilter.h"
#include "import/NumberText.h"
#include "models/Dates.h"
#include "platform/core/ImportError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {

// Seconds from 1601-01-01 (Chromium's epoch) to 1970-01-01.
constexpr double secondsFrom1601To1970 = 11644473600.0;

QString rootName(const QString& key, const QJsonObject& node)
{
    if (key == u"bookmark_bar")
        return QStringLiteral("Bookmarks Bar");
    if (key == u"other")
        return QStringLiteral("Other Bookmarks");
    if (key == u"synced")
        return QStringLiteral("Mobile Bookmarks");
    const QJsonValue name = node.value(QLatin1String("name"));
    return name.isString() ? name.toString() : key;
}

// Unicode code point order; QString's own operator< compares UTF-16 units.
bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// The children of a node, or none unless the value is an array of objects only.
std::optional<QJsonArray> objectChildren(const QJsonObject& node)
{
    const QJsonValue value = node.value(QLatin1String("children"));
    if (!value.isArray())
        return std::nullopt;
    QJsonArray children = value.toArray();
    for (const QJsonValue& child : children)
        if (!child.isObject())
            return std::nullopt;
    return children;
}

// Why the JSON reader refused the bytes. A write broken off (a full disk, a crash) leaves a file that
// ends inside its data, often followed by zeros where the rest was to go.
QString parseFailure(const QByteArray& data, const QJsonParseError& error)
{
    if (error.error == QJsonParseError::DeepNesting)
        return UnreadableReason::nestedTooDeeply();
    qsizetype end = data.size();
    while (end > 0 && (data.at(end - 1) == '\0' || QChar::isSpace(uchar(data.at(end - 1)))))
        --end;
    if (end > 0 && error.offset >= end)
        return UnreadableReason::cutOff();
    return UnreadableReason::damaged();
}

} // namespace

QList<RawBookmark> ChromiumImporter::parse(const QByteArray& data, BrowserKind source,
                                           BookmarkFilter::Refused* refused)
{
    const QString what = source.displayName() + QStringLiteral(" bookmarks");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Qt has no JSON error type of its own to pass on, so bytes that are not JSON fail as unreadable.
    if (error.error != QJsonParseError::NoError)
        throw ImportError::unreadable(what, parseFailure(data, error));
    const QJsonValue rootsValue = document.object().value(QLatin1String("roots"));
    if (!document.isObject() || !rootsValue.isObject())
        throw ImportError::unreadable(what, UnreadableReason::notBookmarks());
    const QJsonObject roots = rootsValue.toObject();

    QStringList order;
    for (const char* known : {"bookmark_bar", "other", "synced"})
        if (roots.contains(QLatin1String(known)))
            order.append(QString::fromLatin1(known));
    QStringList others;
    for (auto it = roots.begin(); it != roots.end(); ++it)
        if (!order.contains(it.key()))
            others.append(it.key());
    std::sort(others.begin(), others.end(), codePointLess);
    order.append(others);

    QList<RawBookmark> result;
    for (const QString& key : order) {
        const QJsonValue value = roots.value(key);
        if (!value.isObject())
            continue;
        const QJsonObject node = value.toObject();
        walk(node, QStringList{rootName(key, node)}, source, result, refused);
    }
    return result;
}

// Recursion is bounded by the JSON reader, which refuses documents nested deeper than 1024 levels.
void ChromiumImporter::walk(const QJsonObject& node, const QStringList& path, BrowserKind source,
                            QList<RawBookmark>& into, BookmarkFilter::Refused* refused)
{
    const QJsonValue type = node.value(QLatin1String("type"));
    if (type.isString() && type.toString() == u"url") {
        const QJsonValue address = node.value(QLatin1String("url"));
        if (!address.isString())
            return;
        std::optional<URL> url = BookmarkFilter::makeURL(address.toString(), refused);
        if (!url)
            return;
        const QJsonValue name = node.value(QLatin1String("name"));
        RawBookmark raw;
        raw.title = name.isString() ? name.toString() : QString();
        raw.url = std::move(*url);
        raw.path = path;
        raw.dateAdded = date(node.value(QLatin1String("date_added")));
        raw.source = source;
        into.append(std::move(raw));
        return;
    }

    const std::optional<QJsonArray> children = objectChildren(node);
    if (!children)
        return;
    for (const QJsonValue& childValue : *children) {
        const QJsonObject child = childValue.toObject();
        const QJsonValue childType = child.value(QLatin1String("type"));
        if (childType.isString() && childType.toString() == u"folder") {
            const QJsonValue name = child.value(QLatin1String("name"));
            QStringList childPath = path;
            childPath.append(name.isString() ? name.toString() : QStringLiteral("Folder"));
            walk(child, childPath, source, into, refused);
        } else {
            walk(child, path, source, into, refused);
        }
    }
}

std::optional<QDateTime> ChromiumImporter::date(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const std::optional<double> microseconds = NumberText::toDouble(value.toString());
    if (!microseconds || !(*microseconds > 0))
        return std::nullopt;
    // Dates::fromUnixSeconds refuses what is not finite or lies outside 1970..9999, so a forged
    // "date_added" never reaches the library file.
    return Dates::fromUnixSeconds(*microseconds / 1000000.0 - secondsFrom1601To1970);
}
