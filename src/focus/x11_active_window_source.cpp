#include "focus/x11_active_window_source.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace halcyrix {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

std::uint32_t InternAtom(xcb_connection_t* c, std::string_view name)
{
    const auto reply = Owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? static_cast<std::uint32_t>(reply->atom) : std::uint32_t{XCB_ATOM_NONE};
}

// A property's value of at most `maxWords` 32-bit units in items of
// `format` bits; nullopt when the window has none (or is gone). Any type is
// taken: tools set _NET_ACTIVE_WINDOW as CARDINAL where window managers say WINDOW.
std::optional<QByteArray> ReadProperty(xcb_connection_t* c, std::uint32_t window, std::uint32_t property,
                                       std::uint8_t format, std::uint32_t maxWords)
{
    const auto reply = Owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxWords), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != format)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::optional<std::uint32_t> FirstWord(const std::optional<QByteArray>& value)
{
    if (!value || value->size() < 4)
        return std::nullopt;
    std::uint32_t word = 0;
    std::memcpy(&word, value->constData(), sizeof word);
    return word;
}

} // namespace

void X11ActiveWindowSource::Disconnect::operator()(xcb_connection_t* connection) const
{
    xcb_disconnect(connection);
}

X11ActiveWindowSource::X11ActiveWindowSource(const QByteArray& display, QObject* parent)
    : ActiveWindowSource(parent)
{
    int screenIndex = 0;
    connection_.reset(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenIndex));
    xcb_connection_t* c = connection_.get();
    if (xcb_connection_has_error(c) != 0) {
        connection_.reset();
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenIndex && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        connection_.reset();
        return;
    }
    root_ = screens.data->root;
    activeAtom_ = InternAtom(c, "_NET_ACTIVE_WINDOW");
    pidAtom_ = InternAtom(c, "_NET_WM_PID");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11ActiveWindowSource::ReadEvents);
    // The window in front at start, once the follower listens.
    QTimer::singleShot(0, this, &X11ActiveWindowSource::ReportActiveWindow);
}

X11ActiveWindowSource::~X11ActiveWindowSource() = default;

void X11ActiveWindowSource::ReadEvents()
{
    xcb_connection_t* c = connection_.get();
    bool activeChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const auto owned = Owned(event);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            activeChanged |= notify->window == root_ && notify->atom == activeAtom_;
        }
    }
    if (xcb_connection_has_error(c) != 0) {
        notifier_.reset();  // the display has gone: nothing more will come
        return;
    }
    if (activeChanged)
        ReportActiveWindow();
}

void X11ActiveWindowSource::ReportActiveWindow()
{
    if (!Available())
        return;
    const std::uint32_t window = FirstWord(ReadProperty(connection_.get(), root_, activeAtom_, 32, 1))
                                     .value_or(0);
    // Events that came in with the replies are in xcb's queue and the socket
    // will not announce them again: they are read on the event loop's next
    // turn, so that a long burst of changes does not hold the loop up.
    if (!readAgain_) {
        readAgain_ = true;
        QTimer::singleShot(0, this, [this] {
            readAgain_ = false;
            ReadEvents();
        });
    }
    // Window managers set the property again for the same window (a click
    // inside it); only another window is news.
    if (reported_ && window == lastWindow_)
        return;
    reported_ = true;
    lastWindow_ = window;
    emit ActiveWindowChanged(window == 0 ? WindowIdentity{} : IdentityOf(window));
}

WindowIdentity X11ActiveWindowSource::IdentityOf(std::uint32_t window) const
{
    xcb_connection_t* c = connection_.get();
    WindowIdentity identity;
    if (const auto pid = FirstWord(ReadProperty(c, window, pidAtom_, 32, 1)))
        identity.ExePath = ProcessExecutable(*pid);
    // WM_CLASS: instance and class, each ending in a zero byte; 1 KiB at most.
    if (const auto names = ReadProperty(c, window, XCB_ATOM_WM_CLASS, 8, 256)) {
        for (const QByteArray& name : names->split('\0'))
            if (!name.isEmpty())
                identity.Names.append(QString::fromLocal8Bit(name));
    }
    return identity;
}

} // namespace halcyrix
