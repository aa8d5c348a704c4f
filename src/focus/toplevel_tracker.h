#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace halcyrix {

// The toplevel windows a wlroots compositor announces
// (zwlr_foreign_toplevel_handle_v1) and which of them is active. The
// compositor sends a window's changes one event at a time and closes them
// with `done`, so a change counts only from its `done` on: a window half
// updated is never taken for the active one.
class ToplevelTracker {
public:
    using Key = std::uintptr_t;  // the handle's address

    // More windows than anyone keeps open; a compositor announcing further
    // ones is not followed for them.
    static constexpr std::size_t kMaxToplevels = 1024;
    // Longer than any linked program's file name (the link holds at most 520
    // characters), so a longer app id is cut without changing what it matches.
    static constexpr qsizetype kMaxAppIdLength = 521;

    // False when the window is not tracked (too many already).
    bool Add(Key toplevel);
    void SetAppId(Key toplevel, const QString& appId);
    void SetActivated(Key toplevel, bool activated);
    void Done(Key toplevel);
    void Remove(Key toplevel);
    bool Tracks(Key toplevel) const { return toplevels_.contains(toplevel); }

    // The active window: where several say they are (one per seat), the one
    // that became active last. nullopt when none is.
    std::optional<Key> Active() const;
    QString AppIdOf(Key toplevel) const;

private:
    struct State {
        QString AppId;
        bool Activated = false;
    };
    struct Toplevel {
        State Pending;
        State Current;
        std::uint64_t ActivatedAt = 0;
    };

    std::map<Key, Toplevel> toplevels_;
    std::uint64_t clock_ = 0;
};

// Whether the `state` event's array (32-bit entries) holds `activated`.
bool HasActivatedState(std::span<const std::uint32_t> states);

} // namespace halcyrix
