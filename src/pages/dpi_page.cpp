/*
 * Builds the CPI and light surface, turns its clicks into changes to the active profile and the
 * app settings, and redraws the controls that show those values. DpiPageCallback matches the
 * clicked control's name against the name tables, writes the profile record, then calls the
 * matching refresh routine. Each refresh routine reads the state again and writes only to the DPI,
 * advanced and button surfaces that BuiltPage returns, so none of them needs every surface to
 * exist. The DpiIndicator setting switches the six swatches between level colours and profile
 * light colours, and ColourOfSwatch and RefreshColourSwatches both follow it. CpiLightPage adapts
 * these free functions to the Page interface.
 */
#include "pages/dpi_page.h"

#include "pages/accessible_names.h"
#include "pages/common_controls.h"
#include "pages/page_frame.h"
#include "pages/page_values.h"
#include "pages/user_dialogs.h"
#include "skin/skin.h"
#include "skin/spoken_notice.h"
#include "state/app_state.h"
#include "texts/accessible_texts.h"
#include "texts/interface_language.h"

namespace halcyrix {

namespace {

using Names = std::vector<std::string_view>;
// The level radios take the names in kLevelRadioNames, so ShowLevels can drive the same radios on
// both the DPI and the advanced surface.
const Names kModeNames(kLevelRadioNames.begin(), kLevelRadioNames.end());
const Names kCheckNames{"DPICheck1", "DPICheck2", "DPICheck3", "DPICheck4", "DPICheck5", "DPICheck6"};
const Names kSpinNames{"DPI1", "DPI2", "DPI3", "DPI4", "DPI5", "DPI6"};
const Names kSwatchNames{"DPIColor1", "DPIColor2", "DPIColor3", "DPIColor4", "DPIColor5", "DPIColor6"};
// There are only five swatch captions, one for each profile shown while the indicator is off, so
// the sixth swatch has none.
const Names kSwatchCaptionNames{"DPIColorMode1", "DPIColorMode2", "DPIColorMode3", "DPIColorMode4",
                                "DPIColorMode5"};
const Names kBrightnessNames{"LightLv0", "LightLv1", "LightLv2", "LightLv3"};
const Names kBreathSpeedNames{"BreathSpeed0", "BreathSpeed1", "BreathSpeed2", "BreathSpeed3"};
const Names kBreathModeNames{"Standard Mode", "Breath Mode"};

// The caption controls and the caption each shows.
struct CaptionOf {
    std::string_view control;
    int caption;
};
// These captions never change with the indicator; the colour captions are written in
// RefreshColourSwatches instead.
constexpr CaptionOf kCaptions[] = {
    {"DPIModeCaption", 93}, {"BrightnessCaption", 96}, {"BreathingCaption", 97}, {"BreathLighFuncCaption", 98},
};

constexpr int kCaptionProfile = 80, kCaptionCpi = 93, kCaptionProfileColour = 94, kCaptionCpiColour = 95;
// Four steps give a 0..3 slider and four radios, and both controls show the same value.
constexpr int kLightSteps = 4;  // brightness and breathing speed 0..3

// Converts for container indexing only, with no range check, so callers pass indices taken from
// the name tables.
std::size_t At(int k) { return static_cast<std::size_t>(k); }

bool IndicatorOn(const PageFrame& pages) { return pages.State().Settings.DpiIndicator > 0; }

// The current level, kept inside the table whatever a file holds.
int CurrentLevel(const ProfileRecord& p) { return p.CurrentCpiLevel < kCpiLevelCount ? p.CurrentCpiLevel : 0; }

// Each stored channel level goes through ColourLevelToScreen before it is painted; EditColour
// applies the inverse, ScreenToColourLevel.
SkinColour ScreenColour(int red, int green, int blue)
{
    return SkinColourOf(ColourLevelToScreen(red), ColourLevelToScreen(green), ColourLevelToScreen(blue));
}
SkinColour ScreenColour(const CpiLevel& l) { return ScreenColour(l.Red, l.Green, l.Blue); }
SkinColour ScreenColour(const std::array<std::uint8_t, 3>& c) { return ScreenColour(c[0], c[1], c[2]); }

// The three colour levels swatch `index` edits: with the indicator on a
// level's colour (the current level's for the light swatch), with it off a
// profile's light colour (the shown profile's for swatch 6 and the light swatch).
std::array<std::uint8_t*, 3> ColourOfSwatch(PageFrame& pages, int index)
{
    ProfileSet& profiles = pages.State().Profiles;
    ProfileRecord& active = profiles.Active();
    if (IndicatorOn(pages)) {
        // Swatches 0..5 edit that level, and -1 (the light swatch) edits the current level.
        const int level = index >= 0 && index < kCpiLevelCount ? index : CurrentLevel(active);
        CpiLevel& l = active.CpiLevels[At(level)];
        return {&l.Red, &l.Green, &l.Blue};
    }
    // Indices outside the profile table, including -1, fall back to the active profile. The
    // returned pointers point into the record, and EditColour writes through them.
    ProfileRecord& profile = index >= 0 && index < kProfileCount ? profiles.Table[At(index)] : active;
    return {&profile.LightColor[0], &profile.LightColor[1], &profile.LightColor[2]};
}

// Stores the level, then RefreshCpiControls brings the radios and checks on both surfaces, and the
// swatches, into line with the new current level.
void MakeLevelCurrent(PageFrame& pages, int level)
{
    pages.State().Profiles.Active().CurrentCpiLevel = static_cast<std::uint8_t>(level);
    RefreshCpiControls(pages);
}

// The level radios of one page: each shows its level's CPI.
void ShowLevels(TSkin& surface, const ProfileRecord& p)
{
    const int current = CurrentLevel(p);
    for (int k = 0; k < kCpiLevelCount; ++k) {
        const CpiLevel& level = p.CpiLevels[At(k)];
        const bool isCurrent = k == current;
        surface.SetCaption(kModeNames[At(k)], CpiText(level.CpiIndex));
        // A level's radio is enabled only if the level is current or switched on; for example,
        // level 3 switched off and not current is greyed out.
        surface.SetEnabled(kModeNames[At(k)], isCurrent || level.LevelEnabled != 0);
        // Only the current radio is checked here; the others are not unchecked by this loop.
        if (isCurrent)
            surface.SetChecked(kModeNames[At(k)], true);
        // The current level cannot be switched off.
        surface.SetChecked(kCheckNames[At(k)], isCurrent || level.LevelEnabled != 0);
        // The current level's box is disabled, which keeps the user from switching off the level
        // in use.
        surface.SetEnabled(kCheckNames[At(k)], !isCurrent);
    }
}

} // namespace

void BuildDpiPage(TSkin& dpi)
{
    // This surface numbers its own groups from 0: level radios 0, breath mode 1, brightness 2,
    // breath speed 3.
    int group = 0;
    // Each box gets group -1 instead of a group number, so each one toggles on its own.
    for (const std::string_view name : kCheckNames)
        dpi.MakeToggle(name, -1);
    dpi.MakeToggleList(kModeNames, group++);
    for (int k = 0; k < kCpiLevelCount; ++k)
        dpi.SetLabel(kModeNames[At(k)], CpiText(k), 0, 8, kWhite, false, false, {});
    dpi.SetLabel("DPIModeCaption", {}, 1, 8, kWhite, true, false, {});
    for (int k = 0; k < kCpiLevelCount; ++k) {
        dpi.MakeSpin(kSpinNames[At(k)], 0, 5, 0, false, {});
        // Every spin offers the list from CpiNumbers, and its value is an index into that list.
        dpi.SetSpinNumbers(kSpinNames[At(k)], CpiNumbers());
        dpi.SetColours(kSpinNames[At(k)], kWhite, kNoColour, false);
        dpi.MakeSwatch(kSwatchNames[At(k)]);
    }
    dpi.MakeToggle("BreathLightFunc", -1);
    dpi.MakeSwatch("BreathLightColor");
    dpi.SetLabel("BreathLighFuncCaption", {}, -1, 8, kWhite, true, false, {});
    dpi.SetLabel("DPIColorCaption", {}, 1, 8, kWhite, true, false, {});
    for (const std::string_view name : kSwatchCaptionNames)
        dpi.SetLabel(name, {}, 0, 8, kWhite, true, false, {});
    dpi.MakeToggleList(kBreathModeNames, group++);
    dpi.MakeSlider("Light", 0, kLightSteps - 1, 0, false);
    dpi.MakeToggleList(kBrightnessNames, group++);
    dpi.SetLabel("BrightnessCaption", {}, 1, 8, kWhite, true, false, {});
    dpi.MakeSlider("Breath Speed", 0, kLightSteps - 1, 0, false);
    dpi.MakeToggleList(kBreathSpeedNames, group++);
    dpi.SetLabel("BreathingCaption", {}, 1, 8, kWhite, true, false, {});
}

void DpiPageCallback(PageFrame& pages, TSkin& surface, TSkinButton& control)
{
    ProfileRecord& p = pages.State().Profiles.Active();
    const std::string_view name = control.Name;
    // Every table is searched, but the if-chain below decides which match wins.
    const int mode = IndexOfName(name, kModeNames);
    const int check = IndexOfName(name, kCheckNames);
    const int spin = IndexOfName(name, kSpinNames);
    const int swatch = IndexOfName(name, kSwatchNames);
    const int breathMode = IndexOfName(name, kBreathModeNames);
    // The slider passes its value and a radio passes its position, so both write the same 0..3
    // brightness.
    const int brightness = name == "Light" ? control.SliderValue : IndexOfName(name, kBrightnessNames);
    const int breathSpeed = name == "Breath Speed" ? control.SliderValue : IndexOfName(name, kBreathSpeedNames);
    if (mode >= 0) {
        MakeLevelCurrent(pages, mode);
    } else if (check >= 0) {
        // Stores the box state, then refreshes so the level's radio becomes enabled or greyed out
        // to match.
        p.CpiLevels[At(check)].LevelEnabled = control.Checked ? 1 : 0;
        RefreshCpiControls(pages);
    } else if (spin >= 0) {
        // Changing a level's CPI also makes it the current level, which a
        // screen reader user would not see happen: it is said.
        const bool wasCurrent = CurrentLevel(p) == spin;
        p.CpiLevels[At(spin)].CpiIndex = static_cast<std::uint8_t>(control.SpinValue);
        RefreshCpiValues(pages);
        MakeLevelCurrent(pages, spin);
        if (!wasCurrent)
            SpeakNotice(pages.Window(), AccessibleTextIn(pages.Language().Current(), AccessibleText::LevelNowInUse).arg(spin + 1));
    } else if (swatch >= 0) {
        EditColour(pages, swatch);
    } else if (name == "BreathLightFunc") {
        // Stores the indicator as 1 or 0, then redraws the swatches, which switch between level
        // colours and profile colours.
        pages.State().Settings.DpiIndicator = control.Checked ? 1 : 0;
        RefreshColourSwatches(pages);
    } else if (name == "BreathLightColor") {
        EditColour(pages, -1);
    } else if (breathMode >= 0) {
        p.BreathMode = static_cast<std::uint8_t>(breathMode);  // nothing else is redrawn
    } else if (brightness >= 0) {
        p.Brightness = static_cast<std::uint8_t>(brightness);
        // Sets both the slider and the radio, so whichever one was clicked, the other follows.
        ShowBrightness(&surface, brightness);
    } else if (breathSpeed >= 0) {
        p.BreathSpeed = static_cast<std::uint8_t>(breathSpeed);
        ShowBreathSpeed(&surface, breathSpeed);
    }
}

void RefreshCpiControls(PageFrame& pages)
{
    const ProfileRecord& p = pages.State().Profiles.Active();
    // A surface that is not built comes back null and is skipped.
    for (const int page : {PageFrame::DpiPage, PageFrame::AdvPage}) {
        if (TSkin* surface = pages.BuiltPage(page))
            ShowLevels(*surface, p);
    }
    NameLevelRadios(pages);
    // Runs after the levels change because, with the indicator on, the light swatch shows the
    // current level's colour.
    RefreshColourSwatches(pages);
}

void RefreshColourSwatches(PageFrame& pages)
{
    if (TSkin* dpi = pages.BuiltPage(PageFrame::DpiPage)) {
        const ProfileSet& profiles = pages.State().Profiles;
        const bool indicator = IndicatorOn(pages);
        if (indicator) {
            for (int k = 0; k < kCpiLevelCount; ++k)
                dpi->SetSwatchColour(kSwatchNames[At(k)], ScreenColour(profiles.Active().CpiLevels[At(k)]));
        } else {
            // The five profiles side by side; the sixth swatch keeps its colour.
            for (int k = 0; k < kProfileCount; ++k)
                dpi->SetSwatchColour(kSwatchNames[At(k)], ScreenColour(profiles.Table[At(k)].LightColor));
        }
        const InterfaceLanguage& l = pages.Language();
        dpi->SetCaption("DPIColorCaption", l.Text(indicator ? kCaptionCpiColour : kCaptionProfileColour));
        // Each caption is the text with its number appended and no space, for example text 93
        // followed by "1" when the indicator is on.
        for (int k = 0; k < 5; ++k)
            dpi->SetCaption(kSwatchCaptionNames[At(k)],
                            l.Text(indicator ? kCaptionCpi : kCaptionProfile) + QString::number(k + 1));
    }
    // Runs even when the DPI page is not built, since the button page may show the light swatch.
    RefreshLightColourSwatch(pages);
    NameSwatches(pages, IndicatorOn(pages));
}

void RefreshLightColourSwatch(PageFrame& pages)
{
    const ProfileRecord& p = pages.State().Profiles.Active();
    // With the indicator on, the swatch shows the current level's colour; with it off, the active
    // profile's light colour.
    const SkinColour colour =
        IndicatorOn(pages) ? ScreenColour(p.CpiLevels[At(CurrentLevel(p))]) : ScreenColour(p.LightColor);
    for (const int page : {PageFrame::ButtonPage, PageFrame::DpiPage}) {
        if (TSkin* surface = pages.BuiltPage(page))
            surface->SetSwatchColour("BreathLightColor", colour);
    }
}

void RefreshCpiValues(PageFrame& pages)
{
    TSkin* dpi = pages.BuiltPage(PageFrame::DpiPage);
    // Returns at once when the DPI page is not built.
    if (dpi == nullptr)
        return;
    const ProfileRecord& p = pages.State().Profiles.Active();
    for (int k = 0; k < kCpiLevelCount; ++k) {
        const int index = p.CpiLevels[At(k)].CpiIndex;
        dpi->SetSpinValue(kSpinNames[At(k)], index, CpiText(index));
    }
}

void RefreshLighting(PageFrame& pages)
{
    TSkin* dpi = pages.BuiltPage(PageFrame::DpiPage);
    if (dpi == nullptr)
        return;
    const ProfileRecord& p = pages.State().Profiles.Active();
    // Any non-zero BreathMode checks the second radio, "Breath Mode".
    dpi->SetChecked(kBreathModeNames[p.BreathMode != 0 ? 1 : 0], true);
    dpi->SetChecked("BreathLightFunc", IndicatorOn(pages));
    ShowBrightness(dpi, p.Brightness);
    ShowBreathSpeed(dpi, p.BreathSpeed);
}

void ShowBrightness(TSkin* surface, int value)
{
    if (surface == nullptr)
        return;
    surface->SetSliderValue("Light", value);
    // A value outside 0..3 still moves the slider but checks no radio.
    if (value >= 0 && value < kLightSteps)
        surface->SetChecked(kBrightnessNames[At(value)], true);
}

void ShowBreathSpeed(TSkin* surface, int value)
{
    if (surface == nullptr)
        return;
    surface->SetSliderValue("Breath Speed", value);
    if (value >= 0 && value < kLightSteps)
        surface->SetChecked(kBreathSpeedNames[At(value)], true);
}

bool EditColour(PageFrame& pages, int index)
{
    const std::array<std::uint8_t*, 3> levels = ColourOfSwatch(pages, index);
    // The stored levels are converted to a screen colour, which the dialog opens with.
    const QColor initial(ColourLevelToScreen(*levels[0]), ColourLevelToScreen(*levels[1]),
                         ColourLevelToScreen(*levels[2]));
    const std::optional<QColor> chosen = pages.Dialogs().ChooseColour(initial);
    // A cancelled dialog changes nothing and returns false.
    if (!chosen)
        return false;
    const int components[] = {chosen->red(), chosen->green(), chosen->blue()};
    for (std::size_t i = 0; i < levels.size(); ++i)
        *levels[i] = static_cast<std::uint8_t>(ScreenToColourLevel(components[i]));
    RefreshColourSwatches(pages);
    pages.MouseLeave();
    return true;
}

void CpiLightPage::ApplyCaptions(TSkin& surface)
{
    const InterfaceLanguage& l = pages_.Language();
    ApplyCommonCaptions(surface, l);
    for (const CaptionOf& c : kCaptions)
        surface.SetCaption(c.control, l.Text(c.caption));
    // Runs after the fixed captions and before PaintAll, so the indicator-dependent captions are
    // in place when the surface is painted.
    RefreshColourSwatches(pages_);  // the colour captions follow the indicator
    surface.PaintAll();
}

void CpiLightPage::Refresh()
{
    // Redraws the spins, then the swatches, then the lighting controls from the active profile.
    RefreshCpiValues(pages_);
    RefreshColourSwatches(pages_);
    RefreshLighting(pages_);
}

} // namespace halcyrix
