#pragma once

#include "device/desktop_mouse_settings.h"

#include <QProcessEnvironment>

#include <filesystem>
#include <functional>
#include <memory>

namespace halcyrix {

// Plasma keeps the wheel's scroll lines per user in kdeglobals ([KDE]
// WheelScrollLines, 3 when absent) and reloads it in running applications
// when told through the session bus. It has no pointer trails, so reading
// them fails and they are left alone.
class KdeMouseSettings final : public DesktopMouseSettings {
public:
    // `notify` tells running applications that mouse settings changed.
    KdeMouseSettings(std::filesystem::path kdeglobals, std::function<void()> notify);

    std::optional<int> WheelScrollLines() override;
    bool SetWheelScrollLines(int lines) override;
    std::optional<int> MouseTrails() override { return std::nullopt; }
    bool SetMouseTrails(int) override { return false; }

private:
    std::filesystem::path kdeglobals_;
    std::function<void()> notify_;
};

// Sends Plasma's "mouse settings changed" signal on the session bus.
void NotifyKdeMouseSettingsChanged();

// The settings of the desktop the program runs on: Plasma's when
// XDG_CURRENT_DESKTOP names KDE, none elsewhere.
std::unique_ptr<DesktopMouseSettings> MakeDesktopMouseSettings(const QProcessEnvironment& environment);

} // namespace halcyrix
