#pragma once

#include "app/interface_language.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <cstdint>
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

// The program's place in the notification area: the connected or unplugged
// icon, the hint, and the menu "Control panel" / "Follow the active
// program" / "Exit". Where the desktop
// has no tray the program goes on without it.
class StatusNotifierItem;

// Whether a click of this kind on the tray icon opens the window: a click
// (what a D-Bus tray's Activate becomes) or a double click (an XEmbed tray).
bool OpensWindow(QSystemTrayIcon::ActivationReason reason);

// The tray icon's tool tip: the program, the receiver and the battery
// (`batteryPercent` -1 while unknown), in `language` (0..2).
QString TrayToolTip(int language, bool present, int batteryPercent);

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
    // The connected icon, from Icon.ico or drawn: the program's own picture.
    const QIcon& ConnectedIcon();
    // Connected icon and "Control panel" enabled while a receiver is held.
    void ShowConnectionState(bool present);
    // The battery in the tool tip, -1 while unknown.
    void ShowBattery(int percent);
    void ApplyCaptions();
    void SetEnabled(bool enabled);
    // A balloon from the tray icon, where the desktop has no notification service.
    void ShowNotification(const QString& title, const QString& message);
    // The hint names the profile in use after the program switched it.
    void ShowProfileInUse(const QString& text);
    // Whether the icon is somewhere the user sees it.
    bool Available() const;
    // Whether Show has put the icon up (the tray may still be missing).
    bool Shown() const { return icon_ && icon_->isVisible(); }
    // Tests on a display without a tray say whether to behave as with one.
    void AssumeTray(bool present) { assumedTray_ = present; }

    QAction& ConfigAction() { return config_; }
    QAction& ExitAction() { return exit_; }
    // Checkable; toggled by the user.
    QAction& FollowAction() { return follow_; }
    // Made on first use: asking Qt for it asks the desktop for its tray.
    QSystemTrayIcon& Icon();

signals:
    void ConfigRequested();
    void ExitRequested();
    void FollowToggled(bool follow);
    void NotificationShown(const QString& title, const QString& message);
    // A tray appeared after the start (or went).
    void AvailableChanged(bool available);

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void ShowToolTip();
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
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<StatusNotifierItem> item_;  // only while Qt found no tray
    std::optional<bool> assumedTray_;
    bool present_ = false;
    int batteryPercent_ = -1;
    QString profileInUse_;  // after the program switched profiles by itself
};

} // namespace halcyrix
