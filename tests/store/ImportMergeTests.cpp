#include "ImportTestSupport.h"
#include "support/NamedPipe.h"

#include "models/Text.h"
#include "platform/testing/FakeLanguageModel.h"

#include <gtest/gtest.h>

namespace {

QDateTime day(int year)
{
    return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

TEST(StoreMerge, SkipsDeletedKeysAndHonoursSyncBlocksOnlyFromSync)
{
    ImportFixture f;
    // A key deleted under the older list of tracking parameters, which keeps "dclid": the address's
    // own key drops it, so only the older key finds the deletion.
    const URL legacy = *URL::fromString("https://legacy.example/?dclid=x");
    ASSERT_NE(legacy.dedupKey(), legacy.legacyDedupKey());
    f.store->setDeletedKeys({URL::fromString("https://gone.example/")->dedupKey(), legacy.legacyDedupKey()});
    const QString blocked = URL::fromString("https://blocked.example/")->dedupKey();
    f.store->setSyncBlockedKeys({blocked});

    const QList<RawBookmark> raw{makeRaw("http://www.gone.example"),
                                 makeRaw("https://legacy.example/?dclid=x"),
                                 makeRaw("https://blocked.example/")};
    EXPECT_EQ(f.store->merge(raw, true), 0);
    EXPECT_TRUE(f.store->bookmarks().isEmpty());
    EXPECT_TRUE(f.store->syncBlockedKeys().contains(blocked));

    EXPECT_EQ(f.store->merge(raw, false), 1); // an import brings a blocked address in again
    EXPECT_EQ(addresses(f.store->bookmarks()), QStringList{"https://blocked.example/"});
    EXPECT_TRUE(f.store->syncBlockedKeys().isEmpty());

    // The block is lifted also when the address is already in the library.
    f.store->setSyncBlockedKeys({blocked});
    EXPECT_EQ(f.store->merge({makeRaw("https://blocked.example")}, false), 0);
    EXPECT_TRUE(f.store->syncBlockedKeys().isEmpty());
}

TEST(StoreMerge, FoldsEqualKeysAndFillsOnlyGaps)
{
    Bookmark untitled = makeBookmark("https://untitled.example/");
    untitled.dateAdded = day(2020);
    untitled.sources = {BrowserKind::safari};
    Bookmark spaces = makeBookmark("https://spaces.example/", "  ");
    spaces.tags = QStringList{"kept"};
    ImportFixture f({untitled, spaces});

    RawBookmark earlier = makeRaw("http://untitled.example", "Now titled", BrowserKind::firefox);
    earlier.dateAdded = day(2018);
    RawBookmark later = makeRaw("https://spaces.example", "Ignored", BrowserKind::firefox);
    later.dateAdded = day(2022);
    later.path = {"Folder"};
    later.tags = {"new"};
    RawBookmark first = makeRaw("https://new.example/a?utm_source=x", "First");
    first.path = {"Bar"};
    RawBookmark second = makeRaw("https://www.new.example/a", "Second", BrowserKind::edge);
    second.dateAdded = day(2019);

    EXPECT_EQ(f.store->merge({earlier, later, first, second}, false), 1);
    const QList<Bookmark>& result = f.store->bookmarks();
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0].title, "Now titled");
    EXPECT_EQ(result[0].dateAdded, day(2018));
    EXPECT_EQ(result[0].sources, (BrowserKindSet{BrowserKind::safari, BrowserKind::firefox}));
    EXPECT_EQ(result[1].title, "  ");
    EXPECT_EQ(result[1].dateAdded, day(2022)); // none before: the raw date is taken
    EXPECT_EQ(result[1].tags, QStringList{"kept"});
    EXPECT_TRUE(result[1].originalPath.isEmpty());

    const Bookmark& created = result[2];
    EXPECT_EQ(created.url.absoluteString(), "https://new.example/a?utm_source=x");
    EXPECT_EQ(created.title, "First");
    EXPECT_EQ(created.originalPath, QStringList{"Bar"});
    EXPECT_EQ(created.sources, (BrowserKindSet{BrowserKind::chrome, BrowserKind::edge}));
    EXPECT_EQ(created.dateAdded, day(2019));
    EXPECT_FALSE(created.tags.has_value());
    EXPECT_FALSE(created.categoryID.has_value());

    // Nothing new: the list is not written again, but a save is still scheduled.
    const quint64 version = f.store->libraryVersion();
    EXPECT_EQ(f.store->merge({first}, false), 0);
    EXPECT_EQ(f.store->libraryVersion(), version);
}

