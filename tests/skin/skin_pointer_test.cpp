/*
 * Tests SkinPointer, the mouse state machine behind a skin surface, using a fake PointerHost that
 * records drawing, firing, hover polling and window moves. Each Case replays a list of steps
 * (move, press, release, the view losing the pointer, a hover poll) over two 20 by 20 buttons on a
 * background. It then compares which buttons fired and are hovered, which one is captured, whether
 * a drag is running, how far the window moved, and whether polling is on. The host's answers
 * (system move, covered pointer, whether an owner hears a click, refused clicks) are set per case
 * before the steps run.
 */
#include "skin/skin_pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halcyrix {
namespace {

// The surface's answers, and a record of what the pointer asked of it.
class FakeHost : public PointerHost {
public:
    // Names are appended in call order, so "ab" means a was drawn, then b.
    void DrawControl(TSkinButton& c) override { drawn += c.Name; }
    void ShowDrawn() override {}
    // A click counts unless the button's name is the one in refused. The position and flag
    // arguments are ignored.
    bool ClickCounts(TSkinButton& c, int, int, bool) override { return c.Name != refused; }
    bool FireClick(TSkinButton& c) override
    {
        fired += c.Name;
        // The answer tells the pointer whether an owner heard the click. The cases expect true to
        // end the hover and false to keep it.
        return tellsOwner;
    }
    void SetHoverPolling(bool wanted) override { polling = wanted; }
    bool PointerCovered() const override { return covered; }
    // Fixed at 4. A background move of (2, 1) from the press stays short of it, while (3, 1),
    // whose x and y steps add up to 4, starts a drag.
    int DragDistance() const override { return 4; }
    // Screen position, set by each step to the view point plus (1000, 1000). Window moves follow
    // this rather than view coordinates.
    SkinPoint CursorPosition() const override { return cursor; }
    bool StartSystemMove() override
    {
        // Counts only the accepted system moves. When this returns false, the cases expect the
        // pointer to move the window itself through MoveWindowBy.
        systemMoves += systemMove ? 1 : 0;
        return systemMove;
    }
    bool MoveWindowBy(int dx, int dy) override
    {
        // Moves are summed, so moved is the window's total offset since the case began.
        moved = {moved.X + dx, moved.Y + dy};
        return true;
    }

