// The combination-key, mouse-click and keyboard-key dialogs.

#include "dialogs/setup_dialog.h"

#include "macros/event_sequence.h"
#include "macros/slot_display_text.h"
#include "skin/skin.h"
#include "skin/skin_menu.h"

#include <algorithm>
#include <array>

namespace halcyrix {

namespace {

// One modifier toggle: the skin control's name, the combination flag it sets, the key code sent
// for it and its caption index.
struct Modifier {
    std::string_view Control;
    ComboFlag Flag;
    KeyCode Code;
    int Caption;  // its name on the control: "CTRL", "SHIFT", "ALT", "WIN"
};
// The order is the press order of a combination; the releases go in reverse.
constexpr Modifier kModifiers[] = {{"Ctrl", ComboFlag::Ctrl, 127, 62},
                                   {"Shift", ComboFlag::Shift, 129, 64},
                                   {"Alt", ComboFlag::Alt, 131, 63},
                                   {"Win+", ComboFlag::Win, 133, 57}};
// The caption table has no word for "no modifier"; the dialog's own, in
// English, Simplified and Traditional Chinese.
constexpr std::array<const char*, 3> kNoModifier{"NONE", "无", "無"};
// Indexed by mouseButton_, which the button menu sets to 0, 1 or 2.
constexpr KeyCode kMouseCodes[] = {135, 136, 137};  // left, right, middle
constexpr int kMaxRepeat = 20;

// The repeat field as a count: 0 when it holds no number, never above 20.
int RepeatCountOf(const QLineEdit& field)
{
    bool number = false;
    const int value = field.text().toInt(&number);
    // For example "25" gives 20, "-3" gives 0 and "abc" gives 0.
    return number ? std::clamp(value, 0, kMaxRepeat) : 0;
}

void RepeatKey(AssignmentTemplate& t, KeyCode key, int count)
{
    // Replaces all events: a count of 3 gives press, release three times, six events in all; a
    // count of 0 leaves the template empty.
    ClearEvents(t);
    for (int i = 0; i < count; ++i) {
        AppendEvent(t, key, true);
        AppendEvent(t, key, false);
    }
}

} // namespace

void TFormSetup::SetupKeyDialog()
{
    TSkin& s = *surface_;
    // Sets the repeat bounds to 0 and kMaxRepeat, the same upper bound RepeatCountOf clamps to.
    repeatMin_ = 0;
    repeatMax_ = kMaxRepeat;
    if (kind_ == ComboKey) {
        s.MakeToggle("None", -1);
        for (const Modifier& m : kModifiers)
            s.MakeToggle(m.Control, -1);
        PlaceOn(keyField_, "Single Key");
    } else if (kind_ == MouseClick) {
        for (int button = 0; button < 3; ++button) {
            QAction* item = buttonMenu_.addAction(Caption(button));
            connect(item, &QAction::triggered, this, [this, button] { ShowMouseButton(button); });
        }
    } else {
        PlaceOn(keyField_, "btn");
    }
    if (kind_ != ComboKey) {
        PlaceOn(speedField_, "speed");
        PlaceOn(repeatField_, "times");
        // A field whose control the skin lacks is made read-only.
        speedField_.setReadOnly(s.FindControl("speed") == nullptr);
        repeatField_.setReadOnly(s.FindControl("times") == nullptr);
    }
    // The dialog is not shown yet, so the field is not visible either; one
    // that was placed takes the focus when the dialog shows.
    if (!keyField_.isHidden())
        keyField_.setFocus();
}

void TFormSetup::ApplyKeyDialogLabels()
{
    TSkin& s = *surface_;
    if (kind_ == ComboKey) {
        // The toggles carry their names, so that the user sees which is which.
        s.SetLabel("None", OwnText(kNoModifier), 0, 9, kWhite, false, false, {});
        for (const Modifier& m : kModifiers)
            s.SetLabel(m.Control, Caption(m.Caption), 0, 9, kWhite, false, false, {});
    } else if (kind_ == MouseClick) {
        const QList<QAction*> items = buttonMenu_.actions();
        // Relies on the menu's items being in button order, as SetupKeyDialog added them, so item
        // k gets caption k.
        for (int button = 0; button < items.size(); ++button)
            items[button]->setText(Caption(button));
        s.SetCaption("btn", Caption(mouseButton_));
    }
}

void TFormSetup::FillKeyDialog()
{
    const AssignmentTemplate& t = working_.Template;
    const auto showKey = [this](KeyCode key) {
        const QString name = KeyNameText(key);
        keyField_.setText(name);
        // A key with no name is stored as 0, so CommitKeyDialog treats it as no key.
        keyField_.setProperty("tag", name.isEmpty() ? 0 : key);
    };
    if (kind_ == ComboKey) {
        showKey(ComboKeyOf(working_));
        const bool none = ComboFlagSet(working_.Head, ComboFlag::NoModifier);
        surface_->SetChecked("None", none);
        for (const Modifier& m : kModifiers) {
            surface_->SetEnabled(m.Control, !none);
            surface_->SetChecked(m.Control, !none && ComboFlagSet(working_.Head, m.Flag));
        }
        return;
    }
    const bool single = t.SingleKey != 0;
    // A template with a single key shows 0; otherwise the stored count shows when there are events
    // or for the keyboard dialog, else 0.
    const int repeat = single ? 0 : (EventCountOf(t) > 0 || kind_ == KeyboardKey ? working_.Head.RepeatCount : 0);
    repeatField_.setText(QString::number(repeat));
    speedField_.setText(QStringLiteral("0"));
    if (kind_ == MouseClick)
        ShowMouseButton(static_cast<int>(MouseClickButtonOf(working_)));
    else
        showKey(KeyboardKeyOf(working_));
}

void TFormSetup::ShowMouseButton(int button)
{
    mouseButton_ = button;
    surface_->SetCaption("btn", Caption(button));
    surface_->Present(false);
}

void TFormSetup::KeyDialogCallback(TSkinButton& control)
{
    if (kind_ == ComboKey) {
        if (control.Name == "None") {
            // The modifier flags stay set while None hides them, so clearing None brings the
            // earlier choice back.
            SetComboFlag(working_.Head, ComboFlag::NoModifier, control.Checked);
            // The flags stay as they are; the boxes only show them again.
            for (const Modifier& m : kModifiers) {
                surface_->SetEnabled(m.Control, !control.Checked);
                surface_->SetChecked(m.Control, !control.Checked && ComboFlagSet(working_.Head, m.Flag));
            }
            return;
        }
        // A modifier flag follows its toggle at once; the commit rewrites all of them from the
        // boxes again.
        for (const Modifier& m : kModifiers) {
            if (control.Name == m.Control)
                SetComboFlag(working_.Head, m.Flag, control.Checked);
        }
    } else if (kind_ == MouseClick && control.Name == "btn") {
        PopupAtControl(buttonMenu_, *surface_, control);
    }
}

bool TFormSetup::CommitKeyDialog()
{
    AssignmentTemplate& t = working_.Template;
    const KeyCode key = static_cast<KeyCode>(keyField_.property("tag").toInt());
    if (kind_ == ComboKey) {
        // With None checked, no modifier flag is rewritten and no modifier event is added.
        const bool none = surface_->IsChecked("None");
        std::vector<KeyCode> taking;
        if (!none) {
            for (const Modifier& m : kModifiers) {
                const bool on = surface_->IsChecked(m.Control);
                SetComboFlag(working_.Head, m.Flag, on);
                if (on)
                    taking.push_back(m.Code);
            }
        }
        // With neither a key nor a modifier, the template is left untouched and the commit fails.
        if (key == 0 && taking.empty())
            return false;
        // For example Ctrl, Shift and K give Ctrl down, Shift down, K down, K up, Shift up, Ctrl
        // up.
        ClearEvents(t);
        for (const KeyCode m : taking)
            AppendEvent(t, m, true);
        if (key != 0) {
            AppendEvent(t, key, true);
            AppendEvent(t, key, false);
        }
        for (auto m = taking.rbegin(); m != taking.rend(); ++m)
            AppendEvent(t, *m, false);
        return true;
    }
    // The % 3 keeps the index within the three mouse codes.
    const KeyCode code = kind_ == MouseClick ? kMouseCodes[mouseButton_ % 3] : key;
    if (code == 0)
        return false;  // no key was pressed in the field
    const int count = RepeatCountOf(repeatField_);
    // The count is at most 20, so it fits the byte.
    working_.Head.RepeatCount = static_cast<std::uint8_t>(count);
    // A count of 0 makes the action a single key and keeps any events; a count above 0 clears the
    // single key and rebuilds the events.
    if (count == 0) {
        t.SingleKey = code;  // the mouse uses the single key first; the events may stay
    } else {
        t.SingleKey = 0;
        RepeatKey(t, code, count);
    }
    return true;
}

} // namespace halcyrix
