#pragma once

#include "skin/control_state.h"
#include "skin/skin_button.h"
#include "skin/skin_geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace halcyrix {

// What the pointer's state machine asks of the surface it works for: to
// draw, to fire, to move its window and to poll for the pointer leaving.
class PointerHost {
public:
    virtual ~PointerHost() = default;
    // A control whose look changed; drawn now, shown by the next ShowDrawn.
    virtual void DrawControl(TSkinButton& control) = 0;
    // Shows what was drawn since the last time.
    virtual void ShowDrawn() = 0;
    // Whether a completed click at (x, y) counts (a radio button already on
    // does not); it may change the control (a toggle flips, a value steps).
    virtual bool ClickCounts(TSkinButton& control, int x, int y, bool held) = 0;
    // Tells the owner of a click that counted; true when there is an owner to tell.
    virtual bool FireClick(TSkinButton& control) = 0;
    // The polling that notices a pointer gone without a leave event runs
    // while wanted.
    virtual void SetHoverPolling(bool wanted) = 0;
    // Whether another window has come between the pointer and the surface.
    virtual bool PointerCovered() const = 0;
    // How far a press on the background moves before it moves the window.
    virtual int DragDistance() const = 0;
    // The pointer on the screen, for moving the window with it.
    virtual SkinPoint CursorPosition() const = 0;
    // The window system moves the window with the pointer; false where it cannot.
    virtual bool StartSystemMove() = 0;
    // Moves the window by (dx, dy); false when there is no window.
    virtual bool MoveWindowBy(int dx, int dy) = 0;
};

// The pointer on one surface: which control holds it from press to release,
// which are hovered, when a press on the background moves the window, and
// which clicks fire. Positions are in skin pixels of the surface; it knows
// no window, only its host.
class SkinPointer {
public:
    using Controls = std::vector<std::unique_ptr<TSkinButton>>;

    SkinPointer(PointerHost& host, const Controls& controls) : host_(host), controls_(controls) {}

    // One update: the pointer at (x, y), over the surface (`foreground`) or
    // not, with the left button down or not.
    void Update(int x, int y, bool foreground, bool leftDown);
    // An event of the surface's view, whose idea of the button the polling
    // keeps.
    void ViewEvent(int x, int y, bool foreground, bool leftDown);
    // The pointer has gone: every highlight and hold ends.
    void Leave();
    // A new press while an earlier one still holds the surface: that one's
    // release went elsewhere (the window system keeps it after moving the
    // window itself), so the surface starts afresh.
    void StartAfresh();
    // The view's leave event: a control pressed or a window dragged keeps
    // the pointer until the release, wherever the pointer goes.
    void ViewLeft();
    // The polling's tick: ends the hover of a pointer that has gone.
    void PollHover();

    // A press is under way: a control holds the pointer, the window is being
    // dragged, or a press on the background may still become a drag.
    bool Busy() const { return captured_ != nullptr || dragging_ || backgroundPress_.has_value(); }
    bool Dragging() const { return dragging_; }
    const TSkinButton* Captured() const { return captured_; }

private:
    // Steps 3 and 4 of an update; true when a hovered control wants polling.
    bool UpdateControls(const PointerState& pointer);
    // Step 6; true when an owner was told of a click.
    bool FireClicks(int x, int y, bool held);
    void BeginWindowMove();
    void MoveWithCursor();

    PointerHost& host_;
    const Controls& controls_;
    TSkinButton* captured_ = nullptr;
    SkinPoint dragLast_;
    bool dragging_ = false;
    // A press on the background, where it was in the view, until the pointer
    // goes past the drag distance with the button held or the button is let go.
    std::optional<SkinPoint> backgroundPress_;
    bool pointerHere_ = false;  // between an event of the view and the pointer leaving
    bool leftDown_ = false;     // as the last event of the view said
};

} // namespace halcyrix
