/*
 * Builds factory-default profile records and rebuilds chosen profiles of a table from them.
 * FactoryProfile fills in every setting, places a template on each button and computes the
 * checksum last. ResetProfiles picks profiles through SelectProfiles and overwrites them while the
 * busy flag is raised.
 */
#include "profiles/factory_profile.h"

#include "profiles/assignment_templates.h"

#include <string>

namespace halcyrix {

namespace {

constexpr std::array<CpiLevel, kCpiLevelCount> kFactoryLevels{{
    {1, 9, 0, 0, 0},
    {1, 9, 4, 0, 1},
    {1, 9, 9, 0, 2},
    {1, 0, 9, 0, 3},
    {1, 0, 0, 9, 4},
    {1, 0, 9, 9, 5},
}};

constexpr std::array<std::array<std::uint8_t, 3>, kProfileCount> kFactoryLightColors{{
    {9, 9, 0},
    {0, 9, 0},
    {0, 9, 9},
    {9, 0, 9},
    {9, 0, 0},
}};

// Template numbers for buttons 0..12 in order; buttons 5 and 7..12 start as KeyDisable.
constexpr std::array<int, kButtonCount> kFactoryButtons{
    kTemplateMouseBtnLeft, kTemplateMouseBtnRight, kTemplateMouseBtnMid, kTemplateMouseBtn4B,
    kTemplateMouseBtn5F,   kTemplateKeyDisable,    kTemplateDpiCycle,   kTemplateKeyDisable,
    kTemplateKeyDisable,   kTemplateKeyDisable,    kTemplateKeyDisable, kTemplateKeyDisable,
    kTemplateKeyDisable,
};

} // namespace

ProfileRecord FactoryProfile(int index)
{
    ProfileRecord p{};

    p.ReportRate = kRate500;
    p.CurrentCpiLevel = 1;
    p.MotionWakeup = 0;
    p.BatteryWarnLevel = 2;
    p.BreathMode = 1;
    p.BreathSpeed = 2;
    p.Brightness = 2;
    p.CpiLevels = kFactoryLevels;
    p.LightColor = kFactoryLightColors.at(static_cast<std::size_t>(index));

    for (int j = 0; j < kButtonCount; ++j) {
        AssignmentTemplate& t = p.Buttons[j].Template;
        t = TemplateOf(kFactoryButtons[j]);
        // Templates carry ButtonIndex 0, so each copy is stamped with its button's position.
        t.ButtonIndex = static_cast<std::uint8_t>(j);
    }

    // The name is ASCII, so widening each char gives its UTF-16 units; index 2 gives "Default3",
    // well within 20 units.
    const std::string name = "Default" + std::to_string(index + 1);
    p.ProfileName.setText(std::u16string(name.begin(), name.end()), kProfileNameUnits);

    p.PointerSpeed = 10;
    p.EnhancePointerPrecision = 0;
    p.DoubleClickTime = 550;
    p.WheelScrollLines = 3;
    p.WheelOnePage = 0;
    p.PointerTrails = 6;
    p.PointerTrailsOn = 0;

    // Must stay last, because any field set after this would no longer match the checksum.
    p.Checksum = ProfileChecksum(p);
    return p;
}

void ResetProfiles(ProfileTable& table, bool& profileBusy, int index)
{
    const auto [first, last] = SelectProfiles(index);
    if (first > last)
        return;
    const ProfileBusyScope busy(profileBusy);
    for (int i = first; i <= last; ++i)
        table[static_cast<std::size_t>(i)] = FactoryProfile(i);
}

} // namespace halcyrix
