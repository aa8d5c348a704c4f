/*
 * Takes a CPI level the mouse reported into the state and its file, and tells whether the shown
 * profile needs refreshing.
 */
#include "state/cpi_level_reports.h"

#include "state/app_state.h"

namespace halcyrix {

bool TakeReportedCpiLevel(AppState& state, std::uint8_t level)
{
    if (state.Profiles.ProfileBusy || level >= kCpiLevelCount || level == state.CurrentDpi)
        return false;
    state.CurrentDpi = level;
    WriteCurrentDpi(state.Folders, level);
    ProfileRecord& current = state.CurrentRecord();
    // currentDpi.ini is written even when the record already holds this level.
    if (current.CurrentCpiLevel == level)
        return false;
    current.CurrentCpiLevel = level;
    return state.Settings.CurrentProfile == state.Profiles.ActiveProfile;
}

} // namespace halcyrix
