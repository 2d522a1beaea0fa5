// The application on its main road, as a person meets it on a fresh start: a home folder holding a
// Chromium profile, a Firefox profile and an exported bookmark file; the welcome screen lists the
// browsers, "Import & Organize" brings them in and the rule sorter files them; the file comes in
// through the import panel; the library on disk holds every bookmark once, in a category; the menus
// find, check the links, export and quit, and a restart finds the same library.

#include "ai/HeuristicOrganizer.h"
#include "platform/core/FileTree.h"
#include "platform/core/Settings.h"
#include "platform/gui/SymbolFont.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/FakeLanguageModel.h"
#include "platform/testing/ManualScheduler.h"
#include "platform/testing/MemoryPasteboard.h"
#include "platform/testing/RecordingSpotlightIndex.h"
#include "platform/testing/RecordingWorkspace.h"
#include "platform/testing/ScriptedFilePanels.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "services/LinkChecker.h"
#include "store/BrowserSources.h"
#include "store/LibraryFile.h"
#include "store/LibraryStore.h"
#include "store/OrganizeRuns.h"
#include "store/Persistence.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeHome.h"
#include "support/TempFolder.h"
#include "ui/LibraryWindow.h"
#include "ui/app/LibraryCommands.h"
#include "ui/library/LibraryView.h"
#include "ui/root/ContentView.h"
#include "ui/root/WelcomeView.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The bound of a wait for work on real threads (the load, reading the browsers, writing the
// library): generous, as a machine with every core busy runs it many times slower.
constexpr std::chrono::milliseconds realWork = 120s;

// One page is in two browsers and another in a browser and the file: each must end up once.
const FakeHome::Links chromiumLinks{
    {"Qt Base on GitHub", "https://github.com/qt/qtbase"},
    {"How do I center a div", "https://stackoverflow.com/questions/114543/how-to-center-a-div"},
    {"BBC News", "https://www.bbc.co.uk/news"},
    {"Fluffy Pancakes", "https://www.allrecipes.com/recipe/21014/good-old-fashioned-pancakes/"},
    {"Tide - Wikipedia", "https://en.wikipedia.org/wiki/Tide"},
    {"Shared Page", "https://shared.example.org/both"},
    {"Browser Settings", "chrome://settings"}, // not a web address: never enters the library
};
const FakeHome::Links firefoxLinks{
    {"Shared Page", "https://shared.example.org/both"},
    {"MDN Web Docs", "https://developer.mozilla.org/en-US/docs/Web"},
    {"The New York Times", "https://www.nytimes.com/"},
    {"Booking", "https://www.booking.com/"},
};
const FakeHome::Links fileLinks{
    {"Hacker News", "https://news.ycombinator.com/"},
    {"Qt Base on GitHub", "https://github.com/qt/qtbase"},
    {"A Talk on Coroutines", "https://www.youtube.com/watch?v=ZTqHjjm86Bw"},
};

// Every web address of the three, once.
QSet<QString> expectedAddresses(const QList<FakeHome::Links>& sources)
{
    QSet<QString> addresses;
    for (const FakeHome::Links& links : sources)
        for (const auto& [title, address] : links)
            if (address.startsWith(QLatin1String("https://")))
                addresses.insert(address);
    return addresses;
}

const Bookmark* withAddress(const QList<Bookmark>& bookmarks, const QString& address)
{
    for (const Bookmark& bookmark : bookmarks)
        if (bookmark.url.absoluteString() == address)
            return &bookmark;
    return nullptr;
}

// The library as written: every address once, every bookmark in one of its categories.
void expectEveryBookmarkOnceInACategory(const LibrarySnapshot& library, const QSet<QString>& addresses)
{
    QSet<QString> found;
    QSet<QString> keys;
    for (const Bookmark& bookmark : library.bookmarks) {
        found.insert(bookmark.url.absoluteString());
        keys.insert(bookmark.url.dedupKey());
    }
    EXPECT_EQ(library.bookmarks.size(), addresses.size());
    EXPECT_EQ(keys.size(), library.bookmarks.size());
    EXPECT_EQ(found, addresses);

    ASSERT_FALSE(library.categories.isEmpty());
    QSet<QUuid> categoryIDs;
    for (const BookmarkCategory& category : library.categories)
        categoryIDs.insert(category.id);
    for (const Bookmark& bookmark : library.bookmarks) {
        ASSERT_TRUE(bookmark.categoryID.has_value()) << bookmark.url.absoluteString().toStdString();
        EXPECT_TRUE(categoryIDs.contains(*bookmark.categoryID))
            << bookmark.url.absoluteString().toStdString();
    }
}

