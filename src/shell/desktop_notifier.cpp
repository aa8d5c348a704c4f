/*
 * Sends notices to org.freedesktop.Notifications over the session bus without waiting. The
 * overload taking its own fallback does the work: it builds the Notify call, sends it
 * asynchronously and, when the reply comes, hands the service's id to `accepted` or shows the
 * notice through the fallback if the call failed. The other overload passes the constructor's
 * fallback. Withdraw closes a notice by the id that `accepted` received. Requested is emitted
 * before any attempt, Delivered once the outcome is known.
 */
#include "shell/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace halcyrix {

namespace {

const QString kAppId = QStringLiteral("halcyrix-mouse");
// An expiry of -1 lets the notification server choose how long the notice stays.
constexpr int kServerDefaultExpiry = -1;

} // namespace

DesktopNotifier::DesktopNotifier(QString icon, Fallback fallback, QObject* parent)
    : QObject(parent), icon_(std::move(icon)), fallback_(std::move(fallback))
{
}

void DesktopNotifier::Notify(const QString& title, const QString& message, NoticeUrgency urgency, Accepted accepted)
{
    Notify(title, message, urgency, fallback_, std::move(accepted));
}

void DesktopNotifier::Notify(const QString& title, const QString& message, NoticeUrgency urgency, Fallback fallback,
                             Accepted accepted)
{
    emit Requested(title, message, static_cast<int>(urgency));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The hint is a byte on the wire; daemons ignore it as any other type.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kAppId},
                            {QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(urgency))}};
    // Arguments follow Notify's order: application name, id to replace (0 for a new notice), icon,
    // summary, body, no actions, hints, expiry.
    call << QStringLiteral("HALCYRIX Wireless Gaming Mouse") << 0u << icon_ << title << message << QStringList()
         << hints << kServerDefaultExpiry;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the fallback runs at once and Delivered(false) is emitted before
    // Notify returns.
    if (!bus.isConnected()) {
        if (fallback)
            fallback(title, message);
        emit Delivered(false);
        return;
    }
    // The watcher is a child of this notifier and deletes itself once its handler has run.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, pending, title, message, fallback = std::move(fallback), accepted = std::move(accepted)] {
                pending->deleteLater();
                // Notify answers with the notice's id once it is shown; an
                // error (no service, one whose start failed or that crashed
                // before answering) means nobody saw it.
                const bool byService = !pending->isError();
                const QDBusMessage reply = pending->reply();
                // `accepted` runs only for a successful reply that carries the id argument.
                if (byService && accepted && !reply.arguments().isEmpty())
                    accepted(reply.arguments().first().toUInt());
                if (!byService && fallback)
                    fallback(title, message);
                emit Delivered(byService);
            });
}

// A picture beside the program is named by absolute path; otherwise the name kAppId is left for
// the icon theme to resolve.
QString NotificationIcon(const QString& programFolder)
{
    const QFileInfo beside(QDir(programFolder).filePath(QStringLiteral("icons/hicolor/48x48/apps/halcyrix-mouse.png")));
    if (beside.isFile())
        return beside.absoluteFilePath();
    return kAppId;
}

void DesktopNotifier::Withdraw(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("CloseNotification"));
    call << id;
    // The reply is not watched: closing an id the service no longer shows has no effect here.
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace halcyrix
