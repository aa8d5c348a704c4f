#include "program/program.h"

#include "macros/macro_library.h"
#include "pages/home_page.h"
#include "profiles/profile_storage.h"
#include "program/desktop_key_legends.h"
#include "skin/skin.h"
#include "state/cpi_level_reports.h"
#include "texts/accessible_texts.h"

#include <cstdio>

namespace halcyrix {

namespace {

AppState LoadState(const DataFolders& folders, LoadNotices& notices)
{
    AppState state;
    state.Folders = folders;
    LoadedConfiguration configuration = LoadConfiguration(folders);
    notices.AddConfiguration(folders, configuration.Report);
    state.Settings = configuration.Settings;
    std::string dpiProblem;
    state.CurrentDpi = ReadCurrentDpi(folders, dpiProblem);
    notices.AddCurrentDpi(folders, dpiProblem);
    return state;
}

QString FolderText(const std::filesystem::path& folder) { return QString::fromStdString(folder.string()) + "/"; }

} // namespace

Program::Program(ProgramSetup setup, HidController& controller, DesktopMouseSettings& desktop)
    : State(LoadState(setup.Folders, Notices)), Language(State.Settings.Language, setup.Locale),
      Device(controller, ReceiverIdentityOf(State.Settings), BatteryThresholdsOf(State.Settings),
             AppliedProfileOf(State), setup.Timings),
      Tray(FolderText(setup.Folders.ExeFolder), Language),
      Shell(State, Device, Window, Tray, Language, desktop, setup.Mode),
      Pages(Shell, State, Language, Device, Window, FolderText(setup.Folders.SkinFolder())), Hint(&Window),
      Dialogs(
          &Window,
          [this](const QString& skinFile, const QString& message, const QString& title, const QString& note) {
              return ShowMessageBox(Hint, skinFile, message, title, note, &Window, MessageBoxCaptionsOf(Language),
                                    SkinFolder());
          },
          [this](int kind, const QString& skinFile, ButtonSlot& slot) {
              // The layout may have changed since the start: the dialog names keys in today's.
              SetShownKeyLegends(DesktopKeyLegends());
              return Setup().RunSetupDialog(kind, skinFile, slot);
          }),
      SwitchHost(Shell), Follower(State, Language, SwitchHost), setup_(std::move(setup))
{
    // A message or dialog open when the receiver goes ends as Cancel does
    // (the message first: it may stand over a dialog); the window goes to the tray.
    QObject::connect(&Device.Link(), &ReceiverLink::Detached, &Window, [this] {
        Hint.Cancel();
        if (setupForm_)
            setupForm_->CancelDialog();
    });
    QtTexts.Apply(Language.Current());
    QObject::connect(&Shell, &AppShell::LanguageChanged, &Window, [this] {
        QtTexts.Apply(Language.Current());
        if (setupForm_)
            setupForm_->ApplyCaptions();
    });
    Pages.SetDialogs(Dialogs);
    Device.SetCpiLevelTaker([this](std::uint8_t level) {
        if (TakeReportedCpiLevel(State, level))
            Pages.RefreshPages();
    });
    Shell.SetPages(Pages);
    WireFollower();
    Shell.SetWarning(
        [this](const QString& text) { Dialogs.ShowMessage(QStringLiteral("skin_message_hint.ini"), text, {}, {}); });
}

void Program::WireFollower()
{
    const bool follow = State.Settings.FollowActiveProgram != 0;
    Follower.SetEnabled(follow);
    Tray.FollowAction().setChecked(follow);
    QObject::connect(&Tray, &TrayIcon::FollowToggled, &Follower, [this](bool on) {
        Follower.SetEnabled(on);
        State.Settings.FollowActiveProgram = on ? 1 : 0;
        SaveFollowActiveProgram(State.Folders, State.Settings);
    });
    // The user's own choice and the end of what held a switch back, as the shell sees them.
    QObject::connect(&Shell, &AppShell::ProfileChosen, &Follower, &ProfileFollower::UserChose);
    QObject::connect(&Shell, &AppShell::SwitchMayBeAllowed, &Follower, &ProfileFollower::LookAgain);
    Follower.SetTell([this](const QString& title, const QString& text) { Shell.ShowNotification(title, text); });
    // The tray's hint names the profile in use, whoever switched it.
    QObject::connect(&Follower, &ProfileFollower::Switched, &Tray, [this] { Tray.RefreshToolTip(); });
    Tray.SetProfileInUse([this](int language) {
        const int profile = State.Settings.CurrentProfile;
        return profile >= 0 && profile < kProfileCount ? ProfileInUseText(State, profile, language) : QString();
    });
    QObject::connect(&Follower, &ProfileFollower::SourceChanged, &Shell, [this](bool available) {
        State.FollowingAvailable = available;
        RefreshHomePage(Pages);
    });
}

void Program::UseProfile(int profile, std::function<void(const UseAnswer&)> done)
{
    Shell.UseProfile(profile, [this, done = std::move(done)](const UseAnswer& answer) {
        Tray.RefreshToolTip();
        done(answer);
    });
}

TFormSetup& Program::Setup()
{
    if (!setupForm_) {
        TFormSetup::Environment environment{
            FolderText(setup_.Folders.SkinFolder()), State.Folders.ProfileFolder(), &Language,
            [this](const QString& skinFile, const QString& text, const QString& title, const QString& note) {
                return Dialogs.ShowMessage(skinFile, text, title, note);
            }};
        setupForm_ = std::make_unique<TFormSetup>(std::move(environment), &Window);
    }
    return *setupForm_;
}

QString Program::SkinFolder() const { return FolderText(setup_.Folders.SkinFolder()); }

bool Program::Build()
{
    const auto folder = State.Folders.ProfileFolder();
    Notices.AddProfiles(folder, LoadProfiles(State.Profiles, folder, -1, State.Settings.CurrentProfile,
                                             State.CurrentDpi));
    // The macro manager reads the library when it opens; a damaged one is
    // found (and moved aside) now, when the user is told about the others.
    MacroLibrary library;
    Notices.AddStoredFile(MacroLibrary::FilePath(folder), library.Load(folder), "an empty macro library");
    // Key names in the desktop's layout, before the slot captions show any.
    SetShownKeyLegends(DesktopKeyLegends());
    // Started to the tray, nothing of the window is built before it first opens.
    if (!Pages.BuildPages(setup_.Mode != StartMode::Hide))
        return false;
    if (Pages.BuiltFrame() != nullptr)
        Window.CentreOnScreen();
    TellLoadNotices();
    return true;
}

void Program::TellLoadNotices()
{
    if (Notices.Empty())
        return;
    Notices.Write(stderr);
    notice_ = std::make_unique<FirstShowNotice>(Window, [this] {
        Pages.Dialogs().ShowMessage(QStringLiteral("skin_message_hint.ini"),
                                    Notices.MessageText(static_cast<int>(Language.Current())), {},
                                    QString::fromStdString(State.Folders.DataFolder.string()));
    });
}

void Program::Start() { Shell.Start(); }

MessageBoxCaptions MessageBoxCaptionsOf(const InterfaceLanguage& language)
{
    constexpr int kWarning = 61, kOk = 85, kCancel = 86;
    return {language.Text(kWarning), language.Text(kOk), language.Text(kCancel),
            AccessibleTextIn(language.Current(), AccessibleText::Close)};
}

} // namespace halcyrix
