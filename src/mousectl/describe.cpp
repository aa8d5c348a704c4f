/*
 * Formats profiles, button slots and macro libraries as English text for the show command.
 * DescribeProfile and DescribeMacroLibrary walk their records and hand each slot to shared
 * helpers. These label keys, list events as press and release marks, and name a slot's function
 * from the English caption table. Colours print as raw levels plus a screen hex value, and stored
 * names pass through EscapedForTerminal.
 */
#include "mousectl/describe.h"

#include "device/battery_indicator.h"
#include "macros/event_sequence.h"
#include "macros/key_table.h"
#include "platform/name_text.h"
#include "texts/caption_table.h"

#include <sstream>

namespace halcyrix {

namespace {

std::string KeyLabel(KeyCode code)
{
    constexpr std::string_view kMouseButtons[] = {"Mouse-Left", "Mouse-Right", "Mouse-Middle", "Mouse-Back",
                                                  "Mouse-Forward"};
    // Codes from kKeyMouseLeft to kKeyMouseForward index kMouseButtons, so that range must span
    // its five entries; an unnamed code 200 falls through to #200.
    if (code == 0)
        return "(no key)";
    if (code >= kKeyMouseLeft && code <= kKeyMouseForward)
        return std::string(kMouseButtons[code - kKeyMouseLeft]);
    if (const auto name = KeyName(code))
        return std::string(*name);
    return "#" + std::to_string(code);
}

std::string EventList(const AssignmentTemplate& t)
{
    std::string text;
    for (int k = 0; k < EventCountOf(t); ++k) {
        if (!text.empty())
            text += ' ';
        // Each event is a direction mark then its label, joined by single spaces: a press and
        // release of an unnamed code 200 read v#200 ^#200.
        text += IsPress(t, k) ? "v" : "^";
        text += KeyLabel(t.EventCodes[static_cast<std::size_t>(k)]);
    }
    return text;
}

std::string FunctionName(const ButtonSlot& slot)
{
    const AssignmentTemplate& t = slot.Template;
    std::string name(CaptionText(CaptionTableOf(CaptionLanguage::English), t.FunctionId));
    // A function id with no English caption still prints, as the word function and the number.
    if (name.empty())
        name = "function " + std::to_string(t.FunctionId);
    if (FunctionClassOf(t) == kClassMacro)
        name += " \"" + EscapedForTerminal(slot.Head.MacroName.text()) + "\"";
    // The repeat count is added only for keyboard-key and mouse-click slots, and only when it is
    // above 0.
    if ((FunctionClassOf(t) == kClassKeyboardKey || FunctionClassOf(t) == kClassMouseClick) && slot.Head.RepeatCount > 0)
        name += " x" + std::to_string(slot.Head.RepeatCount);
    return name;
}

const char* ReportRateText(std::uint8_t code)
{
    switch (code) {
    case kRate125: return "125 Hz";
    case kRate250: return "250 Hz";
    case kRate500: return "500 Hz";
    case kRate1000: return "1000 Hz";
    default: return "unknown code (shown as 500 Hz)";
    }
}

std::string Colour(int red, int green, int blue)
{
    std::ostringstream out;
    // std::hex is set only after the decimal levels are written; screen values under 16 get a
    // leading zero, so 10 prints as 0a.
    out << red << "," << green << "," << blue << " (#" << std::hex;
    for (const int level : {red, green, blue}) {
        const int value = ColourLevelToScreen(level);
        out << (value < 16 ? "0" : "") << value;
    }
    out << ")";
    return out.str();
}

} // namespace

std::string DescribeSlot(const ButtonSlot& slot)
{
    const AssignmentTemplate& t = slot.Template;
    std::string text = FunctionName(slot);
    if (t.SingleKey != 0)
        text += "  [key " + KeyLabel(t.SingleKey) + "]";
    if (t.EventCount > 0)
        text += "  [" + EventList(t) + "]";
    // The raw stored count is compared, not EventCountOf, so an out-of-range count in the file is
    // named in the text.
    if (t.EventCount > kMaxEvents)
        text += "  (event count " + std::to_string(t.EventCount) + " exceeds 40)";
    return text;
}

std::string DescribeProfile(const ProfileRecord& p)
{
    std::ostringstream out;
    out << "Profile \"" << EscapedForTerminal(p.ProfileName.text()) << "\"\n";
    const std::string exe = EscapedForTerminal(p.LinkedExePath.text());
    if (!exe.empty())
        out << "Linked program: " << exe << "\n";
    out << "Buttons:\n";
    for (int j = 0; j < kButtonCount; ++j)
        out << "  Btn" << j + 1 << (j < 9 ? ":  " : ": ") << DescribeSlot(p.Buttons[static_cast<std::size_t>(j)]) << "\n";
    out << "Report rate: " << ReportRateText(p.ReportRate) << "\n";
    // CurrentCpiLevel is stored from 0 and shown from 1; int{} makes the byte print as a number,
    // not as a character.
    out << "CPI levels (current " << int{p.CurrentCpiLevel} + 1 << "):\n";
    for (int k = 0; k < kCpiLevelCount; ++k) {
        const CpiLevel& level = p.CpiLevels[static_cast<std::size_t>(k)];
        const int cpi = CpiValueOfIndex(level.CpiIndex);
        out << "  " << k + 1 << ": " << (cpi > 0 ? std::to_string(cpi) + " CPI" : std::string("CPI setting"))
            << " (index " << int{level.CpiIndex} << "), colour " << Colour(level.Red, level.Green, level.Blue)
            << (level.LevelEnabled ? "" : ", disabled") << (k == p.CurrentCpiLevel ? "  <- current" : "") << "\n";
    }
    out << "Lighting: " << (p.BreathMode ? "breathing" : "steady") << ", brightness " << int{p.Brightness}
        << ", breath speed " << int{p.BreathSpeed} << ", colour "
        << Colour(p.LightColor[0], p.LightColor[1], p.LightColor[2]) << "\n";
    out << "Wake-up: " << (p.MotionWakeup ? "motion" : "key") << ", battery warning at "
        << BatteryWarningPercent(p.BatteryWarnLevel) << "%\n";
    out << "Desktop: pointer speed " << p.PointerSpeed.value() << ", enhance precision "
        << (p.EnhancePointerPrecision ? "on" : "off") << ", double-click " << p.DoubleClickTime.value()
        << " ms, wheel " << (p.WheelOnePage ? std::string("one page") : std::to_string(p.WheelScrollLines.value()) + " lines")
        << ", pointer trails " << (p.PointerTrailsOn ? std::to_string(p.PointerTrails.value()) : std::string("off"))
        << "\n";
    // std::hex comes after every decimal figure of the profile, since it stays in effect on the
    // stream.
    out << "Checksum: 0x" << std::hex << p.Checksum.value() << " (valid)\n";
    return out.str();
}

std::string DescribeMacroLibrary(const MacroLibraryImage& image)
{
    std::ostringstream out;
    const int count = image.MacroCount.value();
    out << "Macro library: " << count << (count == 1 ? " macro" : " macros") << "\n";
    // Walks MacroCount entries of the fixed 100-entry array as stored, so the count must be at
    // most 100, as ParseMacroLibraryImage requires.
    for (int i = 0; i < count; ++i) {
        const ButtonSlot& slot = image.Entries[static_cast<std::size_t>(i)];
        out << "  " << i + 1 << ". \"" << EscapedForTerminal(slot.Head.MacroName.text())
            << "\": " << EventCountOf(slot.Template) << " events  [" << EventList(slot.Template) << "]\n";
    }
    out << "Checksum: 0x" << std::hex << image.Checksum.value() << " (valid)\n";
    return out.str();
}

} // namespace halcyrix
