/*
 * Tests how Safari's bookmark property list becomes a list of RawBookmark values, with trees built
 * in memory and hand-written bytes as input. The small builders make libplist nodes that nest into
 * one tree, serialize turns that tree into bytes and frees it, and SafariImporter::parse, or
 * propertyList followed by walk, turns the bytes into bookmarks. The sample from safariFile and
 * the titles and paths listed in the first test belong together, so a change to one needs a change
 * to the other. Further tests cover refused input, nesting limits and NUL characters inside texts.
 */
#include "RawBookmarkTestSupport.h"
#include "import/SafariImporter.h"
#include "platform/core/ImportError.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>

namespace {

// Builders of libplist nodes; each returns a node owned by the caller (or by the container it joins).
plist_t dict(std::initializer_list<std::pair<const char*, plist_t>> entries)
{
    // The new dictionary takes over each value, so a node may join one container only and must not
    // be freed separately afterwards.
    plist_t node = plist_new_dict();
    for (const auto& [key, value] : entries)
        plist_dict_set_item(node, key, value);
    return node;
}

plist_t array(std::initializer_list<plist_t> items)
{
    plist_t node = plist_new_array();
    for (plist_t item : items)
        plist_array_append_item(node, item);
    return node;
}

plist_t str(const char* text)
{
    return plist_new_string(text);
}

plist_t folder(const char* title, std::initializer_list<plist_t> children)
{
    return dict({{"WebBookmarkType", str("WebBookmarkTypeList")},
                 {"Title", str(title)},
                 {"Children", array(children)}});
}

// Without a title the leaf gets no URIDictionary at all; the sample uses this for the bookmark
// whose title is read as an empty string.
plist_t leaf(const char* url, const char* title = nullptr)
{
    plist_t node = dict({{"WebBookmarkType", str("WebBookmarkTypeLeaf")}, {"URLString", str(url)}});
    if (title)
        plist_dict_set_item(node, "URIDictionary", dict({{"title", str(title)}}));
    return node;
}

enum class Form { binary, xml };

// Consumes root: the whole tree is freed here, so each call needs a freshly built one. QByteArray
// copies the buffer libplist allocated, which is why the copy has to come before std::free.
QByteArray serialize(plist_t root, Form form)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    if (form == Form::binary)
        plist_to_bin(root, &bytes, &length);
    else
        plist_to_xml(root, &bytes, &length);
    QByteArray data(bytes, static_cast<qsizetype>(length));
    std::free(bytes);
    plist_free(root);
    return data;
}

// Seconds since 2001-01-01 of 2023-11-14 22:13:20 UTC.
constexpr int32_t readingDate = 1700000000 - 978307200;

// Walked in order, the sample yields eleven bookmarks. Left out are the ftp address, the address
// without a host, the child of a leaf, the proxy's child, the Mixed folder's content and whatever
// lies in a folder titled exactly History, at the top or inside Work. The lower-case history
// folder is kept.
plist_t safariFile()
{
    // The two titles differ so that the test can tell which one wins: the one in URIDictionary.
    // The entry's own Title is used when there is no other, as in the next leaf.
    plist_t withBothTitles = leaf("https://bar.example/", "From URIDictionary");
    plist_dict_set_item(withBothTitles, "Title", str("Own title"));
    plist_t ownTitleOnly = leaf("https://own.example/");
    plist_dict_set_item(ownTitleOnly, "Title", str("Own title"));
    plist_t leafWithChildren = leaf("https://parent.example/", "Leaf");
    plist_dict_set_item(leafWithChildren, "Children", array({leaf("https://child.example/", "never read")}));
    plist_t readingItem = leaf("https://read.example/later", "Later");
    plist_dict_set_item(readingItem, "ReadingList", dict({{"DateAdded", plist_new_date(readingDate, 0)}}));
    // A dictionary without WebBookmarkType that has Children still counts as a folder, so U is
    // expected under Untyped.
    plist_t untyped =
        dict({{"Title", str("Untyped")}, {"Children", array({leaf("https://untyped.example/", "U")})}});
    plist_t proxy = dict({{"WebBookmarkType", str("WebBookmarkTypeProxy")},
                          {"Title", str("Proxy")},
                          {"Children", array({leaf("https://proxy.example/", "P")})}});
    plist_t mixed = folder("Mixed", {leaf("https://mixed.example/", "M")});
    // plist_dict_get_item returns the array that mixed still owns, so this append changes the
    // folder in place. The single string among the children makes the folder yield nothing: M is
    // missing from the expected titles.
    plist_array_append_item(plist_dict_get_item(mixed, "Children"), str("not a dictionary"));

    return dict({{"Title", str("")},
                 {"WebBookmarkType", str("WebBookmarkTypeList")},
                 {"Children",
                  array({
                      folder("History", {leaf("https://history.example/", "H")}),
                      folder("BookmarksBar",
                             {
                                 withBothTitles,
                                 ownTitleOnly,
                                 leaf("https://spaces.example/a b"),
                                 leaf("ftp://files.example/", "ftp"),
                                 leaf("https:///nohost", "no host"),
                                 leafWithChildren,
                                 folder("BookmarksBar", {leaf("https://nested.example/", "Nested bar")}),
                                 folder("Work", {folder("History", {leaf("https://h2.example/", "H2")}),
                                                 folder("history", {leaf("https://h3.example/", "lower")})}),
                                 untyped,
                                 proxy,
                                 mixed,
                                 folder("", {leaf("https://empty.example/", "No component")}),
                             }),
                      folder("BookmarksMenu",
                             {leaf("https://same.example/", "one"), leaf("https://same.example/", "two")}),
                      folder("com.apple.ReadingList", {readingItem}),
                  })}});
}

