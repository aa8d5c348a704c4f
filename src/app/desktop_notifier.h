#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace halcyrix {

// Notifications straight to org.freedesktop.Notifications, whatever the
// tray, with the program's name, icon and desktop entry. The call never
// waits: where the service is missing, the fallback (the tray's balloon)
// shows the message instead.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using Fallback = std::function<void(const QString& title, const QString& message)>;

    explicit DesktopNotifier(Fallback fallback, QObject* parent = nullptr);

    // `accepted` gets the service's id for the notification, if it took it.
    void Notify(const QString& title, const QString& message, std::function<void(uint id)> accepted = {});
    // Takes a notification the service showed off the screen.
    void Withdraw(uint id);

signals:
    // Every notification, as it is sent.
    void Requested(const QString& title, const QString& message);
    // The service took the notification (true) or the fallback showed it.
    void Delivered(bool byService);

private:
    Fallback fallback_;
};

} // namespace halcyrix
