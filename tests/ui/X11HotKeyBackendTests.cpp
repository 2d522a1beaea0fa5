/*
 * Checks the translation of key codes and modifier bits to X11 values, and how hot keys behave
 * when registration is refused.
 */
#include "platform/gui/X11HotKeyBackend.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

TEST(X11HotKeyBackend, OptionCommandBBecomesCtrlAltB)
{
    // 0x62 is the Latin letter b, whose X11 key symbol equals its ASCII code; a code without a
    // mapping gives 0.
    EXPECT_EQ(X11HotKeyBackend::keySymbol(11), 0x62u);
    EXPECT_EQ(X11HotKeyBackend::keySymbol(12), 0u);
    // 0x900 holds two bits, 0x800 and 0x100, which together become Control and Mod1, usually Alt.
    EXPECT_EQ(X11HotKeyBackend::x11Modifiers(0x900), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    EXPECT_EQ(X11HotKeyBackend::x11Modifiers(0x200), XCB_MOD_MASK_SHIFT);
}

TEST(X11HotKeyBackend, WithoutAnX11DisplayRegistrationIsRefused)
{
    X11HotKeyBackend backend; // the tests run offscreen
    backend.installPressHandler([] {});
    EXPECT_FALSE(backend.registerHotKey(11, 0x900, 0x5457484B, 1).has_value());
    backend.unregisterHotKey(1); // unknown: nothing happens
}

#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/gui/PlatformServices.h"

#include <QWidget>

TEST(PlatformServices, TheHotKeyRaisesTheMainWidgetOrReopensIt)
{
    bool reopened = false;
    auto hotKey = PlatformServices::makeGlobalHotKey(Settings::inMemory(), Scheduler::timers(),
                                                     [&] { reopened = true; });
    hotKey->apply(); // refused offscreen, silently
    EXPECT_FALSE(hotKey->isRegistered());

    hotKey->handlePress(); // no main window: the reopen action runs
    EXPECT_TRUE(reopened);

    QWidget main;
    // The hot key is given no pointer to this widget, so the name is set before the press.
    main.setObjectName("mainWindow");
    main.showMinimized();
    int presses = 0;
    QObject::connect(hotKey.get(), &GlobalHotKey::pressed, [&] { ++presses; });
    // Reset, since the first press left it true and would hide a wrong reopening.
    reopened = false;
    hotKey->handlePress();
    EXPECT_FALSE(reopened);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(main.isMinimized());
}
