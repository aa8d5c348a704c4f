#pragma once

#include "focus/active_window_source.h"
#include "focus/toplevel_tracker.h"

#include <QSocketNotifier>

#include <memory>
#include <optional>
#include <set>

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace halcyrix {

// The active window on a wlroots compositor (sway and its kin): the
// compositor's list of toplevel windows (zwlr_foreign_toplevel_management_v1)
// on a connection of the source's own, read only when the compositor writes
// to it. The protocol names no process, so a window is known by its app id.
class WlrActiveWindowSource final : public ActiveWindowSource {
public:
    // Connects to the Wayland display `display` (WAYLAND_DISPLAY's value);
    // unavailable when that fails or the compositor offers no toplevel list.
    explicit WlrActiveWindowSource(const QByteArray& display, QObject* parent = nullptr);
    ~WlrActiveWindowSource() override;

    bool Available() const override { return manager_ != nullptr; }

private:
    friend struct WlrListeners;

    struct Disconnect {
        void operator()(wl_display* display) const;
    };

    void ReadEvents();
    // Reports the active window when it is another than last reported.
    void ReportActiveWindow();
    // The compositor has gone or finished its list: nothing more will come.
    void Stop();
    void Bind(std::uint32_t name, std::uint32_t version);
    void Track(zwlr_foreign_toplevel_handle_v1* toplevel);
    void Forget(zwlr_foreign_toplevel_handle_v1* toplevel);

    std::unique_ptr<wl_display, Disconnect> display_;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::set<zwlr_foreign_toplevel_handle_v1*> toplevels_;
    std::unique_ptr<QSocketNotifier> notifier_;
    ToplevelTracker tracker_;
    bool finished_ = false;
    bool reported_ = false;
    std::optional<ToplevelTracker::Key> lastWindow_;
    QString lastAppId_;
};

} // namespace halcyrix
