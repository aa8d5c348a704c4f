#pragma once

#include "macros/key_table.h"
#include "profiles/button_slot.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace halcyrix {

// What the assignment dialogs find in a slot when they open on it.

// The key of a combination: the event after the modifier presses, none
// when the events hold only modifiers.
KeyCode ComboKeyOf(const ButtonSlot& slot);

enum class MouseClickButton { Left = 0, Right = 1, Middle = 2 };
// The button a mouse-click slot repeats: from its single key, else from
// its first event; left when it has neither.
MouseClickButton MouseClickButtonOf(const ButtonSlot& slot);

// The key a keyboard-key slot repeats: its single key, else its first event,
// else none.
KeyCode KeyboardKeyOf(const ButtonSlot& slot);

// The name of a key as the window shows it, in the desktop's keyboard
// layout (ShownKeyLegends); empty for a code without a name.
QString KeyNameText(KeyCode key);

// How the button page labels a configured slot.
enum class SlotTextMode { ComboKey = 0, MouseClick = 1, KeyboardKey = 2, Macro = 4 };

// The label of a slot in a mode: "Ctrl+Shift+A", "RB Click", "F5", or the
// macro's name. `caption` gives the interface texts by index (0..3: "LB",
// "RB", "MB", " Click"). Nothing in the slot changes.
QString SlotDisplayText(SlotTextMode mode, const ButtonSlot& slot, const std::function<QString(int)>& caption);

} // namespace halcyrix
