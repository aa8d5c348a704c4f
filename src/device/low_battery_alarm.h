#pragma once

namespace halcyrix {

// Decides when the low-battery notice is due: once when the battery falls to
// the warning percentage (as the gauge takes its warning look, from
// `BatteryFillPercent`), never while charging, and again only after the
// battery was charged or is well above the warning again (a fresh battery),
// so that a reading wavering at the mark does not repeat it.
class LowBatteryAlarm {
public:
    static constexpr int kRearmMargin = 10;  // percentage points above the warning

    // A new reading; true when the notice is to be shown now.
    bool Update(int percent, bool charging, int warningPercent);
    bool Armed() const { return armed_; }

private:
    bool armed_ = true;
};

} // namespace halcyrix
