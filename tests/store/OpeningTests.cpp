/*
 * Exercises how the store hands bookmarks to a browser, against a fake workspace that logs each
 * request as its URLs and the chosen application. The tests hold that log against the library's
 * own record, the open count and last opened date, which a visit changes outside the undo history.
 * Time comes from the fixture's clock, so dates can be compared exactly. The closing test covers
 * the order in which installed browsers are offered.
 */
#include "EditingFixture.h"

#include <gtest/gtest.h>

#include <limits>

using Opening = RecordingWorkspace::Opening;

TEST(StoreOpening, OpeningABookmarkCountsTheVisit)
{
    EditingFixture f;
    ASSERT_STORE(f);
    const QDateTime first = f.clock->now();
    f.store->open(f.b);
    // The clock counts milliseconds, so 90000 here is the 90 seconds added to the first date
    // below.
    f.clock->advance(90000);
    // The same copy is passed again, so a count of 2 shows that the store adds to its own entry
    // and not to the argument.
    f.store->open(f.b);
    EXPECT_EQ(f.at(1).openCount, 2);
    EXPECT_EQ(f.at(1).lastOpened, first.addSecs(90));
    EXPECT_EQ(f.workspace->openings, (QList{Opening{{QUrl("https://example.com/b")}, std::nullopt},
                                            Opening{{QUrl("https://example.com/b")}, std::nullopt}}));
    EXPECT_FALSE(f.manager.canUndo()); // no undo step
    EXPECT_FALSE(f.store->toast());
    EXPECT_EQ(f.scheduledSaves, 2);

    // Gives undo a step to revert; the visits made before it have to survive that.
    f.store->toggleFavorite(f.b.id);
    f.manager.undo(); // undo leaves the visits alone
    EXPECT_EQ(f.at(1).openCount, 2);
}

TEST(StoreOpening, OpeningInAChosenBrowser)
{
    EditingFixture f;
    ASSERT_STORE(f);
    const QUrl firefox = QUrl::fromLocalFile("/usr/share/applications/firefox-esr.desktop");
    f.store->open(f.a, firefox);
    EXPECT_EQ(f.workspace->openings, (QList{Opening{{QUrl("https://example.com/a")}, firefox}}));
    EXPECT_EQ(f.at(0).openCount, 1);
}

TEST(StoreOpening, ABookmarkOutsideTheLibraryIsOpenedButNotRecorded)
{
    EditingFixture f;
    ASSERT_STORE(f);
    // An unchanged version is the evidence that the library was not touched.
    const quint64 version = f.store->libraryVersion();
    f.store->open(makeBookmark("https://elsewhere.example/"));
    EXPECT_EQ(f.workspace->openings.size(), 1);
    EXPECT_EQ(f.store->libraryVersion(), version);
    EXPECT_EQ(f.scheduledSaves, 0);
}

TEST(StoreOpening, TheOpenCountStopsAtTheLimit)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->updateBookmarks(
        [](QList<Bookmark>& bookmarks) { bookmarks[0].openCount = std::numeric_limits<qint64>::max(); });
    // One more would overflow the signed 64-bit count, so it stays put while the date is still
    // recorded.
    f.store->open(f.a);
    EXPECT_EQ(f.at(0).openCount, std::numeric_limits<qint64>::max());
    EXPECT_TRUE(f.at(0).lastOpened);
}

TEST(StoreOpening, OpenAllOpensTheCategoryInLibraryOrder)
{
    EditingFixture f;
    ASSERT_STORE(f);
    QList<Bookmark> bookmarks;
    QList<QUrl> expected;
    for (int i = 0; i < 40; ++i) {
        bookmarks.append(makeBookmark(QStringLiteral("https://site.example/%1").arg(i)));
        if (i % 4 == 1 || i == 39) { // 11 spread through the list
            bookmarks.last().categoryID = f.reading.id;
            // Taken from the parsed bookmark, so both sides of the comparison spell the URL the
            // same way.
            expected.append(QUrl(bookmarks.last().url.absoluteString()));
        }
    }
    f.store->setBookmarks(bookmarks);
    f.store->openAll(f.reading.id);
    // Flattened, because the order of the URLs matters here and not how they are split into
    // requests.
    QList<QUrl> opened;
    for (const Opening& opening : f.workspace->openings)
        opened += opening.urls;
    EXPECT_EQ(opened, expected);
    for (const Bookmark& bookmark : f.store->bookmarks())
        EXPECT_EQ(bookmark.openCount, bookmark.categoryID ? 1 : 0);

    f.workspace->openings.clear();
    f.store->openAll(QUuid::createUuid());
    EXPECT_TRUE(f.workspace->openings.isEmpty());
}

TEST(StoreOpening, InstalledBrowsersListTheBookmarksSourcesFirst)
{
    EditingFixture f;
    ASSERT_STORE(f);
    for (BrowserKind kind : BrowserKind::allCases())
        if (std::optional<QString> identifier = kind.bundleIdentifier())
            f.workspace->installed.insert(*identifier,
                                          QUrl::fromLocalFile("/apps/" + kind.rawValue() + ".desktop"));
    // Also checks that each application belongs to the browser kind it is paired with.
    const auto names = [&](const Bookmark& bookmark) {
        QStringList result;
        for (const auto& [kind, application] : f.store->installedBrowsers(bookmark)) {
            EXPECT_EQ(application, QUrl::fromLocalFile("/apps/" + kind.rawValue() + ".desktop"));
            result.append(kind.displayName());
        }
        return result;
    };

    Bookmark bookmark = f.a;
    // Sources lead in alphabetical order, not in the order given here; the remaining browsers
    // follow alphabetically.
    bookmark.sources = {BrowserKind::safari, BrowserKind::firefox};
    EXPECT_EQ(names(bookmark), (QStringList{"Firefox", "Safari", "Arc", "Brave", "ChatGPT Atlas", "Chrome",
                                            "Chromium", "Comet", "Dia", "Edge", "Opera", "Vivaldi"}));

    bookmark.sources = {BrowserKind::file};
    EXPECT_EQ(names(bookmark), (QStringList{"Arc", "Brave", "ChatGPT Atlas", "Chrome", "Chromium", "Comet",
                                            "Dia", "Edge", "Firefox", "Opera", "Safari", "Vivaldi"}));

    f.workspace->installed.remove("org.mozilla.firefox");
    f.workspace->installed.remove("com.apple.Safari");
    f.workspace->installed.remove("com.google.Chrome");
    // Safari is a source but no longer installed, so it is left out and Brave alone leads; 12 less
    // 3 leaves 9 names.
    bookmark.sources = {BrowserKind::safari, BrowserKind::brave};
    EXPECT_EQ(names(bookmark), (QStringList{"Brave", "Arc", "ChatGPT Atlas", "Chromium", "Comet", "Dia",
                                            "Edge", "Opera", "Vivaldi"}));

    f.workspace->installed.clear();
    EXPECT_TRUE(names(bookmark).isEmpty());
}
