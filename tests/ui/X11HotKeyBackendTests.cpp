#include "platform/gui/X11HotKeyBackend.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

TEST(X11HotKeyBackend, OptionCommandBBecomesCtrlAltB)
{
    EXPECT_EQ(X11HotKeyBackend::keySymbol(11), 0x62u);
    EXPECT_EQ(X11HotKeyBackend::keySymbol(12), 0u);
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
