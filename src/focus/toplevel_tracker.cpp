/*
 * Keeps a pending and a current state for each toplevel. SetAppId and SetActivated change only the
 * pending state, and Done copies it over and stamps a newly activated window with a rising clock.
 * Active then picks the activated window with the latest stamp.
 */
#include "focus/toplevel_tracker.h"

#include <algorithm>

namespace halcyrix {

namespace {

// zwlr_foreign_toplevel_handle_v1.state's `activated` entry.
constexpr std::uint32_t kActivatedState = 2;

} // namespace

bool ToplevelTracker::Add(Key toplevel)
{
    // A window already tracked is always accepted; only a new one beyond kMaxToplevels is refused.
    if (!toplevels_.contains(toplevel) && toplevels_.size() >= kMaxToplevels)
        return false;
    toplevels_.try_emplace(toplevel);
    return true;
}

void ToplevelTracker::SetAppId(Key toplevel, const QString& appId)
{
    if (const auto found = toplevels_.find(toplevel); found != toplevels_.end())
        found->second.Pending.AppId = appId.left(kMaxAppIdLength);
}

void ToplevelTracker::SetActivated(Key toplevel, bool activated)
{
    if (const auto found = toplevels_.find(toplevel); found != toplevels_.end())
        found->second.Pending.Activated = activated;
}

void ToplevelTracker::Done(Key toplevel)
{
    const auto found = toplevels_.find(toplevel);
    if (found == toplevels_.end())
        return;
    Toplevel& window = found->second;
    // The stamp changes only when the window goes from inactive to active, so a repeated done
    // keeps its place.
    if (window.Pending.Activated && !window.Current.Activated)
        window.ActivatedAt = ++clock_;
    window.Current = window.Pending;
}

void ToplevelTracker::Remove(Key toplevel) { toplevels_.erase(toplevel); }

std::optional<ToplevelTracker::Key> ToplevelTracker::Active() const
{
    std::optional<Key> active;
    std::uint64_t latest = 0;
    for (const auto& [key, window] : toplevels_) {
        // With >=, a tie goes to the later key in map order; stamps start at 1, so any activated
        // window beats the initial 0.
        if (window.Current.Activated && window.ActivatedAt >= latest) {
            active = key;
            latest = window.ActivatedAt;
        }
    }
    return active;
}

QString ToplevelTracker::AppIdOf(Key toplevel) const
{
    const auto found = toplevels_.find(toplevel);
    return found == toplevels_.end() ? QString() : found->second.Current.AppId;
}

bool HasActivatedState(std::span<const std::uint32_t> states)
{
    return std::find(states.begin(), states.end(), kActivatedState) != states.end();
}

} // namespace halcyrix
