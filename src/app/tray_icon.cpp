/*
 * Puts the program in the system tray with a menu of two actions and turns the user's choices into
 * signals: the config action and a double-click emit ConfigRequested, and the exit action emits
 * ExitRequested. The icons are read once from the program folder. ShowConnectionState swaps
 * between them and enables the config action only while a receiver is present. ApplyCaptions fills
 * the menu texts from the interface language and can be run again to refresh them.
 */
#include "app/tray_icon.h"

#include <QDir>
#include <QFileInfo>

namespace halcyrix {

namespace {

constexpr int kCaptionConfig = 5;
constexpr int kCaptionExit = 6;

QIcon IconFile(const QString& path)
{
    // A missing path or one that is not a regular file gives a null icon, which
    // ShowConnectionState checks for before switching icons.
    return QFileInfo(path).isFile() ? QIcon(path) : QIcon();
}

} // namespace

TrayIcon::TrayIcon(const QString& programFolder, const InterfaceLanguage& language, QObject* parent)
    : QObject(parent), language_(language), connected_(IconFile(QDir(programFolder).filePath("Icon.ico"))),
      unplugged_(IconFile(QDir(programFolder).filePath("IconUnplug.ico")))
{
    menu_.addAction(&config_);
    menu_.addSeparator();
    menu_.addAction(&exit_);
    icon_.setContextMenu(&menu_);
    icon_.setToolTip(QStringLiteral("HALCYRIX Wireless Gaming Mouse"));
    // The tray starts with the connected look until the first ShowConnectionState call.
    icon_.setIcon(connected_);
    connect(&config_, &QAction::triggered, this, &TrayIcon::ConfigRequested);
    connect(&exit_, &QAction::triggered, this, &TrayIcon::ExitRequested);
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a double click opens the configuration; other activations are ignored here.
        if (reason == QSystemTrayIcon::DoubleClick)
            emit ConfigRequested();
    });
    ApplyCaptions();
}

void TrayIcon::Show() { icon_.show(); }

void TrayIcon::ShowNotification(const QString& title, const QString& message)
{
    icon_.showMessage(title, message, QSystemTrayIcon::Warning);
    emit NotificationShown(title, message);
}

void TrayIcon::ShowConnectionState(bool present)
{
    // The unplugged look only when both icons are there.
    if (!connected_.isNull() && !unplugged_.isNull())
        icon_.setIcon(present ? connected_ : unplugged_);
    // This depends only on `present`, so it still applies when the icons could not be switched.
    config_.setEnabled(present);
}

void TrayIcon::ApplyCaptions()
{
    config_.setText(language_.Text(kCaptionConfig));
    exit_.setText(language_.Text(kCaptionExit));
}

void TrayIcon::SetEnabled(bool enabled) { menu_.setEnabled(enabled); }

} // namespace halcyrix
