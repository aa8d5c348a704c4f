#pragma once

#include "instance/single_instance.h"
#include "app/startup_failure.h"

#include <optional>

namespace halcyrix {

// The single-instance rule at start-up: nullopt when this process is the
// running copy and goes on; otherwise how it ends. A second start hands its
// request (show, or "Destroy") to the running copy and ends with success
// only when the request really got there; "Destroy" with no copy running
// simply ends. A folder, lock or socket that cannot be used ends the start
// with the reason. A show request carries the launcher's `activationToken`.
std::optional<StartupExit> StartInstance(SingleInstance& instance, StartMode mode,
                                         const QByteArray& activationToken = {});

} // namespace halcyrix
