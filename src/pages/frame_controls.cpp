/*
 * Sets up and drives the frame surface's own controls: the page tabs, minimise and exit, the WWW
 * and Help links, the language menu, the version label and the battery gauge, along with the
 * common controls it also places. Setup and ApplyCaptions prepare the surface. Control handles
 * clicks that the common controls did not take. RefreshBattery and BatteryChanged keep the gauge
 * and the low-battery notice up to date. A link that fails to open is reported through the
 * callback the constructor gives to the LinkOpener.
 */
#include "pages/frame_controls.h"

#include "device/device_link.h"
#include "pages/accessible_names.h"
#include "pages/common_controls.h"
#include "pages/home_page.h"
#include "pages/link_target.h"
#include "pages/page_frame.h"
#include "pages/user_dialogs.h"
#include "skin/skin.h"
#include "state/app_state.h"
#include "texts/interface_language.h"

#include <array>
#include <vector>

namespace halcyrix {

namespace {

constexpr SkinColour kBlack = 0x000000;

// Tab position is the page number passed to SwitchPage and TabName.
const std::vector<std::string_view> kPageNames{"Home Page", "Button Page", "ADV Page", "DPI Page"};
const std::vector<std::string_view> kFrameControlNames{"BUTTON_MIN", "BUTTON_EXIT", "WWW", "Help", "Language"};
// Must keep the order of kFrameControlNames, because Control switches on the IndexOfName position.
enum FrameControl { kMinimise, kExit, kWww, kHelp, kLanguage };

constexpr int kCaptionLanguage = 77, kCaptionVersion = 117;
// Parallel to kPageNames: ApplyCaptions indexes it by tab position, so both lists need the same
// length.
constexpr std::array<int, 4> kTabCaptions{113, 114, 115, 79};

} // namespace

std::string_view TabName(int page) { return kPageNames[static_cast<std::size_t>(page)]; }

FrameControls::FrameControls(PageFrame& pages)
    : pages_(pages), links_([this](const QUrl& target) { TellLinkFailed(target); })
{
    BuildLanguageMenu();
}

void FrameControls::Setup(TSkin& frame)
{
    int group = 0;
    // SetupCommonControls takes group 0 for the profile buttons and advances the counter, so the
    // tabs get group 1.
    SetupCommonControls(frame, group);
    frame.MakeToggleList(kPageNames, group++);
    const AppSettings& s = pages_.State().Settings;
    // The gauge's range comes from the raw battery bounds in the settings, and its start value
    // from the current reading.
    frame.MakeLevelBar("Battery", s.BatteryLowRaw, s.BatteryHighRaw, pages_.Device().Battery().BatteryValue(), 0,
                       true, false);
    frame.MakePicture("BatteryImage");
    frame.SetLabel("Language", {}, -1, 8, kWhite, false, false, {});
    frame.SetLabel("Version", {}, 1, 6, kWhite, true, false, {});
    for (const std::string_view tab : kPageNames)
        frame.SetLabel(tab, {}, 0, 10, kBlack, false, false, {});
}

void FrameControls::ApplyCaptions(TSkin& frame)
{
    const InterfaceLanguage& l = pages_.Language();
    ApplyCommonCaptions(frame, l);
    frame.SetCaption("Language", l.Text(kCaptionLanguage));
    for (std::size_t i = 0; i < kPageNames.size(); ++i)
        frame.SetCaption(kPageNames[i], l.Text(kTabCaptions[i]));
    frame.SetCaption("Version", l.Text(kCaptionVersion) + QStringLiteral(HALCYRIX_VERSION));
    frame.PaintAll();
}

void FrameControls::Control(TSkin& frame, TSkinButton& control)
{
    if (const int page = IndexOfName(control.Name, kPageNames); page >= 0) {
        pages_.SwitchPage(page);
        return;
    }
    const AppSettings& s = pages_.State().Settings;
    switch (IndexOfName(control.Name, kFrameControlNames)) {
    case kMinimise:
        pages_.Requests().MinimizeMainWindow();
        break;
    case kExit:
        pages_.Requests().CloseMainWindow();
        break;
    case kWww:
    case kHelp: {
        // The clicked name picks the WWW or Help link, which LinkTarget resolves against the
        // executable's folder.
        const std::string& link = control.Name == "WWW" ? s.WwwLink : s.HelpLink;
        const QUrl target = LinkTarget(QString::fromStdString(link),
                                       QString::fromStdString(pages_.State().Folders.ExeFolder.string()));
        links_.Open(target);
        break;
    }
    case kLanguage:
        pages_.PopupAtControl(languageMenu_, frame, control, [this] { pages_.MouseLeave(); });
        break;
    default:
        break;
    }
}

void FrameControls::RefreshBattery(TSkin& frame)
{
    const BatteryIndicator& battery = pages_.Device().Battery();
    // The warning mark comes from the active profile's BatteryWarnLevel, turned into a percentage.
    frame.SetLevelWarning("Battery", BatteryWarningPercent(pages_.State().Profiles.Active().BatteryWarnLevel));
    frame.SetLevelValue("Battery", battery.BatteryValue());
    frame.ShowPicture("BatteryImage", pages_.SkinFolder(), QString::fromStdString(battery.BatteryImageName()));
    const TSkinButton* bar = frame.FindControl("Battery");
    // The accessible name uses the bar's caption, or an empty string if the surface has no
    // "Battery" control.
    const QString name =
        BatteryName(pages_.Language(), bar != nullptr ? bar->Caption : QString(), battery.Charging());
    frame.SetAccessibleName("Battery", name);
}

void FrameControls::BatteryChanged()
{
    pages_.RefreshBattery();
    // The gauge is redrawn first; lowBattery_ carries its state from one reading to the next.
    CheckLowBattery(pages_, lowBattery_);
}

void FrameControls::BuildLanguageMenu()
{
    // Clearing first means a repeated build does not duplicate the items.
    languageMenu_.clear();
    // Each language keeps its own name, whatever the current one.
    for (const CaptionLanguage language :
         {CaptionLanguage::English, CaptionLanguage::SimplifiedChinese, CaptionLanguage::TraditionalChinese}) {
        QAction* item = languageMenu_.addAction(InterfaceLanguage::TextIn(language, kCaptionLanguage));
        // The enum's integer value is the tag passed to ChangeLanguage.
        const int tag = static_cast<int>(language);
        // With the window as context object, Qt drops these connections when the window is
        // destroyed.
        QObject::connect(item, &QAction::triggered, &pages_.Window(),
                         [this, tag] { pages_.Requests().ChangeLanguage(tag); });
    }
}

void FrameControls::TellLinkFailed(const QUrl& target)
{
    // Three languages, as the caption tables; this text is not among them.
    static const char* const kText[] = {"This desktop could not open the link.", "此桌面无法打开该链接。",
                                        "此桌面無法開啟該連結。"};
    // A language outside 0..2 falls back to entry 0. The link is shown as a local path for file
    // URLs and as display text otherwise.
    const int language = static_cast<int>(pages_.Language().Current());
    pages_.Dialogs().ShowMessage(QStringLiteral("skin_message_hint.ini"),
                                 QString::fromUtf8(kText[language >= 0 && language <= 2 ? language : 0]), {},
                                 target.isLocalFile() ? target.toLocalFile() : target.toDisplayString());
}

} // namespace halcyrix
