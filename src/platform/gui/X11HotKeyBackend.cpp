/*
 * Registers system-wide keys by grabbing them on the X root window and reports presses through
 * Qt's native event filter. Registration turns a key code into an X symbol, then into the
 * keyboard's own key code, and grabs that under four lock states. The list of held grabs links the
 * two halves: the filter calls the one shared handler only for a press that matches an entry.
 * Presses are seen only once a handler has been installed while the application object exists.
 */
#include "platform/gui/X11HotKeyBackend.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace {

constexpr quint16 capsLock = XCB_MOD_MASK_LOCK;
constexpr quint16 numLock = XCB_MOD_MASK_2;
// A grab matches the modifier state exactly, so each lock state needs a grab of its own. Num Lock
// sits on Mod2 by the usual convention.
constexpr std::array<quint16, 4> lockVariants{0, capsLock, numLock, capsLock | numLock};

xcb_connection_t* connection()
{
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    // The interface is null when Qt runs on another platform than X11, and registration then gives
    // nullopt.
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The first key code that produces the symbol, from the server's keyboard mapping.
std::optional<quint8> keycodeFor(xcb_connection_t* c, quint32 symbol)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr);
    if (!mapping)
        return std::nullopt;
    std::optional<quint8> found;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perKey = mapping->keysyms_per_keycode;
    // The mapping is a flat table with perKey symbols for each key. With a least key code of 8 and
    // 7 symbols per key, row 48 starts at index 336 and stands for key code 56.
    for (int key = 0; key < count && !found; ++key)
        for (int level = 0; level < perKey; ++level)
            if (symbols[key * perKey + level] == symbol) {
                found = quint8(setup->min_keycode + key);
                break;
            }
    // The reply is allocated by xcb and owned here, so the search leaves its loops by `found` and
    // not by returning.
    std::free(mapping);
    return found;
}

} // namespace

X11HotKeyBackend::X11HotKeyBackend() = default;

X11HotKeyBackend::~X11HotKeyBackend()
{
    if (m_filtering && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

quint16 X11HotKeyBackend::x11Modifiers(quint32 modifiers)
{
    quint16 mask = 0;
    // Command and Control give the same bit, so two hot keys that differ only in these ask for the
    // same grab.
    if (modifiers & (commandKey | controlKey))
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & optionKey)
        mask |= XCB_MOD_MASK_1; // Alt
    if (modifiers & shiftKey)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

quint32 X11HotKeyBackend::keySymbol(quint32 keyCode)
{
    switch (keyCode) {
    case 11:
        return 0x62; // XK_b
    default:
        return 0;
    }
}

void X11HotKeyBackend::installPressHandler(std::function<void()> onPress)
{
    m_onPress = std::move(onPress);
    // A later call replaces the handler but adds no second filter; the flag also tells the
    // destructor whether there is one to remove.
    if (!m_filtering && qGuiApp) {
        qGuiApp->installNativeEventFilter(this);
        m_filtering = true;
    }
}

std::optional<quintptr> X11HotKeyBackend::registerHotKey(quint32 keyCode, quint32 modifiers, quint32, quint32)
{
    xcb_connection_t* c = connection();
    const quint32 symbol = keySymbol(keyCode);
    if (!c || symbol == 0)
        return std::nullopt;
    const xcb_window_t root = rootWindow(c);
    const std::optional<quint8> keycode = keycodeFor(c, symbol);
    if (root == XCB_WINDOW_NONE || !keycode)
        return std::nullopt;

    // Refs start at 1, and a refused grab uses up its number, so none is given out twice.
    const Grab grab{++m_nextRef, *keycode, x11Modifiers(modifiers)};
    // Ctrl (4) and Alt (8) make 12, which is grabbed as 12, 14, 28 and 30. Each request is checked
    // before the next, so a refusal is known before the grab is listed.
    for (quint16 variant : lockVariants) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            c, 1, root, grab.modifiers | variant, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            // Another program holds the key (BadAccess): take none of the variants.
            std::free(error);
            ungrab(grab);
            return std::nullopt;
        }
    }
    m_grabs.append(grab);
    return grab.ref;
}

void X11HotKeyBackend::ungrab(const Grab& grab)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_window_t root = rootWindow(c);
    for (quint16 variant : lockVariants)
        xcb_ungrab_key(c, grab.keycode, root, grab.modifiers | variant);
    // Ungrab requests wait in xcb's buffer and have no reply to force them out, so the flush sends
    // them now.
    xcb_flush(c);
}

void X11HotKeyBackend::unregisterHotKey(quintptr ref)
{
    for (qsizetype i = 0; i < m_grabs.size(); ++i)
        if (m_grabs[i].ref == ref) {
            ungrab(m_grabs.takeAt(i));
            return;
        }
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_onPress)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client; without it the rest is the event type.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Drops the lock bits and the mouse button bits above 0xFF: Ctrl+Alt with both locks on is 30
    // and becomes 12, the value kept in the grab.
    const quint16 state = press->state & ~(capsLock | numLock) & 0xFF;
    for (const Grab& grab : m_grabs)
        if (press->detail == grab.keycode && state == grab.modifiers) {
            m_onPress();
            // Returning true ends the event's handling here. Leaving at once also means the loop
            // does not go on over m_grabs, which the handler may have changed.
            return true;
        }
    return false;
}
