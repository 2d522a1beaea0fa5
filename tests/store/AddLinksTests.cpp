/*
 * Checks how links enter the library by paste, drop or bookmark file, and what the user is told.
 * Links from the clipboard or a drop are filtered, known and deleted ones are left out, and the
 * rest have their page titles fetched before they are added as one undoable step with a toast.
 * LinksFixture puts in a memory clipboard and a table of titles, while tests on a plain
 * ImportFixture keep the real title fetch. The work is asynchronous, so tests wait for the
 * coroutine itself or poll until the expected state appears.
 */
#include "ImportTestSupport.h"

#include "platform/testing/MemoryPasteboard.h"
#include "support/LocalHttpServer.h"

#include "models/Text.h"

#include <gtest/gtest.h>

namespace {

// Titles from a table instead of the web; counts the fetches.
struct FakeTitles {
    QHash<QString, QString> titles; // address → title
    // Shared, so that what the copies inside the returned function append can be read through this
    // object.
    std::shared_ptr<QStringList> fetched = std::make_shared<QStringList>();

    std::function<QCoro::Task<std::optional<QString>>(QUrl)> function() const
    {
        // The captures live in the lambda object and not in the coroutine frame, so the function
        // must outlive the tasks it starts. The url is taken by value and is therefore copied into
        // the frame.
        return [titles = titles, fetched = fetched](QUrl url) -> QCoro::Task<std::optional<QString>> {
            // Keys in the table have to be in this fully encoded form, or the lookup misses and
            // the page counts as untitled.
            const QString address = url.toString(QUrl::FullyEncoded);
            fetched->append(address);
            if (titles.contains(address))
                co_return titles.value(address);
            co_return std::nullopt;
        };
    }
};

struct LinksFixture : ImportFixture {
    // Static because the setup function below runs inside the base constructor, before this
    // struct's own members exist. It outlasts a test, so each test assigns it anew, which also
    // starts a fresh list of fetches.
    static inline FakeTitles pages; // set before the store is made

    std::shared_ptr<MemoryPasteboard> clipboard;

    // The base constructor runs the setup function first, so pasteboard already holds a
    // MemoryPasteboard when the clipboard member is initialized; the static cast relies on that.
    explicit LinksFixture(const QList<Bookmark>& library = {})
        : ImportFixture(library, false,
                        [](ImportFixture& f) {
                            f.pasteboard = std::make_shared<MemoryPasteboard>();
                            f.pageTitle = pages.function();
                        }),
          clipboard(std::static_pointer_cast<MemoryPasteboard>(pasteboard))
    {
    }

    void paste(const QString& text)
    {
        // A list of links on the clipboard takes precedence over its text, so one left from before
        // would hide the text pasted here.
        clipboard->links.reset();
        clipboard->text = text;
        store->addLinksFromClipboard();
    }

    bool toastSays(const QString& message)
    {
        return runUntil([&] { return toastMessage() == message; });
    }
};

QList<URL> urls(const QStringList& texts)
{
    QList<URL> result;
    for (const QString& text : texts)
        result.append(*URL::fromString(text));
    return result;
}

} // namespace

TEST(AddLinks, PastingANewLinkAddsItWithItsPageTitle)
{
    LinksFixture::pages = {{{"https://titled.example/a", "A Page"}}};
    LinksFixture f;
    // The full stop after the address belongs to the sentence. If it were taken along, the lookup
    // in the table would fail and the toast would show the host.
    f.paste("have a look: https://titled.example/a. Thanks");
    ASSERT_TRUE(f.toastSays("Added A Page"));
    EXPECT_EQ(f.store->toast()->symbol, "plus.circle");
    ASSERT_EQ(f.store->bookmarks().size(), 1);
    const Bookmark& added = f.store->bookmarks()[0];
    EXPECT_EQ(added.title, "A Page");
    EXPECT_EQ(added.sources, BrowserKindSet{BrowserKind::file});
    EXPECT_EQ(added.dateAdded, f.clock->now());
    EXPECT_TRUE(added.originalPath.isEmpty());
    EXPECT_EQ(f.undo.undoActionName(), "Add Link");
    EXPECT_EQ(f.runs->organized, 1); // no categories yet: a first organize run

    // Without a title the host is shown; with categories the new bookmark is sorted.
    f.store->setCategories({makeCategory("News")});
    f.paste("www.untitled.example");
    ASSERT_TRUE(f.toastSays("Added untitled.example"));
    EXPECT_EQ(f.store->bookmarks()[1].url.absoluteString(), "http://www.untitled.example");
    // The host stands in for the title in the toast only; the bookmark keeps an empty title.
    EXPECT_EQ(f.store->bookmarks()[1].title, "");
    EXPECT_EQ(f.runs->sorted, 1);
}

