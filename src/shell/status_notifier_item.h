#pragma once

#include "shell/dbus_menu.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSystemTrayIcon>

#include <utility>

class QDBusArgument;
class QDBusServiceWatcher;
class QMenu;

namespace halcyrix {


// One picture of a tray icon as StatusNotifierItem sends it: (iiay), ARGB32
// in network byte order.
struct SniPixmap {
    int Width = 0;
    int Height = 0;
    QByteArray Argb;
};
using SniPixmapList = QList<SniPixmap>;

// The tool tip: (sa(iiay)ss), icon name, pictures, title, text.
struct SniToolTip {
    QString IconName;
    SniPixmapList Pixmaps;
    QString Title;
    QString Text;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);

// Every picture of an icon at its own size, for the tray to choose from;
// an icon of no fixed sizes is drawn at the sizes trays ask for.
SniPixmapList SniPixmapsOf(const QIcon& icon);

// The program's own tray item over D-Bus, whether the tray is there at start
// or comes later: Qt decides once per process whether a D-Bus tray exists,
// so its own icon never comes to a late one. The item takes a bus name,
// registers with org.kde.StatusNotifierWatcher whenever a watcher is there
// (again after a watcher restarts), and offers `menu` over dbusmenu. Every
// bus call is asynchronous but the last ones at exit.
class StatusNotifierItem : public QObject {
    Q_OBJECT

public:
    StatusNotifierItem(const QString& title, QMenu& menu, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& text);
    // The menu was enabled or disabled.
    void MenuChanged();
    // A watcher took the item.
    bool Registered() const { return registered_; }
    // The activation token the tray handed over before its click, once.
    QByteArray TakeActivationToken() { return std::exchange(activationToken_, {}); }

signals:
    // Activate (Trigger), SecondaryActivate (MiddleClick), ContextMenu (Context).
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void RegisteredChanged(bool registered);
    // Each answer to the item's registration, and the watcher's going (false).
    void Answered(bool registered);

private:
    friend class StatusNotifierItemAdaptor;
    void Register();

    QString title_;
    QString service_;
    QMenu& menu_;
    QIcon icon_;
    QString toolTip_;
    QByteArray activationToken_;
    DBusMenuObject menuObject_;
    DBusMenuExporter* menuExporter_;  // child of menuObject_
    QDBusServiceWatcher* watcher_;    // child
    bool named_ = false;
    bool registered_ = false;
};

// org.kde.StatusNotifierItem on the item's object.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    // Types named in full: QtDBus finds them by the name moc keeps.
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ Empty)
    Q_PROPERTY(QList<halcyrix::SniPixmap> IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ Empty)
    Q_PROPERTY(QList<halcyrix::SniPixmap> OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ Empty)
    Q_PROPERTY(QList<halcyrix::SniPixmap> AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ Empty)
    Q_PROPERTY(QString IconThemePath READ Empty)
    Q_PROPERTY(halcyrix::SniToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem& item);

    QString Category() const { return QStringLiteral("Hardware"); }
    QString Id() const { return QStringLiteral("halcyrix-mouse"); }
    QString Title() const { return item_.title_; }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString Empty() const { return {}; }
    SniPixmapList IconPixmap() const { return SniPixmapsOf(item_.icon_); }
    SniPixmapList NoPixmaps() const { return {}; }
    SniToolTip ToolTip() const;
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const;

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);
    // Plasma hands over a token for bringing a window forward before Activate.
    void ProvideXdgActivationToken(const QString& token);

signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem& item_;
};

} // namespace halcyrix

Q_DECLARE_METATYPE(halcyrix::SniPixmap)
Q_DECLARE_METATYPE(halcyrix::SniToolTip)
