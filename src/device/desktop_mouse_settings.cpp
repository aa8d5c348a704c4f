/*
 * Copies a profile's wheel scroll lines and pointer trails to the desktop, writing each only when
 * its read succeeds and the value differs.
 */
#include "device/desktop_mouse_settings.h"

#include "profiles/profile_record.h"

namespace halcyrix {

void ApplyWindowsMouseSettings(DesktopMouseSettings& desktop, const ProfileRecord& p)
{
    const int lines = p.WheelScrollLines.value();
    // A line count outside 1..10 leaves the desktop's setting alone.
    if (lines >= 1 && lines <= 10) {
        const auto current = desktop.WheelScrollLines();
        if (current && *current != lines)
            desktop.SetWheelScrollLines(lines);
    }

    const auto trails = desktop.MouseTrails();
    if (!trails)
        return;
    const bool trailsOn = p.PointerTrailsOn != 0;
    const int length = p.PointerTrails.value() + 1;
    // With trails on, PointerTrails 4 gives a length of 5: a current value of 5 writes nothing,
    // while 0 leads to SetMouseTrails(5).
    if ((*trails > 1) == trailsOn && *trails == length)
        return;
    desktop.SetMouseTrails(trailsOn ? length : 0);
}

} // namespace halcyrix
