#pragma once

#include "instance/use_answer.h"
#include "state/apply_profile.h"

#include <functional>

class QObject;

namespace halcyrix {

struct AppState;
class DesktopMouseSettings;
class DeviceLink;

// How long a script's use waits, from the start of its write, for the mouse
// to confirm the profile: the same whether the running program or
// halcyrix-mousectl applies it.
inline constexpr int kUseConfirmSeconds = 15;

// What a script's use asks: the Apply sequence (ApplyProfile), then a wait
// until the mouse has confirmed the configuration and acknowledged the
// profile's own report rate, a command fails, the receiver goes, or
// `timeoutMs` have passed since the start (told once the write itself has
// ended). The interface stays locked and the profiles busy until then;
// `written` runs once the buttons and the first pass of mode and levels are
// acknowledged, and `done` once with what happened (FactoryProfile is the
// caller's to set). Nothing more is called once `context` is gone. Returns
// what the Apply saved.
ApplyOutcome ApplyAndConfirm(AppState& state, DeviceLink& device, InterfaceLock& lock, DesktopMouseSettings& desktop,
                             QObject& context, int timeoutMs, std::function<void()> written,
                             std::function<void(const UseAnswer&)> done);

} // namespace halcyrix
