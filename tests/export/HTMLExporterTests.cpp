#include "export/HTMLExporter.h"
#include "import/HTMLBookmarkParser.h"
#include "platform/testing/FakeClock.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QUuid workID("{00000000-0000-4000-8000-000000000001}");
const QUuid emptyID("{00000000-0000-4000-8000-000000000002}");
const QUuid readingID("{00000000-0000-4000-8000-000000000003}");
const QUuid goneID("{00000000-0000-4000-8000-000000000009}");

Bookmark bookmark(const QString& title, const QString& url, std::optional<QUuid> category = std::nullopt)
{
    Bookmark b;
    b.title = title;
    b.url = *URL::fromString(url);
    b.categoryID = category;
    return b;
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

struct Library {
    QList<Bookmark> bookmarks;
    QList<BookmarkCategory> categories;
};

Library sampleLibrary()
{
    Library library;
    library.categories = {
        BookmarkCategory{workID, "Work & <Life>", "hammer", 0, {}},
        BookmarkCategory{emptyID, "Empty", "book", 1, {}},
        BookmarkCategory{readingID, "Reading", "book", 2, {}},
    };
    Bookmark tom = bookmark("Tom & Jerry <live>", "https://www.example.com/tv?a=1&b=2", workID);
    tom.isFavorite = true;
    tom.dateAdded = utc(2023, 11, 14, 22, 13, 20, 700);
    tom.tags = QStringList{"a", "b&c"};
    Bookmark blank = bookmark("   ", "https://www.news.example/x", readingID);
    Bookmark quoted =
        bookmark(QString::fromUtf8("Zürich \"old town\" it's"), "https://z.example/", readingID);
    quoted.dateAdded = utc(2001, 1, 2, 3, 4, 5);
    quoted.tags = QStringList{"travel"};
    Bookmark banana = bookmark("banana", "https://b.example", std::nullopt);
    banana.tags = QStringList{};
    banana.dateAdded = utc(2020, 1, 1, 0, 0, 0);
    Bookmark apple = bookmark("apple", "https://a.example", goneID);
    apple.isFavorite = true;
    apple.dateAdded = utc(2020, 1, 1, 0, 0, 0);
    Bookmark upperApple = bookmark("APPLE", "https://a2.example");
    upperApple.dateAdded = utc(2020, 1, 1, 0, 0, 0);
    library.bookmarks = {tom, blank, quoted, banana, apple, upperApple};
    return library;
}

const QString header = QStringLiteral(
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<!-- This is an automatically generated file. It will be read and overwritten. DO NOT EDIT! -->\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n"
    "<H1>Bookmarks</H1>\n"
    "<DL><p>\n");

} // namespace

TEST(HTMLExporter, WritesTheLibraryAsTheGoldenFile)
{
    const FakeClock clock(utc(2025, 3, 7, 14, 5, 9));
    const Library library = sampleLibrary();
    const QString document =
        HTMLExporter::exportLibrary(library.bookmarks, library.categories, "Tidewell", clock);

    QFile golden(QStringLiteral(TIDEWELL_TEST_DATA "/export-golden.html"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(document.toUtf8().toStdString(), golden.readAll().toStdString());
}

TEST(HTMLExporter, AnEmptyLibraryIsAnEmptyRootFolder)
{
    const FakeClock clock(utc(2025, 3, 7, 14, 5, 9));
    EXPECT_EQ(HTMLExporter::exportLibrary({}, {BookmarkCategory{}}, "A<B", clock),
              header + "    <DT><H3 ADD_DATE=\"1741356309\" LAST_MODIFIED=\"1741356309\">A&lt;B</H3>\n"
                       "    <DL><p>\n"
                       "        </DL><p>\n"
                       "</DL><p>\n");
}

TEST(HTMLExporter, ReadsBackThroughTheBookmarkReader)
{
    const FakeClock clock(utc(2025, 3, 7, 14, 5, 9));
    Library library = sampleLibrary();
    // Dates no reader produces are kept within what the reader accepts, never written as garbage.
    Bookmark ancient = bookmark("ancient", "https://ancient.example", readingID);
    ancient.dateAdded = QDateTime::fromSecsSinceEpoch(-5000000000LL, Qt::UTC);
    Bookmark future = bookmark("future", "https://future.example", readingID);
    future.dateAdded = QDateTime(QDate(20000, 1, 1), QTime(0, 0), Qt::UTC);
    library.bookmarks << ancient << future;

    const QString document =
        HTMLExporter::exportLibrary(library.bookmarks, library.categories, "Tidewell", clock);
    const QList<RawBookmark> raws = HTMLBookmarkParser::parse(document, BrowserKind::file);

    struct Expected {
        QString title;
        QString url;
        QStringList path;
        QDateTime date;
        QStringList tags;
    };
    const QDateTime now = utc(2025, 3, 7, 14, 5, 9);
    const QDateTime y2020 = utc(2020, 1, 1, 0, 0, 0);
    const Expected expected[] = {
        {"apple", "https://a.example", {"Tidewell", "Favorites"}, y2020, {}},
        {"Tom & Jerry <live>",
         "https://www.example.com/tv?a=1&b=2",
         {"Tidewell", "Favorites"},
         utc(2023, 11, 14, 22, 13, 20),
         {"a", "b&c"}},
        {"Tom & Jerry <live>",
         "https://www.example.com/tv?a=1&b=2",
         {"Tidewell", "Work & <Life>"},
         utc(2023, 11, 14, 22, 13, 20),
         {"a", "b&c"}},
        {"ancient", "https://ancient.example", {"Tidewell", "Reading"}, utc(1970, 1, 1, 0, 0, 1), {}},
        {"future", "https://future.example", {"Tidewell", "Reading"}, utc(2286, 11, 20, 17, 46, 40), {}},
        {"news.example", "https://www.news.example/x", {"Tidewell", "Reading"}, now, {}},
        {QString::fromUtf8("Zürich \"old town\" it's"),
         "https://z.example/",
         {"Tidewell", "Reading"},
         utc(2001, 1, 2, 3, 4, 5),
         {"travel"}},
        {"apple", "https://a.example", {"Tidewell", "Unsorted"}, y2020, {}},
        {"APPLE", "https://a2.example", {"Tidewell", "Unsorted"}, y2020, {}},
        {"banana", "https://b.example", {"Tidewell", "Unsorted"}, y2020, {}},
    };
    ASSERT_EQ(raws.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(raws[i].title, expected[i].title);
        EXPECT_EQ(raws[i].url.absoluteString(), expected[i].url);
        EXPECT_EQ(raws[i].path, expected[i].path);
        EXPECT_EQ(raws[i].dateAdded, expected[i].date);
        EXPECT_EQ(raws[i].tags, expected[i].tags);
    }
}
