#pragma once

#include "app/interface_language.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <cstdint>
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
class TrayIcon : public QObject {
    Q_OBJECT

public:
    // Icons from Icon.ico and IconUnplug.ico in `programFolder`; a drawn
    // mouse stands in for a missing or damaged Icon.ico, and the connected
    // icon for a missing or damaged IconUnplug.ico.
    TrayIcon(const QString& programFolder, const InterfaceLanguage& language, QObject* parent = nullptr);

    void Show();
    // Connected icon and "Control panel" enabled while a receiver is held.
    void ShowConnectionState(bool present);
    void ApplyCaptions();
    void SetEnabled(bool enabled);
    // A message to the desktop's notification service, through the tray.
    void ShowNotification(const QString& title, const QString& message);
    // The hint names the profile in use after the program switched it.
    void ShowProfileInUse(const QString& text);
    bool Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

    QAction& ConfigAction() { return config_; }
    QAction& ExitAction() { return exit_; }
    // Checkable; toggled by the user.
    QAction& FollowAction() { return follow_; }
    QSystemTrayIcon& Icon() { return icon_; }

signals:
    void ConfigRequested();
    void ExitRequested();
    void FollowToggled(bool follow);
    void NotificationShown(const QString& title, const QString& message);

private:
    const InterfaceLanguage& language_;
    QIcon connected_;
    QIcon unplugged_;
    QMenu menu_;
    QAction config_;
    QAction follow_;
    QAction exit_;
    QSystemTrayIcon icon_;
};

} // namespace halcyrix
