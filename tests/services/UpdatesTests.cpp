/*
 * Checks Updates as a layer over an updater that may be absent: without one, queries answer false
 * or empty and commands have no effect; with one, calls are passed on and its reports decide
 * whether checking is possible. Those reports come in through the event loop, so the second test
 * waits for them with runUntil.
 */
#include "platform/testing/FakeUpdater.h"
#include "services/Updates.h"
#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

TEST(Updates, WithoutAFrameworkNothingCanBeChecked)
{
    Updates updates(nullptr);
    EXPECT_FALSE(updates.hasUpdater());
    EXPECT_FALSE(updates.canCheck());
    EXPECT_FALSE(updates.automaticChecks());
    updates.setAutomaticChecks(true);
    EXPECT_FALSE(updates.automaticChecks());
    EXPECT_FALSE(updates.lastCheck().has_value());
    updates.checkNow();                           // nothing happens
    EXPECT_FALSE(Updates::shared().hasUpdater()); // Linux has no update framework
    EXPECT_EQ(Updates::checkCommandTitle, QStringLiteral("Check for Updates\u2026"));
}

TEST(Updates, CanCheckFollowsTheUpdaterFromAnyThread)
{
    auto backend = std::make_unique<FakeUpdater>();
    // Ownership moves into updates below; this pointer stays usable only as long as updates lives.
    FakeUpdater* updater = backend.get();
    updater->canCheck = true;
    updater->last = QDateTime(QDate(2025, 2, 1), QTime(9, 0), Qt::UTC);
    Updates updates(std::move(backend));
    int changes = 0;
    QObject::connect(&updates, &Updates::canCheckChanged, [&] { ++changes; });
    EXPECT_FALSE(updates.canCheck()); // until the first report arrives
    ASSERT_TRUE(runUntil([&] { return updates.canCheck(); }));
    updater->report(false);
    ASSERT_TRUE(runUntil([&] { return !updates.canCheck(); }));
    updater->report(false); // the same value again: no announcement
    QCoreApplication::processEvents();
    // One for the first report turning the value true, one for the change back to false.
    EXPECT_EQ(changes, 2);

    updates.checkNow();
    EXPECT_EQ(updater->checks, 1);
    updates.setAutomaticChecks(false);
    EXPECT_FALSE(updates.automaticChecks());
    EXPECT_EQ(updates.lastCheck(), updater->last);
}
