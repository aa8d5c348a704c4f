/*
 * Builds, fills and handles the home page's controls: the linked program field with its Choose and
 * Clear buttons, the battery warning spin and the desktop notification toggle. It also runs the
 * Load, Save, Reset and Reset All profile actions through the frame's dialogs and state. Choosing,
 * clearing and the warning spin write into the active profile, then call RefreshHomePage, which
 * reads that profile and the settings back into the surface and does nothing while the page is not
 * built. CheckLowBattery turns the alarm's verdict into a tray notice in the interface language.
 */
#include "pages/home_page.h"

#include "device/battery_indicator.h"
#include "device/device_link.h"
#include "device/low_battery_alarm.h"
#include "pages/page_frame.h"
#include "pages/page_host.h"
#include "pages/page_values.h"
#include "pages/user_dialogs.h"
#include "profiles/factory_profile.h"
#include "profiles/profile_storage.h"
#include "skin/skin.h"
#include "state/app_settings.h"
#include "state/app_state.h"
#include "texts/interface_language.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace halcyrix {

namespace {

// Texts of the home page's own controls, which the caption table does not
// hold, in English, Simplified and Traditional Chinese.
using Texts = std::array<const char*, 3>;
constexpr Texts kWarningCaption{"LOW BATTERY WARNING", "低电量提醒", "低電量提醒"};
constexpr Texts kWarnAtCaption{"Warn at", "提醒电量", "提醒電量"};
constexpr Texts kNotifyCaption{"Desktop notification", "桌面通知", "桌面通知"};
constexpr Texts kLowBatteryTitle{"Mouse battery low", "鼠标电量低", "滑鼠電量低"};
constexpr Texts kLowBatteryMessage{"The battery is at %1 %. Charge the mouse soon.",
                                   "电池电量为 %1 %，请尽快为鼠标充电。",
                                   "電池電量為 %1 %，請盡快為滑鼠充電。"};
constexpr Texts kSaveFailed{"The profile could not be saved to %1.", "无法将配置文件保存到 %1。",
                            "無法將設定檔儲存到 %1。"};
constexpr Texts kLinkCaption{"LINKED PROGRAM", "关联程序", "關聯程式"};
constexpr Texts kNoLink{"No program linked", "未关联程序", "未關聯程式"};
constexpr Texts kChoose{"Choose…", "选择…", "選擇…"};
constexpr Texts kClear{"Clear", "清除", "清除"};
constexpr Texts kChooseTitle{"Choose the program of this profile", "选择此配置文件的程序", "選擇此設定檔的程式"};
constexpr Texts kFollowUnavailable{"Following the active program is not available on this desktop.",
                                   "此桌面不支持跟随当前活动程序。", "此桌面不支援跟隨目前作用中的程式。"};
constexpr Texts kPathTooLong{"The path of this program is longer than %1 characters, so it cannot be linked.",
                             "此程序的路径超过 %1 个字符，无法关联。", "此程式的路徑超過 %1 個字元，無法關聯。"};

constexpr SkinColour kQuietColour = 0x9C9C9C;  // grey: what is absent or unavailable

QString TextOf(const Texts& texts, int language)
{
    // A language index outside 0..2 falls back to English, so a value of 3 or -1 still gets a text
    // instead of reading past the array.
    return QString::fromUtf8(texts[static_cast<std::size_t>(language >= 0 && language < 3 ? language : 0)]);
}

int LanguageOf(const PageFrame& pages) { return static_cast<int>(pages.Language().Current()); }

constexpr int kMaxWarnLevel = 5;  // 5 % .. 30 % in steps of 5

QString ProfileFolderText(const PageFrame& pages)
{
    return QString::fromStdString(pages.State().Folders.ProfileFolder().string());
}

std::filesystem::path PathOf(const QString& file) { return std::filesystem::path(file.toStdString()); }

void Load(PageFrame& pages)
{
    // The dialog opens in the profile folder, and an empty answer is a cancel that changes
    // nothing.
    const QString file = pages.Dialogs().OpenProfileFile(ProfileFolderText(pages));
    // A file that is no profile leaves the shown profile as it was.
    if (!file.isEmpty() && ImportProfile(pages.State().Profiles, PathOf(file)))
        pages.RefreshPages();
}

void Save(PageFrame& pages)
{
    const QString file = pages.Dialogs().SaveProfileFile(ProfileFolderText(pages));
    // A cancel or a successful export returns quietly, so only a failed ExportProfile reaches the
    // message, with the chosen file in place of %1.
    if (file.isEmpty() || ExportProfile(pages.State().Profiles, PathOf(file)))
        return;
    pages.Dialogs().ShowMessage(QStringLiteral("skin_message_hint.ini"),
                                TextOf(kSaveFailed, LanguageOf(pages)).arg(file), {}, {});
}

void Reset(PageFrame& pages, bool all)
{
    const InterfaceLanguage& l = pages.Language();
    constexpr int kResetTitle = 100, kResetQuestion = 101, kResetAllTitle = 102, kResetAllQuestion = 103,
                  kSaveFirst = 104;
    // The question, title and note come from the interface language's caption table, unlike the
    // home page's own texts above.
    const int answer = pages.Dialogs().ShowMessage(QStringLiteral("skin_message.ini"),
                                                   l.Text(all ? kResetAllQuestion : kResetQuestion),
                                                   l.Text(all ? kResetAllTitle : kResetTitle), l.Text(kSaveFirst));
    if (answer != 1)
        return;
    ProfileSet& profiles = pages.State().Profiles;
    // Reset All passes -1 in place of the active profile's index. After the reset every page is
    // refreshed from the table before ApplyProfile is requested.
    ResetProfiles(profiles.Table, profiles.ProfileBusy, all ? -1 : profiles.ActiveProfile);
    pages.RefreshPages();
    pages.Requests().ApplyProfile(false);
}

QString LinkedPathOf(const PageFrame& pages)
{
    return QString::fromStdU16String(pages.State().Profiles.Active().LinkedExePath.text());
}

// The dialog starts where the linked program is, or among the system's programs.
QString ProgramFolderOf(const QString& linked)
{
    const QFileInfo file(linked);
    // The dialog falls back to /usr/bin when nothing is linked or when the linked program's folder
    // no longer exists.
    return !linked.isEmpty() && file.absoluteDir().exists() ? file.absolutePath() : QStringLiteral("/usr/bin");
}

// Choosing and clearing edit the shown profile as the other controls do:
// Apply or OK keeps the link, Cancel drops it.
void ChooseLinkedProgram(PageFrame& pages)
{
    const int language = LanguageOf(pages);
    const QString chosen =
        pages.Dialogs().ChooseProgram(ProgramFolderOf(LinkedPathOf(pages)), TextOf(kChooseTitle, language));
    if (chosen.isEmpty())
        return;
    // A relative answer is resolved against the current directory, so the stored link does not
    // depend on where the program was started.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    // The record holds 520 characters; a path cut short would link another program.
    if (static_cast<std::size_t>(path.size()) > kLinkedPathUnits) {
        // The path goes on the box's one-line note, shortened in its middle
        // to the start and the file name: whole, it ran out of the message.
        pages.Dialogs().ShowMessage(QStringLiteral("skin_message_hint.ini"),
                                    TextOf(kPathTooLong, language).arg(kLinkedPathUnits), {}, path);
        return;
    }
    // QString's size counts UTF-16 units, the same units toStdU16String hands to the record, so
    // the length check above matches what setText can store.
    pages.State().Profiles.Active().LinkedExePath.setText(path.toStdU16String(), kLinkedPathUnits);
    // Reads the new path back into the field and enables Clear. The link stays an unapplied edit
    // of the shown profile.
    RefreshHomePage(pages);
}

void ClearLinkedProgram(PageFrame& pages)
{
    // An empty path is what ShowLinkedProgram treats as no link: grey "No program linked" text and
    // a disabled Clear button.
    pages.State().Profiles.Active().LinkedExePath.setText(u"");
    RefreshHomePage(pages);
}

// The shown profile's linked program, and whether following it is possible here.
void ShowLinkedProgram(PageFrame& pages, TSkin& home)
{
    const int language = LanguageOf(pages);
    const QString path = LinkedPathOf(pages);
    home.SetColours("Linked Program", path.isEmpty() ? kQuietColour : kWhite, kWhite, false);
    home.SetCaption("Linked Program", path.isEmpty() ? TextOf(kNoLink, language) : path);
    home.SetEnabled("Clear Program", !path.isEmpty());
    // The note's caption is empty when FollowingAvailable is set, so it only shows on desktops
    // that cannot follow the active program.
    home.SetCaption("FollowUnavailableCaption",
                    pages.State().FollowingAvailable ? QString() : TextOf(kFollowUnavailable, language));
}

} // namespace

