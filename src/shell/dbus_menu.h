#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QDBusArgument;
class QMenu;

namespace halcyrix {

// One entry of an exported menu with its children, as com.canonical.dbusmenu
// sends it: (ia{sv}av).
struct DBusMenuLayoutItem {
    int Id = 0;
    QVariantMap Properties;
    QList<DBusMenuLayoutItem> Children;
};

// An entry's properties alone: (ia{sv}).
struct DBusMenuItemProperties {
    int Id = 0;
    QVariantMap Properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// The properties an entry no longer has: (ias).
struct DBusMenuRemovedProperties {
    int Id = 0;
    QStringList Names;
};

// One event of EventGroup: (isvu), id, event, data, time.
struct DBusMenuEvent {
    int Id = 0;
    QString EventId;
    QDBusVariant Data;
    uint Timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuRemovedProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuRemovedProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

// The object the menu is registered as: QtDBus gives the call's context
// (for an error reply) to the object an adaptor belongs to.
class DBusMenuObject : public QObject, public QDBusContext {
    Q_OBJECT
};

// Offers a QMenu's actions (one level, separators included) to a tray host
// over com.canonical.dbusmenu; the entry with id n is the menu's n-th action,
// the root is 0; a checkable action is a check mark. A change of any action
// tells the host to read it again. A call naming an id or property that
// does not exist is answered with an error, as hosts expect.
class DBusMenuExporter : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

public:
    // `host` is the object registered on the bus; the exporter is its child.
    DBusMenuExporter(DBusMenuObject& host, QMenu& menu);

    uint Version() const { return 3; }
    QString TextDirection() const;
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }
    // Tells the host to read the menu again (the menu itself was enabled or disabled).
    void Refresh();

public slots:  // types named in full: QtDBus finds them by the name moc keeps
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   halcyrix::DBusMenuLayoutItem& layout);
    QList<halcyrix::DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<halcyrix::DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<halcyrix::DBusMenuItemProperties>& updated,
                                const QList<halcyrix::DBusMenuRemovedProperties>& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    bool Exists(int id) const;
    QVariantMap PropertiesOf(int id) const;
    // Whether it names an entry; if not, the call is answered with an error.
    bool Known(int id);
    void Refuse(const QString& why) const;
    // Clicks are acted on after the host has its answer.
    bool Click(int id, const QString& eventId);
    void ActionChanged(int id);

    DBusMenuObject& host_;
    QMenu& menu_;
    uint revision_ = 1;
};

// Registers the D-Bus types of the menu and the tray item; safe to call again.
void RegisterDBusMenuTypes();

} // namespace halcyrix

Q_DECLARE_METATYPE(halcyrix::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(halcyrix::DBusMenuItemProperties)
Q_DECLARE_METATYPE(halcyrix::DBusMenuEvent)
Q_DECLARE_METATYPE(halcyrix::DBusMenuRemovedProperties)
