/*
 * Builds, at compile time, the table of 48 fixed button functions that the button-function menu
 * offers, each paired with its menu item text. Make turns a list of key or button events into an
 * AssignmentTemplate, filling in the event codes, one press bit per event and the check byte.
 * Shortcut and WindowMenu build common event lists on top of Make. The table's order is the
 * numbering of TemplateNumber, which static asserts spot-check. AssignmentTemplates and TemplateOf
 * hand out read-only references to the table.
 */
#include "profiles/assignment_templates.h"

#include <initializer_list>
#include <utility>

namespace halcyrix {

namespace {

// KeyCodes the templates use.
constexpr std::uint8_t kA = 1;
// Letters map to consecutive codes from kA, so Letter('C') is 1 + 2 = 3.
constexpr std::uint8_t Letter(char c) { return static_cast<std::uint8_t>(kA + (c - 'A')); }
constexpr std::uint8_t kSpace = 57, kF4 = 72, kLCtrl = 127, kLShift = 129, kLAlt = 131, kLWin = 133;
constexpr std::uint8_t kWwwSearch = 113, kWwwHome = 115, kEmail = 116, kMute = 117;
constexpr std::uint8_t kVolumeDown = 118, kVolumeUp = 119, kPlayPause = 120, kStop = 121;
constexpr std::uint8_t kPrevTrack = 122, kNextTrack = 123, kMediaSelect = 124, kMyComputer = 125;
constexpr std::uint8_t kMouseLeft = 135, kMouseRight = 136, kMouseMiddle = 137;
constexpr std::uint8_t kMouseBack = 138, kMouseForward = 139;

struct Event {
    std::uint8_t code;
    bool press;
};
constexpr Event Down(std::uint8_t code) { return {code, true}; }
constexpr Event Up(std::uint8_t code) { return {code, false}; }

// Events are numbered in order, so event k lands in EventCodes[k] and, if it is a press, sets bit
// k % 8 of PressMask[k / 8]. ButtonIndex stays 0; FactoryProfile sets it when it places a template
// on a button. With no events the count is 0 and the check byte is 0 ^ 0xA5 = 0xA5.
constexpr AssignmentTemplate Make(std::uint8_t functionClass, std::uint8_t id, std::uint8_t singleKey,
                                  std::initializer_list<Event> events = {})
{
    AssignmentTemplate t{};
    t.FunctionClass = functionClass;
    t.FunctionId = id;
    t.SingleKey = singleKey;
    for (const Event& e : events) {
        const std::uint8_t k = t.EventCount++;
        t.EventCodes[k] = e.code;
        if (e.press)
            t.PressMask[k / 8] = static_cast<std::uint8_t>(t.PressMask[k / 8] | (1u << (k % 8)));
    }
    // Computed after the loop so that it matches the final count; for four events it is 4 ^ 0xA5 =
    // 0xA1.
    t.CheckByte = CheckByteOf(t.EventCount);
    return t;
}

// Modifier down, key down, key up, modifier up.
constexpr AssignmentTemplate Shortcut(std::uint8_t functionClass, std::uint8_t id, std::uint8_t modifier,
                                      std::uint8_t key)
{
    return Make(functionClass, id, 0, {Down(modifier), Down(key), Up(key), Up(modifier)});
}

// Alt+Space opens the window menu; the letter then picks its entry.
constexpr AssignmentTemplate WindowMenu(std::uint8_t id, std::uint8_t letter)
{
    // Six events, with presses at positions 0, 1 and 4.
    return Make(kClassWindows, id, 0,
                {Down(kLAlt), Down(kSpace), Up(kSpace), Up(kLAlt), Down(letter), Up(letter)});
}

// Entries must stay in TemplateNumber order, because callers index this array by those numbers;
// for example Copy must be entry 18 and KeyDisable entry 47.
constexpr std::array<NamedTemplate, kTemplateCount> kTemplates{{
    {"MacroManagement", Make(kClassMacro, 7, 0)},
    {"KeyboardRepeat", Make(kClassKeyboardKey, 17, 0)},
    {"MouseBtnRepeat", Make(kClassMouseClick, 18, 0)},
    {"HotKey", Make(kClassComboKey, 19, 0)},
    {"MouseBtnLeft", Make(kClassMouseButton, 13, kMouseLeft)},
    {"MouseBtnRight", Make(kClassMouseButton, 14, kMouseRight)},
    {"MouseBtnMid", Make(kClassMouseButton, 15, kMouseMiddle)},
    {"MouseBtn4B", Make(kClassMouseButton, 20, kMouseBack)},
    {"MouseBtn5F", Make(kClassMouseButton, 21, kMouseForward)},
    {"MouseBtnLDBClick",
     Make(kClassMouseButton, 16, 0, {Down(kMouseLeft), Up(kMouseLeft), Down(kMouseLeft), Up(kMouseLeft)})},
    {"MediaCenter", Make(kClassMultimedia, 22, kMediaSelect)},
    {"PreviousTrack", Make(kClassMultimedia, 23, kPrevTrack)},
    {"NextTrack", Make(kClassMultimedia, 24, kNextTrack)},
    {"PlayPause", Make(kClassMultimedia, 25, kPlayPause)},
    {"Stop", Make(kClassMultimedia, 26, kStop)},
    {"Mute", Make(kClassMultimedia, 27, kMute)},
    {"VolInc", Make(kClassMultimedia, 28, kVolumeUp)},
    {"VolDec", Make(kClassMultimedia, 29, kVolumeDown)},
    {"Copy", Shortcut(kClassEditing, 36, kLCtrl, Letter('C'))},
    {"Cut", Shortcut(kClassEditing, 37, kLCtrl, Letter('X'))},
    {"New", Shortcut(kClassEditing, 38, kLCtrl, Letter('N'))},
    {"Open", Shortcut(kClassEditing, 39, kLCtrl, Letter('O'))},
    {"Paste", Shortcut(kClassEditing, 40, kLCtrl, Letter('V'))},
    {"Print", Shortcut(kClassEditing, 41, kLCtrl, Letter('P'))},
    {"Repeat", Shortcut(kClassEditing, 42, kLCtrl, Letter('Y'))},
    {"Save", Shortcut(kClassEditing, 43, kLCtrl, Letter('S'))},
    {"SelectAll", Shortcut(kClassEditing, 44, kLCtrl, Letter('A'))},
    {"Cancel", Shortcut(kClassEditing, 45, kLCtrl, Letter('Z'))},
    {"MyComputer", Make(kClassWindows, 46, kMyComputer)},
    {"ACHome", Make(kClassWindows, 47, kWwwHome)},
    {"CloseWindow", Shortcut(kClassWindows, 48, kLAlt, kF4)},
    {"Search", Shortcut(kClassWindows, 49, kLCtrl, Letter('F'))},
    {"Max", WindowMenu(50, Letter('X'))},
    {"Min", WindowMenu(51, Letter('N'))},
    {"Desktop", Shortcut(kClassWindows, 52, kLWin, Letter('D'))},
    {"Execute", Shortcut(kClassWindows, 53, kLWin, Letter('R'))},
    {"WindowMail", Make(kClassWindows, 58, kEmail)},
    {"WindowWebSearch", Make(kClassWindows, 59, kWwwSearch)},
    {"WindowFiles", Shortcut(kClassWindows, 60, kLAlt, Letter('F'))},
    {"KeyCtrl", Make(kClassEditing, 62, kLCtrl)},
    {"KeyAlt", Make(kClassEditing, 63, kLAlt)},
    {"KeyShift", Make(kClassEditing, 64, kLShift)},
    {"WindowGUI", Make(kClassEditing, 57, kLWin)},
    {"DpiInc", Make(kClassCpiFireDisable, 31, 0)},
    {"DpiDec", Make(kClassCpiFireDisable, 32, 0)},
    {"DpiCycle", Make(kClassCpiFireDisable, 30, 0)},
    {"FireKey", Make(kClassCpiFireDisable, 4, 0)},
    {"KeyDisable", Make(kClassCpiFireDisable, 56, 0, {Up(0)})},
}};

// Down, Up, Down, Up sets bits 0 and 2, giving 0x05; these asserts also fail if an entry moves
// away from its TemplateNumber.
static_assert(kTemplates[kTemplateMouseBtnLDBClick].Template.PressMask[0] == 0x05);
static_assert(kTemplates[kTemplateCopy].Template.PressMask[0] == 0x03);
// Alt down, Space down, Space up, Alt up, letter down, letter up sets bits 0, 1 and 4: 0x13.
static_assert(kTemplates[kTemplateMax].Template.PressMask[0] == 0x13);
// KeyDisable carries a single release of code 0 and no press bit.
static_assert(kTemplates[kTemplateKeyDisable].Template.EventCount == 1);

} // namespace

const std::array<NamedTemplate, kTemplateCount>& AssignmentTemplates() { return kTemplates; }

// at throws std::out_of_range for a number outside 0..47 instead of reading past the table.
const AssignmentTemplate& TemplateOf(int number) { return kTemplates.at(static_cast<std::size_t>(number)).Template; }

} // namespace halcyrix