TEST(StoreMerge, NamesAreCutToALengthAPersonCanRead)
{
    // Titles and folder names of any length enter cut between characters; an empty title that
    // a later raw bookmark fills is filled cut, too.
    const QString accented = QStringLiteral("e\u0301");
    const QString huge = accented.repeated(3 * Text::longestName);
    const QString cut = accented.repeated(Text::longestName);
    ImportFixture f({makeBookmark("https://untitled.example/")});
    RawBookmark fresh = makeRaw("https://fresh.example/", huge);
    fresh.path = {"Bar", huge};
    fresh.tags = {"kept"};
    const QList<RawBookmark> raw{fresh, makeRaw("https://untitled.example/", huge)};
    EXPECT_EQ(f.store->merge(raw, false), 1);
    const QList<Bookmark>& result = f.store->bookmarks();
    ASSERT_EQ(result.size(), 2);
    EXPECT_TRUE(result[0].title == cut);
    EXPECT_TRUE(result[1].title == cut);
    EXPECT_TRUE(result[1].originalPath == QStringList({"Bar", cut}));
    EXPECT_EQ(result[1].tags, QStringList{"kept"});

    // A bookmark file's huge title and folder, and a huge page title of an added link.
    const QString big = QString(2'000'000, u'x');
    const QString file = f.home.write("big.html", "<DL><DT><H3>" + big.toUtf8() +
                                                      "</H3><DL><DT><A HREF=\"https://big.example/\">" +
                                                      big.toUtf8() + "</A></DL></DL>");
    EXPECT_EQ(QCoro::waitFor(f.store->importHTML(file)), 1);
    ASSERT_EQ(f.store->bookmarks().size(), 3);
    EXPECT_EQ(f.store->bookmarks()[2].title.size(), Text::longestName);
    ASSERT_EQ(f.store->bookmarks()[2].originalPath.size(), 1);
    EXPECT_EQ(f.store->bookmarks()[2].originalPath[0].size(), Text::longestName);
}

TEST(StoreMerge, LibraryKeysJoinBookmarkAndDeletedKeys)
{
    ImportFixture f;
    f.store->setDeletedKeys({"a.example", "b.example"});
    EXPECT_EQ(f.store->libraryKeys(), (QSet<QString>{"a.example", "b.example"}));
    f.store->merge({makeRaw("http://www.c.example/")}, false);
    EXPECT_EQ(f.store->libraryKeys(), (QSet<QString>{"a.example", "b.example", "https://c.example"}));
}

