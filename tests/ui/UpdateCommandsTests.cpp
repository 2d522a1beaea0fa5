/*
 * Drives the check action through a fake updater: the action follows the availability the updater
 * reports, and one trigger starts one check.
 */
#include "platform/testing/FakeUpdater.h"
#include "services/Updates.h"
#include "support/AsyncTestSupport.h"
#include "ui/UpdateCommands.h"

#include <QAction>

#include <gtest/gtest.h>

TEST(UpdateCommands, TheCommandIsEnabledOnlyWhileACheckCanStart)
{
    auto backend = std::make_unique<FakeUpdater>();
    // `backend` is empty after the move below, so this pointer is kept to steer the updater that
    // `updates` now owns.
    FakeUpdater* updater = backend.get();
    Updates updates(std::move(backend));
    QObject owner;
    QAction* action = UpdateCommands::makeCheckAction(updates, &owner);
    EXPECT_EQ(action->text(), QStringLiteral("Check for Updates\u2026"));
    EXPECT_FALSE(action->isEnabled());
    updater->report(true);
    ASSERT_TRUE(runUntil([&] { return action->isEnabled(); }));
    action->trigger();
    EXPECT_EQ(updater->checks, 1);
    updater->report(false);
    ASSERT_TRUE(runUntil([&] { return !action->isEnabled(); }));

    Updates none(nullptr);
    EXPECT_FALSE(UpdateCommands::makeCheckAction(none, &owner)->isEnabled());
}
