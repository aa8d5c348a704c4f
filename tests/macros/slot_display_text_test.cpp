/*
 * Checks SlotDisplayText, which turns a button slot into the text shown for it according to a
 * SlotTextMode. SlotOf builds a slot from a function class, an optional single key and a list of
 * events appended to its template, and Combo also sets combination flags in its head.
 * EnglishCaption supplies the button texts that the function asks for by index.
 */
#include "macros/slot_display_text.h"

#include "macros/event_sequence.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

// Returns an empty QString for any index outside 0 to 3. The fourth text starts with a space
// because it is joined after a button name, for example "RB" + " Click" gives "RB Click".
QString EnglishCaption(int index)
{
    const char* texts[] = {"LB", "RB", "MB", " Click"};
    return index >= 0 && index < 4 ? QString::fromLatin1(texts[index]) : QString();
}

struct Event {
    KeyCode code;
    bool press;
};

// The slot is value-initialised, so every field not set here is zero; single defaults to 0,
// meaning no single key.
ButtonSlot SlotOf(std::uint8_t functionClass, std::initializer_list<Event> events, KeyCode single = 0)
{
    ButtonSlot slot{};
    slot.Template.FunctionClass = functionClass;
    slot.Template.SingleKey = single;
    for (const Event& e : events)
        AppendEvent(slot.Template, e.code, e.press);
    return slot;
}

ButtonSlot Combo(std::initializer_list<ComboFlag> flags, std::initializer_list<Event> events)
{
    ButtonSlot slot = SlotOf(kClassComboKey, events);
    for (const ComboFlag f : flags)
        SetComboFlag(slot.Head, f, true);
    return slot;
}

// The expected texts show that flags become "Ctrl+", "Shift+" and similar prefixes before the key,
// and that with NoModifier set the Ctrl flag is not shown.
TEST(SlotDisplayText, CombinationKeys)
{
    const struct {
        ButtonSlot slot;
        const char* text;
    } cases[] = {
        {Combo({ComboFlag::Ctrl, ComboFlag::Shift},
               {{127, true}, {129, true}, {1, true}, {1, false}, {129, false}, {127, false}}),
         "Ctrl+Shift+A"},
        {Combo({ComboFlag::Alt}, {{131, true}, {131, false}}), "Alt"},
        {Combo({ComboFlag::Win}, {{133, true}, {133, false}}), "Win"},
        {Combo({ComboFlag::NoModifier, ComboFlag::Ctrl}, {{73, true}, {73, false}}), "F5"},
        {Combo({}, {}), ""},
        // Flags left from another function with fewer events than they claim.
        {Combo({ComboFlag::Ctrl, ComboFlag::Shift, ComboFlag::Alt}, {{1, true}}), "Ctrl+Shift+Alt"},
    };
    // The expected text is also streamed as the failure message, so a failure shows which case
    // broke.
    for (const auto& c : cases)
        EXPECT_EQ(SlotDisplayText(SlotTextMode::ComboKey, c.slot, EnglishCaption), c.text) << c.text;
}

TEST(SlotDisplayText, MouseClicksKeysAndMacros)
{
    // The button comes from the single key when one is set, otherwise from the events; with
    // neither, the first caption, "LB", is used.
    EXPECT_EQ(SlotDisplayText(SlotTextMode::MouseClick, SlotOf(kClassMouseClick, {}, 136), EnglishCaption),
              "RB Click");
    EXPECT_EQ(SlotDisplayText(SlotTextMode::MouseClick, SlotOf(kClassMouseClick, {{137, true}, {137, false}}),
                              EnglishCaption),
              "MB Click");
    EXPECT_EQ(SlotDisplayText(SlotTextMode::MouseClick, SlotOf(kClassMouseClick, {}), EnglishCaption), "LB Click");
    // With an empty button text the whole result is empty, and " Click" is not added on its own.
    EXPECT_EQ(SlotDisplayText(SlotTextMode::MouseClick, SlotOf(kClassMouseClick, {}), [](int) { return QString(); }),
              "")
        << "no \" Click\" after an empty button text";

    // A keyboard key is named from its single key or from its events; with neither, the text is
    // empty.
    EXPECT_EQ(SlotDisplayText(SlotTextMode::KeyboardKey, SlotOf(kClassKeyboardKey, {}, 73), EnglishCaption), "F5");
    EXPECT_EQ(SlotDisplayText(SlotTextMode::KeyboardKey, SlotOf(kClassKeyboardKey, {{1, true}, {1, false}}),
                              EnglishCaption),
              "A");
    EXPECT_EQ(SlotDisplayText(SlotTextMode::KeyboardKey, SlotOf(kClassKeyboardKey, {}), EnglishCaption), "");

    // Macro mode shows the head's MacroName, here 15 characters kept whole.
    ButtonSlot macro = SlotOf(kClassMacro, {{1, true}});
    macro.Head.MacroName.setText(u"Fifteen chars!!");
    EXPECT_EQ(SlotDisplayText(SlotTextMode::Macro, macro, EnglishCaption), "Fifteen chars!!");
}

} // namespace
} // namespace halcyrix
