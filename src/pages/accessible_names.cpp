#include "pages/accessible_names.h"

#include "app/accessible_texts.h"
#include "app/interface_language.h"
#include "pages/page_frame.h"
#include "skin/skin.h"

#include <string>
#include <string_view>

namespace halcyrix {

namespace {

constexpr int kCaptionLanguage = 77, kCaptionButton = 137, kCaptionProfileColour = 94, kCaptionCpi = 93,
              kCaptionCpiColour = 95;
constexpr int kCpiLevels = 6;

// A control named after the caption shown beside it.
struct NamedBy {
    int page;
    std::string_view control;
    int caption;
};
constexpr NamedBy kByCaption[] = {
    {PageFrame::AdvPage, "Spin Pointer Speed", 89},      {PageFrame::AdvPage, "Slider Pointer Speed", 89},
    {PageFrame::AdvPage, "Spin Double Click Speed", 88}, {PageFrame::AdvPage, "Slider Double Click Speed", 88},
    {PageFrame::AdvPage, "Spin scroll speed", 90},       {PageFrame::AdvPage, "Scroll speed", 90},
    {PageFrame::AdvPage, "Slider Pointer Visibility", 122}, {PageFrame::DpiPage, "Light", 96},
    {PageFrame::DpiPage, "Breath Speed", 97},            {PageFrame::DpiPage, "BreathLightColor", kCaptionProfileColour},
    {PageFrame::ButtonPage, "BreathLightColor", kCaptionProfileColour},
};

// A picture control named by one of the short texts.
struct NamedByText {
    std::string_view control;
    AccessibleText text;
};
constexpr NamedByText kByText[] = {
    {"BUTTON_MIN", AccessibleText::Minimise}, {"BUTTON_EXIT", AccessibleText::Close},
    {"Help", AccessibleText::Help},           {"WWW", AccessibleText::Website},
    {"Create", AccessibleText::Create},
};

QString Text(const InterfaceLanguage& l, AccessibleText text) { return AccessibleTextIn(l.Current(), text); }

void NameFrame(TSkin& frame, const InterfaceLanguage& l)
{
    for (const NamedByText& n : kByText)
        frame.SetAccessibleName(n.control, Text(l, n.text));
    frame.SetAccessibleName("Language", l.Text(kCaptionLanguage));
    for (const std::string_view tab : {"Home Page", "Button Page", "ADV Page", "DPI Page"})
        frame.SetAccessibleRole(tab, QAccessible::PageTab);
}

void NameCpiLevels(TSkin& dpi, const InterfaceLanguage& l)
{
    for (int k = 0; k < kCpiLevels; ++k) {
        const std::string number = std::to_string(k + 1);
        dpi.SetAccessibleName("DPI" + number, l.Text(kCaptionCpi) + QLatin1Char(' ') + QString::number(k + 1));
        dpi.SetAccessibleName("DPIColor" + number,
                              l.Text(kCaptionCpiColour) + QLatin1Char(' ') + QString::number(k + 1));
    }
}

} // namespace

void NameControls(PageFrame& pages)
{
    const InterfaceLanguage& l = pages.Language();
    for (int page = 0; page < MainWindow::kPageCount; ++page) {
        if (TSkin* surface = pages.Page(page)) {
            for (const NamedByText& n : kByText)
                surface->SetAccessibleName(n.control, Text(l, n.text));
        }
    }
    if (TSkin* frame = pages.Frame())
        NameFrame(*frame, l);
    for (const NamedBy& n : kByCaption) {
        if (TSkin* surface = pages.Page(n.page))
            surface->SetAccessibleName(n.control, l.Text(n.caption));
    }
    if (TSkin* dpi = pages.Page(PageFrame::DpiPage))
        NameCpiLevels(*dpi, l);
    if (TSkin* home = pages.Page(PageFrame::HomePage))
        home->SetAccessibleName("Battery Warning", Text(l, AccessibleText::BatteryWarning));
}

QString BatteryName(const InterfaceLanguage& language, const QString& level, bool charging)
{
    QString name = Text(language, AccessibleText::Battery);
    if (level.endsWith(QLatin1Char('%')))
        name += QLatin1Char(' ') + level;
    if (charging)
        name += QStringLiteral(", ") + Text(language, AccessibleText::Charging);
    return name;
}

QString SlotName(const InterfaceLanguage& language, int button, const QString& function)
{
    return language.Text(kCaptionButton) + QLatin1Char(' ') + QString::number(button) + QStringLiteral(": ") + function;
}

} // namespace halcyrix
