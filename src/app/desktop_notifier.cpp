/*
 * Sends desktop notifications asynchronously over the session bus and routes them to the fallback
 * when no notification service can be reached. Notify announces each request with Requested, then
 * reports Delivered once the outcome is known. The service's id, passed to `accepted`, is what
 * Withdraw later closes.
 */
#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace halcyrix {

namespace {

const QString kAppId = QStringLiteral("halcyrix-mouse");
// -1 leaves the display time to the server.
constexpr int kServerDefaultExpiry = -1;

} // namespace

DesktopNotifier::DesktopNotifier(Fallback fallback, QObject* parent)
    : QObject(parent), fallback_(std::move(fallback))
{
}

void DesktopNotifier::Notify(const QString& title, const QString& message, std::function<void(uint id)> accepted)
{
    emit Requested(title, message);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kAppId}};
    // Arguments in order: application name, 0 so that a new notification is made rather than one
    // replaced, icon, summary, body, no actions, hints, and the expiry.
    call << QStringLiteral("HALCYRIX Wireless Gaming Mouse") << 0u << kAppId << title << message << QStringList()
         << hints << kServerDefaultExpiry;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallback_(title, message);
        emit Delivered(false);
        return;
    }
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, title, message, accepted] {
        // deleteLater keeps the watcher alive until this handler returns.
        pending->deleteLater();
        const bool byService = !pending->isError();
        const QDBusMessage reply = pending->reply();
        if (byService && accepted && !reply.arguments().isEmpty())
            accepted(reply.arguments().first().toUInt());
        // Only a service that is not there hands over to the tray: one that
        // answered late or with an error may still have shown it.
        if (!byService) {
            const QString error = pending->error().name();
            // For any other error nothing more is done, and Delivered is not emitted.
            if (error != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
                error != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") &&
                error != QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
                return;
            fallback_(title, message);
        }
        emit Delivered(byService);
    });
}

void DesktopNotifier::Withdraw(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("CloseNotification"));
    call << id;
    // The reply is neither awaited nor checked.
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace halcyrix
