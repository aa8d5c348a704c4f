#include "focus/active_window_sources.h"

#include "focus/kwin_active_window_source.h"
#include "focus/wlr_active_window_source.h"
#include "focus/x11_active_window_source.h"
#include "instance/single_instance.h"
#include "platform/runtime_folder.h"

#include <QDBusConnection>

namespace halcyrix {

namespace {

template <typename Source>
std::unique_ptr<ActiveWindowSource> IfAvailable(std::unique_ptr<Source> source)
{
    return source->Available() ? std::move(source) : nullptr;
}

std::unique_ptr<ActiveWindowSource> WaylandSource(const QString& display)
{
    // KDE Plasma answers on the session bus; wlroots compositors list their
    // windows on the display.
    if (auto kwin = IfAvailable(std::make_unique<KWinActiveWindowSource>(QDBusConnection::sessionBus(),
                                                                         DefaultRuntimeFolder())))
        return kwin;
    return IfAvailable(std::make_unique<WlrActiveWindowSource>(display.toLocal8Bit()));
}

} // namespace

std::unique_ptr<ActiveWindowSource> MakeActiveWindowSource(const QProcessEnvironment& environment)
{
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (!wayland.isEmpty()) {
        if (auto source = WaylandSource(wayland))
            return source;
    }
    // On X11, every window. On a Wayland desktop that offers neither of the
    // above (GNOME), XWayland's display: it shows only XWayland's windows
    // (most games), so native Wayland windows are not followed there.
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (!display.isEmpty()) {
        if (auto x11 = IfAvailable(std::make_unique<X11ActiveWindowSource>(display.toLocal8Bit())))
            return x11;
    }
    return std::make_unique<NoActiveWindowSource>();
}

} // namespace halcyrix
