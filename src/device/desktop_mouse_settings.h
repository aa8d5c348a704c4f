#pragma once

#include <optional>

namespace halcyrix {

struct ProfileRecord;

// The desktop's own pointer settings that a profile carries over: wheel
// scroll lines and pointer trails.
class DesktopMouseSettings {
public:
    virtual ~DesktopMouseSettings() = default;
    virtual std::optional<int> WheelScrollLines() = 0;
    virtual bool SetWheelScrollLines(int lines) = 0;
    // The trail length, 0 or 1 meaning no trails.
    virtual std::optional<int> MouseTrails() = 0;
    virtual bool SetMouseTrails(int length) = 0;
};

// A desktop that offers neither setting: every read fails, so nothing is set.
class NoDesktopMouseSettings final : public DesktopMouseSettings {
public:
    std::optional<int> WheelScrollLines() override { return std::nullopt; }
    bool SetWheelScrollLines(int) override { return false; }
    std::optional<int> MouseTrails() override { return std::nullopt; }
    bool SetMouseTrails(int) override { return false; }
};

// Applies the profile's wheel and trail settings; a failed read skips that
// setting, a failed write is ignored.
void ApplyWindowsMouseSettings(DesktopMouseSettings& desktop, const ProfileRecord& profile);

} // namespace halcyrix
