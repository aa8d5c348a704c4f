/*
 * Keeps the window's key names, replacing the US name of a character key with the character the
 * desktop layout types on it. One function-local instance holds the names shown, and
 * SetShownKeyLegends replaces it whole.
 */
#include "macros/key_legends.h"

#include "platform/evdev_keys.h"

namespace halcyrix {

namespace {

// The character keys: the ones whose legend differs between layouts.
constexpr bool IsCharacterKey(KeyCode code)
{
    // Backspace, TAB, CapsLock and Enter (41, 42, 46, 50) fall outside these ranges and keep their
    // US names.
    return (code >= 1 && code <= 39) || (code >= 43 && code <= 45) || code == 47 || code == 48 ||
           (code >= 52 && code <= 54);
}

QString UsName(KeyCode code)
{
    const auto name = KeyName(code);
    return name ? QString::fromLatin1(name->data(), static_cast<qsizetype>(name->size())) : QString();
}

KeyLegends& Shown()
{
    // Built on first use, so it holds only US names until SetShownKeyLegends is called.
    static KeyLegends legends;
    return legends;
}

} // namespace

KeyLegends KeyLegends::FromLayout(const std::function<QString(int evdevCode)>& characterOf)
{
    KeyLegends legends;
    for (int code = 1; code < kKeyCodeLimit; ++code) {
        const KeyCode key = static_cast<KeyCode>(code);
        // The chain goes from key code to virtual key to evdev code, and a key missing at any step
        // keeps its US name.
        const auto vk = IsCharacterKey(key) ? VirtualKeyOfKeyCode(key) : std::nullopt;
        const auto evdev = vk ? EvdevCodeOfVirtualKey({static_cast<std::uint8_t>(vk->Vk), vk->Extended}) : std::nullopt;
        if (!evdev)
            continue;
        QString character = characterOf(*evdev);
        // Upper case as printed on the key, one character for one (ß stays ß).
        for (QChar& c : character)
            c = c.toUpper();
        // Only a character that does not start the US name is stored: on a US layout ';' starts
        // ";:" so nothing is kept.
        if (!character.isEmpty() && !UsName(key).startsWith(character))
            legends.layout_[code] = character;
    }
    return legends;
}

QString KeyLegends::NameOf(KeyCode code) const
{
    if (code < kKeyCodeLimit && !layout_[code].isEmpty())
        return layout_[code];
    return UsName(code);
}

void SetShownKeyLegends(KeyLegends legends) { Shown() = std::move(legends); }

const KeyLegends& ShownKeyLegends() { return Shown(); }

} // namespace halcyrix
