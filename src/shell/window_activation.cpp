/*
 * Hands the launcher's token (XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID) to the desktop when
 * the window is activated or the start settles. On Wayland the work goes to
 * RequestWaylandActivation and EndWaylandLaunchFeedback. On X11 it goes over Qt's xcb connection.
 * There the token is written as the window's _NET_STARTUP_ID before `activate` runs. Afterwards a
 * "remove" message goes to the root window in 20-byte client messages, and the connection is
 * flushed.
 */
#include "shell/window_activation.h"

#include "shell/wayland_activation.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace halcyrix {

namespace {

// A startup message travels in client messages of 20 bytes each.
constexpr int kStartupChunk = 20;

// Waits for the server's reply on every call and gives XCB_ATOM_NONE when none comes; xcb hands
// the reply over to be released with std::free.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// "remove: ID=<id>" with the characters the startup notification format
// treats as special escaped, ended by its NUL.
QByteArray RemoveMessage(const QByteArray& id)
{
    QByteArray message = "remove: ID=";
    for (const char c : id) {
        if (c == '"' || c == '\\' || c == ' ')
            message.append('\\');
        message.append(c);
    }
    message.append('\0');
    return message;
}

void SetStartupId(xcb_connection_t* connection, xcb_window_t window, const QByteArray& id)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_STARTUP_ID"),
                        Atom(connection, "UTF8_STRING"), 8, static_cast<std::uint32_t>(id.size()), id.constData());
}

// Sent to the root window, where the launcher listens for it.
void EndStartupNotification(xcb_connection_t* connection, xcb_window_t window, const QByteArray& id)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    const QByteArray message = RemoveMessage(id);
    // A 45-byte message goes as chunks at offsets 0, 20 and 40: the first typed
    // _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO; the last copies 5 bytes and leaves the
    // rest of the value-initialised event zero.
    for (qsizetype offset = 0; offset < message.size(); offset += kStartupChunk) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    static_cast<std::size_t>(std::min<qsizetype>(kStartupChunk, message.size() - offset)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

} // namespace

QByteArray LaunchActivationToken()
{
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    // When both variables are set, the Wayland token wins.
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

void ActivateWithLaunchToken(QWidget& window, const QByteArray& token, const std::function<void()>& activate)
{
    // The Wayland request waits until the window is mapped, so `activate` runs before it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        activate();
        RequestWaylandActivation(window, token);
        return;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // With no token or no X11 interface, there is nothing to attach to the window.
    if (token.isEmpty() || x11 == nullptr) {
        activate();
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    SetStartupId(connection, id, token);
    activate();
    EndStartupNotification(connection, id, token);
    xcb_flush(connection);
}

void TakeLaunchActivationToken()
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}

void EndLaunchFeedback(QWidget& window, const QByteArray& token)
{
    if (token.isEmpty())
        return;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (window.isVisible())
            RequestWaylandActivation(window, token);
        EndWaylandLaunchFeedback(window, token);
        return;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // With no window shown, the root window is named as the message's window.
    EndStartupNotification(connection, window.isVisible() ? static_cast<xcb_window_t>(window.winId()) : root, token);
    xcb_flush(connection);
}

} // namespace halcyrix