// A binary property list of `count` arrays, each holding the next one `fanOut` times (the last
// holds itself when `cycle` is set, else nothing), and a dictionary on top.
QByteArray binaryChain(quint32 count, int fanOut, bool cycle = false)
{
    QByteArray data("bplist00");
    QList<quint32> offsets;
    // Binary property lists store numbers with the highest byte first. With four bytes the shifts
    // are 24, 16, 8 and 0, so 258 becomes 00 00 01 02.
    auto appendBigEndian = [&](quint64 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            data.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    for (quint32 i = 0; i < count; ++i) {
        offsets.append(static_cast<quint32>(data.size()));
        const bool last = i + 1 == count;
        if (last && !cycle) {
            data.append('\xA0');
            continue;
        }
        // The upper half of the marker byte, 0xA, means an array and the lower half is its element
        // count, so a fanOut of 2 gives 0xA2. This form holds at most 14 elements, as a lower half
        // of 0xF announces a count stored separately.
        data.append(static_cast<char>(0xA0 | fanOut));
        for (int k = 0; k < fanOut; ++k)
            appendBigEndian(last ? i : i + 1, 4);
    }
    const quint64 table = static_cast<quint64>(data.size());
    for (quint32 offset : offsets)
        appendBigEndian(offset, 4);
    // The trailer must be the last 32 bytes: six zeros, the width of an offset and of an object
    // reference (both 4, as written above), then the object count, the index of the top object and
    // the position of the offset table in eight bytes each. Top index 0 makes the first array the
    // root.
    data.append(QByteArray(6, '\0'));
    data.append('\x04');
    data.append('\x04');
    appendBigEndian(count, 8);
    appendBigEndian(0, 8);
    appendBigEndian(table, 8);
    return data;
}

} // namespace

