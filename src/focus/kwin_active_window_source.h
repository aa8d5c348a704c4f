#pragma once

#include "focus/active_window_source.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;

namespace halcyrix {

class KWinCallReceiver;

// The active window on KDE Plasma: a small script loaded into KWin through
// its scripting interface on the session bus calls the source's own object
// on that bus each time KWin activates a window, with the window's process
// id, resource class and desktop file name. The script is written to the
// program's private runtime folder, loaded at start (again when KWin
// restarts) and unloaded at exit. Only calls from KWin's own connection are
// taken. Nothing runs while the window in front stays the same.
class KWinActiveWindowSource final : public ActiveWindowSource {
public:
    // The script's name in KWin; a copy left by a program that ended without
    // unloading it is replaced.
    static constexpr char kPluginName[] = "halcyrix-mouse-follow";
    // The object the script calls, at the connection's unique name.
    static constexpr char kObjectPath[] = "/org/halcyrix/Mouse/ActiveWindow";
    static constexpr char kInterface[] = "org.halcyrix.Mouse.ActiveWindow";
    static constexpr char kMethod[] = "WindowActivated";
    static constexpr char kScriptFile[] = "kwin-active-window.js";

    // Unavailable when KWin's scripting interface does not answer on `bus`
    // within a second, or the script cannot be written to `scriptFolder`
    // (created 0700 when missing; it must be the user's own).
    KWinActiveWindowSource(QDBusConnection bus, const QString& scriptFolder, QObject* parent = nullptr);
    ~KWinActiveWindowSource() override;

    bool Available() const override { return available_; }

private:
    // Unloads a script of ours KWin still runs, then loads and runs it anew;
    // a load refused while the old one is still going is tried again, at
    // most `attempts` times.
    void Load(int attempts);
    void Run(int scriptId);
    void KWinOwnerChanged(const QString& owner);
    void Take(const QDBusMessage& call);

    QDBusConnection bus_;
    QString scriptPath_;
    QString kwinOwner_;
    bool available_ = false;
    std::unique_ptr<KWinCallReceiver> receiver_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

} // namespace halcyrix
