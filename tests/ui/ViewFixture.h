/*
 * Gives UI tests a LibraryStore wired to test doubles that the tests keep hold of. The constructor
 * runs `prepare`, resets the shared icon memo, passes the fixture's members to the store as its
 * dependencies and, if asked, runs the event loop until the load ends. The helpers then build
 * plain values and hand whole lists to the store's setters. Clock, scheduler, workspace and
 * pasteboard are shared with the store, so a test can drive or inspect them while it runs.
 */
#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "platform/core/Settings.h"
#include "platform/gui/SymbolFont.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ManualScheduler.h"
#include "platform/testing/MemoryPasteboard.h"
#include "platform/testing/RecordingWorkspace.h"
#include "platform/testing/ScriptedFilePanels.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "services/LinkChecker.h"
#include "store/BrowserSources.h"
#include "store/LibraryStore.h"
#include "store/OrganizeRuns.h"
#include "support/AsyncTestSupport.h"
#include "support/TempFolder.h"
#include "ui/theme/FaviconView.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A preview-mode store with doubles, and a small library to show in it.
struct ViewFixture {
    TempFolder folder;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<Settings> settings = Settings::inMemory();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    // Held by value: the windows in the tests borrow it through a shared_ptr with an empty
    // deleter, so the fixture must outlive them.
    ScriptedFilePanels panels;
    std::shared_ptr<BrowserSources> browserSources = BrowserSources::unavailable();
    std::shared_ptr<OrganizeRuns> organizeRuns; // none: the standard runs
    // Link checks reach no network: every page answers 200.
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    // Declared last and so destroyed first, while the folder and the doubles above still exist.
    std::unique_ptr<LibraryStore> store;

