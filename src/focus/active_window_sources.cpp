#include "focus/active_window_sources.h"

#include "focus/x11_active_window_source.h"

namespace halcyrix {

std::unique_ptr<ActiveWindowSource> MakeActiveWindowSource(const QProcessEnvironment& environment)
{
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (!display.isEmpty()) {
        auto x11 = std::make_unique<X11ActiveWindowSource>(display.toLocal8Bit());
        if (x11->Available())
            return x11;
    }
    return std::make_unique<NoActiveWindowSource>();
}

} // namespace halcyrix
