#include "focus/wlr_active_window_source.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <QTimer>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace halcyrix {

namespace {

// The newest version whose events the listeners below take.
constexpr std::uint32_t kManagerVersion = 3;
// How long the compositor may take to list its globals and windows at start.
constexpr std::chrono::milliseconds kStartDeadline{1000};

// Reads and dispatches what the compositor sent, waiting for it until
// `deadline`; false when the connection failed or nothing came in time.
bool DispatchUntil(wl_display* display, std::chrono::steady_clock::time_point deadline)
{
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{wl_display_get_fd(display), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&wait, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        wl_display_cancel_read(display);
        return false;
    }
    return wl_display_read_events(display) >= 0 && wl_display_dispatch_pending(display) >= 0;
}

// Waits until the compositor has answered every request sent so far, for at
// most `timeout` (wl_display_roundtrip would wait for ever).
bool RoundTrip(wl_display* display, std::chrono::milliseconds timeout)
{
    bool done = false;
    static constexpr wl_callback_listener kSynced{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSynced, &done);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done && DispatchUntil(display, deadline)) {
    }
    wl_callback_destroy(sync);
    return done;
}

ToplevelTracker::Key KeyOf(zwlr_foreign_toplevel_handle_v1* toplevel)
{
    return reinterpret_cast<ToplevelTracker::Key>(toplevel);
}

} // namespace

// The compositor's events, handed to the source they were registered with.
struct WlrListeners {
    static WlrActiveWindowSource& Source(void* data) { return *static_cast<WlrActiveWindowSource*>(data); }

    static void Global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version)
    {
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0)
            Source(data).Bind(name, version);
    }
    static void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

    static void Toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* toplevel)
    {
        Source(data).Track(toplevel);
    }
    static void Finished(void* data, zwlr_foreign_toplevel_manager_v1*)
    {
        // The compositor has destroyed its end; ours goes once dispatching ends.
        Source(data).finished_ = true;
    }

    static void Title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void AppId(void* data, zwlr_foreign_toplevel_handle_v1* toplevel, const char* appId)
    {
        Source(data).tracker_.SetAppId(KeyOf(toplevel), QString::fromUtf8(appId != nullptr ? appId : ""));
    }
    static void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void State(void* data, zwlr_foreign_toplevel_handle_v1* toplevel, wl_array* states)
    {
        const auto* entries = static_cast<const std::uint32_t*>(states->data);
        const std::size_t count = states->size / sizeof(std::uint32_t);
        Source(data).tracker_.SetActivated(KeyOf(toplevel), HasActivatedState({entries, count}));
    }
    static void Done(void* data, zwlr_foreign_toplevel_handle_v1* toplevel)
    {
        Source(data).tracker_.Done(KeyOf(toplevel));
    }
    static void Closed(void* data, zwlr_foreign_toplevel_handle_v1* toplevel) { Source(data).Forget(toplevel); }
    static void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    static constexpr wl_registry_listener kRegistry{Global, GlobalRemoved};
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager{Toplevel, Finished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevel{Title, AppId, OutputEnter, OutputLeave,
                                                                        State, Done, Closed, Parent};
};

void WlrActiveWindowSource::Disconnect::operator()(wl_display* display) const { wl_display_disconnect(display); }

WlrActiveWindowSource::WlrActiveWindowSource(const QByteArray& display, QObject* parent)
    : ActiveWindowSource(parent)
{
    display_.reset(wl_display_connect(display.isEmpty() ? nullptr : display.constData()));
    if (display_ == nullptr)
        return;
    wl_display* d = display_.get();
    registry_ = wl_display_get_registry(d);
    wl_registry_add_listener(registry_, &WlrListeners::kRegistry, this);
    // The globals, then the windows the compositor lists on binding.
    if (!RoundTrip(d, kStartDeadline) || manager_ == nullptr || !RoundTrip(d, kStartDeadline) || finished_) {
        Stop();
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(d), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &WlrActiveWindowSource::ReadEvents);
    // The window in front at start, once the follower listens.
    QTimer::singleShot(0, this, &WlrActiveWindowSource::ReportActiveWindow);
}

WlrActiveWindowSource::~WlrActiveWindowSource() { Stop(); }

void WlrActiveWindowSource::Bind(std::uint32_t name, std::uint32_t version)
{
    if (manager_ != nullptr)
        return;
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry_, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &WlrListeners::kManager, this);
}

void WlrActiveWindowSource::Track(zwlr_foreign_toplevel_handle_v1* toplevel)
{
    if (!tracker_.Add(KeyOf(toplevel))) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
        return;
    }
    toplevels_.insert(toplevel);
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel, &WlrListeners::kToplevel, this);
}

void WlrActiveWindowSource::Forget(zwlr_foreign_toplevel_handle_v1* toplevel)
{
    tracker_.Remove(KeyOf(toplevel));
    toplevels_.erase(toplevel);
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
}

void WlrActiveWindowSource::ReadEvents()
{
    wl_display* d = display_.get();
    // Events already queued go first; then what the socket holds, which the
    // notifier says is there, so the read does not wait.
    bool alive = true;
    while (alive && wl_display_prepare_read(d) != 0)
        alive = wl_display_dispatch_pending(d) >= 0;
    alive = alive && wl_display_read_events(d) >= 0 && wl_display_dispatch_pending(d) >= 0;
    if (!alive || finished_) {
        // A hang-up or a protocol error, or the list has ended. The notifier
        // is in the middle of its own signal: it goes once that has returned.
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
        Stop();
        return;
    }
    wl_display_flush(d);  // the destroy requests of closed windows
    ReportActiveWindow();
}

void WlrActiveWindowSource::ReportActiveWindow()
{
    if (!Available())
        return;
    const std::optional<ToplevelTracker::Key> active = tracker_.Active();
    const QString appId = active ? tracker_.AppIdOf(*active) : QString();
    // Events that change nothing about the window in front (titles, other
    // windows) are no news.
    if (reported_ && active == lastWindow_ && appId == lastAppId_)
        return;
    reported_ = true;
    lastWindow_ = active;
    lastAppId_ = appId;
    emit ActiveWindowChanged(appId.isEmpty() ? WindowIdentity{} : WindowIdentity{QString(), {appId}});
}

void WlrActiveWindowSource::Stop()
{
    notifier_.reset();
    for (zwlr_foreign_toplevel_handle_v1* toplevel : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
    toplevels_.clear();
    tracker_ = ToplevelTracker();
    if (manager_ != nullptr) {
        // After `finished` the compositor has forgotten it; otherwise it is
        // told to stop before the connection closes.
        if (!finished_)
            zwlr_foreign_toplevel_manager_v1_stop(manager_);
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
        manager_ = nullptr;
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
        registry_ = nullptr;
    }
    display_.reset();
}

} // namespace halcyrix