    // `loaded`: a store that has read its (empty) library folder, as the running application has;
    // otherwise a preview store, which never loads. `prepare` fills the library folder before the load.
    explicit ViewFixture(bool loaded = false, const std::function<void(ViewFixture&)>& prepare = {})
    {
        // Runs before the dependencies are gathered, so it may also replace members such as
        // `browserSources` or `organizeRuns`. `store` is still null here, which rules out addPages
        // and fillLibrary, and a script put on `http` is overwritten below.
        if (prepare)
            prepare(*this);
        SymbolFont::load();
        // No network: every site shows its monogram.
        IconMemo::shared().clear();
        // The memo outlives this fixture, so the fetch captures nothing of it.
        IconMemo::shared().setFetch(
            [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
        LibraryStore::Dependencies dependencies;
        dependencies.libraryFolder = folder.path();
        dependencies.clock = clock;
        dependencies.scheduler = scheduler;
        dependencies.settings = settings;
        dependencies.browserSources = browserSources;
        dependencies.organizeRuns = organizeRuns;
        dependencies.workspace = workspace;
        dependencies.pasteboard = pasteboard;
        http->script = [](const HttpRequest&) -> std::optional<HttpResult> {
            return ScriptedHttpClient::response(200);
        };
        // The checker gets the same client object as the fixture: a test changes later answers by
        // assigning `http->script`, not by replacing `http`.
        dependencies.linkChecker = std::make_shared<LinkChecker>(http, clock);
        dependencies.pageTitle = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        // The first argument is the preview flag, hence the negation: `loaded` false gives a
        // preview store.
        store = std::make_unique<LibraryStore>(!loaded, std::move(dependencies));
        if (loaded) {
            // A load still running would replace whatever a test fills in afterwards.
            bool finished = false;
            // The handler writes to a local by reference, so it is disconnected before `finished`
            // goes out of scope, also after a timeout. ADD_FAILURE lets the code run on to that
            // point; a fatal assertion cannot be used in a constructor.
            const QMetaObject::Connection connection =
                QObject::connect(store.get(), &LibraryStore::loadFinished, [&finished] { finished = true; });
            if (!runUntil([&finished] { return finished; }))
                ADD_FAILURE() << "the store's load did not finish";
            QObject::disconnect(connection);
        }
    }

    // `address` has to be one that URL::fromString accepts, since its result is dereferenced
    // directly.
    static Bookmark bookmark(const QString& address, const QString& title)
    {
        Bookmark result;
        result.url = *URL::fromString(address);
        result.title = title;
        return result;
    }

    // `count` bookmarks more after those in the library: "Page 0" at https://site0.example.org/, and on.
    void addPages(int count)
    {
        // Starts from a copy of the current list, because setBookmarks takes the whole list. After
        // fillLibrary's 8 bookmarks, addPages(2) hands over 10. Numbering restarts at 0 with each
        // call, so a second call repeats addresses.
        QList<Bookmark> list = store->bookmarks();
        for (int i = 0; i < count; ++i)
            list.append(bookmark(QStringLiteral("https://site%1.example.org/").arg(i),
                                 QStringLiteral("Page %1").arg(i)));
        store->setBookmarks(list);
    }

    static BookmarkCategory category(const QString& name, const QString& symbol, qint64 colorIndex,
                                     const QString& summary = {})
    {
        BookmarkCategory result;
        result.name = name;
        result.symbol = symbol;
        result.colorIndex = colorIndex;
        result.summary = summary;
        return result;
    }

    // Categories, tags, favourites and a broken link: the looks the cards have.
    void fillLibrary()
    {
        // The bookmarks below refer to these two categories by id, so the same objects are handed
        // to the store at the end.
        const BookmarkCategory dev = category(QStringLiteral("Development"), QStringLiteral("doc.text"), 0,
                                              QStringLiteral("Code, docs and tools."));
        const BookmarkCategory news = category(QStringLiteral("News & Reading"), QStringLiteral("globe"), 3);
        // Begins empty rather than with the store's bookmarks, so this replaces pages added
        // earlier: call it before addPages.
        QList<Bookmark> list;
        const std::pair<QString, QString> sites[] = {
            {QStringLiteral("https://doc.qt.io/qt-6/qwidget.html"),
             QStringLiteral("QWidget Class | Qt Widgets 6.4")},
            {QStringLiteral("https://github.com/"), QStringLiteral("GitHub: Let's build from here")},
            {QStringLiteral("https://www.bbc.co.uk/news"), QStringLiteral("BBC News - Home")},
            {QStringLiteral("https://en.wikipedia.org/wiki/Tide"), QStringLiteral("Tide - Wikipedia")},
            {QStringLiteral("https://news.ycombinator.com/"), QStringLiteral("Hacker News")},
            {QStringLiteral("https://gone.example.org/page"), QStringLiteral("A page that is gone")},
            {QStringLiteral("https://cppreference.com/w/cpp/coroutines"),
             QStringLiteral(
                 "Coroutines (C++20) - cppreference.com: a rather long title that needs two lines")},
            {QStringLiteral("https://localhost:8080/"), QString()},
        };
        for (const auto& [address, title] : sites)
            list.append(bookmark(address, title));
        // The indexes follow the order of `sites`, so a new site belongs at the end. Entries 3, 5
        // and 7 stay without a category, and 7 also has an empty title.
        list[0].categoryID = dev.id;
        list[0].tags = QStringList{QStringLiteral("qt"), QStringLiteral("docs"), QStringLiteral("cpp"),
                                   QStringLiteral("ui"), QStringLiteral("widgets")};
        list[1].categoryID = dev.id;
        list[1].isFavorite = true;
        // Needs at least two browser kinds; they go in against the order of allCases().
        list[1].sources.insert(BrowserKind::allCases()[1]);
        list[1].sources.insert(BrowserKind::allCases()[0]);
        list[1].originalPath = {QStringLiteral("Bar"), QStringLiteral("Dev")};
        list[2].categoryID = news.id;
        list[2].tags = QStringList{QStringLiteral("news")};
        list[3].isFavorite = true;
        list[4].categoryID = news.id;
        // Dated by the fake clock, so the check's age depends on the test and not on the real
        // time.
        list[5].linkCheck = LinkCheck{clock->now(), true, QStringLiteral("Page not found (404)")};
        list[6].categoryID = dev.id;
        list[6].tags = QStringList{QStringLiteral("cpp"), QStringLiteral("reference")};
        store->setCategories({dev, news});
        store->setBookmarks(list);
    }

    // A browser's store found and read: its `count` bookmarks ready to import.
    DetectedSource readSource(const QString& browserName, qsizetype count = 3) const
    {
        // Only describes a source: no file is created at `fileURL`, `count` is just the number
        // given, and the kind stays chrome whatever `browserName` says.
        DetectedSource source;
        source.kind = BrowserKind::chrome;
        source.browserName = browserName;
        source.fileURL = folder.file(QStringLiteral("Bookmarks"));
        source.count = count;
        return source;
    }

    // Keeps the list's order and length; an untitled bookmark gives an empty string.
    static QStringList titles(const QList<Bookmark>& list)
    {
        QStringList result;
        for (const Bookmark& b : list)
            result.append(b.title);
        return result;
    }

    // `i` must be within the list. Don't keep the reference across a change to the store's
    // bookmarks.
    const Bookmark& at(qsizetype i) const { return store->bookmarks().at(i); }
};
