#pragma once

#include "macros/key_table.h"

#include <QString>

#include <array>

class QListWidget;
class QListWidgetItem;

namespace halcyrix {

// A row of the macro manager's event list holds the key's or button's name,
// its KeyCode plus kPressBit for a press as its data, and a picture of a
// key or a mouse button going down or up.
inline constexpr int kPressBit = 0x100;

struct MouseButtonCode {
    const char* Name;  // the row's text, English in every language
    const char* Item;  // the edit menu's submenu
    int Caption;
    KeyCode Code;
};
inline constexpr std::array<MouseButtonCode, 5> kMouseButtons{{
    {"Left", "Left", 129, 135},
    {"Right", "Right", 130, 136},
    {"Middle", "Middle", 131, 137},
    {"Forward", "Forward", 132, 139},
    {"Backward", "Backward", 133, 138},
}};

// The mouse button of a KeyCode; none for a key.
const MouseButtonCode* MouseButtonOfCode(int code);

// A new row, owned by the list it is put in.
QListWidgetItem* MakeEventRow(const QString& name, int code, bool press);

// Puts `item` at `index`, or at the end when the index is not in the list.
void InsertEventRow(QListWidget& list, int index, QListWidgetItem* item);

} // namespace halcyrix