void BuildHomePage(TSkin& home)
{
    home.SetLabel("LinkedProgramCaption", {}, -1, 8, kWhite, true, false, {});
    // The text keeps clear of the field's rounded border at both ends.
    if (const TSkinButton* field = home.FindControl("Linked Program")) {
        SkinRect text = field->MainZone.Bounds;
        text.Left += 2;
        text.Right -= 6;
        home.SetLabel("Linked Program", {}, -1, 8, kWhite, true, false, text);
    }
    home.SetElide("Linked Program", Qt::ElideMiddle);  // a path keeps its folder and its file name
    home.SetLabel("Choose Program", {}, 0, 8, kWhite, false, false, {});
    home.SetLabel("Clear Program", {}, 0, 8, kWhite, false, false, {});
    // Smaller, to stay one line in the card in every language.
    home.SetLabel("FollowUnavailableCaption", {}, -1, 7, kQuietColour, true, false, {});
    home.SetLabel("BatteryWarningCaption", {}, -1, 8, kWhite, true, false, {});
    home.SetLabel("BatteryWarnAtCaption", {}, -1, 8, kWhite, true, false, {});
    home.MakeSpin("Battery Warning", 0, kMaxWarnLevel, 0, false, {});
    // The spin stores levels 0..5 but displays BatteryWarningPercent of each level. The user sees
    // percentages while the profile keeps the level.
    std::vector<std::optional<int>> percents;
    for (int level = 0; level <= kMaxWarnLevel; ++level)
        percents.emplace_back(BatteryWarningPercent(level));
    home.SetSpinNumbers("Battery Warning", std::move(percents));
    home.SetColours("Battery Warning", kWhite, kNoColour, false);
    home.MakeToggle("Battery Notification", -1);
    home.SetLabel("BatteryNotificationCaption", {}, -1, 8, kWhite, true, false, {});
}

