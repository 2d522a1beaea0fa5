/*
 * Drives the global hot key against a fake backend, fake windows, in-memory settings and a clock
 * moved by hand. apply() brings the key's registration in line with the settings. A press then
 * activates the application, raises a main window or goes through the window menu, and ends in the
 * pressed signal, which the fixture counts.
 */
#include "platform/core/GlobalHotKey.h"
#include "platform/core/Settings.h"
#include "platform/testing/FakeHotKeyBackend.h"
#include "platform/testing/ManualScheduler.h"
#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Members are built in the order they are declared, so the fakes have to stand above hotKey, which
// takes them in its initialiser. They are destroyed in reverse, so hotKey goes first.
struct HotKeyFixture {
    std::shared_ptr<FakeHotKeyBackend> backend = std::make_shared<FakeHotKeyBackend>();
    std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
    std::shared_ptr<Settings> settings = Settings::inMemory();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    GlobalHotKey hotKey{backend, windows, settings, scheduler};
    int presses = 0;

    HotKeyFixture()
    {
        QObject::connect(&hotKey, &GlobalHotKey::pressed, [this] { ++presses; });
    }
};

} // namespace

TEST(GlobalHotKey, RegistersOnceHoweverOftenItIsApplied)
{
    HotKeyFixture f;
    f.hotKey.apply();
    f.hotKey.apply();
    EXPECT_EQ(f.backend->handlersInstalled, 1);
    EXPECT_EQ(f.backend->live.size(), 1);
    ASSERT_FALSE(f.backend->registrations.isEmpty());
    // A reference into the list, used only before the next apply(), which may add an entry and
    // move the storage.
    const auto& registration = f.backend->registrations.first();
    EXPECT_EQ(registration.keyCode, 11u);
    EXPECT_EQ(registration.modifiers, 0x900u);
    EXPECT_EQ(registration.signature, 0x5457484Bu);
    EXPECT_EQ(registration.id, 1u);

    f.settings->setBoolean(GlobalHotKey::enabledKey, false);
    f.hotKey.apply();
    EXPECT_TRUE(f.backend->live.isEmpty());
    EXPECT_FALSE(f.hotKey.isRegistered());

    f.settings->setString(GlobalHotKey::enabledKey, "off"); // not a Boolean: on
    f.hotKey.apply();
    EXPECT_EQ(f.backend->live.size(), 1);
    EXPECT_EQ(f.backend->handlersInstalled, 1);
}

TEST(GlobalHotKey, ARefusedKeyFailsSilentlyAndIsTriedAgain)
{
    HotKeyFixture f;
    f.backend->refuse = true;
    f.hotKey.apply();
    EXPECT_FALSE(f.hotKey.isRegistered());
    // Only the key was refused. The handler is in place already, and the retry below does not
    // install a second one.
    EXPECT_EQ(f.backend->handlersInstalled, 1);
    f.backend->refuse = false;
    f.hotKey.apply();
    EXPECT_TRUE(f.hotKey.isRegistered());
    EXPECT_EQ(f.backend->handlersInstalled, 1);
}

TEST(GlobalHotKey, APressRaisesTheFirstMainWindowAndAnnouncesAtOnce)
{
    HotKeyFixture f;
    // Window 1 is visible but not a main window, and 2 is closed. Window 3 is minimised, which
    // still counts as open, so it is raised before the visible window 4.
    f.windows->scripted = {{"settings", true, false, 1},
                           {"main-hidden", false, false, 2},
                           {"mainWindow", false, true, 3},
                           {"main", true, false, 4}};
    f.hotKey.apply();
    f.backend->press(); // the press is handled when the main thread is next free
    EXPECT_EQ(f.presses, 0);
    ASSERT_TRUE(runUntil([&] { return f.presses == 1; }));
    EXPECT_EQ(f.windows->log, (QStringList{"activate", "raise 3"}));
}

TEST(GlobalHotKey, WithTheMainWindowClosedTheWindowMenuReopensItAndTheAnnouncementFollows)
{
    // A missing menu item changes nothing here: the menu is tried and the announcement still
    // follows.
    for (bool menuItem : {true, false}) {
        HotKeyFixture f;
        f.windows->hasMenuItem = menuItem;
        f.windows->scripted = {{"main", false, false, 1}}; // neither visible nor minimised: closed
        f.hotKey.handlePress();
        EXPECT_EQ(f.windows->log, (QStringList{"activate", "menu Tidewell"}));
        // 399 ms and then 1 ms pin the wait to 400 ms: an earlier signal fails the first check, a
        // later one the second.
        f.scheduler->advance(399ms);
        EXPECT_EQ(f.presses, 0);
        f.scheduler->advance(1ms);
        EXPECT_EQ(f.presses, 1);
    }
}
