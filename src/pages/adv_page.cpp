/*
 * Builds the advanced page's controls, copies each change the user makes into the active profile,
 * and shows that profile's values back. BuildAdvancedPage creates three radio groups, standalone
 * toggles, spin-and-slider pairs and labels. AdvancedPageCallback dispatches on the control's
 * name, writes one profile field and, for paired controls, puts the value in both spin and slider
 * so they stay in step. Choosing a CPI level here refreshes the CPI controls of both pages.
 * Refresh sets the report rate and CPI controls first, then every other control from the profile.
 */
#include "pages/adv_page.h"

#include "pages/common_controls.h"
#include "pages/dpi_page.h"
#include "pages/page_frame.h"
#include "pages/page_values.h"
#include "skin/skin.h"
#include "state/app_state.h"
#include "texts/interface_language.h"

namespace halcyrix {

namespace {

using Names = std::vector<std::string_view>;
// Vectors copied from the shared arrays so they can be passed to MakeToggleList and IndexOfName. A
// position in kReportRateNames indexes kReportRateCodes.
const Names kReportRateNames(kReportRateControls.begin(), kReportRateControls.end());
const Names kModeNames(kLevelRadioNames.begin(), kLevelRadioNames.end());
const Names kWheelModeNames{"Radio scrollspeed_ON_OFF", "Radio one page"};
const Names kCaptionNames{"ReportRateCaption", "Lower Power", "Moderate Power", "High Power",
                          "EnhancePointCaption", "PointSpeedCaption", "DoubleClickSpeedCaption",
                          "ScrollSpeedCaption", "RadioOnePageCaption", "PointVisibilityCaption",
                          "DisplayPointTrailsCaption", "ResetCaption", "ResetCaption1", "DPIModeCaption"};

// The caption controls and the caption each shows.
struct CaptionOf {
    std::string_view control;
    int caption;
};
// Gives a text to each label that BuildAdvancedPage makes from kCaptionNames; the order differs
// but the set of names is the same.
constexpr CaptionOf kCaptions[] = {
    {"ReportRateCaption", 92}, {"ScrollSpeedCaption", 90}, {"RadioOnePageCaption", 120},
    {"DoubleClickSpeedCaption", 88}, {"EnhancePointCaption", 91}, {"PointSpeedCaption", 89},
    {"Lower Power", 110}, {"Moderate Power", 111}, {"High Power", 112}, {"ResetCaption", 118},
    {"ResetCaption1", 119}, {"PointVisibilityCaption", 121}, {"DisplayPointTrailsCaption", 122},
    {"DPIModeCaption", 93},
};

constexpr int kDefaultScrollLines = 3;
constexpr int kMaxTrails = 6;

// Spin and slider get the same value, so a change made in one shows in the other.
void ShowPointerSpeed(TSkin& adv, int control)
{
    adv.SetSpinValue("Spin Pointer Speed", control, {});
    adv.SetSliderValue("Slider Pointer Speed", control);
}

void ShowDoubleClick(TSkin& adv, int control)
{
    adv.SetSpinValue("Spin Double Click Speed", control, {});
    adv.SetSliderValue("Slider Double Click Speed", control);
}

void ShowScrollLines(TSkin& adv, int lines)
{
    adv.SetSpinValue("Spin scroll speed", lines, {});
    adv.SetSliderValue("Scroll speed", lines);
}

// A spin's or a slider's value, whichever the control is.
int ValueOf(const TSkinButton& control) { return control.Kind == ckSpin ? control.SpinValue : control.SliderValue; }

} // namespace

void BuildAdvancedPage(TSkin& adv)
{
    int group = 1;  // the profile buttons are group 0
    adv.MakeToggleList(kReportRateNames, group++);
    for (const std::string_view name : kCaptionNames)
        adv.SetLabel(name, {}, -1, 8, kWhite, true, name == "ResetCaption1", {});
    adv.MakeToggle("Enhance pointer precision", -1);
    adv.MakeSpin("Spin Pointer Speed", -5, 5, 0, true, {});
    adv.MakeSlider("Slider Pointer Speed", -5, 5, 0, false);
    adv.MakeSpin("Spin Double Click Speed", 0, 10, 0, true, {});
    adv.MakeSlider("Slider Double Click Speed", 0, 10, 0, true);
    adv.MakeSpin("Spin scroll speed", 1, 10, kDefaultScrollLines, true, {});
    adv.MakeSlider("Scroll speed", 1, 10, kDefaultScrollLines, false);
    adv.MakeToggleList(kWheelModeNames, group++);
    adv.MakeSlider("Slider Pointer Visibility", 1, kMaxTrails, kMaxTrails, false);
    adv.MakeToggle("Display Pointer Trails", -1);
    adv.MakeToggleList(kModeNames, group++);
    for (int k = 0; k < kCpiLevelCount; ++k)
        adv.SetLabel(kModeNames[static_cast<std::size_t>(k)], CpiText(k), 0, 8, kWhite, false, false, {});
}

void AdvancedPageCallback(PageFrame& pages, TSkin& surface, TSkinButton& control)
{
    ProfileRecord& p = pages.State().Profiles.Active();
    const std::string_view name = control.Name;
    // The control's position in the list selects the stored code, so the first rate control stores
    // kReportRateCodes[0].
    if (const int rate = IndexOfName(name, kReportRateNames); rate >= 0) {
        p.ReportRate = kReportRateCodes[static_cast<std::size_t>(rate)];
    } else if (const int level = IndexOfName(name, kModeNames); level >= 0) {
        // Stored before the refresh, so both pages' CPI radios and labels read the new level.
        p.CurrentCpiLevel = static_cast<std::uint8_t>(level);
        RefreshCpiControls(pages);
    } else if (name == "Enhance pointer precision") {
        p.EnhancePointerPrecision = control.Checked ? 1 : 0;
    } else if (name == "Slider Pointer Speed" || name == "Spin Pointer Speed") {
        // The profile keeps the converted speed while the controls keep the raw control value.
        p.PointerSpeed = PointerSpeedOfControl(ValueOf(control));
        ShowPointerSpeed(surface, ValueOf(control));
    } else if (name == "Slider Double Click Speed" || name == "Spin Double Click Speed") {
        p.DoubleClickTime = DoubleClickTimeOfControl(ValueOf(control));
        ShowDoubleClick(surface, ValueOf(control));
    } else if (IndexOfName(name, kWheelModeNames) >= 0) {
        // Either wheel radio lands here; the stored value comes from whether "Radio one page" is
        // checked, not from which radio was pressed.
        p.WheelOnePage = surface.IsChecked("Radio one page") ? 1 : 0;
    } else if (name == "Scroll speed" || name == "Spin scroll speed") {
        p.WheelScrollLines = ValueOf(control);
        ShowScrollLines(surface, ValueOf(control));
    } else if (name == "Slider Pointer Visibility") {
        // The slider value is stored as it is, from 1 to kMaxTrails.
        p.PointerTrails = control.SliderValue;
    } else if (name == "Display Pointer Trails") {
        p.PointerTrailsOn = control.Checked ? 1 : 0;
    }
}

// Only the radio for the profile's code is checked, and SetChecked with true is relied on to clear
// the rest of its group.
void RefreshReportRate(PageFrame& pages)
{
    if (TSkin* adv = pages.BuiltPage(PageFrame::AdvPage))
        adv->SetChecked(ReportRateControlOf(pages.State().Profiles.Active().ReportRate), true);
    RefreshCpiControls(pages);
}

void RefreshAdvancedPage(PageFrame& pages)
{
    TSkin* adv = pages.BuiltPage(PageFrame::AdvPage);
    // Does nothing until the page has been built.
    if (adv == nullptr)
        return;
    const ProfileRecord& p = pages.State().Profiles.Active();
    adv->SetChecked("Enhance pointer precision", p.EnhancePointerPrecision != 0);
    // The inverse conversions of those in AdvancedPageCallback, turning profile values back into
    // control positions.
    ShowPointerSpeed(*adv, ControlOfPointerSpeed(p.PointerSpeed.value()));
    ShowDoubleClick(*adv, ControlOfDoubleClickTime(p.DoubleClickTime.value()));
    // A nonzero WheelOnePage checks "Radio one page"; zero checks the lines radio.
    adv->SetChecked(kWheelModeNames[p.WheelOnePage != 0 ? 1 : 0], true);
    ShowScrollLines(*adv, p.WheelScrollLines.value());
    adv->SetChecked("Display Pointer Trails", p.PointerTrailsOn != 0);
    adv->SetSliderValue("Slider Pointer Visibility", p.PointerTrails.value());
}

void AdvancedSettingsPage::Build(TSkin& surface)
{
    // BuildAdvancedPage numbers its groups from 1 by itself, independent of this counter.
    int group = 0;
    SetupCommonControls(surface, group);
    BuildAdvancedPage(surface);
}

void AdvancedSettingsPage::ApplyCaptions(TSkin& surface)
{
    const InterfaceLanguage& l = pages_.Language();
    ApplyCommonCaptions(surface, l);
    for (const CaptionOf& c : kCaptions)
        surface.SetCaption(c.control, l.Text(c.caption));
    // Repaints once all captions are set, so the new texts appear together.
    surface.PaintAll();
}

void AdvancedSettingsPage::Refresh()
{
    // Runs before RefreshAdvancedPage; the CPI controls are refreshed as part of it.
    RefreshReportRate(pages_);
    RefreshAdvancedPage(pages_);
}

} // namespace halcyrix