    bool systemMove = false, covered = false, tellsOwner = true;
    std::string refused;
    std::string drawn, fired;
    bool polling = false;
    SkinPoint cursor, moved;
    int systemMoves = 0;
};

// Poll stands in for the hover timer's check of whether the pointer is still over the window.
enum class Act { Move, Press, Release, ViewLeft, Poll };
struct Step {
    Act act;
    int x = 0, y = 0;
};

// Two buttons side by side, "b" listed first; the rest is background.
constexpr Step kOnA(Act act) { return {act, 15, 15}; }
// (15, 15) lies inside a's rectangle (x 10 to 30), (55, 15) inside b's (x 50 to 70), and (200,
// 200) in neither. The (40, 15) used by one case sits in the gap between them.
constexpr Step kOnB(Act act) { return {act, 55, 15}; }
constexpr Step kAway(Act act) { return {act, 200, 200}; }

// Expected fields default to nothing fired, hovered or captured, no drag or move and polling off,
// so each row states only what differs.
struct Case {
    const char* name;
    std::vector<Step> steps{};
    // The host's answers.
    bool systemMove = false, covered = false, tellsOwner = true;
    std::string disabled{}, refused{};
    // What follows, names in the controls' order.
    std::string fired{}, hovered{}, captured{};
    bool dragging = false;
    SkinPoint moved{};
    int systemMoves = 0;
    bool polling = false;
    const char* lastDrawn = nullptr;  // drawn by the last step; null: not checked
};

// Worked drag numbers: a press at (100, 100) followed by a move to (110, 100) moves the window
// (10, 0). A release at that point instead ends the drag after the move to (103, 101), leaving (3,
// 1). Carrying the drag to a's point (15, 15) gives (-85, -85) and neither hovers nor presses a.
// When the host starts a system move, MoveWindowBy is never called and moved stays (0, 0).
const std::vector<Case> kCases = {
    {.name = "a click on a button fires it and ends the hover",
     .steps = {kOnA(Act::Move), kOnA(Act::Press), kOnA(Act::Release)}, .fired = "a"},
    {.name = "a click nobody is told of keeps the hover",
     .steps = {kOnA(Act::Move), kOnA(Act::Press), kOnA(Act::Release)}, .tellsOwner = false, .fired = "a",
     .hovered = "a"},
    {.name = "a press let go outside its button fires nothing",
     .steps = {kOnA(Act::Press), {Act::Move, 40, 15}, {Act::Release, 40, 15}}},
    {.name = "a press that leaves its button and comes back fires",
     .steps = {kOnA(Act::Press), kAway(Act::Move), kOnA(Act::Move), kOnA(Act::Release)}, .fired = "a"},
    {.name = "a press carried to another button fires neither",
     .steps = {kOnA(Act::Press), kOnB(Act::Move), kOnB(Act::Release)}},
    {.name = "the pressed button holds the pointer wherever it goes",
     .steps = {kOnA(Act::Press), kOnB(Act::Move)}, .captured = "a", .lastDrawn = "a"},
    {.name = "the view's leave during a press keeps the button held",
     .steps = {kOnA(Act::Press), {Act::ViewLeft}}, .hovered = "a", .captured = "a"},
    {.name = "a press held through the view's leave fires on its release inside",
     .steps = {kOnA(Act::Press), {Act::ViewLeft}, kOnA(Act::Release)}, .fired = "a"},
    {.name = "a press whose release was lost gives way to the next press",
     .steps = {kOnA(Act::Press), kOnB(Act::Press), kOnB(Act::Release)}, .fired = "b"},
    {.name = "a disabled button fires nothing",
     .steps = {kOnA(Act::Press), kOnA(Act::Release)}, .disabled = "a", .hovered = "a"},
    {.name = "a click that does not count fires nothing",
     .steps = {kOnA(Act::Press), kOnA(Act::Release)}, .refused = "a", .hovered = "a"},
    {.name = "hovering a button polls for the pointer leaving",
     .steps = {kOnA(Act::Move)}, .hovered = "a", .polling = true, .lastDrawn = "a"},
    {.name = "the button losing the hover is drawn before the one gaining it",
     .steps = {kOnA(Act::Move), kOnB(Act::Move)}, .hovered = "b", .polling = true, .lastDrawn = "ab"},
    {.name = "the view's leave ends the hover and the polling",
     .steps = {kOnA(Act::Move), {Act::ViewLeft}}, .lastDrawn = "a"},
    {.name = "a poll with the pointer still here keeps the hover",
     .steps = {kOnA(Act::Move), {Act::Poll}}, .hovered = "a", .polling = true},
    {.name = "a poll with another window over the pointer ends the hover",
     .steps = {kOnA(Act::Move), {Act::Poll}}, .covered = true},
    {.name = "a poll while the button is down leaves the press alone",
     .steps = {kOnA(Act::Press), {Act::Poll}}, .covered = true, .hovered = "a", .captured = "a"},
    {.name = "a press on a button never moves the window",
     .steps = {kOnA(Act::Press), kAway(Act::Move)}, .captured = "a"},
    {.name = "a background press short of the drag distance moves nothing",
     .steps = {{Act::Press, 100, 100}, {Act::Move, 102, 101}, {Act::Release, 102, 101}}},
    {.name = "a background press past the drag distance drags the window with the cursor",
     .steps = {{Act::Press, 100, 100}, {Act::Move, 103, 101}, {Act::Move, 110, 100}}, .dragging = true,
     .moved = {10, 0}},
    {.name = "the release ends the drag",
     .steps = {{Act::Press, 100, 100}, {Act::Move, 103, 101}, {Act::Release, 110, 100}}, .moved = {3, 1}},
    {.name = "a drag carried over a button neither hovers nor presses it",
     .steps = {{Act::Press, 100, 100}, {Act::Move, 103, 101}, kOnA(Act::Move)}, .dragging = true,
     .moved = {-85, -85}},
    {.name = "where the window system moves the window the surface only starts the move",
     .steps = {{Act::Press, 100, 100}, {Act::Move, 103, 101}}, .systemMove = true, .systemMoves = 1},
};

// Joins, in the controls' list order (b before a), the names of the controls for which has returns
// true, so a set of buttons compares as one string.
std::string Names(const SkinPointer::Controls& controls, bool (*has)(const TSkinButton&))
{
    std::string names;
    for (const auto& c : controls)
        names += has(*c) ? c->Name : "";
    return names;
}

TEST(SkinPointer, DecidesCaptureHoverDragAndFiring)
{
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        FakeHost host;
        host.systemMove = k.systemMove;
        host.covered = k.covered;
        host.tellsOwner = k.tellsOwner;
        host.refused = k.refused;
        SkinPointer::Controls controls;
        // b goes in first, so list order differs from left-to-right order. The "ab" draw-order
        // case then shows drawing follows the hover change, not the list.
        controls.push_back(std::make_unique<TSkinButton>(ControlLine{"b", 50, 10, 20, 20}));
        controls.push_back(std::make_unique<TSkinButton>(ControlLine{"a", 10, 10, 20, 20}));
        // Only the button named in disabled is turned off. An empty name matches neither button,
        // so both stay enabled.
        for (const auto& c : controls)
            c->Enabled = c->Name != k.disabled;
        SkinPointer pointer(host, controls);

        bool down = false;
        for (const Step& step : k.steps) {
            // Cleared before each step, so after the loop drawn holds only what the last step
            // drew.
            host.drawn.clear();
            // The screen is the view moved by (1000, 1000).
            host.cursor = {1000 + step.x, 1000 + step.y};
            switch (step.act) {
            case Act::Press:
                down = true;
                // Every press calls StartAfresh before the pressed event. The lost-release case
                // relies on this to let the second press take over.
                pointer.StartAfresh();
                pointer.ViewEvent(step.x, step.y, true, true);
                break;
            case Act::Release:
                down = false;
                // A release is sent as an ordinary event with the button up, after clearing down.
                [[fallthrough]];
            case Act::Move:
                pointer.ViewEvent(step.x, step.y, true, down);
                break;
            case Act::ViewLeft:
                pointer.ViewLeft();
                break;
            case Act::Poll:
                pointer.PollHover();
                break;
            }
        }

        EXPECT_EQ(host.fired, k.fired);
        EXPECT_EQ(Names(controls, [](const TSkinButton& c) { return c.MainZone.Hover; }), k.hovered);
        EXPECT_EQ(pointer.Captured() != nullptr ? pointer.Captured()->Name : "", k.captured);
        // Busy is expected exactly when a button is captured or a drag is running.
        EXPECT_EQ(pointer.Busy(), !k.captured.empty() || k.dragging);
        EXPECT_EQ(pointer.Dragging(), k.dragging);
        EXPECT_EQ(host.moved, k.moved);
        EXPECT_EQ(host.systemMoves, k.systemMoves);
        EXPECT_EQ(host.polling, k.polling);
        if (k.lastDrawn != nullptr) {
            EXPECT_EQ(host.drawn, k.lastDrawn);
        }
    }
}

} // namespace
} // namespace halcyrix
