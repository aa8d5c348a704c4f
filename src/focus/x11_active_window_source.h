#pragma once

#include "focus/active_window_source.h"

#include <QSocketNotifier>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace halcyrix {

// The active window of an X display, and of XWayland's windows on a Wayland
// desktop: the window manager's _NET_ACTIVE_WINDOW on the root window, then
// the _NET_WM_PID and WM_CLASS of that window. The source has a connection
// of its own, watched for PropertyNotify; it reads nothing until the
// property changes.
class X11ActiveWindowSource final : public ActiveWindowSource {
public:
    // Connects to `display` (DISPLAY when empty); unavailable when that fails.
    explicit X11ActiveWindowSource(const QByteArray& display = {}, QObject* parent = nullptr);
    ~X11ActiveWindowSource() override;

    bool Available() const override { return connection_ != nullptr; }
    // Reports the window active now (once at start, then on each change).
    void ReportActiveWindow();

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };

    void ReadEvents();
    WindowIdentity IdentityOf(std::uint32_t window) const;

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint32_t root_ = 0;
    std::uint32_t activeAtom_ = 0;
    std::uint32_t pidAtom_ = 0;
    std::uint32_t lastWindow_ = 0;
    bool reported_ = false;
    bool readAgain_ = false;  // a look at xcb's queue is due
};

} // namespace halcyrix