void HomePageCallback(PageFrame& pages, TSkin& surface, TSkinButton& control)
{
    AppState& state = pages.State();
    if (control.Name == "Choose Program") {
        ChooseLinkedProgram(pages);
    } else if (control.Name == "Clear Program") {
        ClearLinkedProgram(pages);
    } else if (control.Name == "Battery Warning") {
        // The spin's value is stored as the level, narrowed to a byte. The frame's battery
        // controls are then refreshed as well as this page.
        state.Profiles.Active().BatteryWarnLevel = static_cast<std::uint8_t>(control.SpinValue);
        RefreshHomePage(pages);
        pages.RefreshBattery();
    } else if (control.Name == "Battery Notification") {
        // A preference of the program, not of the mouse: kept at once.
        state.Settings.BatteryNotification = control.Checked ? 1 : 0;
        SaveBatteryNotification(state.Folders, state.Settings);
        // The toggle is set from the stored value, so it shows what SaveBatteryNotification was
        // given.
        surface.SetChecked(control.Name, state.Settings.BatteryNotification != 0);
    }
}

void RefreshHomePage(PageFrame& pages)
{
    // When the page is not built there is nothing to fill. BuildPage catches the page up with a
    // refresh when it is built later.
    TSkin* home = pages.BuiltPage(PageFrame::HomePage);
    if (home == nullptr)
        return;
    const AppState& state = pages.State();
    // A stored level above the spin's range is clamped. For example, a stored 9 shows as level 5,
    // the highest the spin has.
    const int level = std::min<int>(state.Profiles.Active().BatteryWarnLevel, kMaxWarnLevel);
    home->SetSpinValue("Battery Warning", level, BatteryWarningText(level));
    home->SetChecked("Battery Notification", state.Settings.BatteryNotification != 0);
    ShowLinkedProgram(pages, *home);
}

