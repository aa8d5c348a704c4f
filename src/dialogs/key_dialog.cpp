#include "dialogs/key_dialog.h"

#include "dialogs/dialog_names.h"
#include "macros/event_sequence.h"
#include "macros/slot_display_text.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "skin/skin_menu.h"
#include "skin/spoken_notice.h"

#include <algorithm>
#include <array>

namespace halcyrix {

namespace {

struct Modifier {
    std::string_view Control;
    ComboFlag Flag;
    KeyCode Code;
    int Caption;  // its name on the control: "CTRL", "SHIFT", "ALT", "WIN"
};
constexpr Modifier kModifiers[] = {{"Ctrl", ComboFlag::Ctrl, 127, 62},
                                   {"Shift", ComboFlag::Shift, 129, 64},
                                   {"Alt", ComboFlag::Alt, 131, 63},
                                   {"Win+", ComboFlag::Win, 133, 57}};
// The caption table has no word for "no modifier"; the dialog's own, in
// English, Simplified and Traditional Chinese.
constexpr std::array<const char*, 3> kNoModifier{"NONE", "无", "無"};
constexpr KeyCode kMouseCodes[] = {135, 136, 137};  // left, right, middle
constexpr int kMaxRepeat = 20;
constexpr int kVkTab = 0x09;

// The repeat field as a count: 0 when it holds no number, never above 20.
int RepeatCountOf(const QLineEdit& field)
{
    bool number = false;
    const int value = field.text().toInt(&number);
    return number ? std::clamp(value, 0, kMaxRepeat) : 0;
}

void RepeatKey(AssignmentTemplate& t, KeyCode key, int count)
{
    ClearEvents(t);
    for (int i = 0; i < count; ++i) {
        AppendEvent(t, key, true);
        AppendEvent(t, key, false);
    }
}

} // namespace

KeyDialog::KeyDialog(SetupHost& host) : host_(host)
{
    SetUpSkinField(keyField_);
    keyField_.setMaxLength(32);
}

void KeyDialog::Setup(int kind)
{
    TSkin& s = host_.Skin();
    kind_ = kind;
    host_.Repeat().SetRange(0, kMaxRepeat);
    if (kind_ == Combo) {
        s.MakeToggle("None", -1);
        for (const Modifier& m : kModifiers)
            s.MakeToggle(m.Control, -1);
        host_.PlaceOn(keyField_, "Single Key");
    } else if (kind_ == Click) {
        for (int button = 0; button < 3; ++button) {
            QAction* item = buttonMenu_.addAction(host_.Caption(button));
            QObject::connect(item, &QAction::triggered, &buttonMenu_, [this, button] { ShowMouseButton(button); });
        }
    } else {
        host_.PlaceOn(keyField_, "btn");
    }
    if (kind_ != Combo) {
        host_.PlaceOn(speedField_, "speed");
        host_.PlaceOn(host_.Repeat(), "times");
        speedField_.setReadOnly(s.FindControl("speed") == nullptr);
        host_.Repeat().setReadOnly(s.FindControl("times") == nullptr);
    }
    // The dialog is not shown yet, so the field is not visible either; one
    // that was placed takes the focus when the dialog shows.
    if (!keyField_.isHidden())
        keyField_.setFocus();
}

bool KeyDialog::CapturesAtOnce() const { return kind_ != Click; }

void KeyDialog::ApplyLabels()
{
    TSkin& s = host_.Skin();
    if (kind_ == Combo) {
        // The toggles carry their names, so that the user sees which is which.
        s.SetLabel("None", host_.OwnText(kNoModifier), 0, 9, kWhite, false, false, {});
        for (const Modifier& m : kModifiers)
            s.SetLabel(m.Control, host_.Caption(m.Caption), 0, 9, kWhite, false, false, {});
    } else if (kind_ == Click) {
        const QList<QAction*> items = buttonMenu_.actions();
        for (int button = 0; button < items.size(); ++button)
            items[button]->setText(host_.Caption(button));
        s.SetCaption("btn", host_.Caption(mouseButton_));
    }
}

void KeyDialog::NameControls(const InterfaceLanguage& language)
{
    NameKeyDialogControls(language, kind_ == Combo, keyField_, host_.Repeat(), speedField_);
}

void KeyDialog::ShowKey(KeyCode key)
{
    const QString name = KeyNameText(key);
    keyField_.setText(name);
    keyField_.setProperty("tag", name.isEmpty() ? 0 : key);
}

void KeyDialog::ShowModifiers(bool none)
{
    // The flags stay as they are; the boxes only show them again.
    const ButtonSlot& working = host_.Working();
    for (const Modifier& m : kModifiers) {
        host_.Skin().SetEnabled(m.Control, !none);
        host_.Skin().SetChecked(m.Control, !none && ComboFlagSet(working.Head, m.Flag));
    }
}

void KeyDialog::Fill()
{
    const ButtonSlot& working = host_.Working();
    const AssignmentTemplate& t = working.Template;
    if (kind_ == Combo) {
        ShowKey(ComboKeyOf(working));
        const bool none = ComboFlagSet(working.Head, ComboFlag::NoModifier);
        host_.Skin().SetChecked("None", none);
        ShowModifiers(none);
        return;
    }
    const bool single = t.SingleKey != 0;
    const int repeat = single ? 0 : (EventCountOf(t) > 0 || kind_ == Keyboard ? working.Head.RepeatCount : 0);
    host_.Repeat().setText(QString::number(repeat));
    speedField_.setText(QStringLiteral("0"));
    if (kind_ == Click)
        ShowMouseButton(static_cast<int>(MouseClickButtonOf(working)));
    else
        ShowKey(KeyboardKeyOf(working));
}

void KeyDialog::ShowMouseButton(int button)
{
    mouseButton_ = button;
    host_.Skin().SetCaption("btn", host_.Caption(button));
    host_.Skin().Present(false);
}

void KeyDialog::Clicked(TSkinButton& control)
{
    if (kind_ == Combo) {
        if (control.Name == "None") {
            SetComboFlag(host_.Working().Head, ComboFlag::NoModifier, control.Checked);
            ShowModifiers(control.Checked);
            return;
        }
        for (const Modifier& m : kModifiers) {
            if (control.Name == m.Control)
                SetComboFlag(host_.Working().Head, m.Flag, control.Checked);
        }
    } else if (kind_ == Click && control.Name == "btn") {
        PopupAtControl(buttonMenu_, host_.Skin(), control);
    }
}

bool KeyDialog::Accept() { return kind_ == Combo ? AcceptCombination() : AcceptRepeated(); }

bool KeyDialog::AcceptCombination()
{
    ButtonSlot& working = host_.Working();
    AssignmentTemplate& t = working.Template;
    const KeyCode key = static_cast<KeyCode>(keyField_.property("tag").toInt());
    std::vector<KeyCode> taking;
    if (!host_.Skin().IsChecked("None")) {
        for (const Modifier& m : kModifiers) {
            const bool on = host_.Skin().IsChecked(m.Control);
            SetComboFlag(working.Head, m.Flag, on);
            if (on)
                taking.push_back(m.Code);
        }
    }
    if (key == 0 && taking.empty())
        return false;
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

bool KeyDialog::AcceptRepeated()
{
    ButtonSlot& working = host_.Working();
    AssignmentTemplate& t = working.Template;
    const KeyCode key = static_cast<KeyCode>(keyField_.property("tag").toInt());
    const KeyCode code = kind_ == Click ? kMouseCodes[mouseButton_ % 3] : key;
    if (code == 0)
        return false;  // no key was pressed in the field
    const int count = RepeatCountOf(host_.Repeat());
    working.Head.RepeatCount = static_cast<std::uint8_t>(count);
    if (count == 0) {
        t.SingleKey = code;  // the mouse uses the single key first; the events may stay
    } else {
        t.SingleKey = 0;
        RepeatKey(t, code, count);
    }
    return true;
}

std::optional<bool> KeyDialog::OwnKey(int vk, bool)
{
    // Worked by the keyboard, Tab leaves the key field; with the mouse it is
    // a key like any other.
    if (vk == kVkTab && TakesKeys() && KeyboardMode(keyField_))
        return false;
    return std::nullopt;
}

bool KeyDialog::TakeKey(KeyCode code, bool press)
{
    if (code == 0)
        return press;
    if (press) {
        const QString name = KeyNameText(code);  // in the user's layout
        keyField_.setText(name);
        keyField_.setProperty("tag", code);
        // A screen reader leaves a read-only field's new text unsaid.
        SpeakNotice(*keyField_.window(), name);
    }
    return false;
}

} // namespace halcyrix
