#include "focus/kwin_active_window_source.h"

#include "focus/kwin_script.h"
#include "platform/file_io.h"
#include "platform/private_folder.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

namespace halcyrix {

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
// Long enough for a busy KWin at login, short enough not to hold up the start.
constexpr int kProbeTimeoutMs = 1000;
// At exit: a KWin that does not answer by then keeps the script until it
// restarts, calling a name that has gone.
constexpr int kUnloadTimeoutMs = 500;
constexpr int kLoadAttempts = 3;

// A call to KWin that never has the bus start one: a desktop without KWin
// running is not a Plasma session.
QDBusMessage KWinCall(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return call;
}

QDBusMessage ScriptingCall(const QString& method, const QVariantList& arguments)
{
    return KWinCall(kScriptingPath, kScriptingInterface, method, arguments);
}

// Sends `call` without waiting; `done` gets the reply (or the error) on the
// event loop, unless `context` has gone by then.
void CallAsync(const QDBusConnection& bus, QObject* context, const QDBusMessage& call,
               std::function<void(const QDBusMessage&)> done)
{
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context, [pending, done = std::move(done)] {
        done(pending->reply());
        pending->deleteLater();
    });
}

} // namespace

// The object the script calls. Qt may hand it messages on its bus thread, so
// each call goes on to the source on the source's own.
class KWinCallReceiver final : public QDBusVirtualObject {
public:
    explicit KWinCallReceiver(std::function<void(const QDBusMessage&)> take) : take_(std::move(take)) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"%2\">"
                              "<arg name=\"pid\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"resourceClass\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"desktopFileName\" type=\"s\" direction=\"in\"/>"
                              "</method></interface>")
            .arg(QLatin1String(KWinActiveWindowSource::kInterface), QLatin1String(KWinActiveWindowSource::kMethod));
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        const bool ours = message.type() == QDBusMessage::MethodCallMessage &&
                          message.member() == QLatin1String(KWinActiveWindowSource::kMethod) &&
                          (message.interface().isEmpty() ||
                           message.interface() == QLatin1String(KWinActiveWindowSource::kInterface));
        if (!ours)
            return false;  // Qt answers that there is no such method
        QMetaObject::invokeMethod(this, [this, message] { take_(message); }, Qt::QueuedConnection);
        return true;
    }

private:
    std::function<void(const QDBusMessage&)> take_;
};

KWinActiveWindowSource::KWinActiveWindowSource(QDBusConnection bus, const QString& scriptFolder, QObject* parent)
    : ActiveWindowSource(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected())
        return;
    // KWin with its scripting interface, or another desktop: the answer says.
    const QDBusMessage probe = bus_.call(ScriptingCall(QStringLiteral("isScriptLoaded"), {QString(kPluginName)}),
                                         QDBus::Block, kProbeTimeoutMs);
    if (probe.type() != QDBusMessage::ReplyMessage)
        return;
    kwinOwner_ = probe.service();
    if (!CheckPrivateFolder(scriptFolder.toStdString(), true).empty())
        return;
    scriptPath_ = QDir(scriptFolder).filePath(QLatin1String(kScriptFile));
    const QString script = KWinScriptText({bus_.baseService(), QLatin1String(kObjectPath),
                                           QLatin1String(kInterface), QLatin1String(kMethod)});
    if (WriteFile(scriptPath_.toStdString(), script.toStdString()) != 0) {
        scriptPath_.clear();
        return;
    }
    receiver_ = std::make_unique<KWinCallReceiver>([this](const QDBusMessage& call) { Take(call); });
    if (!bus_.registerVirtualObject(QLatin1String(kObjectPath), receiver_.get()))
        return;
    available_ = true;
    watcher_ = new QDBusServiceWatcher(kKWinService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { KWinOwnerChanged(owner); });
    Load(kLoadAttempts);
}

KWinActiveWindowSource::~KWinActiveWindowSource()
{
    if (receiver_ != nullptr)
        bus_.unregisterObject(QLatin1String(kObjectPath));
    if (available_ && !kwinOwner_.isEmpty())
        bus_.call(ScriptingCall(QStringLiteral("unloadScript"), {QString(kPluginName)}), QDBus::Block,
                  kUnloadTimeoutMs);
    if (!scriptPath_.isEmpty())
        QFile::remove(scriptPath_);
}

void KWinActiveWindowSource::Load(int attempts)
{
    const QString owner = kwinOwner_;
    CallAsync(bus_, this, ScriptingCall(QStringLiteral("unloadScript"), {QString(kPluginName)}),
              [this, attempts, owner](const QDBusMessage&) {
                  if (owner != kwinOwner_)
                      return;  // KWin restarted meanwhile; the new one has its own load under way
                  const QDBusMessage load =
                      ScriptingCall(QStringLiteral("loadScript"), {scriptPath_, QString(kPluginName)});
                  CallAsync(bus_, this, load, [this, attempts, owner](const QDBusMessage& reply) {
                      if (owner != kwinOwner_)
                          return;
                      const int id = reply.arguments().value(0, -1).toInt();
                      if (reply.type() != QDBusMessage::ReplyMessage) {
                          std::fprintf(stderr, "KWin did not load the script that follows the active window: %s\n",
                                       qPrintable(reply.errorMessage()));
                      } else if (id >= 0) {
                          Run(id);
                      } else if (attempts > 1) {
                          Load(attempts - 1);  // the old one was still on its way out
                      }
                  });
              });
}

void KWinActiveWindowSource::Run(int scriptId)
{
    // Plasma 6 keeps a loaded script at /Scripting/Script<id>, Plasma 5 at /<id>.
    const QString plasma6 = QStringLiteral("/Scripting/Script%1").arg(scriptId);
    const QString plasma5 = QStringLiteral("/%1").arg(scriptId);
    const auto run = [](const QString& path) { return KWinCall(path, kScriptInterface, QStringLiteral("run")); };
    CallAsync(bus_, this, run(plasma6), [this, run, plasma5](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
        CallAsync(bus_, this, run(plasma5), [](const QDBusMessage& second) {
            if (second.type() != QDBusMessage::ReplyMessage)
                std::fprintf(stderr, "KWin did not run the script that follows the active window: %s\n",
                             qPrintable(second.errorMessage()));
        });
    });
}

void KWinActiveWindowSource::KWinOwnerChanged(const QString& owner)
{
    kwinOwner_ = owner;
    // A KWin that started again has forgotten the script.
    if (!owner.isEmpty())
        Load(kLoadAttempts);
}

void KWinActiveWindowSource::Take(const QDBusMessage& call)
{
    // Anyone on the session bus can call; only KWin says which window is active.
    if (kwinOwner_.isEmpty() || call.service() != kwinOwner_) {
        bus_.send(call.createErrorReply(QDBusError::AccessDenied,
                                        QStringLiteral("only KWin reports the active window")));
        return;
    }
    const std::optional<KWinWindow> window = KWinWindowOf(call.arguments());
    if (!window) {
        bus_.send(call.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("expected a process id, a resource class and a desktop file name")));
        return;
    }
    bus_.send(call.createReply());
    emit ActiveWindowChanged(IdentityOf(*window));
}

} // namespace halcyrix
