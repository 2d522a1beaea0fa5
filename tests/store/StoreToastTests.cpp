/*
 * Follows toasts through their life: how long they show, what replaces them, what running their
 * action does, and when the first-run tip may appear. Time passes only when a test advances the
 * fixture's scheduler, so limits can be checked to the millisecond. The tip's "already shown" flag
 * lives in the fixture's settings.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The base is built first, so makeStore finds its members ready, and the store is destroyed before
// them.
struct ToastFixture : StoreFixture {
    std::unique_ptr<LibraryStore> store = makeStore(true);
};

} // namespace

TEST(StoreToasts, DismissAfterTheirOwnTime)
{
    struct Case {
        std::optional<QString> action;
        std::chrono::milliseconds shown;
    };
    for (const Case& c : {Case{std::nullopt, 2600ms}, Case{QStringLiteral("Undo"), 6000ms}}) {
        ToastFixture f;
        f.store->showToast("trash", "Bookmark removed", c.action); // the time follows the title alone
        ASSERT_TRUE(f.store->toast());
        EXPECT_EQ(f.store->toast()->actionTitle, c.action);
        // Stops one millisecond short, so the next step pins the exact end: a plain toast still
        // shows at 2599 ms and is gone at 2600.
        f.scheduler->advance(c.shown - 1ms);
        EXPECT_TRUE(f.store->toast());
        f.scheduler->advance(1ms);
        EXPECT_FALSE(f.store->toast());
    }
}

TEST(StoreToasts, ANewerToastReplacesTheOlderOneAndGetsItsFullTime)
{
    ToastFixture f;
    int ran = 0;
    f.store->showToast("trash", "Bookmark removed", QStringLiteral("Undo"), [&] { ++ran; });
    f.scheduler->advance(1s);
    // Shown at 1 s for 2.6 s, this toast ends at 3.6 s; the first one's action title would have
    // kept it until 6 s.
    f.store->showToast("doc.on.doc", "Link copied");
    EXPECT_EQ(f.store->toast()->message, "Link copied");

    f.scheduler->advance(2599ms); // 3.6 s after the first: its timer found another toast
    EXPECT_EQ(f.store->toast()->message, "Link copied");
    f.scheduler->advance(1ms);
    EXPECT_FALSE(f.store->toast());

    f.store->runToastAction(); // the first toast's action went with it
    EXPECT_EQ(ran, 0);
}

TEST(StoreToasts, RunningTheActionClearsTheToastFirst)
{
    ToastFixture f;
    // The action shows a toast itself, so clearing after the action instead of before it would
    // wipe out "Restored".
    f.store->showToast("trash", "Bookmark removed", QStringLiteral("Undo"),
                       [&] { f.store->showToast("arrow.uturn.backward", "Restored"); });
    f.store->runToastAction();
    ASSERT_TRUE(f.store->toast()); // the toast the action showed stays, with its own timer
    EXPECT_EQ(f.store->toast()->message, "Restored");
    EXPECT_FALSE(f.store->hasToastAction());
    f.scheduler->advance(2600ms);
    EXPECT_FALSE(f.store->toast());

    f.store->showToast("doc.on.doc", "Link copied");
    f.store->runToastAction(); // no action: only clears
    EXPECT_FALSE(f.store->toast());
}

TEST(StoreToasts, TheFirstRunTipReplacesAPlainToastOnceAndOpensTheTips)
{
    ToastFixture f;
    f.store = f.makeStore(false);
    f.store->showToast("sparkles", "Organized 40 bookmarks");
    f.store->showFirstRunTipLater();
    // The flag is set when the tip is scheduled, before it appears.
    EXPECT_EQ(f.settings->boolean(LibraryStore::shownFirstRunTipKey), true);

    f.scheduler->advance(3s);
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->symbol, "lightbulb");
    EXPECT_EQ(
        f.store->toast()->message,
        "Tip: move a bookmark and Tidewell learns the site. Ctrl+Alt+B finds any bookmark from any app.");
    EXPECT_EQ(f.store->toast()->actionTitle, QStringLiteral("More Tips"));

    f.store->runToastAction();
    EXPECT_EQ(f.store->tipsRequests(), 1);

    // The flag is still set, so this call brings no second tip.
    f.store->showFirstRunTipLater(); // once per user
    f.scheduler->advance(10s);
    EXPECT_FALSE(f.store->toast());
}

TEST(StoreToasts, TheFirstRunTipWaitsWhileAToastWithAnActionShows)
{
    ToastFixture f;
    f.store = f.makeStore(false);
    f.store->showFirstRunTipLater();
    f.scheduler->advance(1s);
    f.store->showToast("sparkles", "Reorganized", QStringLiteral("Undo"));
    f.scheduler->advance(2s);
    EXPECT_EQ(f.store->toast()->message, "Reorganized");
    // Holding the tip back takes the flag back too; otherwise the user would never be offered it
    // again.
    EXPECT_EQ(f.settings->boolean(LibraryStore::shownFirstRunTipKey), false);

    // Ten seconds outlast the 6 s of a toast with an action, so nothing blocks the tip this time.
    f.scheduler->advance(10s);
    f.store->showFirstRunTipLater(); // the next finished run offers it again
    f.scheduler->advance(3s);
    EXPECT_EQ(f.store->toast()->symbol, "lightbulb");
}