TEST(StoreImport, ReadsEachKindAndReportsTheSourcesThatFail)
{
    FakeHome home;
    const FakeHome::Links one{{"One", "https://one.example/"}};
    const QList<DetectedSource> sources{
        makeSource(BrowserKind::safari, home.write("Bookmarks.plist", FakeHome::safariBookmarks(one))),
        makeSource(BrowserKind::brave,
                   home.write("Bookmarks", FakeHome::chromiumBookmarks({{"Two", "https://two.example/"}}))),
        makeSource(BrowserKind::firefox,
                   home.firefoxPlaces("places.sqlite", {{"Three", "https://three.example/"}})),
        makeSource(BrowserKind::file,
                   home.write("export.html", FakeHome::bookmarkHTML({{"Four", "https://four.example/"}}))),
        makeSource(BrowserKind::chrome, home.file("missing/Bookmarks")),
        makeSource(BrowserKind::edge, home.write("broken", "{ not json")),
        makeSource(BrowserKind::file,
                   home.write("latin1.html", "<A HREF=\"https://x.example/\">Caf\xe9</A>")),
    };
    const LibraryStore::SourcesRead read = LibraryStore::readSourcesReporting(sources);
    QStringList titles;
    QList<BrowserKind> kinds;
    for (const RawBookmark& raw : read.bookmarks) {
        titles.append(raw.title);
        kinds.append(raw.source);
    }
    EXPECT_EQ(titles, (QStringList{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(kinds, (QList<BrowserKind>{BrowserKind::safari, BrowserKind::brave, BrowserKind::firefox,
                                         BrowserKind::file}));
    ASSERT_EQ(read.failures.size(), 3);
    EXPECT_EQ(read.failures[0].second.errorDescription(), "Couldn't find Chrome bookmarks.");
    EXPECT_EQ(read.failures[1].second.errorDescription(), "Couldn't read Edge bookmarks.");
    EXPECT_EQ(read.failures[2].second.errorDescription(), "Couldn't read latin1.html.");
    EXPECT_TRUE(read.failed(home.file("broken")));
    EXPECT_EQ(LibraryStore::readSources(sources).size(), 4);
}

TEST(StoreImport, APipeInAStoresPlaceIsAnUnreadableStoreNotAWait)
{
    FakeHome home;
    const QList<DetectedSource> sources{
        makeSource(BrowserKind::chrome,
                   NamedPipe::make(home.file(".config/google-chrome/Default/Bookmarks"))),
        makeSource(BrowserKind::safari, NamedPipe::make(home.file("Library/Safari/Bookmarks.plist"))),
        makeSource(BrowserKind::firefox,
                   NamedPipe::make(home.file(".mozilla/firefox/a.default/places.sqlite"))),
        makeSource(BrowserKind::file, NamedPipe::make(home.file("export.html"))),
    };
    QStringList pipes;
    for (const DetectedSource& source : sources)
        pipes.append(source.fileURL);
    bool hung = false;
    const LibraryStore::SourcesRead read = NamedPipe::runWithoutHanging(
        pipes, [&] { return LibraryStore::readSourcesReporting(sources); }, &hung);
    EXPECT_FALSE(hung);
    EXPECT_TRUE(read.bookmarks.isEmpty());
    QStringList said;
    for (const auto& [path, error] : read.failures)
        said.append(error.errorDescription());
    EXPECT_EQ(said, (QStringList{"Couldn't read Chrome bookmarks.", "Couldn't read Safari bookmarks.",
                                 "Couldn't read Firefox bookmarks.", "Couldn't read export.html."}));
}

TEST(StoreImport, ImportsAsOneUndoStepAndRecordsTheFileDates)
{
    ImportFixture f({makeBookmark("https://one.example/", "Old")});
    const QString chrome = f.home.write(
        "Bookmarks",
        FakeHome::chromiumBookmarks({{"One", "https://one.example/"}, {"Two", "https://two.example/"}}));
    const QList<DetectedSource> sources{makeSource(BrowserKind::chrome, chrome)};

    EXPECT_EQ(QCoro::waitFor(f.store->importSources(sources)), 1);
    EXPECT_EQ(f.toastMessage(), "Imported 1 new bookmarks");
    EXPECT_EQ(f.store->toast()->symbol, "square.and.arrow.down");
    EXPECT_FALSE(f.store->isImporting());
    EXPECT_EQ(f.store->syncedSources().value(chrome), LibraryStore::modificationDate(chrome));
    EXPECT_EQ(f.store->bookmarks()[0].sources, BrowserKindSet{BrowserKind::chrome});
    EXPECT_EQ(f.undo.undoActionName(), "Import");

    // A second import finds everything present.
    EXPECT_EQ(QCoro::waitFor(f.store->importSources(sources)), 0);
    EXPECT_EQ(f.toastMessage(), "Everything was already in your library");

    // Undo of the first import (the second changed nothing it can undo) removes what it added and
    // keeps sync from bringing it back.
    f.undo.undo();
    EXPECT_EQ(addresses(f.store->bookmarks()), QStringList{"https://one.example/"});
    EXPECT_TRUE(f.store->bookmarks()[0].sources.isEmpty());
    EXPECT_TRUE(f.store->syncedSources().isEmpty());
    EXPECT_TRUE(f.store->syncBlockedKeys().contains("https://two.example"));
}

TEST(StoreImport, SourcesThatAllFailSayWhyAndAreNotRecorded)
{
    ImportFixture f;
    const QList<DetectedSource> sources{
        makeSource(BrowserKind::vivaldi, f.home.write("Bookmarks", "garbage")),
        makeSource(BrowserKind::chrome, f.home.file("none/Bookmarks"))};
    EXPECT_EQ(QCoro::waitFor(f.store->importSources(sources)), 0);
    EXPECT_EQ(f.toastMessage(), "Couldn't read Vivaldi bookmarks.");
    EXPECT_TRUE(f.store->syncedSources().isEmpty());

    // One readable source among failing ones: the ordinary outcome, and only it is recorded.
    const QString good = f.home.write("good/Bookmarks", FakeHome::chromiumBookmarks({}));
    EXPECT_EQ(QCoro::waitFor(f.store->importSources({sources[0], makeSource(BrowserKind::chrome, good)})), 0);
    EXPECT_EQ(f.toastMessage(), "Everything was already in your library");
    EXPECT_EQ(f.store->syncedSources().keys(), QStringList{good});

    // No sources at all.
    EXPECT_EQ(QCoro::waitFor(f.store->importSources({})), 0);
    EXPECT_EQ(f.toastMessage(), "Everything was already in your library");
}

// A link too long for the library is left out, and the toast says so, whatever the source read.
TEST(StoreImport, TheToastNamesTheAddressesTooLongToKeep)
{
    const QString overlong =
        QStringLiteral("https://long.example/") + QString(LibrarySnapshot::longestText, u'a');
    // A long text that names no web page is no address a person would look for: not counted.
    const QString script = QStringLiteral("javascript:") + QString(LibrarySnapshot::longestText, u'a');
    const FakeHome::Links links{{"Long", overlong}, {"Short", "https://short.example/"}, {"Script", script}};
    const std::vector<std::pair<BrowserKind, std::function<QString(const FakeHome&)>>> stores{
        {BrowserKind::chrome,
         [&](const FakeHome& h) { return h.write("Bookmarks", FakeHome::chromiumBookmarks(links)); }},
        {BrowserKind::safari,
         [&](const FakeHome& h) { return h.write("Bookmarks.plist", FakeHome::safariBookmarks(links)); }},
        {BrowserKind::firefox, [&](const FakeHome& h) { return h.firefoxPlaces("places.sqlite", links); }},
        {BrowserKind::file,
         [&](const FakeHome& h) { return h.write("export.html", FakeHome::bookmarkHTML(links)); }},
    };
    for (const auto& [kind, write] : stores) {
        const std::string name = kind.displayName().toStdString();
        ImportFixture f;
        EXPECT_EQ(QCoro::waitFor(f.store->importSources({makeSource(kind, write(f.home))})), 1) << name;
        EXPECT_EQ(f.toastMessage(), "Imported 1 new bookmarks; 1 address was too long to keep") << name;
        EXPECT_EQ(addresses(f.store->bookmarks()), QStringList{"https://short.example/"}) << name;
    }

    // Two sources: the count is of both; an import that adds nothing still names what it left out.
    ImportFixture f;
    const QList<DetectedSource> both{makeSource(BrowserKind::chrome, stores[0].second(f.home)),
                                     makeSource(BrowserKind::safari, stores[1].second(f.home))};
    EXPECT_EQ(QCoro::waitFor(f.store->importSources(both)), 1);
    EXPECT_EQ(f.toastMessage(), "Imported 1 new bookmarks; 2 addresses were too long to keep");
    EXPECT_EQ(QCoro::waitFor(f.store->importSources(both)), 0);
    EXPECT_EQ(f.toastMessage(), "Imported no new bookmarks; 2 addresses were too long to keep");
}

// The run that files an import replaces the import's toast: a sorting run's pill takes its place at
// once and its closing toast replaces it. So what the import left out is told again in that closing
// toast, which is the one the person is left with. A toast that had nothing to tell stays as it was,
// and a run that files no such import (its toast gone) tells nothing of it.
TEST(StoreImport, TheToastOfTheRunFilingAnImportNamesWhatTheImportLeftOut)
{
    const QString overlong =
        QStringLiteral("https://long.example/") + QString(BookmarkFilter::longestAddress, u'a');
    const FakeHome::Links threeAndALongOne{{"One", "https://one.example/"},
                                           {"Long", overlong},
                                           {"Two", "https://two.example/"},
                                           {"Three", "https://three.example/"}};
    const FakeHome::Links threeMore{{"Four", "https://four.example/"},
                                    {"Five", "https://five.example/"},
                                    {"Six", "https://six.example/"}};
    enum class From { file, browser };
    struct Case {
        const char* name;
        From from;
        bool categories; // a sorting run, else an organize run
        QList<FakeHome::Links> imports;
        bool toastGoneFirst; // the last import's toast has gone before the run starts
        QString ran;         // the closing toast's sentence, before what was left out
        QString leftOut;
    };
    const QString note = QStringLiteral("; 1 address was too long to keep");
    const Case cases[] = {
        {"a file, then sorted", From::file, true, {threeAndALongOne}, false, "Sorted 3 new bookmarks", note},
        {"a file, then organized",
         From::file,
         false,
         {threeAndALongOne},
         false,
         "Sorted 3 bookmarks into %1 categories",
         note},
        {"a browser, then sorted",
         From::browser,
         true,
         {threeAndALongOne},
         false,
         "Sorted 3 new bookmarks",
         note},
        {"a browser, then organized",
         From::browser,
         false,
         {threeAndALongOne},
         false,
         "Sorted 3 bookmarks into %1 categories",
         note},
        {"nothing left out", From::file, true, {threeMore}, false, "Sorted 3 new bookmarks", {}},
        // Each file's toast replaces the one before at once: the last carries what the others left out.
        {"two files, the first leaving one out",
         From::file,
         true,
         {threeAndALongOne, threeMore},
         false,
         "Sorted 6 new bookmarks",
         note},
        {"the toast seen in full before the run",
         From::file,
         true,
         {threeAndALongOne},
         true,
         "Sorted 3 new bookmarks",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f({}, false, [](ImportFixture& fixture) {
            fixture.organizeRuns =
                OrganizeRuns::standard(std::make_shared<FakeLanguageModel>()); // the rule sorter
        });
        if (c.categories)
            f.store->setCategories({makeCategory("Work")});
        int number = 0;
        for (const FakeHome::Links& links : c.imports) {
            const QString name = QStringLiteral("import-%1").arg(++number);
            if (c.from == From::file) {
                const QString path =
                    f.home.write(name + QStringLiteral(".html"), FakeHome::bookmarkHTML(links));
                QCoro::waitFor(f.store->importHTML(path));
            } else {
                const QString path = f.home.write(name, FakeHome::chromiumBookmarks(links));
                QCoro::waitFor(f.store->importSources({makeSource(BrowserKind::chrome, path)}));
            }
        }
        if (c.toastGoneFirst) {
            f.scheduler->advance(3s);
            ASSERT_FALSE(f.store->toast());
        }
        if (c.categories)
            f.store->sortUnsorted();
        else
            f.store->organize();
        ASSERT_TRUE(f.store->isOrganizing());
        ASSERT_TRUE(runUntil([&] { return !f.store->isOrganizing(); }) && deliverPosted());
        const QString expected = (c.categories ? c.ran : c.ran.arg(f.store->categories().size())) + c.leftOut;
        EXPECT_EQ(f.toastMessage(), expected);
        // It stays the person's to read: nothing replaces it before it goes by itself.
        f.scheduler->advance(2500ms);
        EXPECT_EQ(f.toastMessage(), expected);
    }
}

TEST(StoreImport, CountsAreGroupedInTheUsersLocale)
{
    ImportFixture f;
    FakeHome::Links links;
    for (int i = 0; i < 1234; ++i)
        links.append({QString(), QStringLiteral("https://site%1.example/").arg(i)});
    const QString file = f.home.write("Bookmarks", FakeHome::chromiumBookmarks(links));
    EXPECT_EQ(QCoro::waitFor(f.store->importSources({makeSource(BrowserKind::chrome, file)})), 1234);
    EXPECT_EQ(f.toastMessage(), "Imported 1,234 new bookmarks");
}

// Closing an undo step reuses the keys merge made for what it added; an address changed or moved
// within the step is keyed again. Undoing blocks exactly the keys of the bookmarks the step added.
TEST(StoreImport, UndoOfAnAdditionBlocksTheKeysOfWhatItAdded)
{
    ImportFixture f({makeBookmark("https://one.example/", "Old")});
    QList<RawBookmark> raw;
    for (int i = 0; i < 300; ++i) {
        raw.append(makeRaw(
            QStringLiteral("HTTP://WWW.Gen%1.example/Path/?utm_source=x&b=%2").arg(i % 250).arg(i % 7)));
        raw.append(makeRaw(QStringLiteral("https://gen%1.example/path?b=%2&fbclid=1#top").arg(i).arg(i % 7)));
    }
    raw.append(makeRaw("https://one.example"));

    QSet<QUuid> before;
    for (const Bookmark& bookmark : f.store->bookmarks())
        before.insert(bookmark.id);
    f.store->performUndoable(QStringLiteral("Add"), [&] {
        f.store->merge(raw, false);
        QList<Bookmark> bookmarks = f.store->bookmarks();
        bookmarks[5].url = *URL::fromString("https://changed.example/?gclid=1");
        std::swap(bookmarks[10], bookmarks[20]);
        f.store->setBookmarks(bookmarks);
    });
    QSet<QString> expected;
    for (const Bookmark& bookmark : f.store->bookmarks())
        if (!before.contains(bookmark.id))
            expected.insert(bookmark.url.dedupKey());
    ASSERT_GT(expected.size(), 500);
    ASSERT_TRUE(expected.contains("https://changed.example"));

    f.undo.undo();
    EXPECT_EQ(f.store->bookmarks().size(), 1);
    EXPECT_EQ(f.store->syncBlockedKeys(), expected);
}
