/*
 * Builds small bookmark files as JSON in memory and checks what ChromiumImporter::parse makes of
 * them: a flat list of bookmarks with folder paths and dates, or an ImportError that carries a
 * reason. The node helpers nest inside one another, and the last helper wraps the finished roots
 * in the outer object and turns it into bytes. Each test builds its own input, so the tests share
 * no state and can run in any order.
 */
#include "RawBookmarkTestSupport.h"
#include "import/ChromiumImporter.h"
#include "platform/core/ImportError.h"

#include "models/LibrarySnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A default-made QJsonValue is null, not undefined, so a call without a date still writes
// date_added, as a JSON null. Passing an undefined value is what leaves the member out.
QJsonObject urlNode(const QString& name, const QString& url, const QJsonValue& date = QJsonValue())
{
    QJsonObject node{{"type", "url"}, {"name", name}, {"url", url}};
    if (!date.isUndefined())
        node.insert("date_added", date);
    return node;
}

QJsonObject folder(const QJsonValue& name, const QJsonArray& children)
{
    QJsonObject node{{"type", "folder"}, {"children", children}};
    if (!name.isUndefined())
        node.insert("name", name);
    return node;
}

// The checksum is a dummy, so the tests that expect bookmarks also rely on parse accepting a
// checksum that does not match.
QByteArray file(const QJsonObject& roots)
{
    return QJsonDocument(QJsonObject{{"checksum", "x"}, {"roots", roots}, {"version", 1}}).toJson();
}

} // namespace

TEST(ChromiumImporter, RootsComeInBrowserOrderWithTheirOwnNames)
{
    // QJsonObject sorts its keys, so the order written here does not reach the file. The expected
    // order is bookmark_bar, other, synced, then the remaining roots by key: a, b, workspace. The
    // text under "broken" is passed over without failing the file.
    const QByteArray data = file(QJsonObject{
        {"other", folder("Other", {urlNode("o", "https://o.example")})},
        {"synced", folder("Phone", {urlNode("s", "https://s.example")})},
        {"b", folder(QJsonValue(), {urlNode("b", "https://b.example")})},
        {"workspace", folder("Work Space", {urlNode("w", "https://w.example")})},
        {"a", folder(QJsonValue(), {urlNode("a", "https://a.example")})},
        {"bookmark_bar", folder("Bar", {urlNode("bar", "https://bar.example")})},
        {"broken", "not an object"},
    });
    const QList<RawBookmark> raws = ChromiumImporter::parse(data, BrowserKind::brave);
    EXPECT_EQ(titles(raws), (QStringList{"bar", "o", "s", "a", "b", "w"}));
    // The three known roots get fixed names whatever the file calls them: "Bar" turns into
    // "Bookmarks Bar". Other roots keep their own name, as "Work Space" does, or fall back to
    // their key when the name is null.
    const QList<QStringList> paths{{"Bookmarks Bar"}, {"Other Bookmarks"}, {"Mobile Bookmarks"}, {"a"}, {"b"},
                                   {"Work Space"}};
    for (int i = 0; i < raws.size(); ++i) {
        EXPECT_EQ(raws[i].path, paths[i]) << i;
        EXPECT_EQ(raws[i].source, BrowserKind::brave);
        EXPECT_TRUE(raws[i].tags.isEmpty());
    }
}

TEST(ChromiumImporter, FoldersNestAndOddNodesAreSkipped)
{
    // The type is matched with case, so "URL" does not make a bookmark.
    QJsonObject upperCaseType = urlNode("upper", "https://upper.example");
    upperCaseType["type"] = "URL";
    // A node without a type is still walked for its children, but adds no component to their path.
    QJsonObject untyped{{"children", QJsonArray{urlNode("inside untyped", "https://u.example")}}};
    // "Mixed" has one child that is not an object, and that costs the folder its whole list:
    // "lost" is absent from the expected titles although its own node is well formed. The last
    // three nodes fail on their address: an ftp scheme, no host, no url member.
    const QByteArray data = file(QJsonObject{
        {"bookmark_bar",
         folder("Bar",
                {
                    folder(QJsonValue(), {urlNode("unnamed folder", "https://f.example")}),
                    folder("", {urlNode("empty name", "https://e.example")}),
                    folder("Work", {folder("Deep", {urlNode("deep", "https://d.example/a b")})}),
                    folder("Mixed", QJsonArray{urlNode("lost", "https://lost.example"), QJsonValue(42)}),
                    untyped,
                    upperCaseType,
                    urlNode("ftp", "ftp://example.com/file"),
                    urlNode("no host", "https:///path"),
                    QJsonObject{{"type", "url"}, {"name", "no url"}},
                })}});
    const QList<RawBookmark> raws = ChromiumImporter::parse(data, BrowserKind::chrome);
    ASSERT_EQ(titles(raws), (QStringList{"unnamed folder", "empty name", "deep", "inside untyped"}));
    // A null name reads as "Folder", while an empty text stays as an empty component.
    EXPECT_EQ(raws[0].path, (QStringList{"Bookmarks Bar", "Folder"}));
    EXPECT_EQ(raws[1].path, (QStringList{"Bookmarks Bar", ""}));
    EXPECT_EQ(raws[2].path, (QStringList{"Bookmarks Bar", "Work", "Deep"}));
    EXPECT_EQ(raws[2].url.absoluteString(), "https://d.example/a%20b");
    EXPECT_EQ(raws[3].path, (QStringList{"Bookmarks Bar"}));
}

