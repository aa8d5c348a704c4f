#pragma once

#include "profiles/button_slot.h"

#include <array>
#include <string_view>

namespace halcyrix {

// The 48 constant functions behind the button-function menu, by number.
enum TemplateNumber : int {
    kTemplateMacro = 0,
    kTemplateKeyboardRepeat = 1,
    kTemplateMouseBtnRepeat = 2,
    kTemplateHotKey = 3,
    kTemplateMouseBtnLeft = 4,
    kTemplateMouseBtnRight = 5,
    kTemplateMouseBtnMid = 6,
    kTemplateMouseBtn4B = 7,
    kTemplateMouseBtn5F = 8,
    kTemplateMouseBtnLDBClick = 9,
    kTemplateCopy = 18,
    kTemplateMax = 32,
    kTemplateDpiCycle = 45,
    kTemplateKeyDisable = 47,
};

inline constexpr int kTemplateCount = 48;

// FunctionId of the left click; at least one button must keep it.
inline constexpr std::uint8_t kClickFunctionId = 13;

struct NamedTemplate {
    std::string_view MenuItem;  // the menu item that designates the template
    AssignmentTemplate Template;
};

const std::array<NamedTemplate, kTemplateCount>& AssignmentTemplates();

const AssignmentTemplate& TemplateOf(int number);

} // namespace halcyrix
