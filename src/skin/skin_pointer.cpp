#include "skin/skin_pointer.h"

#include <cstdlib>
#include <utility>

namespace halcyrix {

void SkinPointer::ViewEvent(int x, int y, bool foreground, bool leftDown)
{
    leftDown_ = leftDown;
    Update(x, y, foreground, leftDown);
}

void SkinPointer::Leave() { Update(0, 0, false, false); }

void SkinPointer::StartAfresh()
{
    if (Busy())
        Leave();
}

void SkinPointer::ViewLeft()
{
    host_.SetHoverPolling(false);
    pointerHere_ = false;
    if (!Busy())
        Leave();
}

void SkinPointer::PollHover()
{
    if (leftDown_)
        return;
    // The pointer has left the view, or a window has come between them.
    if (!pointerHere_ || host_.PointerCovered()) {
        Leave();
        host_.SetHoverPolling(false);
    }
}

void SkinPointer::Update(int x, int y, bool foreground, bool leftDown)
{
    const PointerState pointer{x, y, leftDown, foreground};
    const bool held = pointer.Held();
    pointerHere_ = foreground;

    // 1-2: dragging the window by its background.
    if (!held) {
        dragging_ = false;
        backgroundPress_.reset();
    }
    if (dragging_) {
        MoveWithCursor();
        host_.SetHoverPolling(false);
        return;
    }
    if (backgroundPress_) {
        const int distance = std::abs(x - backgroundPress_->X) + std::abs(y - backgroundPress_->Y);
        if (distance >= host_.DragDistance())
            BeginWindowMove();
        host_.SetHoverPolling(false);
        return;
    }

    const bool wantHover = UpdateControls(pointer);
    host_.ShowDrawn();  // 5
    if (FireClicks(x, y, held) && !held)
        Leave();
    // 7: the polling keeps its rhythm while it is wanted.
    host_.SetHoverPolling(wantHover);
}

bool SkinPointer::UpdateControls(const PointerState& pointer)
{
    if (captured_ != nullptr) {
        // 3: the control holding the mouse gets every update alone.
        if (UpdateControl(*captured_, pointer)) {
            host_.DrawControl(*captured_);
            captured_->Changed = false;
        }
        if (!captured_->MainZone.Held)
            captured_ = nullptr;
        return false;
    }
    // 4: every control; those that lost the hover are drawn before those
    // that gained it.
    bool wantHover = false;
    for (const auto& c : controls_) {
        if (UpdateControl(*c, pointer) && !c->MainZone.Hover) {
            host_.DrawControl(*c);
            c->Changed = false;
        }
        if (c->Visible && c->MainZone.Hover && !c->MainZone.Clicked && !c->MainZone.Held)
            wantHover = true;
        if (captured_ == nullptr && c->MainZone.Held)
            captured_ = c.get();
    }
    for (const auto& c : controls_) {
        if (std::exchange(c->Changed, false))
            host_.DrawControl(*c);
    }
    // A press on the background moves the window once the pointer moves
    // with the button held. Not on the press itself: a window system that
    // begins a move then may miss a release that comes with the press (a
    // tap, a busy moment) and leave the window stuck to the pointer.
    if (pointer.Held() && captured_ == nullptr) {
        backgroundPress_ = SkinPoint{pointer.X, pointer.Y};
        dragLast_ = host_.CursorPosition();
    }
    return wantHover;
}

bool SkinPointer::FireClicks(int x, int y, bool held)
{
    // 6: the completed clicks, in the controls' order.
    bool calledBack = false;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        TSkinButton& c = *controls_[i];
        if (!std::exchange(c.MainZone.Clicked, false) || !c.Enabled)
            continue;
        if (!host_.ClickCounts(c, x, y, held))
            continue;
        calledBack = host_.FireClick(c);
    }
    return calledBack;
}

void SkinPointer::BeginWindowMove()
{
    backgroundPress_.reset();
    // The window system moves it where it can, and then keeps the release,
    // so there is no drag to end here; elsewhere the surface moves it with
    // the cursor, from where the press was.
    if (host_.StartSystemMove())
        return;
    dragging_ = true;
    MoveWithCursor();
}

void SkinPointer::MoveWithCursor()
{
    const SkinPoint cursor = host_.CursorPosition();
    if (cursor == dragLast_)
        return;
    if (host_.MoveWindowBy(cursor.X - dragLast_.X, cursor.Y - dragLast_.Y))
        dragLast_ = cursor;
}

} // namespace halcyrix
