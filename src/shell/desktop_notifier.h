#pragma once

#include "state/notice_urgency.h"

#include <QObject>
#include <QString>

#include <functional>

namespace halcyrix {

// Notifications straight to org.freedesktop.Notifications, whatever the
// tray, with the program's name, icon and desktop entry. The call never
// waits: where no service shows it (none there, one that fails to start or
// refuses it), the fallback shows the message instead.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using Fallback = std::function<void(const QString& title, const QString& message)>;

    // `icon` is the icon's name in the icon theme or the absolute path of
    // a picture (see NotificationIcon).
    DesktopNotifier(QString icon, Fallback fallback, QObject* parent = nullptr);

    // `accepted` gets the service's id for the notice, if it took it.
    using Accepted = std::function<void(uint id)>;
    void Notify(const QString& title, const QString& message, NoticeUrgency urgency = NoticeUrgency::Normal,
                Accepted accepted = {});
    // As Notify, with a fallback of its own for this notice.
    void Notify(const QString& title, const QString& message, NoticeUrgency urgency, Fallback fallback,
                Accepted accepted = {});
    // Takes a notice the service showed off the screen.
    void Withdraw(uint id);

    const QString& Icon() const { return icon_; }

signals:
    // Every notification, as it is sent; `urgency` as the hint's byte.
    void Requested(const QString& title, const QString& message, int urgency);
    // The service took the notification (true) or the fallback showed it.
    void Delivered(bool byService);

private:
    QString icon_;
    Fallback fallback_;
};

// The program's icon as a notification daemon finds it: installed, the
// icon theme has it by name; run from the build folder, the theme does not,
// and the picture beside the program is named by its absolute path.
QString NotificationIcon(const QString& programFolder);

} // namespace halcyrix
