/*
 * Turns the bytes of a Safari property list into a flat list of bookmarks, each carrying the
 * folder names above it. read() loads a file and hands its bytes to parse(), which has
 * propertyList() build the tree and then walks it from the root with an empty path. The recursion
 * appends to one list passed by reference, so results stand in document order. Input that is
 * unusable as a whole throws, while a single unusable node is passed over.
 */
#include "import/SafariImporter.h"

#include "import/BookmarkFilter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/ImportError.h"

#include <QDir>

namespace {

// The children of a folder; none unless "Children" is an array of dictionaries only.
const PlistValue::Array* folderChildren(const PlistValue& node)
{
    const PlistValue* children = node.value(u"Children");
    if (!children || children->type() != PlistValue::Type::array)
        return nullptr;
    // All children are checked before any is handed out, so walk() appends nothing from a folder
    // that is refused here.
    for (const PlistValue& child : children->items())
        if (!child.isDictionary())
            return nullptr;
    // Points into the node's own tree, so it is good only as long as that tree; parse() keeps the
    // root until the walk is over.
    return &children->items();
}

ImportError unreadable()
{
    return ImportError::unreadable(QStringLiteral("Safari bookmarks"));
}

} // namespace

QString SafariImporter::defaultURL()
{
    return QDir::homePath() + QStringLiteral("/Library/Safari/Bookmarks.plist");
}

void SafariImporter::walk(const PlistValue& node, const QStringList& path, bool includeReadingList,
                          QList<RawBookmark>& into, BookmarkFilter::Refused* refused)
{
    walk(node, path, includeReadingList, into, refused, 0);
}

// `depth` counts levels below the node the caller passed in. It can differ from the length of
// `path`, since a folder without a title adds a level but no name.
void SafariImporter::walk(const PlistValue& node, const QStringList& path, bool includeReadingList,
                          QList<RawBookmark>& into, BookmarkFilter::Refused* refused, int depth)
{
    if (!node.isDictionary())
        return;
    const PlistValue* typeValue = node.value(u"WebBookmarkType");
    // A type that is absent or not a text leaves this empty; such a node passes both type tests
    // below and is handled as a folder.
    const std::optional<QString> type = typeValue ? typeValue->text() : std::nullopt;
    if (type && *type == u"WebBookmarkTypeLeaf") {
        const PlistValue* address = node.value(u"URLString");
        const std::optional<QString> addressText = address ? address->text() : std::nullopt;
        if (!addressText)
            return;
        std::optional<URL> url = BookmarkFilter::makeURL(*addressText, refused);
        if (!url)
            return;
        RawBookmark raw;
        const PlistValue* uriDictionary = node.value(u"URIDictionary");
        const PlistValue* uriTitle = uriDictionary ? uriDictionary->value(u"title") : nullptr;
        const PlistValue* title = node.value(u"Title");
        // The title in "URIDictionary" wins even when it is an empty text; "Title" is used only
        // when the first is absent or not a text.
        if (std::optional<QString> text = uriTitle ? uriTitle->text() : std::nullopt)
            raw.title = *text;
        else if (std::optional<QString> own = title ? title->text() : std::nullopt)
            raw.title = *own;
        raw.url = std::move(*url);
        raw.path = path;
        const PlistValue* readingList = node.value(u"ReadingList");
        const PlistValue* added = readingList ? readingList->value(u"DateAdded") : nullptr;
        // Each missing link of the chain gives null, so a bookmark without a "ReadingList"
        // dictionary simply has no date.
        raw.dateAdded = added ? added->dateValue() : std::nullopt; // storable: checked when read
        raw.source = BrowserKind::safari;
        into.append(std::move(raw));
        return;
    }
    if (type && *type != u"WebBookmarkTypeList")
        return;

    // A folder. A crafted file may nest folders without end; past the bound nothing is entered.
    if (depth >= PlistValue::maximumDepth)
        return;
    // Each call extends its own copy, so a folder's name reaches what lies below it but not its
    // siblings.
    QStringList childPath = path;
    const PlistValue* titleValue = node.value(u"Title");
    const std::optional<QString> title = titleValue ? titleValue->text() : std::nullopt;
    // An untitled root adds no name: "News" inside "BookmarksBar" below it yields the path
    // "Favorites", "News".
    if (title && !title->isEmpty()) {
        if (*title == u"com.apple.ReadingList") {
            if (!includeReadingList)
                return;
            childPath.append(QStringLiteral("Reading List"));
        } else if (*title == u"BookmarksBar") {
            childPath.append(QStringLiteral("Favorites"));
        } else if (*title == u"BookmarksMenu") {
            childPath.append(QStringLiteral("Bookmarks Menu"));
        } else if (*title == u"History") {
            return;
        } else {
            childPath.append(*title);
        }
    }
    if (const PlistValue::Array* children = folderChildren(node))
        for (const PlistValue& child : *children)
            walk(child, childPath, includeReadingList, into, refused, depth + 1);
}

std::optional<PlistValue> SafariImporter::propertyList(const QByteArray& data)
{
    // Must list every key that walk() and folderChildren() ask for. The tree drops the others, so
    // a lookup of an unlisted key would find null without any error.
    static const std::vector<const char*> keys = {"WebBookmarkType", "URLString", "URIDictionary",
                                                  "title",           "Title",     "ReadingList",
                                                  "DateAdded",       "Children"};
    return PlistValue::fromData(data, keys);
}

QList<RawBookmark> SafariImporter::parse(const QByteArray& data)
{
    const std::optional<PlistValue> root = propertyList(data);
    // walk() ignores a node that is no dictionary, so without this test such a file would pass for
    // one with no bookmarks.
    if (!root || !root->isDictionary())
        throw unreadable();
    QList<RawBookmark> result;
    walk(*root, {}, true, result);
    return result;
}

QList<RawBookmark> SafariImporter::read(const QString& path)
{
    const std::optional<QByteArray> data = FileSystem::readAll(path);
    if (!data)
        throw unreadable();
    return parse(*data);
}