TEST(AddLinks, KnownOrDeletedLinksAreNotFetched)
{
    LinksFixture::pages = {};
    LinksFixture f({makeBookmark("https://present.example/")});
    // The second key was deleted under the older list of tracking parameters, which keeps "dclid".
    const URL legacy = *URL::fromString("https://legacy.example/?dclid=x");
    // If both keys were equal, the older key would be matched by the current one and the lookup
    // under the older list would go untested.
    ASSERT_NE(legacy.dedupKey(), legacy.legacyDedupKey());
    f.store->setDeletedKeys({"https://deleted.example", legacy.legacyDedupKey()});
    f.paste("http://present.example/?utm_source=mail and https://www.deleted.example/ and " +
            legacy.absoluteString());
    ASSERT_TRUE(f.toastSays("Already in your library"));
    EXPECT_EQ(f.store->toast()->symbol, "checkmark.circle");
    EXPECT_TRUE(LinksFixture::pages.fetched->isEmpty());
    EXPECT_FALSE(f.undo.canUndo());
}

TEST(AddLinks, NothingOnTheClipboardOrOnlyAFile)
{
    LinksFixture::pages = {};
    LinksFixture f;
    f.paste("no links, only jane@example.com and ~/notes.txt");
    // No wait is needed: with no link there is nothing to fetch, and the toast is there when the
    // call returns.
    EXPECT_EQ(f.toastMessage(), "No link on the clipboard");
    EXPECT_EQ(f.store->toast()->symbol, "doc.on.clipboard");

    // A copied file is an address list: its text is not looked at.
    f.store->runToastAction(); // clears the toast
    // The text set below holds a good link, so the toast would differ if the text were used as a
    // fallback.
    f.clipboard->links = QList<QUrl>{QUrl::fromLocalFile("/home/u/page.html")};
    f.clipboard->text = "https://text.example/";
    f.store->addLinksFromClipboard();
    EXPECT_EQ(f.toastMessage(), "No link on the clipboard");

    // Web addresses in the list are taken.
    f.clipboard->links = QList<QUrl>{QUrl("https://listed.example/"), QUrl("mailto:a@b.example")};
    f.store->addLinksFromClipboard();
    ASSERT_TRUE(f.toastSays("Added listed.example"));
}

