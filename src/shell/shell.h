#pragma once

#include "instance/single_instance.h"
#include "pages/page_host.h"
#include "shell/desktop_notifier.h"
#include "state/apply_profile.h"
#include "profiles/profile_storage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace halcyrix {

struct AppState;
class FirstShowNotice;
class DesktopMouseSettings;
class DeviceLink;
class InterfaceLanguage;
class MainWindow;
class TrayIcon;

// The program's spine: the window's show, hide and close behaviour, the
// tray, the receiver's arrival and removal, the language, and the Apply of
// OK and Apply. Built and wired by the program entry; the pages call it.
class AppShell : public QObject, public PageRequests {
    Q_OBJECT

public:
    using Warning = std::function<void(const QString& text)>;

    AppShell(AppState& state, DeviceLink& device, MainWindow& window, TrayIcon& tray, InterfaceLanguage& language,
          DesktopMouseSettings& desktop, StartMode mode, QObject* parent = nullptr);

    void SetPages(PageHost& pages) { pages_ = &pages; }
    // How the user is told that an Apply failed (the skinned message box).
    void SetWarning(Warning warning) { warn_ = std::move(warning); }

    // After the pages are built: captions and the first look for the
    // receiver, which opens the window when it is there; then, once the
    // window is on screen (or at once when it does not open), the tray and
    // Settled.
    void Start();

    void ShowMainWindow(bool show, bool reload);
    // ShowMainWindow(true, false) as the user's request from outside the
    // window (a second start, the tray), with the token that came with it
    // (empty when none did): the desktop is asked to bring the window forward.
    void BringMainWindowForward(const QByteArray& activationToken);
    void ShowConnectionState();
    // Hides the window to the tray.
    void CloseMainWindow() override;
    void MinimizeMainWindow() override;
    // Ends the program.
    void Exit();

    // OK (then closes the window) and Apply: the shown profile becomes the
    // current one, is saved and written to the mouse.
    void ApplyProfile(bool closeAfterwards) override;
    bool Applying() const { return applying_; }

    // Whether a profile may be switched behind the user's back: not while
    // the main window (closed but minimised for want of a tray counts as
    // closed, minimised by the user does not) or a dialog is open, the receiver is away or an Apply
    // is under way.
    bool MaySwitchProfile() const;
    // The profiles as their files hold them (edits not applied are dropped).
    void ReloadProfiles();
    // Applies `profile` as it is held now, without a word on failure: the
    // caller tells.
    void SwitchProfile(int profile, std::function<void(const ApplyOutcome&)> done);
    // A script's request (halcyrix-mousectl use): `profile` as its file
    // holds it is applied as OK applies it, also while the window is open,
    // which then shows it on the page it is on (edits not applied are
    // dropped, as closing the window drops them); refused while a dialog is
    // open, a write is under way or the receiver is away. The write counts
    // as under way until the mouse has confirmed the profile (or failed to
    // within kUseConfirmSeconds); `done` then gets what happened.
    void UseProfile(int profile, std::function<void(const UseAnswer&)> done);

    // A desktop notification; without a notification service, the tray's balloon.
    void ShowNotification(const QString& title, const QString& message);
    // A notice that must not go unsaid (the low battery). Without a service
    // to show it, it goes to standard error, to the tray's balloon where
    // there is a tray, and to the window: an open window shows it already
    // (the gauge's warning look), a hidden one says it when it next opens.
    void ShowUrgentNotice(const QString& title, const QString& message, NoticeUrgency urgency) override;
    // Whether such a notice waits for the window to open.
    bool NoticeHeldForWindow() const;
    // One waiting for the window no longer holds (the battery was charged).
    void WithdrawHeldNotice() override;

    // 0 English, 1 Simplified, 2 Traditional Chinese; the same language does nothing.
    void ChangeLanguage(int language) override;

    AppState& State() { return state_; }
    DesktopNotifier& Notifier() { return notifier_; }
    InterfaceLanguage& Language() { return language_; }

signals:
    // The start's first picture is on screen, or the start opened no window:
    // what the picture did not need may start now.
    void Settled();
    // The interface language changed; the tray and the pages show it already,
    // open dialogs follow.
    void LanguageChanged();
    // The user chose the profile to use: Apply, OK or a script's request.
    void ProfileChosen();
    // What keeps MaySwitchProfile false may have ended: a write ended, the
    // receiver arrived, the window or a dialog closed.
    void SwitchMayBeAllowed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A dialog, message box or menu of the program is open.
    bool DialogOpen() const;
    // The five profiles from their files, the pages left as they are.
    std::vector<ProfileFileOutcome> LoadProfileFiles();
    void Attached();
    void Detached();
    void TellNoTrayOnce();
    // The window was closed, but without a tray only minimised.
    void ClosedToTaskbar();
    // The user brought such a window back from the taskbar.
    void ReopenedFromTaskbar();
    void TellUnseenStart();
    void TrayAvailabilityChanged(bool available);
    void Notify(const QString& message);
    void ShowBattery();
    void Settle();
    // SwitchMayBeAllowed once the event loop is back: a dialog that hides is
    // still the modal one until its own loop has ended.
    void TellSwitchMayBeAllowed();
    void HoldForWindow(const QString& title, const QString& message);

    AppState& state_;
    DeviceLink& device_;
    MainWindow& window_;
    TrayIcon& tray_;
    InterfaceLanguage& language_;
    DesktopMouseSettings& desktop_;
    PageHost* pages_ = nullptr;
    Warning warn_;
    DesktopNotifier notifier_;
    QPointer<FirstShowNotice> heldNotice_;  // a child of the shell
    bool showOnArrival_;
    bool hideStart_;
    std::optional<uint> noTrayNotice_;  // the service's id of the no-tray notice while it shows
    bool applying_ = false;
    bool toldNoTray_ = false;
    bool settled_ = false;
    bool tellingMayBeAllowed_ = false;
    bool closedToTaskbar_ = false;  // closed, and only minimised for want of a tray
};

// The texts of an Apply that failed, in the interface language; empty when
// it did not.
QString ApplyFailureText(const ApplyOutcome& outcome, int language);

} // namespace halcyrix