void ApplyHomeCaptions(PageFrame& pages)
{
    TSkin* home = pages.BuiltPage(PageFrame::HomePage);
    if (home == nullptr)
        return;
    const int language = LanguageOf(pages);
    home->SetCaption("BatteryWarningCaption", TextOf(kWarningCaption, language));
    home->SetCaption("BatteryWarnAtCaption", TextOf(kWarnAtCaption, language));
    home->SetCaption("BatteryNotificationCaption", TextOf(kNotifyCaption, language));
    home->SetCaption("LinkedProgramCaption", TextOf(kLinkCaption, language));
    home->SetCaption("Choose Program", TextOf(kChoose, language));
    home->SetCaption("Clear Program", TextOf(kClear, language));
    // The linked-program texts depend on the language too, so they are redone here. PaintAll then
    // draws the changed captions.
    ShowLinkedProgram(pages, *home);
    home->PaintAll();
}

void RunProfileAction(PageFrame& pages, ProfileAction action)
{
    switch (action) {
    case ProfileAction::Load: Load(pages); break;
    case ProfileAction::Save: Save(pages); break;
    case ProfileAction::Reset: Reset(pages, false); break;
    case ProfileAction::ResetAll: Reset(pages, true); break;
    }
}

void CheckLowBattery(PageFrame& pages, LowBatteryAlarm& alarm)
{
    const AppSettings& s = pages.State().Settings;
    const BatteryIndicator& battery = pages.Device().Battery();
    // The gauge's fill is worked out from the raw battery reading between the settings' low and
    // high raw bounds.
    const int filled = BatteryFillPercent(battery.BatteryValue(), s.BatteryLowRaw, s.BatteryHighRaw);
    const int warning = BatteryWarningPercent(pages.State().Profiles.Active().BatteryWarnLevel);
    // The armed state is taken before Update, so that a change from disarmed to armed can be seen
    // afterwards.
    const bool wasArmed = alarm.Armed();
    const bool due = alarm.Update(filled, battery.Charging(), warning);
    // Charged since: a figure still waiting for the window would mislead.
    if (!wasArmed && alarm.Armed())
        pages.Requests().WithdrawHeldNotice();
    // The alarm is updated even when notifications are off, so its state keeps following the
    // battery. Only the notice itself depends on the setting.
    if (due && s.BatteryNotification != 0) {
        const int language = LanguageOf(pages);
        // The message's figure comes from BatteryPercent, not from the fill percentage that the
        // alarm was given.
        const int percent = BatteryPercent(battery.BatteryValue(), s.BatteryLowRaw, s.BatteryHighRaw);
        // Critical once the gauge reads empty, as a daemon then keeps it up.
        pages.Requests().ShowUrgentNotice(LowBatteryTitle(language), LowBatteryMessage(language, percent),
                                       percent == 0 ? NoticeUrgency::Critical : NoticeUrgency::Normal);
    }
}

QString LowBatteryTitle(int language) { return TextOf(kLowBatteryTitle, language); }

// The percentage replaces %1. For example, 12 in English gives "The battery is at 12 %. Charge the
// mouse soon."
QString LowBatteryMessage(int language, int percent) { return TextOf(kLowBatteryMessage, language).arg(percent); }

} // namespace halcyrix
