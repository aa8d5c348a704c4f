// Which of a wlroots compositor's toplevel windows is active, from the
// events the compositor sends about them.

#include "focus/toplevel_tracker.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace halcyrix::test {
namespace {

constexpr ToplevelTracker::Key kEditor = 1, kGame = 2, kTerminal = 3;

// A window's events as the compositor sends them on mapping or on a change.
void Announce(ToplevelTracker& tracker, ToplevelTracker::Key window, const QString& appId, bool activated)
{
    tracker.Add(window);
    tracker.SetAppId(window, appId);
    tracker.SetActivated(window, activated);
    tracker.Done(window);
}

void Activate(ToplevelTracker& tracker, ToplevelTracker::Key window, bool activated)
{
    tracker.SetActivated(window, activated);
    tracker.Done(window);
}

TEST(ToplevelTracker, TheActivatedWindowIsActiveAndFocusMovesWithItsState)
{
    ToplevelTracker tracker;
    EXPECT_EQ(tracker.Active(), std::nullopt) << "no windows";
    Announce(tracker, kEditor, "editor", true);
    Announce(tracker, kGame, "first-game", false);
    EXPECT_EQ(tracker.Active(), kEditor);
    EXPECT_EQ(tracker.AppIdOf(kEditor), "editor");

    // sway takes the state from one window, then gives it to the other.
    Activate(tracker, kEditor, false);
    EXPECT_EQ(tracker.Active(), std::nullopt) << "between the two, none";
    Activate(tracker, kGame, true);
    EXPECT_EQ(tracker.Active(), kGame);
}

TEST(ToplevelTracker, ChangesCountOnlyOnceTheWindowSaysDone)
{
    ToplevelTracker tracker;
    Announce(tracker, kEditor, "editor", true);
    tracker.SetAppId(kEditor, "renamed");
    tracker.SetActivated(kEditor, false);
    EXPECT_EQ(tracker.Active(), kEditor);
    EXPECT_EQ(tracker.AppIdOf(kEditor), "editor");
    tracker.Done(kEditor);
    EXPECT_EQ(tracker.Active(), std::nullopt);
    EXPECT_EQ(tracker.AppIdOf(kEditor), "renamed");

    tracker.Add(kGame);
    tracker.SetAppId(kGame, "first-game");
    tracker.SetActivated(kGame, true);
    EXPECT_EQ(tracker.Active(), std::nullopt) << "a window not yet done is not active";
}

TEST(ToplevelTracker, AClosedWindowIsForgotten)
{
    ToplevelTracker tracker;
    Announce(tracker, kGame, "first-game", true);
    tracker.Remove(kGame);
    EXPECT_EQ(tracker.Active(), std::nullopt);
    EXPECT_FALSE(tracker.Tracks(kGame));
    EXPECT_EQ(tracker.AppIdOf(kGame), "");
    // Events for a window no longer (or never) tracked change nothing.
    Activate(tracker, kGame, true);
    Activate(tracker, kTerminal, true);
    EXPECT_EQ(tracker.Active(), std::nullopt);
}

TEST(ToplevelTracker, OfSeveralActivatedWindowsTheOneActivatedLastIsActive)
{
    // One active window per seat: the latest is in front of the user.
    ToplevelTracker tracker;
    Announce(tracker, kTerminal, "terminal", true);
    Announce(tracker, kEditor, "editor", true);
    EXPECT_EQ(tracker.Active(), kEditor);
    Activate(tracker, kTerminal, false);
    Activate(tracker, kTerminal, true);
    EXPECT_EQ(tracker.Active(), kTerminal);
    // A window that stays activated through another change keeps its place.
    tracker.SetAppId(kEditor, "editor");
    tracker.Done(kEditor);
    EXPECT_EQ(tracker.Active(), kTerminal);
    tracker.Remove(kTerminal);
    EXPECT_EQ(tracker.Active(), kEditor);
}

TEST(ToplevelTracker, KeepsAtMostItsLimitOfWindowsAndCutsLongAppIds)
{
    ToplevelTracker tracker;
    for (ToplevelTracker::Key key = 1; key <= ToplevelTracker::kMaxToplevels; ++key)
        ASSERT_TRUE(tracker.Add(key));
    const ToplevelTracker::Key extra = ToplevelTracker::kMaxToplevels + 1;
    EXPECT_FALSE(tracker.Add(extra));
    Activate(tracker, extra, true);
    EXPECT_EQ(tracker.Active(), std::nullopt);
    tracker.Remove(1);
    EXPECT_TRUE(tracker.Add(extra)) << "room again once a window closed";

    Announce(tracker, 2, QString(5000, 'a'), true);
    EXPECT_EQ(tracker.AppIdOf(2).size(), ToplevelTracker::kMaxAppIdLength);
}

TEST(ToplevelTracker, TheStateArrayIsActivatedWhenItHoldsTheActivatedEntry)
{
    // maximized 0, minimized 1, activated 2, fullscreen 3; unknown ones may come.
    const std::vector<std::pair<std::vector<std::uint32_t>, bool>> rows = {
        {{}, false}, {{2}, true}, {{0, 3}, false}, {{0, 2, 3}, true}, {{1}, false}, {{99, 2}, true}, {{7, 1000}, false},
    };
    for (const auto& [states, activated] : rows)
        EXPECT_EQ(HasActivatedState(states), activated) << states.size() << " entries";
}

} // namespace
} // namespace halcyrix::test
