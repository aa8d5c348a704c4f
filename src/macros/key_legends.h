#pragma once

#include "macros/key_table.h"

#include <QString>

#include <array>
#include <functional>

namespace halcyrix {

// The names the window gives keys: what the user's keyboard layout prints
// on the character keys (letters, digits, punctuation), the key table's
// names elsewhere. The key codes stay positions, as the mouse sends them;
// only their names follow the layout, so an AZERTY user's A is "A" though
// it is stored as Q.
class KeyLegends {
public:
    // The key table's US names only.
    KeyLegends() = default;
    // `characterOf` gives the character a key (by its Linux input event
    // code) types without modifiers in the layout, empty when none. A
    // character that is the start of the US name keeps the US name, so the
    // US layout reads as it always did (";:", not ";").
    static KeyLegends FromLayout(const std::function<QString(int evdevCode)>& characterOf);

    // The name of a key code; empty for a code without a name.
    QString NameOf(KeyCode code) const;

private:
    std::array<QString, kKeyCodeLimit> layout_{};  // empty: the US name
};

// The legends the window shows, for the whole program as QLocale's default
// is: the US names until the desktop's layout is known.
void SetShownKeyLegends(KeyLegends legends);
const KeyLegends& ShownKeyLegends();

} // namespace halcyrix
