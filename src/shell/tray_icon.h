#pragma once

#include "texts/interface_language.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace halcyrix {

// The pictures of an icon file (a Windows .ico or any picture Qt reads);
// a null icon when the file is missing, no regular file, too large or holds
// no picture.
QIcon LoadIconFile(const QString& path);
// The same for the file's bytes.
QIcon IconOfBytes(std::span<const std::uint8_t> bytes);

class StatusNotifierItem;

// Whether a click of this kind on the tray icon opens the window: a click
// (what a D-Bus tray's Activate becomes) or a double click (an XEmbed tray).
bool OpensWindow(QSystemTrayIcon::ActivationReason reason);

// The tray icon's tool tip: the program, the receiver and the battery
// (`batteryPercent` -1 while unknown), in `language` (0..2). A receiver that
// is plugged in but cannot be opened says why (`openProblem`, in English as
// the device layer words it) rather than that it is missing.
QString TrayToolTip(int language, bool present, int batteryPercent, const QString& openProblem = {});

// The program's place in the notification area: the connected or unplugged
// icon, the hint, and the menu "Control panel" / "Follow the active
// program" / "Exit". One D-Bus item of the program's own goes to every
// StatusNotifierWatcher, at start or later and again after a panel
// restarts; only while no watcher is there, and only on X11, an XEmbed icon
// stands in. Where the desktop has no tray the program goes on without it.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    // Icons from Icon.ico and IconUnplug.ico in `programFolder`; a drawn
    // mouse stands in for a missing or damaged Icon.ico, and the connected
    // icon for a missing or damaged IconUnplug.ico. Nothing is read and the
    // desktop is not asked for a tray before the icon is first needed.
    TrayIcon(const QString& programFolder, const InterfaceLanguage& language, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Without a tray now, the icon goes to a D-Bus tray as soon as one appears.
    void Show();
    // Takes the icon out of every tray, the D-Bus item before its menu; at exit.
    void Withdraw();
    // The connected icon, from Icon.ico or drawn: the program's own picture.
    const QIcon& ConnectedIcon();
    // What the tray shows now: the connected or the unplugged icon.
    const QIcon& CurrentIcon() { return StateIcon(); }
    // The hint as it reads now, title first.
    const QString& ToolTip() const { return toolTip_; }
    // Connected icon and "Control panel" enabled while a receiver is held;
    // `openProblem`: why one that is plugged in cannot be taken, or empty.
    void ShowConnectionState(bool present, const QString& openProblem = {});
    // The battery in the tool tip, -1 while unknown.
    void ShowBattery(int percent);
    void ApplyCaptions();
    void SetEnabled(bool enabled);
    // A balloon from the tray icon, where the desktop has no notification
    // service; false where the tray has no balloons (a D-Bus tray item).
    bool ShowNotification(const QString& title, const QString& message);
    // The hint's line for the profile in use, in a language (0..2); empty for none.
    void SetProfileInUse(std::function<QString(int language)> text);
    // The hint is read again: the profile in use may have changed.
    void RefreshToolTip() { ShowToolTip(); }
    // A click as a tray reports it; the D-Bus item's activation token goes with it.
    void Activate(QSystemTrayIcon::ActivationReason reason);
    // Whether the icon is somewhere the user sees it.
    bool Available() const;
    // Whether Show has put the icon up (the tray may still be missing).
    bool Shown() const { return shown_; }
    // Whether the XEmbed icon is up (no StatusNotifierWatcher on X11).
    bool ShowsXEmbedIcon() const { return xembed_ != nullptr; }
    // Tests on a display without a tray say whether to behave as with one.
    void AssumeTray(bool present) { assumedTray_ = present; }

    QAction& ConfigAction() { return config_; }
    QAction& ExitAction() { return exit_; }
    // Checkable; toggled by the user.
    QAction& FollowAction() { return follow_; }

signals:
    // `activationToken`: what the tray handed over for bringing the window
    // forward (empty when it gave none).
    void ConfigRequested(const QByteArray& activationToken);
    void ExitRequested();
    void FollowToggled(bool follow);
    void NotificationShown(const QString& title, const QString& message);
    // A tray appeared after the start (or went).
    void AvailableChanged(bool available);

private:
    void ItemAnswered(bool registered);
    void FallBackToXEmbed();
    void UseXEmbed(bool use);
    void ShowToolTip();
    QByteArray TakeActivationToken();
    const QIcon& StateIcon();

    // Read when the receiver is first missing: most sessions never show it.
    const QIcon& UnpluggedIcon();

    const InterfaceLanguage& language_;
    QString connectedFile_;
    std::optional<QIcon> connected_;
    QString unpluggedFile_;
    std::optional<QIcon> unplugged_;
    QMenu menu_;
    QAction config_;
    QAction follow_;
    QAction exit_;
    // Destroyed before the menu they show.
    std::unique_ptr<QSystemTrayIcon> xembed_;  // only while no watcher takes the item, on X11
    std::unique_ptr<StatusNotifierItem> item_;
    std::optional<bool> assumedTray_;
    bool shown_ = false;
    bool wasRegistered_ = false;  // a watcher took the item once
    bool present_ = false;
    QString openProblem_;
    int batteryPercent_ = -1;
    QString toolTip_;
    std::function<QString(int)> profileInUse_;
};

} // namespace halcyrix
