/*
 * Asks an X11 window manager, through XCB on Qt's own connection, to change a window's EWMH state
 * or its window type. Each public function first takes the connection only when Qt runs on the xcb
 * platform and the widget already has a native window, then interns the atoms it needs by name. It
 * then either sends a _NET_WM_STATE client message to the root window or replaces the window's
 * _NET_WM_WINDOW_TYPE property, and flushes so the request leaves at once. The window type is set
 * only after the running window manager's name has been read through the EWMH check window.
 */
#include "X11WindowState.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t* x11Connection()
{
    // Under any other platform plugin there is no X connection, so both public functions return
    // without doing anything.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The call blocks for the server's reply. With only_if_exists 0 the atom is created when missing.
// A failed request gives XCB_ATOM_NONE. The reply is allocated by XCB and released with free,
// which also accepts a null reply.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The name the running window manager gives itself (EWMH _NET_SUPPORTING_WM_CHECK), or "".
QByteArray windowManagerName(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Reads the first WINDOW value of a property. An absent or too short property gives
    // XCB_WINDOW_NONE.
    const auto window = [connection](xcb_window_t on, xcb_atom_t property) -> xcb_window_t {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, on, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t result = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t)))
            result = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
        return result;
    };
    // The root's check property names a child window, and the window manager puts its own name on
    // that child.
    const xcb_window_t check = window(screen->root, atom(connection, "_NET_SUPPORTING_WM_CHECK"));
    if (check == XCB_WINDOW_NONE)
        return {};
    // The length is counted in 32-bit units, so 64 reads at most 256 bytes of the name. Any type
    // is taken because the name is not necessarily typed STRING.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, check, atom(connection, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr);
    QByteArray name;
    if (reply)
        name =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    return name;
}
} // namespace

namespace X11WindowState {

void change(QWidget* window, bool add, const char* first, const char* second)
{
    xcb_connection_t* connection = x11Connection();
    // A widget without a window handle is left alone, so winId below never creates a native window
    // here.
    if (!connection || !window->windowHandle())
        return;
    // Zero-initialised, so data32[4] and any unused fields go out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom(connection, "_NET_WM_STATE");
    // In EWMH 1 adds the states and 0 removes them.
    event.data.data32[0] = add ? 1 : 0;
    event.data.data32[1] = atom(connection, first);
    // 0 in the second slot means there is no second state.
    event.data.data32[2] = second ? atom(connection, second) : 0;
    event.data.data32[3] = 1; // a normal application asks
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // EWMH wants the message on the root window with these two masks so the window manager
    // receives it. Propagate is 0.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

void setNoMinimiseType(QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window->windowHandle())
        return;
    // The name is compared byte for byte, so under any other window manager the types are left as
    // they are.
    if (windowManagerName(connection) != "Openbox")
        return;
    // Two types in order of preference, for a window manager that uses the first one it knows.
    const xcb_atom_t types[] = {atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
    // Format 32 with 2 elements replaces whatever types the window had.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                        atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 2, types);
    xcb_flush(connection);
}

} // namespace X11WindowState