TEST(ChromiumImporter, DatesAreMicrosecondsSince1601WithinTheStorableRange)
{
    struct Case {
        QJsonValue value;
        std::optional<QDateTime> expected;
    };
    // 1601 lies 11,644,473,600 seconds before 1970, so 13,300,000,000 seconds become
    // 1,655,526,400, which is 2022-06-18 04:26:40 UTC. The second case adds 500,000 microseconds
    // to show that milliseconds survive. The last three are texts that a floating-point parser
    // would take.
    const Case cases[] = {
        {"13300000000000000", QDateTime(QDate(2022, 6, 18), QTime(4, 26, 40), Qt::UTC)},
        {"13300000000500000", QDateTime(QDate(2022, 6, 18), QTime(4, 26, 40, 500), Qt::UTC)},
        {"0", std::nullopt},
        {"-13300000000000000", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
        {13300000000000000.0, std::nullopt},   // a number, not a text
        {"1000000", std::nullopt},             // one second after 1601: before 1970
        {"9000000000000000000", std::nullopt}, // year 287,000
        {"1e300", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const Case& c : cases) {
        const QByteArray data =
            file(QJsonObject{{"other", folder("x", {urlNode("t", "https://x.example", c.value)})}});
        const QList<RawBookmark> raws = ChromiumImporter::parse(data, BrowserKind::chrome);
        // A bad date costs the bookmark its date, not its place in the list.
        ASSERT_EQ(raws.size(), 1);
        EXPECT_EQ(raws[0].dateAdded, c.expected) << c.value.toVariant().toString().toStdString();
    }
}

TEST(ChromiumImporter, AFileWithoutRootsIsUnreadableAndSaysWhy)
{
    // The brackets balance and the top level is an array, yet the depth must be reported rather
    // than the wrong shape.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    // Complete JSON of the wrong shape is not bookmarks, broken syntax or text after the end is
    // damaged, and input that stops midway is cut off, even when zero bytes fill the tail. The
    // explicit length 3 is needed because that text starts with a zero byte.
    const std::pair<QByteArray, QString> cases[] = {
        {"[]", UnreadableReason::notBookmarks()},
        {"{}", UnreadableReason::notBookmarks()},
        {R"({"roots": []})", UnreadableReason::notBookmarks()},
        {"", UnreadableReason::damaged()},
        {"not json", UnreadableReason::damaged()},
        {QByteArray("\x00\x01\x02", 3), UnreadableReason::damaged()},
        {R"({"roots": {"a": 1}} and more)", UnreadableReason::damaged()},
        {R"({"roots": {)", UnreadableReason::cutOff()},
        {R"({"roots": {"bookmark_bar": {"name": "Ba)", UnreadableReason::cutOff()},
        {QByteArray(R"({"roots": {"bookmark_bar": [1, 2)") + QByteArray(100, '\0'),
         UnreadableReason::cutOff()},
        {deep, UnreadableReason::nestedTooDeeply()},
    };
    for (const auto& [input, reason] : cases) {
        try {
            ChromiumImporter::parse(input, BrowserKind::otherChromium);
            ADD_FAILURE() << input.left(40).toStdString();
        } catch (const ImportError& error) {
            EXPECT_EQ(error, ImportError::unreadable("Browser bookmarks", reason))
                << input.left(40).toStdString();
        }
    }
    // An empty roots object is a valid file without bookmarks, not an error.
    EXPECT_TRUE(ChromiumImporter::parse(R"({"roots": {}})", BrowserKind::chrome).isEmpty());
}

TEST(ChromiumImporter, AnAddressTheLibraryCannotHoldIsLeftOut)
{
    // The prefix adds 20 characters to longestText, so the address stays over the limit if that
    // constant changes.
    const QString overlong =
        QStringLiteral("https://example.com/") + QString(LibrarySnapshot::longestText, u'a');
    const QByteArray data = file(QJsonObject{
        {"bookmark_bar",
         folder("Bar", {urlNode("long", overlong), urlNode("short", "https://short.example/")})},
    });
    EXPECT_EQ(titles(ChromiumImporter::parse(data, BrowserKind::chrome)), QStringList{"short"});
}
