/*
 * Publishes the program's tray item on the session bus as org.kde.StatusNotifierItem, and converts
 * its pixmaps and tool tip to D-Bus structs. The constructor registers the types, adds the adaptor
 * and the dbusmenu exporter, exports both objects, and asks for a bus name without waiting.
 * Register asks the watcher to take the item only once that name is owned, and the service watcher
 * runs Register again whenever a watcher appears. Answered reports each outcome, and
 * RegisteredChanged reports each change of state. The adaptor reads the item's private fields as a
 * friend and forwards the host's clicks as Activated.
 */
#include "shell/status_notifier_item.h"

#include "shell/dbus_menu.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QMenu>
#include <QtEndian>

#include <algorithm>

namespace halcyrix {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
// D-Bus RequestName values: the flag makes the request fail rather than wait in a queue for a
// taken name, and the reply code means the name is now ours.
constexpr uint kNameDoNotQueue = 4;
constexpr uint kNamePrimaryOwner = 1;

// Calls `method` on the bus without waiting; `done` gets the reply on the
// event loop, or an error reply.
void CallAsync(QObject& context, const QDBusMessage& call, std::function<void(const QDBusMessage&)> done)
{
    // The watcher is a child of `context`, so if `context` is destroyed before the reply arrives,
    // `done` never runs.
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), &context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, &context,
                     [pending, done = std::move(done)] {
                         done(pending->reply());
                         // Deleted later, because the watcher is still inside its own finished
                         // signal.
                         pending->deleteLater();
                     });
}

// Must run before any host reads a property, or QtDBus cannot marshal the custom struct types.
void RegisterItemTypes()
{
    RegisterDBusMenuTypes();
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmapList>();
    qDBusRegisterMetaType<SniToolTip>();
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    // The field order must match the (iiay) signature that hosts parse.
    argument << pixmap.Width << pixmap.Height << pixmap.Argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.Width >> pixmap.Height >> pixmap.Argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.IconName << tip.Pixmaps << tip.Title << tip.Text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.IconName >> tip.Pixmaps >> tip.Title >> tip.Text;
    argument.endStructure();
    return argument;
}

SniPixmapList SniPixmapsOf(const QIcon& icon)
{
    QList<QSize> sizes = icon.availableSizes();
    // An icon with no fixed sizes, such as a scalable one, is rendered at four common tray sizes.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)};
    SniPixmapList list;
    for (const QSize& size : sizes) {
        // A device pixel ratio of 1.0 keeps the pixel size equal to the requested size, and the
        // format is non-premultiplied ARGB32.
        const QImage image = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // Sizes the icon cannot give exactly are skipped. For example, a file holding only 16x16
        // asked for 48x48 returns 16x16 and is dropped.
        if (image.isNull() || image.size() != size)
            continue;
        // The length is computed in qsizetype rather than int; 32x32 gives 4096 bytes.
        QByteArray argb(static_cast<qsizetype>(image.width()) * image.height() * 4, Qt::Uninitialized);
        auto* out = reinterpret_cast<quint32*>(argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        list.append({image.width(), image.height(), argb});
    }
    return list;
}

StatusNotifierItem::StatusNotifierItem(const QString& title, QMenu& menu, QObject* parent)
    : QObject(parent), title_(title),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid())),
      menu_(menu)
{
    RegisterItemTypes();
    // The item owns the adaptor as a child, and SetIcon and SetToolTip find it again with
    // findChild.
    new StatusNotifierItemAdaptor(*this);  // child of the item
    menuExporter_ = new DBusMenuExporter(menuObject_, menu_);
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors);
    bus.registerObject(kMenuPath, &menuObject_, QDBusConnection::ExportAdaptors);
    watcher_ = new QDBusServiceWatcher(kWatcherService, bus,
                                       QDBusServiceWatcher::WatchForRegistration |
                                           QDBusServiceWatcher::WatchForUnregistration,
                                       this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierItem::Register);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // RegisteredChanged fires only on a real change, but Answered(false) always fires, so the
        // tray can fall back.
        if (std::exchange(registered_, false))
            emit RegisteredChanged(false);
        emit Answered(false);
    });
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << service_ << kNameDoNotQueue;
    CallAsync(*this, request, [this](const QDBusMessage& reply) {
        // An error reply, a reply with no arguments, or any code other than primary owner leaves
        // the item unnamed.
        named_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                 reply.arguments().first().toUInt() == kNamePrimaryOwner;
        if (named_)
            Register();
        else
            emit Answered(false);
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    // The name goes first, so that the watcher drops the item before the
    // host could ask for a menu that is no longer there.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The service is only released if it was obtained.
    if (named_)
        bus.unregisterService(service_);
    bus.unregisterObject(kItemPath);
    bus.unregisterObject(kMenuPath);
}

void StatusNotifierItem::Register()
{
    // Without the name the watcher could not reach the item; the RequestName reply calls this once
    // the name is owned.
    if (!named_)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                       kWatcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    CallAsync(*this, call, [this](const QDBusMessage& reply) {
        // No watcher yet: the service watcher calls again when one comes.
        const bool registered = reply.type() == QDBusMessage::ReplyMessage;
        // std::exchange stores the new state and returns the old one for the comparison.
        if (registered != std::exchange(registered_, registered))
            emit RegisteredChanged(registered);
        emit Answered(registered);
    });
}

void StatusNotifierItem::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    // Auto-relay is off, so the change signals are emitted here by hand.
    if (auto* adaptor = findChild<StatusNotifierItemAdaptor*>())
        emit adaptor->NewIcon();
}

void StatusNotifierItem::SetToolTip(const QString& text)
{
    toolTip_ = text;
    if (auto* adaptor = findChild<StatusNotifierItemAdaptor*>())
        emit adaptor->NewToolTip();
}

void StatusNotifierItem::MenuChanged() { menuExporter_->Refresh(); }

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem& item)
    : QDBusAbstractAdaptor(&item), item_(item)
{
    setAutoRelaySignals(false);
}

SniToolTip StatusNotifierItemAdaptor::ToolTip() const
{
    // The icon name and pictures are left empty; hosts show the title and the text.
    return {QString(), {}, item_.title_, item_.toolTip_};
}

QDBusObjectPath StatusNotifierItemAdaptor::Menu() const { return QDBusObjectPath(kMenuPath); }

void StatusNotifierItemAdaptor::Activate(int, int) { emit item_.Activated(QSystemTrayIcon::Trigger); }

void StatusNotifierItemAdaptor::SecondaryActivate(int, int) { emit item_.Activated(QSystemTrayIcon::MiddleClick); }

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    emit item_.Activated(QSystemTrayIcon::Context);
    // The menu pops up at the coordinates the host passed.
    item_.menu_.popup(QPoint(x, y));
}

// Scrolling over the icon is accepted and ignored.
void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

void StatusNotifierItemAdaptor::ProvideXdgActivationToken(const QString& token)
{
    // Bounded and printable: it goes on to the compositor unchanged.
    constexpr qsizetype kMaxTokenLength = 4096;
    const QByteArray bytes = token.toUtf8();
    const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        // Control bytes and DEL fail; UTF-8 multibyte bytes, all at least 0x80, pass.
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    });
    // A token over 4096 bytes or holding a control byte is stored empty, which TakeActivationToken
    // then hands on as no token.
    item_.activationToken_ = bytes.size() <= kMaxTokenLength && printable ? bytes : QByteArray();
}

} // namespace halcyrix
