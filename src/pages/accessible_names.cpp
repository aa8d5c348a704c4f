/*
 * Gives the skinned controls of the built pages and the frame the accessible names, roles and
 * colour descriptions that assistive technology reads, in the current interface language.
 * NameControls walks static tables, each pairing a control name with one of three sources: a
 * caption index, another control whose caption it copies, or a short accessible text. It skips any
 * page or frame that BuiltPage or BuiltFrame reports as not built. The DPI page's numbered
 * controls are named in loops. NameSwatches names the colour swatches and describes each by the
 * plain colour nearest its HSV value. BatteryName and SlotName only compose strings for callers.
 */
#include "pages/accessible_names.h"

#include "pages/page_frame.h"
#include "pages/page_values.h"
#include "profiles/profile_record.h"
#include "skin/skin.h"
#include "skin/skin_geometry.h"
#include "texts/accessible_texts.h"
#include "texts/interface_language.h"

#include <QColor>

#include <string>
#include <utility>
#include <string_view>

namespace halcyrix {

namespace {

// Indices passed to InterfaceLanguage::Text. Where one is used as a pattern's argument or as a
// numbered prefix, the language supplies the words.
constexpr int kCaptionLanguage = 77, kCaptionButton = 137, kCaptionProfileColour = 94, kCaptionCpi = 93,
              kCaptionCpiColour = 95;
// How many numbered controls each loop names: DPI1 to DPI6, and LightLv0 to LightLv3 with
// BreathSpeed0 to BreathSpeed3.
constexpr int kCpiLevels = 6, kLightSteps = 4;
constexpr int kCaptionBrightness = 96;

// A control named after the caption shown beside it.
struct NamedBy {
    int page;
    std::string_view control;
    int caption;
};
// A control name can occur on two pages, as BreathLightColor does, and each row is applied only if
// its page is built.
constexpr NamedBy kByCaption[] = {
    {PageFrame::AdvPage, "Spin Pointer Speed", 89},      {PageFrame::AdvPage, "Slider Pointer Speed", 89},
    {PageFrame::AdvPage, "Spin Double Click Speed", 88}, {PageFrame::AdvPage, "Slider Double Click Speed", 88},
    {PageFrame::AdvPage, "Spin scroll speed", 90},       {PageFrame::AdvPage, "Scroll speed", 90},
    {PageFrame::AdvPage, "Slider Pointer Visibility", 122}, {PageFrame::DpiPage, "Light", 96},
    {PageFrame::DpiPage, "BreathLightColor", kCaptionProfileColour},
    {PageFrame::ButtonPage, "BreathLightColor", kCaptionProfileColour},
};

// A check box or radio button named by the text beside it, a control of its own.
struct NamedByLabel {
    int page;
    std::string_view control;
    std::string_view label;
};
// The label field is the name of a second control whose Caption is copied. If that control is
// absent, the row sets nothing.
constexpr NamedByLabel kByLabel[] = {
    {PageFrame::HomePage, "Battery Notification", "BatteryNotificationCaption"},
    {PageFrame::AdvPage, "Enhance pointer precision", "EnhancePointCaption"},
    {PageFrame::AdvPage, "Display Pointer Trails", "DisplayPointTrailsCaption"},
    {PageFrame::AdvPage, "Radio scrollspeed_ON_OFF", "ScrollSpeedCaption"},
    {PageFrame::AdvPage, "Radio one page", "RadioOnePageCaption"},
    {PageFrame::DpiPage, "BreathLightFunc", "BreathLighFuncCaption"},
};

// The report rates, whose marks are drawn into the skin's picture.
constexpr std::pair<std::string_view, std::string_view> kReportRates[] = {
    {"125Hz", "125 Hz"}, {"250Hz", "250 Hz"}, {"500Hz", "500 Hz"}, {"1000Hz", "1000 Hz"}};

// A picture control named by one of the short texts.
struct NamedByText {
    std::string_view control;
    AccessibleText text;
};
// Applied both to every built page and to the frame, since each of them can carry these picture
// controls.
constexpr NamedByText kByText[] = {
    {"BUTTON_MIN", AccessibleText::Minimise}, {"BUTTON_EXIT", AccessibleText::Close},
    {"Help", AccessibleText::Help},           {"WWW", AccessibleText::Website},
    {"Create", AccessibleText::Create},
};

// Looks the text up in whichever language is current at call time, so names must be set again
// after a language change.
QString Text(const InterfaceLanguage& l, AccessibleText text) { return AccessibleTextIn(l.Current(), text); }

// Sets the frame's picture names, then fills the Language button's pattern with caption
// kCaptionLanguage and marks the four tab controls as page tabs.
void NameFrame(TSkin& frame, const InterfaceLanguage& l)
{
    for (const NamedByText& n : kByText)
        frame.SetAccessibleName(n.control, Text(l, n.text));
    // What it does and what it shows, as a language menu's button says.
    frame.SetAccessibleName("Language", Text(l, AccessibleText::Language).arg(l.Text(kCaptionLanguage)));
    for (const std::string_view tab : {"Home Page", "Button Page", "ADV Page", "DPI Page"})
        frame.SetAccessibleRole(tab, QAccessible::PageTab);
}

// For example, Numbered("CPI", 3) gives "CPI 3".
QString Numbered(const QString& text, int number) { return text + QLatin1Char(' ') + QString::number(number); }

void NameCpiLevels(TSkin& dpi, const InterfaceLanguage& l)
{
    // k runs from 0 to 5 and every name uses k + 1, so DPI1 through DPI6 and DPICheck1 through
    // DPICheck6 get the spoken numbers 1 to 6.
    for (int k = 0; k < kCpiLevels; ++k) {
        const std::string number = std::to_string(k + 1);
        dpi.SetAccessibleName("DPI" + number, Numbered(l.Text(kCaptionCpi), k + 1));
        dpi.SetAccessibleName("DPICheck" + number, Numbered(Text(l, AccessibleText::CpiLevelInUse), k + 1));
    }
}

// The steps of brightness and breathing speed show only their places on a
// scale: named by the scale and the step, from 1.
void NameLightSteps(TSkin& dpi, const InterfaceLanguage& l)
{
    for (int i = 0; i < kLightSteps; ++i) {
        // Here the control suffix starts at 0 but the spoken step starts at 1: LightLv0 is named
        // with the brightness caption and 1, and LightLv3 with 4.
        const std::string step = std::to_string(i);
        dpi.SetAccessibleName("LightLv" + step, Numbered(l.Text(kCaptionBrightness), i + 1));
        dpi.SetAccessibleName("BreathSpeed" + step, Numbered(Text(l, AccessibleText::BreathingSpeed), i + 1));
    }
    // The sliders say the step their radios are named by.
    for (const std::string_view slider : {"Light", "Breath Speed"}) {
        if (TSkinButton* c = dpi.FindControl(slider))
            c->SliderSpokenOffset = 1;
    }
    // The breathing-speed slider itself gets the bare scale name, with no step number.
    dpi.SetAccessibleName("Breath Speed", Text(l, AccessibleText::BreathingSpeed));
    dpi.SetAccessibleName("Standard Mode", Text(l, AccessibleText::SteadyLight));
    dpi.SetAccessibleName("Breath Mode", Text(l, AccessibleText::BreathingLight));
}

} // namespace

// NameLevelRadios runs first. The kByText loop covers every page index below
// MainWindow::kPageCount, so pages built later keep no names until this runs again.
void NameControls(PageFrame& pages)
{
    NameLevelRadios(pages);
    const InterfaceLanguage& l = pages.Language();
    for (int page = 0; page < MainWindow::kPageCount; ++page) {
        if (TSkin* surface = pages.BuiltPage(page)) {
            for (const NamedByText& n : kByText)
                surface->SetAccessibleName(n.control, Text(l, n.text));
        }
    }
    if (TSkin* frame = pages.BuiltFrame())
        NameFrame(*frame, l);
    for (const NamedBy& n : kByCaption) {
        if (TSkin* surface = pages.BuiltPage(n.page))
            surface->SetAccessibleName(n.control, l.Text(n.caption));
    }
    for (const NamedByLabel& n : kByLabel) {
        TSkin* surface = pages.BuiltPage(n.page);
        // Both the page and its label control must exist before the label's caption can be copied.
        const TSkinButton* label = surface != nullptr ? surface->FindControl(n.label) : nullptr;
        if (label != nullptr)
            surface->SetAccessibleName(n.control, label->Caption);
    }
    if (TSkin* adv = pages.BuiltPage(PageFrame::AdvPage)) {
        // Report rates are not translated; the control "125Hz" is named "125 Hz" in every
        // language.
        for (const auto& [control, rate] : kReportRates)
            adv->SetAccessibleName(control, QString::fromLatin1(rate.data(), static_cast<qsizetype>(rate.size())));
    }
    if (TSkin* dpi = pages.BuiltPage(PageFrame::DpiPage)) {
        NameCpiLevels(*dpi, l);
        NameLightSteps(*dpi, l);
    }
    if (TSkin* home = pages.BuiltPage(PageFrame::HomePage))
        home->SetAccessibleName("Battery Warning", Text(l, AccessibleText::BatteryWarning));
}

namespace {

// The plain name nearest to a colour, by its hue, or by its lightness when
// it has next to none.
AccessibleText ColourNameOf(SkinColour colour)
{
    // QColor gives HSV value and saturation from 0 to 255, and a hue from 0 to 359. The hue is -1
    // for an achromatic colour, which the saturation test below catches first.
    const QColor c = QColorOf(colour).toHsv();
    if (c.value() < 48)
        return AccessibleText::Black;
    // For example, RGB (128,128,128) has saturation 0 and value 128, so it is named Grey;
    // (230,230,230) is White.
    if (c.saturation() < 48)
        return c.value() > 200 ? AccessibleText::White : AccessibleText::Grey;
    constexpr std::pair<int, AccessibleText> kHues[] = {
        {15, AccessibleText::Red},     {45, AccessibleText::Orange}, {70, AccessibleText::Yellow},
        {160, AccessibleText::Green},  {200, AccessibleText::Cyan},  {255, AccessibleText::Blue},
        {290, AccessibleText::Purple}, {335, AccessibleText::Magenta}};
    // The first bound the hue falls below wins. Pure blue has hue 240, fails every bound before
    // 255, and is named Blue.
    for (const auto& [below, name] : kHues) {
        if (c.hue() < below)
            return name;
    }
    // Hues from 335 to 359 wrap round to red.
    return AccessibleText::Red;
}

void DescribeSwatch(TSkin& surface, std::string_view name, const InterfaceLanguage& l)
{
    // Sets a description rather than a name, so the swatch's name from elsewhere is kept. A
    // missing control is skipped.
    if (TSkinButton* c = surface.FindControl(name))
        c->AccessibleDescription = Text(l, ColourNameOf(c->SwatchColour));
}

} // namespace

// Each swatch's name and description are set anew on every call, using the levelColours flag
// passed in.
void NameSwatches(PageFrame& pages, bool levelColours)
{
    const InterfaceLanguage& l = pages.Language();
    if (TSkin* dpi = pages.BuiltPage(PageFrame::DpiPage)) {
        for (int k = 0; k < kCpiLevels; ++k) {
            const std::string name = "DPIColor" + std::to_string(k + 1);
            // Without the indicator the first five show the profiles' colours.
            const bool level = levelColours || k >= kProfileCount;
            // With levelColours true, all six swatches use the CPI-colour caption. Otherwise only
            // indices from kProfileCount upward do.
            dpi->SetAccessibleName(name, Numbered(l.Text(level ? kCaptionCpiColour : kCaptionProfileColour), k + 1));
            DescribeSwatch(*dpi, name, l);
        }
    }
    // The BreathLightColor swatch on both pages is only described here; its name comes from
    // kByCaption.
    for (const int page : {PageFrame::ButtonPage, PageFrame::DpiPage}) {
        if (TSkin* surface = pages.BuiltPage(page))
            DescribeSwatch(*surface, "BreathLightColor", l);
    }
}

// A level is appended only when it ends in '%', so "?" or an empty level leaves just the battery
// word. The charging text is added after a comma.
QString BatteryName(const InterfaceLanguage& language, const QString& level, bool charging)
{
    QString name = Text(language, AccessibleText::Battery);
    if (level.endsWith(QLatin1Char('%')))
        name += QLatin1Char(' ') + level;
    if (charging)
        name += QStringLiteral(", ") + Text(language, AccessibleText::Charging);
    return name;
}

// Reads each radio's current Caption, which holds the CPI it shows, so it must run after those
// captions are set. Both the DPI and advanced pages are covered, and the loop stops at once if a
// page is not built.
void NameLevelRadios(PageFrame& pages)
{
    const InterfaceLanguage& l = pages.Language();
    for (const int page : {PageFrame::DpiPage, PageFrame::AdvPage}) {
        TSkin* surface = pages.BuiltPage(page);
        for (std::size_t k = 0; surface != nullptr && k < kLevelRadioNames.size(); ++k) {
            const TSkinButton* radio = surface->FindControl(kLevelRadioNames[k]);
            if (radio != nullptr)
                surface->SetAccessibleName(kLevelRadioNames[k],
                                           Text(l, AccessibleText::CpiLevel).arg(k + 1).arg(radio->Caption));
        }
    }
}

// The button number is spoken exactly as given; RefreshButtonLabels passes j + 1.
QString SlotName(const InterfaceLanguage& language, int button, const QString& function)
{
    return language.Text(kCaptionButton) + QLatin1Char(' ') + QString::number(button) + QStringLiteral(": ") + function;
}

} // namespace halcyrix
