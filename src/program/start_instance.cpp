/*
 * Claims the single-instance lock and says how this start ends; only a claimed lock outside
 * Destroy mode returns nothing, letting the caller go on.
 */
#include "program/start_instance.h"

namespace halcyrix {

std::optional<StartupExit> StartInstance(SingleInstance& instance, StartMode mode,
                                         const QByteArray& activationToken)
{
    switch (instance.Claim()) {
    case InstanceClaim::Unusable:
        return StartupExit{kExitInstanceUnusable, "cannot make sure that only one copy runs: " + instance.Problem(),
                           {}};
    case InstanceClaim::Running:
        // Destroy asks the running copy to end, any other mode asks it to show its window; either
        // answered exits with status 0.
        if (mode == StartMode::Destroy ? instance.RequestExit() : instance.RequestShow(activationToken))
            return StartupExit{};
        return StartupExit{kExitNoAnswer, instance.Problem(), {}};
    case InstanceClaim::Claimed:
        break;
    }
    if (mode == StartMode::Destroy)
        return StartupExit{};  // no copy runs: nothing to end
    return std::nullopt;
}

} // namespace halcyrix
