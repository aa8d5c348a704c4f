#pragma once

#include "instance/single_instance.h"
#include "pages/main_window.h"
#include "pages/user_dialogs.h"
#include "shell/first_show_notice.h"
#include "shell/shell.h"
#include "shell/tray_icon.h"
#include "state/app_state.h"
#include "state/load_notices.h"
#include "texts/interface_language.h"
#include "texts/qt_translations.h"
#include "device/device_link.h"
#include "dialogs/setup_dialog.h"
#include "focus/profile_follower.h"
#include "pages/page_frame.h"
#include "program/shell_switch_host.h"
#include "skin/message_box.h"

#include <QLocale>

#include <functional>
#include <memory>

namespace halcyrix {

class DesktopMouseSettings;
class HidController;

// Where and how the program runs.
struct ProgramSetup {
    DataFolders Folders;
    QLocale Locale = QLocale::system();
    StartMode Mode = StartMode::Normal;
    CommandTimings Timings{};
};

// The program's parts, built and wired: its state, the device link, the
// main window with its pages, the tray and the shell. The program entry
// makes one; a test makes a fresh one on an in-process controller.
class Program {
public:
    Program(ProgramSetup setup, HidController& controller, DesktopMouseSettings& desktop);

    // Loads the settings and profiles and builds the window's frame and,
    // unless started to the tray, the page shown first; false when the
    // frame skin cannot be drawn ("No Skin Files!!"). Damaged or unreadable
    // files found while loading are told on standard error now and in the
    // message box when the window first opens.
    bool Build();
    // Shows the tray and looks for the receiver.
    void Start();

    QString SkinFolder() const;
    // A script's request to apply `profile` (see AppShell::UseProfile); the
    // tray's hint then names it.
    void UseProfile(int profile, std::function<void(const UseAnswer&)> done);

    // The button and macro dialogs' window, made the first time one opens:
    // its text fields and lists are costly to make at start.
    TFormSetup& Setup();

    LoadNotices Notices;  // filled while the state loads, so before it
    AppState State;
    InterfaceLanguage Language;
    QtTranslations QtTexts;  // Qt's own dialogs in the interface language
    DeviceLink Device;
    MainWindow Window;
    TrayIcon Tray;
    AppShell Shell;
    PageFrame Pages;
    TFormHint Hint;
    DesktopDialogs Dialogs;
    ShellSwitchHost SwitchHost;
    ProfileFollower Follower;

private:
    void TellLoadNotices();
    void WireFollower();

    ProgramSetup setup_;
    std::unique_ptr<TFormSetup> setupForm_;
    std::unique_ptr<FirstShowNotice> notice_;
};

// The message box's own texts in the interface language.
MessageBoxCaptions MessageBoxCaptionsOf(const InterfaceLanguage& language);

} // namespace halcyrix