TEST(AddLinks, AtMostFiftyLinksAreAddedPerPaste)
{
    LinksFixture::pages = {};
    LinksFixture f;
    QString text;
    for (int i = 0; i < 10'000; ++i)
        text += QStringLiteral("https://site%1.example/\n").arg(i);
    f.paste(text);
    ASSERT_TRUE(f.toastSays("Added 50 bookmarks"));
    // The limit is applied before fetching, so the other 9,950 addresses cause no requests.
    EXPECT_EQ(LinksFixture::pages.fetched->size(), 50);
    EXPECT_EQ(f.store->bookmarks().size(), 50);
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected.append(QStringLiteral("https://site%1.example/").arg(i));
    // Both lists are sorted before they are compared, so this checks which links came in and not
    // the order in which they were stored.
    QStringList added = addresses(f.store->bookmarks());
    added.sort();
    expected.sort();
    EXPECT_EQ(added, expected); // the first 50 in text order
    EXPECT_EQ(f.undo.undoActionName(), "Add Links");
}

TEST(AddLinks, LinksThatDifferOnlyByTrackingAreFetchedBothAndAddedOnce)
{
    LinksFixture::pages = {
        {{"https://one.example/p", "One"}, {"https://one.example/p?utm_campaign=x", "One"}}};
    LinksFixture f;
    EXPECT_EQ(QCoro::waitFor(
                  f.store->addLinks(urls({"https://one.example/p", "https://one.example/p?utm_campaign=x"}))),
              1);
    // The two addresses are different but share one key. They are merged only when added, after
    // both titles have been fetched.
    EXPECT_EQ(LinksFixture::pages.fetched->size(), 2);
    EXPECT_EQ(f.toastMessage(), "Added One");
    // The undo name follows the number of links given, two, while the toast follows the number
    // added, one.
    EXPECT_EQ(f.undo.undoActionName(), "Add Links");
    EXPECT_EQ(QCoro::waitFor(f.store->addLinks({})), 0);
}

TEST(AddLinks, TitlesComeFromTheWeb)
{
    LocalHttpServer server;
    server.routes["/page"] = {"200 OK", {}, "<title>Served &amp; Fetched</title>"};
    ImportFixture f; // the real page-title fetch
    EXPECT_EQ(QCoro::waitFor(f.store->addLinks(urls({server.url("/page").toString()}))), 1);
    EXPECT_EQ(f.store->bookmarks()[0].title, "Served & Fetched");
}

TEST(AddLinks, AHugePageTitleIsCut)
{
    // The table bypasses the limit that the page-title fetch has of its own, so the cut seen here
    // is made by the store.
    LinksFixture::pages = {{{"https://huge.example/", QString(100'000, u'y')}}};
    LinksFixture f;
    EXPECT_EQ(QCoro::waitFor(f.store->addLinks(urls({"https://huge.example/"}))), 1);
    ASSERT_EQ(f.store->bookmarks().size(), 1);
    EXPECT_TRUE(f.store->bookmarks()[0].title == QString(Text::longestName, u'y'));
}

TEST(Drops, FilesAndLinksAreTakenInTurn)
{
    LinksFixture::pages = {{{"https://dropped.example/", "Dropped"}}};
    LinksFixture f({makeBookmark("https://present.example/", "Present")});
    // The extension is in capitals, so the file is recognized only if case is ignored.
    const QString file = f.home.write(
        "Export.HTM",
        FakeHome::bookmarkHTML({{"Present", "https://present.example/"}, {"New", "https://new.example/"}}));
    // A drop is turned down when nothing in it can be used: a text file, a PDF, and two schemes
    // that are not web pages.
    EXPECT_FALSE(
        f.store->handleDrop({QUrl::fromLocalFile(f.home.write("notes.txt", "x")), QUrl("ftp://a.example/"),
                             QUrl("mailto:a@b.example"), QUrl("file:///tmp/x.pdf")}));

    EXPECT_TRUE(f.store->handleDrop(
        {QUrl::fromLocalFile(file), QUrl("https://dropped.example/"), QUrl("http://second.example")}));
    // handleDrop only says that it took something; importing the file and fetching the titles go
    // on after it returns.
    ASSERT_TRUE(runUntil([&] { return f.runs->organized == 1; }));
    // The file's bookmarks come before the dropped links, and the one already present is not added
    // again.
    EXPECT_EQ(addresses(f.store->bookmarks()),
              (QStringList{"https://present.example/", "https://new.example/", "https://dropped.example/",
                           "http://second.example"}));
    EXPECT_EQ(f.toastMessage(), "Added 2 bookmarks"); // it replaced the import's toast
    EXPECT_EQ(f.store->bookmarks()[0].sources, BrowserKindSet{BrowserKind::file});
    // The import and the added links are separate undo steps, so it takes two undos to get back to
    // the first library.
    EXPECT_EQ(f.undo.undoCount(), 2);
    f.undo.undo();
    f.undo.undo();
    EXPECT_EQ(addresses(f.store->bookmarks()), QStringList{"https://present.example/"});
}

TEST(Drops, NothingBeforeTheLibraryIsLoaded)
{
    // The store is made but not loaded. The link would otherwise be good, so the refusal, and the
    // missing toast after the paste, come from that state alone.
    StoreFixture f;
    auto store = f.makeStore();
    EXPECT_FALSE(store->handleDrop({QUrl("https://a.example/")}));
    store->addLinksFromClipboard();
    EXPECT_FALSE(store->toast());
}

TEST(ImportHTML, ToastsTheFileNameAndCountAlwaysPlural)
{
    ImportFixture f({makeBookmark("https://present.example/")});
    const QString same =
        f.home.write("same.html", FakeHome::bookmarkHTML({{"P", "https://present.example/"}}));
    // The result counts new bookmarks only. The known one is not counted, but it still gains the
    // file as a source, as checked below.
    EXPECT_EQ(QCoro::waitFor(f.store->importHTML(same)), 0);
    EXPECT_EQ(f.toastMessage(), "Imported 0 bookmarks from same.html");
    EXPECT_EQ(f.store->toast()->symbol, "doc.badge.plus");
    EXPECT_EQ(f.store->bookmarks()[0].sources, BrowserKindSet{BrowserKind::file});
    EXPECT_TRUE(f.store->syncedSources().isEmpty()); // files are never followed

    // The byte 0xE9 followed by "<" is not valid UTF-8, so the file is read as Latin-1 and the
    // title keeps its accent.
    const QString latin =
        f.home.write("caf\u00e9.html", "<DL><DT><A HREF=\"https://new.example/\">Caf\xe9</A></DL>");
    EXPECT_EQ(QCoro::waitFor(f.store->importHTML(latin)), 1);
    EXPECT_EQ(f.toastMessage(), QString::fromUtf8("Imported 1 bookmarks from caf\u00e9.html"));
    EXPECT_EQ(f.store->bookmarks()[1].title, QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(f.undo.undoActionName(), "Import");

    // A file that cannot be read says so instead of "0 bookmarks".
    EXPECT_EQ(QCoro::waitFor(f.store->importHTML(f.home.file("gone.html"))), 0);
    EXPECT_EQ(f.toastMessage(), "Couldn't read gone.html.");
    // The flag has to be cleared after a failed read as well, or the store would go on looking
    // busy.
    EXPECT_FALSE(f.store->isImporting());
}

TEST(AddLinks, AnAddressTheLibraryCannotHoldEntersByNoRoad)
{
    // Pasted, dropped or in a bookmark file, the address is refused, and not counted.
    const QString overlong =
        QStringLiteral("https://long.example/") + QString(LibrarySnapshot::longestText, u'a');
    EXPECT_TRUE(LibraryStore::links(QStringLiteral("see ") + overlong +
                                    QStringLiteral(" and https://short.example/")) ==
                urls({QStringLiteral("https://short.example/")}));
    // Drops go through webLink and not through the text search above, so the limit is checked here
    // separately.
    EXPECT_FALSE(LibraryStore::webLink(QUrl(overlong)));

    ImportFixture f;
    const QString file = f.home.write(
        "long.html", FakeHome::bookmarkHTML({{"Long", overlong}, {"Short", "https://short.example/"}}));
    EXPECT_EQ(QCoro::waitFor(f.store->importHTML(file)), 1);
    // The toast names what was left out, so that nothing is missed quietly.
    EXPECT_EQ(f.toastMessage(), "Imported 1 bookmarks from long.html; 1 address was too long to keep");
    EXPECT_EQ(addresses(f.store->bookmarks()), QStringList{"https://short.example/"});

    // Two of them, in a file that is not UTF-8 (read as Latin-1); a long text that names no web page
    // is not counted.
    const QString latin = f.home.write(
        "longer.html", FakeHome::bookmarkHTML({{"Long", overlong},
                                               {"Longer", overlong + u'b'},
                                               {"Script", QStringLiteral("javascript:") + overlong},
                                               {"Cafe", "https://cafe.example/"}}) +
                           "<DT><A HREF=\"https://latin.example/\">Caf\xe9</A>");
    // Five entries: Cafe and the Latin-1 link come in, Long and Longer are counted as too long,
    // and Script is left out without being counted. The extra letter makes Longer an address of
    // its own, hence two and the plural wording.
    EXPECT_EQ(QCoro::waitFor(f.store->importHTML(latin)), 2);
    EXPECT_EQ(f.toastMessage(), "Imported 2 bookmarks from longer.html; 2 addresses were too long to keep");
}
