/*
 * Turns a stored button slot back into what the assignment dialogs and the button page show: the
 * key of a combination, the clicked mouse button, the repeated key, or a label. The three helpers
 * read only the slot's template and head flags. SlotDisplayText picks one of them by mode and
 * renders its result through KeyNameText or the caller's captions.
 */
#include "macros/slot_display_text.h"

#include "macros/event_sequence.h"
#include "macros/key_legends.h"

namespace halcyrix {

namespace {

// Kept in step with kModifierWords, so index i of one names index i of the other; this is also the
// order in which a label lists the modifiers.
constexpr ComboFlag kModifiers[] = {ComboFlag::Ctrl, ComboFlag::Shift, ComboFlag::Alt, ComboFlag::Win};
constexpr const char* kModifierWords[] = {"Ctrl", "Shift", "Alt", "Win"};
constexpr int kCaptionClick = 3;

} // namespace

QString KeyNameText(KeyCode key) { return ShownKeyLegends().NameOf(key); }

KeyCode ComboKeyOf(const ButtonSlot& slot)
{
    const int count = EventCountOf(slot.Template);
    if (count == 0)
        return 0;
    int modifiers = 0;
    if (!ComboFlagSet(slot.Head, ComboFlag::NoModifier)) {
        for (const ComboFlag flag : kModifiers)
            modifiers += ComboFlagSet(slot.Head, flag) ? 1 : 0;
    }
    // With Ctrl set and two events, 2*1 == 2, so there is no key. With Ctrl set and four events,
    // index 1 is returned: the event after the one modifier press.
    if (2 * modifiers == count || modifiers >= count)
        return 0;
    return slot.Template.EventCodes[static_cast<std::size_t>(modifiers)];
}

MouseClickButton MouseClickButtonOf(const ButtonSlot& slot)
{
    const AssignmentTemplate& t = slot.Template;
    // Only the two codes below choose Right or Middle; every other code, 0 included, gives Left.
    const KeyCode code = t.SingleKey != 0 ? t.SingleKey : (EventCountOf(t) > 0 ? t.EventCodes[0] : 0);
    if (code == 136)
        return MouseClickButton::Right;
    if (code == 137)
        return MouseClickButton::Middle;
    return MouseClickButton::Left;
}

KeyCode KeyboardKeyOf(const ButtonSlot& slot)
{
    const AssignmentTemplate& t = slot.Template;
    if (t.SingleKey != 0)
        return t.SingleKey;
    return EventCountOf(t) > 0 ? t.EventCodes[0] : 0;
}

QString SlotDisplayText(SlotTextMode mode, const ButtonSlot& slot, const std::function<QString(int)>& caption)
{
    switch (mode) {
    case SlotTextMode::ComboKey: {
        QStringList parts;
        if (!ComboFlagSet(slot.Head, ComboFlag::NoModifier)) {
            for (std::size_t i = 0; i < std::size(kModifiers); ++i) {
                if (ComboFlagSet(slot.Head, kModifiers[i]))
                    parts << QString::fromLatin1(kModifierWords[i]);
            }
        }
        if (const QString key = KeyNameText(ComboKeyOf(slot)); !key.isEmpty())
            parts << key;
        return parts.join(QLatin1Char('+'));
    }
    case SlotTextMode::MouseClick: {
        const QString button = caption(static_cast<int>(MouseClickButtonOf(slot)));
        // An empty button caption gives an empty label, without the Click suffix from caption
        // index 3.
        return button.isEmpty() ? button : button + caption(kCaptionClick);
    }
    case SlotTextMode::KeyboardKey:
        return KeyNameText(KeyboardKeyOf(slot));
    case SlotTextMode::Macro:
        return QString::fromStdU16String(slot.Head.MacroName.text()).left(15);
    }
    return {};
}

} // namespace halcyrix
