/*
 * Builds what the device link takes from the settings and state: the receiver's identity, the
 * battery thresholds and the applied profile.
 */
#include "state/app_state.h"

namespace halcyrix {

ReceiverIdentity ReceiverIdentityOf(const AppSettings& settings) { return {settings.Vid, settings.Pid}; }

BatteryThresholds BatteryThresholdsOf(const AppSettings& settings)
{
    return {settings.BatteryLowRaw, settings.BatteryHighRaw, settings.BatteryValidMin, settings.BatteryValidMax};
}

ProfileSource AppliedProfileOf(const AppState& state)
{
    // Captures state by reference and reads it on each call, so state must outlive the source.
    return [&state] { return ProfileToWrite{state.CurrentRecord(), state.Settings.DpiIndicator > 0}; };
}

} // namespace halcyrix
