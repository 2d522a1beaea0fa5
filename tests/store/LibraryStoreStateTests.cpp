/*
 * Checks how a LibraryStore holds its state: its starting values, which setters announce only a
 * real change and which announce each write, and how the library version and the stored sort order
 * follow assignments. A test makes the store from a StoreFixture, attaches counters to its signals
 * and then assigns values; a counter has to be attached before the assignment it measures. The
 * remaining tests cover the sidebar items, the texts of sheets and sort orders, and the
 * environment variable that marks a preview process.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Counts the announcements of one signal.
template <typename Signal> std::shared_ptr<int> countSignal(LibraryStore& store, Signal signal)
{
    // The count is shared because the connection's lambda outlives this call; the caller reads the
    // same integer the lambda raises. The store is also the context object, so the connection ends
    // with it.
    auto count = std::make_shared<int>(0);
    QObject::connect(&store, signal, &store, [count] { ++*count; });
    return count;
}

} // namespace

TEST(LibraryStoreState, StartsEmptyWithEverythingSelected)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    EXPECT_EQ(store->selection(), SidebarItem::all());
    EXPECT_FALSE(store->presentedSheet());
    EXPECT_EQ(store->searchFocusRequests(), 0);
    EXPECT_EQ(store->tipsRequests(), 0);
    EXPECT_EQ(store->libraryVersion(), 0u);
    EXPECT_EQ(store->sortOrder(), SortOrder::imported);
    EXPECT_FALSE(store->hasLoaded());
    EXPECT_FALSE(store->toast());
    EXPECT_EQ(store->progress(), OrganizeProgress());
}

TEST(LibraryStoreState, AnAssignmentAnnouncesOnlyWhenTheValueDiffers)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    const QUuid id = QUuid::createUuid();
    const QList<BookmarkCategory> categories = {makeCategory("News")};
    const TaskHandle task = TaskHandle::create();

    // assignNew must produce the same value on each call, since the second call has to stay
    // silent; an id created inside a lambda would differ each time and be announced twice.
    struct Case {
        const char* name;
        void (LibraryStore::*signal)();
        std::function<void(LibraryStore&)> assignNew;
    };
    const QList<Case> cases = {
        {"selection", &LibraryStore::selectionChanged,
         [&](LibraryStore& s) { s.setSelection(SidebarItem::tag("Rust")); }},
        {"search text", &LibraryStore::searchTextChanged, [](LibraryStore& s) { s.setSearchText("swift"); }},
        {"selected bookmarks", &LibraryStore::selectedBookmarksChanged,
         [&](LibraryStore& s) { s.setSelectedBookmarks({id}); }},
        {"keyboard focus", &LibraryStore::keyboardFocusChanged,
         [&](LibraryStore& s) { s.setKeyboardFocus(id); }},
        {"sheet", &LibraryStore::presentedSheetChanged,
         [](LibraryStore& s) { s.setPresentedSheet(LibraryStore::PresentedSheet::tags); }},
        {"quick open", &LibraryStore::isQuickOpenPresentedChanged,
         [](LibraryStore& s) { s.setQuickOpenPresented(true); }},
        {"categories", &LibraryStore::categoriesChanged,
         [&](LibraryStore& s) { s.setCategories(categories); }},
        {"deleted keys", &LibraryStore::deletedKeysChanged, [](LibraryStore& s) { s.setDeletedKeys({"k"}); }},
        {"progress", &LibraryStore::progressChanged,
         [](LibraryStore& s) {
             s.organizeRunState().setProgress(
                 OrganizeProgress{OrganizeProgress::Phase::designing, 0, 4, {}, {}});
         }},
        {"organize task", &LibraryStore::organizeTaskChanged,
         [&](LibraryStore& s) { s.organizeRunState().setOrganizeTask(task); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, but each gets its own counter starting at 0. The first
        // assignment takes it to 1 and the equal second one leaves it there.
        auto count = countSignal(*store, c.signal);
        c.assignNew(*store);
        EXPECT_EQ(*count, 1);
        c.assignNew(*store);
        EXPECT_EQ(*count, 1);
    }
}

TEST(LibraryStoreState, SomeFieldsAnnounceEveryAssignment)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    auto problems = countSignal(*store, &LibraryStore::loadProblemChanged);
    auto arrangements = countSignal(*store, &LibraryStore::previousArrangementChanged);
    auto actions = countSignal(*store, &LibraryStore::toastActionChanged);
    auto toasts = countSignal(*store, &LibraryStore::toastChanged);

    // Unlike the fields in the test above, these are announced even when the same value is
    // assigned again, so two equal assignments of nullopt give a count of 2.
    store->setLoadProblem(std::nullopt);
    store->setLoadProblem(std::nullopt);
    store->setPreviousArrangement(std::nullopt);
    store->setPreviousArrangement(std::nullopt);
    store->runToastAction(); // clears the action (announced) and the toast (already none: not)
    EXPECT_EQ(*problems, 2);
    EXPECT_EQ(*arrangements, 2);
    EXPECT_EQ(*actions, 1);
    EXPECT_EQ(*toasts, 0);
}

TEST(LibraryStoreState, EveryWriteOfTheBookmarksRaisesTheLibraryVersion)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    auto changes = countSignal(*store, &LibraryStore::bookmarksChanged);
    const QList<Bookmark> library = {makeBookmark("https://a.example/", "A")};

    // Version and signal part ways here: three writes take the version from 0 to 1, 2 and 3, while
    // the signal count goes 1, 1 and 2. A new version therefore does not prove that the list
    // changed.
    store->setBookmarks(library);
    EXPECT_EQ(*changes, 1);
    EXPECT_EQ(store->libraryVersion(), 1u);

    store->setBookmarks(library); // equal: silent, but still a write
    EXPECT_EQ(*changes, 1);
    EXPECT_EQ(store->libraryVersion(), 2u);

    store->updateBookmarks([](QList<Bookmark>& bookmarks) { bookmarks[0].title = "B"; });
    EXPECT_EQ(*changes, 2);
    EXPECT_EQ(store->libraryVersion(), 3u);
}

TEST(LibraryStoreState, SortOrderComesFromTheSettingsAndIsWrittenOnEveryAssignment)
{
    struct Case {
        std::optional<QString> stored;
        SortOrder expected;
    };
    // The texts have to match exactly: the capital in "Name" or the trailing space in "newest "
    // makes the stored text unknown, and the order falls back to imported, as with no setting at
    // all.
    const QList<Case> cases = {
        {std::nullopt, SortOrder::imported},   {"name", SortOrder::name},
        {"mostOpened", SortOrder::mostOpened}, {"Name", SortOrder::imported},
        {"newest ", SortOrder::imported},      {"site", SortOrder::site},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)").toStdString());
        StoreFixture fixture;
        if (c.stored)
            fixture.settings->setString(LibraryStore::sortOrderKey, *c.stored);
        auto store = fixture.makeStore(true);
        EXPECT_EQ(store->sortOrder(), c.expected);
        EXPECT_EQ(fixture.settings->string(LibraryStore::sortOrderKey), c.stored); // reading writes nothing
    }

    StoreFixture fixture;
    fixture.settings->setString(LibraryStore::sortOrderKey, "Name");
    auto store = fixture.makeStore(true); // preview mode writes the setting too
    auto changes = countSignal(*store, &LibraryStore::sortOrderChanged);
    // The unknown "Name" already reads as imported, so this assignment changes nothing and stays
    // silent, but it still replaces the stored text with "imported".
    store->setSortOrder(SortOrder::imported);
    EXPECT_EQ(*changes, 0);
    EXPECT_EQ(fixture.settings->string(LibraryStore::sortOrderKey), "imported");
    store->setSortOrder(SortOrder::mostOpened);
    EXPECT_EQ(*changes, 1);
    EXPECT_EQ(fixture.settings->string(LibraryStore::sortOrderKey), "mostOpened");
}

TEST(LibraryStoreState, CategoryLookup)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    BookmarkCategory news = makeCategory("News");
    // The copy keeps the id of news, so two categories answer to the same id and the lookup has to
    // choose one.
    BookmarkCategory twin = news;
    twin.name = "Twin";
    store->setCategories({makeCategory("Other"), news, twin});
    EXPECT_FALSE(store->category(std::nullopt));
    EXPECT_FALSE(store->category(QUuid::createUuid()));
    EXPECT_EQ(store->category(news.id)->name, "News"); // the first in sidebar order
}

TEST(SidebarItem, EqualityAndHashingFollowCaseAndPayload)
{
    const QUuid a = QUuid::createUuid();
    EXPECT_EQ(SidebarItem::category(a), SidebarItem::category(a));
    EXPECT_NE(SidebarItem::category(a), SidebarItem::category(QUuid::createUuid()));
    EXPECT_NE(SidebarItem::tag("swift"), SidebarItem::tag("Swift"));
    EXPECT_NE(SidebarItem::all(), SidebarItem::favorites());
    EXPECT_EQ(SidebarItem::source(BrowserKind::firefox), SidebarItem::source(BrowserKind::firefox));
    EXPECT_NE(SidebarItem::source(BrowserKind::firefox), SidebarItem::source(BrowserKind::safari));
    EXPECT_EQ(qHash(SidebarItem::tag("x"), 7), qHash(SidebarItem::tag("x"), 7));
    // The case position goes first into the hash, then the payload.
    EXPECT_EQ(qHash(SidebarItem::source(BrowserKind::chrome), 3),
              qHash(QStringLiteral("chrome"), qHash(6, 3)));
}

TEST(StoreNames, SheetsAndSortOrdersRoundTripTheirTexts)
{
    // Each text is parsed and turned back into text, which checks both directions at once. Parsing
    // is case-sensitive, so the capital in "Tags" and the lower-case o in "mostopened" give no
    // value.
    for (const char* text : {"importSources", "newCategory", "insights", "tags"})
        EXPECT_EQ(
            LibraryStore::rawValue(*LibraryStore::presentedSheetFromRawValue(QString::fromLatin1(text))),
            text);
    EXPECT_FALSE(LibraryStore::presentedSheetFromRawValue(u"Tags"));
    for (const char* text : {"imported", "name", "newest", "mostOpened", "site"})
        EXPECT_EQ(rawValue(*sortOrderFromRawValue(QString::fromLatin1(text))), text);
    EXPECT_FALSE(sortOrderFromRawValue(u"mostopened"));
}

TEST(LibraryStoreState, PreviewModeFollowsTheTestConfigurationVariable)
{
    const char* name = "XCTestConfigurationFilePath";
    // The variable belongs to the whole process, so its state is put back for later tests. The
    // value alone is not enough: qgetenv returns an empty array both for an unset variable and for
    // an empty one, which is why wasSet is kept too.
    const QByteArray saved = qgetenv(name);
    const bool wasSet = qEnvironmentVariableIsSet(name);
    qunsetenv(name);
    EXPECT_FALSE(LibraryStore::isPreviewProcess());
    qputenv(name, "");
    EXPECT_TRUE(LibraryStore::isPreviewProcess()); // present, even empty
    if (wasSet)
        qputenv(name, saved);
    else
        qunsetenv(name);
}
