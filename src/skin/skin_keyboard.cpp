// How a surface answers the keyboard: the focused control and its ring,
// and the keys that work it.

#include "skin/skin.h"

#include "skin/skin_accessible.h"
#include "skin/skin_focus.h"

namespace halcyrix {

// The ring shows only for the keyed control, while the view holds Qt focus, the window is in
// keyboard mode and the control is still reachable.
bool TSkin::FocusRingOn(const TSkinButton& c) const
{
    return !keyFocus_.empty() && c.Name == keyFocus_ && targetImage_ != nullptr && targetImage_->hasFocus()
        && KeyboardMode(*targetImage_) && TakesKeyboardFocus(c);
}

void TSkin::RepaintFocus(TSkinButton& c)
{
    // Hidden controls are not repainted.
    if (!c.Visible)
        return;
    // Spin boxes and sliders do not cover their whole place when drawn.
    CopyLook(Look::Normal, Device(c.MainZone.Bounds));
    PaintControl(c);
    Present(false);
}

void TSkin::SetKeyFocus(std::string_view name)
{
    // The old control is repainted only if its ring was showing. Clearing ringShown_ lets
    // FocusLookChanged decide whether the new control needs a ring.
    if (name != keyFocus_) {
        TSkinButton* before = FindControl(keyFocus_);
        keyFocus_ = std::string(name);
        if (before != nullptr && ringShown_)
            RepaintFocus(*before);
        ringShown_ = false;
    }
    FocusLookChanged();
    const TSkinButton* c = FindControl(keyFocus_);
    // Announcing happens only while the view is focused, even if the name did not change.
    if (c != nullptr && targetImage_ != nullptr && targetImage_->hasFocus())
        AnnounceFocus(*targetImage_, *c);
}

void TSkin::FocusLookChanged()
{
    TSkinButton* c = FindControl(keyFocus_);
    // Repainting happens only when the wanted ring state differs from the one shown.
    if (c != nullptr && FocusRingOn(*c) != ringShown_)
        RepaintFocus(*c);
}

bool TSkin::KeyPressed(int key)
{
    TSkinButton* c = FindControl(keyFocus_);
    if (c == nullptr || !TakesKeyboardFocus(*c))
        return false;
    const bool value = c->Kind == ckSpin || c->Kind == ckSlider;
    const bool radio = c->Kind == ckToggle && c->Group >= 0;
    const bool up = key == Qt::Key_Up || key == Qt::Key_Right;
    const bool arrow = up || key == Qt::Key_Down || key == Qt::Key_Left;
    const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool end = key == Qt::Key_Home || key == Qt::Key_End;
    // Space, Return and Enter press non-value controls. Arrows step spins and sliders or move
    // within a radio group. Home and End set spins and sliders to their limits. Any other key
    // returns false, so the view passes it on to QWidget.
    if (!(press && !value) && !(arrow && (value || radio)) && !(end && value))
        return false;
    SetKeyboardMode(*targetImage_, true);
    if (press) {
        Press(*c);
    } else if (end) {
        // End means maximum and Home minimum, swapped for a reversed slider: there End gives
        // SliderMin.
        const bool toMax = (key == Qt::Key_End) != (c->Kind == ckSlider && c->SliderReversed);
        SetValueOf(*c, c->Kind == ckSpin ? (toMax ? c->SpinMax : c->SpinMin) : (toMax ? c->SliderMax : c->SliderMin));
    } else if (value) {
        // A reversed slider grows towards its start: the arrow moves the thumb.
        Step(*c, (up != (c->Kind == ckSlider && c->SliderReversed)) ? 1 : -1);
    } else {
        // Right and Down move forward, Up and Left move back.
        MoveInGroup(*c, key == Qt::Key_Right || key == Qt::Key_Down);
    }
    return true;
}

// Moves the key focus to the neighbouring member of the radio group in reading order, wrapping at
// the ends, and presses it so the moved-to member is the one checked. Nothing happens if `from` is
// not a reachable member.
void TSkin::MoveInGroup(const TSkinButton& from, bool forward)
{
    std::vector<TSkinButton*> members;
    std::vector<QRect> places;
    for (const auto& c : controls_) {
        if (c->Kind == ckToggle && c->Group == from.Group && TakesKeyboardFocus(*c)) {
            members.push_back(c.get());
            places.push_back(ToQRect(c->MainZone.Bounds));
        }
    }
    const std::vector<int> order = ReadingOrder(places);
    const int count = static_cast<int>(order.size());
    for (int i = 0; i < count; ++i) {
        if (members[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] != &from)
            continue;
        // Adding count - 1 steps back without going negative: with 3 members, going back from
        // position 0 gives (0 + 2) % 3 = 2, the last.
        const int next = order[static_cast<std::size_t>((i + (forward ? 1 : count - 1)) % count)];
        TSkinButton& to = *members[static_cast<std::size_t>(next)];
        SetKeyFocus(to.Name);
        Press(to);
        return;
    }
}

} // namespace halcyrix