// The application over a temporary home and library folder, put together as main() does with the
// desktop's services replaced: browser stores are looked for under the home, the rule sorter
// organizes (no language model), time is virtual and nothing reaches the network.
struct Application {
    FakeHome home;
    TempFolder libraryFolder;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<Settings> settings = Settings::inMemory();
    std::shared_ptr<FakeLanguageModel> model = std::make_shared<FakeLanguageModel>(); // unavailable
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    // Link checks answer from a script: one site is gone, the others answer.
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    int quits = 0;
    std::unique_ptr<LibraryStore> store;
    std::unique_ptr<LibraryWindow> window;
    int saves = 0;

    Application()
    {
        SymbolFont::load();
        IconMemo::shared().clear();
        IconMemo::shared().setFetch(
            [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }
    ~Application() { quit(); }

    // The store, then at once its window, as at launch; returns once the start-up load has ended.
    void launch()
    {
        LibraryStore::Dependencies dependencies;
        dependencies.libraryFolder = libraryFolder.path();
        dependencies.clock = clock;
        dependencies.scheduler = scheduler;
        dependencies.settings = settings;
        dependencies.spotlight = std::make_shared<RecordingSpotlightIndex>();
        dependencies.organizeRuns = OrganizeRuns::standard(model);
        dependencies.browserSources =
            BrowserSources::standard(BrowserDiscovery::Locations::under(home.path()), FileTree::system());
        dependencies.workspace = std::make_shared<RecordingWorkspace>();
        dependencies.pasteboard = std::make_shared<MemoryPasteboard>();
        dependencies.pageTitle = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        http->script = [](const HttpRequest& request) -> std::optional<HttpResult> {
            return ScriptedHttpClient::response(request.url.host() == QLatin1String("www.booking.com") ? 404
                                                                                                       : 200);
        };
        dependencies.linkChecker = std::make_shared<LinkChecker>(http, clock);
        store = std::make_unique<LibraryStore>(false, std::move(dependencies));
        QObject::connect(store.get(), &LibraryStore::saveFinished,
                         [this](bool written) { saves += written ? 1 : 0; });
        bool loaded = false;
        const QMetaObject::Connection connection =
            QObject::connect(store.get(), &LibraryStore::loadFinished, [&loaded] { loaded = true; });
        window = std::make_unique<LibraryWindow>(*store, panels);
        window->endApplication = [this] { ++quits; };
        window->resize(1180, 760);
        window->show();
        ASSERT_EQ(content().currentContent(), static_cast<QWidget*>(content().backdrop()));
        ASSERT_TRUE(runUntil([&loaded] { return loaded; }, realWork));
        QObject::disconnect(connection);
    }

    void quit()
    {
        window.reset();
        store.reset(); // writes a save still waiting
    }

    ContentView& content() const { return *window->contentView(); }
    QAction* menuCommand(CommandState::Command command) const { return window->commands()->action(command); }

    // Runs the event loop until the import and the organize run it started have ended.
    bool finishWork() const
    {
        return runUntil([this] { return !store->isImporting() && !store->isOrganizing(); }, realWork);
    }

    // Lets the save the last change scheduled run, and waits until it is on disk.
    bool save()
    {
        const int before = saves;
        scheduler->advance(400ms);
        return runUntil([&] { return saves > before; }, realWork);
    }

    std::optional<LibrarySnapshot> libraryOnDisk() const
    {
        return LibraryFile::decode(libraryFolder.read(Persistence::libraryFileName));
    }

    // The cards the window shows for the current sidebar item.
    int cardsShown() const
    {
        BookmarkCollectionView* pane = window->pane();
        return pane->currentContent() == pane->grid() ? pane->grid()->gridModel().rowCount() : 0;
    }

    // The toolbar's "Import" menu entry that asks for a bookmark file.
    QAction* importFromFileAction() const
    {
        for (QToolButton* button : window->findChildren<QToolButton*>())
            if (button->accessibleName() == QLatin1String("Import") && button->menu())
                for (QAction* action : button->menu()->actions())
                    if (action->text() == QStringLiteral("From a File…"))
                        return action;
        return nullptr;
    }
};

TEST(FirstRun, ImportsOrganizesSavesAndFindsTheSameLibraryAfterARestart)
{
    Application app;
    app.home.write(".config/chromium/Default/Bookmarks", FakeHome::chromiumBookmarks(chromiumLinks));
    app.home.firefoxPlaces(".mozilla/firefox/x7k2m9qa.default-release/places.sqlite", firefoxLinks);
    const QString exported = app.home.write("bookmarks.html", FakeHome::bookmarkHTML(fileLinks));
    const QSet<QString> addresses = expectedAddresses({chromiumLinks, firefoxLinks, fileLinks});
    ASSERT_NO_FATAL_FAILURE(app.launch());

    // The welcome screen lists both browsers, switched on, and counts what they would bring.
    ASSERT_EQ(app.content().currentContent(), static_cast<QWidget*>(app.content().welcome()));
    SourcePicker* picker = app.content().welcome()->picker();
    QStringList rows;
    for (ToggleSwitch* toggle : picker->findChildren<ToggleSwitch*>()) {
        rows.append(toggle->accessibleName());
        EXPECT_TRUE(toggle->isChecked());
    }
    rows.sort();
    EXPECT_EQ(rows,
              QStringList({QStringLiteral("Chromium"), QStringLiteral("Firefox \u00B7 default-release")}));
    EXPECT_EQ(picker->primaryButton()->text(), QStringLiteral("Import && Organize 9"));

    // The organize run covers the window while it designs the categories.
    bool overlayShown = false;
    QObject::connect(app.store.get(), &LibraryStore::progressChanged, app.window.get(),
                     [&] { overlayShown = overlayShown || app.content().overlay() != nullptr; });
    // The stores may be read before the import awaits them, so the import can end within the click.
    bool importing = false;
    QObject::connect(app.store.get(), &LibraryStore::isImportingChanged, app.window.get(),
                     [&] { importing = importing || app.store->isImporting(); });
    QTest::mouseClick(picker->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(app.finishWork());
    EXPECT_TRUE(importing);
    EXPECT_TRUE(overlayShown);
    EXPECT_EQ(app.content().overlay(), nullptr);
    EXPECT_EQ(app.store->organizedBy(), std::optional<QString>(HeuristicOrganizer::engineName));
    EXPECT_EQ(app.store->bookmarks().size(), 9);
    EXPECT_EQ(app.store->unsortedCount(), 0);
    EXPECT_EQ(app.content().currentContent(), app.content().library());
    EXPECT_EQ(app.cardsShown(), 9);
    const Bookmark* shared =
        withAddress(app.store->bookmarks(), QStringLiteral("https://shared.example.org/both"));
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->sources.contains(BrowserKind::chromium));
    EXPECT_TRUE(shared->sources.contains(BrowserKind::firefox));

    // The exported file comes in through the import panel and is sorted into the categories.
    QAction* fromFile = app.importFromFileAction();
    ASSERT_NE(fromFile, nullptr);
    app.panels->filesToOpen = {exported};
    bool pillShown = false;
    QObject::connect(app.store.get(), &LibraryStore::progressChanged, app.window.get(),
                     [&] { pillShown = pillShown || app.content().pill() != nullptr; });
    importing = false;
    fromFile->trigger();
    ASSERT_TRUE(app.finishWork());
    EXPECT_TRUE(importing);
    EXPECT_TRUE(pillShown);
    EXPECT_EQ(app.content().pill(), nullptr);
    EXPECT_EQ(app.cardsShown(), addresses.size());
    const Bookmark* fromTwo =
        withAddress(app.store->bookmarks(), QStringLiteral("https://github.com/qt/qtbase"));
    ASSERT_NE(fromTwo, nullptr);
    EXPECT_TRUE(fromTwo->sources.contains(BrowserKind::file));

    ASSERT_TRUE(app.save());
    std::optional<LibrarySnapshot> written = app.libraryOnDisk();
    ASSERT_TRUE(written.has_value());
    expectEveryBookmarkOnceInACategory(*written, addresses);
    EXPECT_EQ(written->bookmarks, app.store->bookmarks());
    EXPECT_EQ(written->categories, app.store->categories());

    // Find puts the keys in the search field, which narrows the cards; Quick Open is asked for.
    using CommandState::Command;
    app.menuCommand(Command::find)->trigger();
    QLineEdit* search = app.window->libraryView()->searchField();
    EXPECT_TRUE(search->hasFocus());
    QTest::keyClicks(search, QStringLiteral("pancakes"));
    EXPECT_EQ(app.cardsShown(), 1);
    search->clear();
    EXPECT_EQ(app.cardsShown(), addresses.size());
    app.menuCommand(Command::quickOpen)->trigger();
    EXPECT_TRUE(app.store->isQuickOpenPresented());
    app.store->setQuickOpenPresented(false);

    // The whole library's links are checked: the one site that is gone is marked broken.
    app.menuCommand(Command::checkForBrokenLinks)->trigger();
    ASSERT_TRUE(runUntil([&] { return !app.store->isCheckingLinks(); }, realWork));
    QStringList broken;
    for (const Bookmark& bookmark : app.store->bookmarks()) {
        EXPECT_TRUE(bookmark.linkCheck.has_value());
        if (bookmark.linkCheck && bookmark.linkCheck->broken)
            broken.append(bookmark.url.absoluteString());
    }
    EXPECT_EQ(broken, QStringList{QStringLiteral("https://www.booking.com/")});

    // Export writes every bookmark into the file chosen.
    app.panels->saveLocation = app.home.path() + QStringLiteral("/export.html");
    app.menuCommand(Command::exportOrganizedBookmarks)->trigger();
    // Written off the main thread, and in place at once when it is there.
    ASSERT_TRUE(runUntil([&app] { return QFile::exists(*app.panels->saveLocation); }));
    QFile exportFile(*app.panels->saveLocation);
    ASSERT_TRUE(exportFile.open(QIODevice::ReadOnly));
    const QString exportedText = QString::fromUtf8(exportFile.readAll());
    for (const QString& address : addresses)
        EXPECT_TRUE(exportedText.contains(address)) << address.toStdString();

    // Quit from the menu with the link results still waiting in the save delay: they are written.
    app.menuCommand(Command::quit)->trigger();
    EXPECT_EQ(app.quits, 1);
    const std::optional<LibrarySnapshot> atQuit = app.libraryOnDisk();
    ASSERT_TRUE(atQuit.has_value());
    EXPECT_EQ(atQuit->bookmarks, app.store->bookmarks());
    written = atQuit;

    // A restart shows the same library, without the welcome screen and without importing again.
    app.quit();
    ASSERT_NO_FATAL_FAILURE(app.launch());
    EXPECT_EQ(app.store->bookmarks(), written->bookmarks);
    EXPECT_EQ(app.store->categories(), written->categories);
    EXPECT_EQ(app.store->organizedBy(), written->organizedBy);
    EXPECT_EQ(app.content().currentContent(), app.content().library());
    EXPECT_EQ(app.content().welcome(), nullptr);
    EXPECT_EQ(app.cardsShown(), addresses.size());
    EXPECT_EQ(app.store->syncedSources().size(), 2); // both browsers, watched for changes
}

TEST(FirstRun, WithoutBrowsersABookmarkFileIsImportedAndOrganizedFromTheWelcomeScreen)
{
    Application app;
    const QString exported = app.home.write("Downloads/bookmarks.html", FakeHome::bookmarkHTML(fileLinks));
    ASSERT_NO_FATAL_FAILURE(app.launch());
    ASSERT_EQ(app.content().currentContent(), static_cast<QWidget*>(app.content().welcome()));
    SourcePicker* picker = app.content().welcome()->picker();
    EXPECT_FALSE(picker->primaryButton()->isEnabled());

    app.panels->filesToOpen = {exported};
    QTest::mouseClick(picker->importFileButton(), Qt::LeftButton);
    ASSERT_TRUE(app.finishWork());
    EXPECT_EQ(app.content().currentContent(), app.content().library());
    EXPECT_EQ(app.cardsShown(), fileLinks.size());

    ASSERT_TRUE(app.save());
    const std::optional<LibrarySnapshot> written = app.libraryOnDisk();
    ASSERT_TRUE(written.has_value());
    expectEveryBookmarkOnceInACategory(*written, expectedAddresses({fileLinks}));
}

} // namespace