TEST(SafariImporter, NamesSafariFoldersAndReadsTheReadingList)
{
    for (const Form form : {Form::binary, Form::xml}) {
        SCOPED_TRACE(form == Form::binary ? "binary" : "xml");
        const QList<RawBookmark> raws = SafariImporter::parse(serialize(safariFile(), form));
        // This has to be an ASSERT: the checks below index paths and raws by position and rely on
        // exactly eleven entries. Two bookmarks with the same address both stay, as "one" and
        // "two" show.
        ASSERT_EQ(titles(raws), (QStringList{"From URIDictionary", "Own title", "", "Leaf", "Nested bar",
                                             "lower", "U", "No component", "one", "two", "Later"}));
        const QList<QStringList> paths{{"Favorites"},
                                       {"Favorites"},
                                       {"Favorites"},
                                       {"Favorites"},
                                       {"Favorites", "Favorites"},
                                       {"Favorites", "Work", "history"},
                                       {"Favorites", "Untyped"},
                                       {"Favorites"},
                                       {"Bookmarks Menu"},
                                       {"Bookmarks Menu"},
                                       {"Reading List"}};
        for (int i = 0; i < raws.size(); ++i) {
            EXPECT_EQ(raws[i].path, paths[i]) << i;
            EXPECT_EQ(raws[i].source, BrowserKind::safari);
            EXPECT_TRUE(raws[i].tags.isEmpty());
            // Only the reading list entry carries a DateAdded, and it comes last in the sample.
            EXPECT_EQ(raws[i].dateAdded.has_value(), i == raws.size() - 1) << i;
        }
        EXPECT_EQ(raws[2].url.absoluteString(), "https://spaces.example/a%20b");
        EXPECT_EQ(raws.last().dateAdded, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    }
}

TEST(SafariImporter, LeavesTheReadingListOutWhenAsked)
{
    const std::optional<PlistValue> root =
        SafariImporter::propertyList(serialize(safariFile(), Form::binary));
    ASSERT_TRUE(root);
    QList<RawBookmark> raws;
    // Calls walk directly because the flag that leaves out the reading list is its third argument.
    // Ten of the eleven bookmarks remain.
    SafariImporter::walk(*root, {}, false, raws);
    EXPECT_FALSE(titles(raws).contains("Later"));
    EXPECT_EQ(raws.size(), 10);
}

// Covers empty input, plain text, valid lists whose root is an array or a string, a binary file
// cut in half and so without its trailer, and a correct header followed by meaningless bytes. The
// try block is written out because the error's value is compared, not just its type.
TEST(SafariImporter, AFileThatIsNoDictionaryIsUnreadable)
{
    const QByteArray binary = serialize(safariFile(), Form::binary);
    const QByteArray inputs[] = {
        QByteArray(),
        "not a property list",
        serialize(array({str("a")}), Form::binary),
        serialize(str("text"), Form::xml),
        binary.left(binary.size() / 2),
        QByteArray("bplist00") + QByteArray(40, '\xff'),
    };
    for (const QByteArray& input : inputs) {
        try {
            SafariImporter::parse(input);
            ADD_FAILURE() << input.left(30).toHex().toStdString();
        } catch (const ImportError& error) {
            EXPECT_EQ(error, ImportError::unreadable("Safari bookmarks"));
        }
    }
    EXPECT_THROW(SafariImporter::read("/nonexistent/Bookmarks.plist"), ImportError);
}

TEST(SafariImporter, DeepNestingIsCutOffWithoutExhaustingTheStack)
{
    // Folders within the bound are read; deeper ones are not entered.
    auto nested = [](int depth, const char* url) {
        plist_t node = leaf(url, "deep");
        // Each pass puts the previous node into a new array and dictionary, so a depth of 100
        // means 200 containers around the leaf.
        for (int i = 0; i < depth; ++i)
            node = dict({{"Children", array({node})}});
        return node;
    };
    EXPECT_EQ(SafariImporter::parse(serialize(nested(100, "https://shallow.example/"), Form::binary)).size(),
              1);
    // Too deep for the bound but still a readable file: the result is empty and nothing is thrown.
    EXPECT_TRUE(
        SafariImporter::parse(serialize(nested(200, "https://deep.example/"), Form::binary)).isEmpty());
    // Written as text: libplist's own XML writer takes minutes on a tree this deep under the
    // sanitizers (it reallocates its output at every level).
    auto nestedXML = [](int depth) {
        const QByteArray leafXML = "<dict><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string>"
                                   "<key>URLString</key><string>https://deep.example/</string></dict>";
        return "<?xml version=\"1.0\"?><plist version=\"1.0\">" +
               QByteArray("<dict><key>Children</key><array>").repeated(depth) + leafXML +
               QByteArray("</array></dict>").repeated(depth) + "</plist>";
    };
    EXPECT_EQ(SafariImporter::parse(nestedXML(100)).size(), 1);
    // Far deeper input is refused with an error instead of being cut off silently, unlike the 200
    // levels above.
    EXPECT_THROW(SafariImporter::parse(nestedXML(2000)), ImportError);

    // Files that would make the property-list parser recurse without end or multiply shared
    // containers are refused before it sees them.
    const QByteArray deepXML = "<?xml version=\"1.0\"?><plist version=\"1.0\">" +
                               QByteArray("<dict><key>a</key>").repeated(200000) + "<string/>" +
                               QByteArray("</dict>").repeated(200000) + "</plist>";
    const QByteArray refused[] = {
        deepXML,
        QByteArray("<plist><array>").repeated(1) + QByteArray("<ARRAY>").repeated(100000),
        binaryChain(200000, 1),
        binaryChain(60, 2),      // each array holds the next one twice: 2^60 nodes once expanded
        binaryChain(1, 1, true), // an array that holds itself
    };
    for (const QByteArray& input : refused)
        EXPECT_THROW(SafariImporter::parse(input), ImportError);

    // A tree made in memory, beyond the bound of the conversion, is cut off by the walk itself.
    PlistValue node = PlistValue::dictionary({{"WebBookmarkType", PlistValue::string("WebBookmarkTypeLeaf")},
                                              {"URLString", PlistValue::string("https://tree.example/")}});
    // Each pass adds a dictionary and an array, so the leaf ends up well below maximumDepth.
    for (int i = 0; i < PlistValue::maximumDepth + 10; ++i)
        node = PlistValue::dictionary({{"Children", PlistValue::array({std::move(node)})}});
    QList<RawBookmark> raws;
    SafariImporter::walk(node, {}, true, raws);
    EXPECT_TRUE(raws.isEmpty());
}

TEST(SafariImporter, TextsAndKeysWithANulInsideAreRead)
{
    // libplist aborts when asked for such a text the usual way.
    const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                      "<key>Children</key><array><dict>"
                                      "<key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string>"
                                      "<key>URLString</key><string>https://nul.example/</string>"
                                      "<key>Ti\0tle</key><string>ignored</string>"
                                      "<key>Title</key><string>a\0b</string>"
                                      "</dict></array></dict></plist>",
                                      306);
    // The byte count is passed explicitly because a plain C string would end at the first NUL. It
    // must be adjusted whenever the text changes; this check catches a count that is too small.
    ASSERT_TRUE(xml.endsWith("</plist>"));
    const QList<RawBookmark> raws = SafariImporter::parse(xml);
    ASSERT_EQ(raws.size(), 1);
    // Only the first character is checked, which leaves open how the text after the NUL is kept.
    // It also shows that the key with a NUL inside was not taken for Title, since "ignored" starts
    // differently.
    EXPECT_TRUE(raws[0].title.startsWith(u'a'));
}
