/*
 * Serves a QMenu's actions to a tray host over com.canonical.dbusmenu. The marshalling operators
 * turn the menu structs into D-Bus structures, and DBusMenuExporter answers the host's calls by
 * building each entry's properties on demand from the live action. Ids are positions: id n reads
 * menu_.actions()[n-1] and 0 is the root, so Exists, PropertiesOf and Click all index the same
 * list. An action's change reaches the host through ActionChanged, which sends its properties and
 * raises revision_ through Refresh. Unknown ids go through Known and Refuse, which answer only
 * calls that came over the bus.
 */
#include "shell/dbus_menu.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMenu>

namespace halcyrix {

// Each child is wrapped in a variant, so marshalling it calls this operator again through the
// registered metatype, level by level.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.Id << item.Properties;
    // Naming the element type gives the array the signature av even when Children is empty.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.Children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    // Only sent, never received; read as far as the plain fields go.
    argument.beginStructure();
    argument >> item.Id >> item.Properties;
    argument.beginArray();
    // Each child must still be read out so that endArray finds the argument at the array's end.
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.Id << item.Properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.Id >> item.Properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuRemovedProperties& item)
{
    argument.beginStructure();
    argument << item.Id << item.Names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuRemovedProperties& item)
{
    argument.beginStructure();
    argument >> item.Id >> item.Names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.Id << event.EventId << event.Data << event.Timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.Id >> event.EventId >> event.Data >> event.Timestamp;
    argument.endStructure();
    return argument;
}

// Lists are registered as types of their own, since the slots and signals take QList<int> and the
// struct lists as whole arguments.
void RegisterDBusMenuTypes()
{
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuRemovedProperties>();
    qDBusRegisterMetaType<QList<DBusMenuRemovedProperties>>();
    qDBusRegisterMetaType<DBusMenuEventList>();
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<QList<int>>();
}

DBusMenuExporter::DBusMenuExporter(DBusMenuObject& host, QMenu& menu)
    : QDBusAbstractAdaptor(&host), host_(host), menu_(menu)
{
    RegisterDBusMenuTypes();
    // The host object's own signals are not relayed; only what this exporter emits reaches the
    // bus.
    setAutoRelaySignals(false);
    const QList<QAction*> actions = menu_.actions();
    // An id is fixed by the action's position when the exporter is built: the third action always
    // reports as id 3.
    for (int i = 0; i < actions.size(); ++i)
        connect(actions[i], &QAction::changed, this, [this, id = i + 1] { ActionChanged(id); });
}

QString DBusMenuExporter::TextDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

void DBusMenuExporter::Refresh()
{
    // Starting at 1, the first refresh announces revision 2; parent 0 asks the host to reread the
    // whole tree from the root.
    ++revision_;
    emit LayoutUpdated(revision_, 0);
}

void DBusMenuExporter::ActionChanged(int id)
{
    // Hosts differ in which they follow: libdbusmenu reads the changed
    // properties, others read the layout again.
    emit ItemsPropertiesUpdated({{id, PropertiesOf(id)}}, {});
    Refresh();
}

// The root 0 counts as an entry, so with three actions the valid ids are 0 to 3.
bool DBusMenuExporter::Exists(int id) const { return id >= 0 && id <= menu_.actions().size(); }

void DBusMenuExporter::Refuse(const QString& why) const
{
    // Only a bus call has anyone to answer.
    if (host_.calledFromDBus())
        host_.sendErrorReply(QDBusError::InvalidArgs, why);
}

bool DBusMenuExporter::Known(int id)
{
    if (Exists(id))
        return true;
    Refuse(QStringLiteral("No menu entry with id %1").arg(id));
    return false;
}

QVariantMap DBusMenuExporter::PropertiesOf(int id) const
{
    if (id == 0)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    if (!Exists(id))
        return {};
    const QAction& action = *menu_.actions()[id - 1];
    if (action.isSeparator())
        return {{QStringLiteral("type"), QStringLiteral("separator")},
                {QStringLiteral("visible"), action.isVisible()}};
    QString label = action.text();
    // Qt marks the access key with '&', dbusmenu with '_': "&Open" is sent as "_Open".
    label.replace(QLatin1Char('&'), QLatin1Char('_'));
    QVariantMap properties{{QStringLiteral("label"), label},
                           {QStringLiteral("enabled"), action.isEnabled() && menu_.isEnabled()},
                           {QStringLiteral("visible"), action.isVisible()}};
    if (action.isCheckable()) {
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
    }
    return properties;
}

// The property filter is ignored and every property is sent. A depth of 0 returns the root alone;
// any other depth, -1 included, lists every action. An unknown parent gets an error reply and
// revision 0.
uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList&, DBusMenuLayoutItem& layout)
{
    if (!Known(parentId))
        return 0;
    layout = {parentId, PropertiesOf(parentId), {}};
    // The menu is flat: only the root has children.
    if (parentId == 0 && recursionDepth != 0)
        for (int id = 1; id <= menu_.actions().size(); ++id)
            layout.Children.append({id, PropertiesOf(id), {}});
    return revision_;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int>& ids, const QStringList& names)
{
    DBusMenuItemPropertiesList list;
    for (const int id : ids) {
        // One unknown id fails the whole call: the host gets an error, not a partial list.
        if (!Known(id))
            return {};
        QVariantMap properties = PropertiesOf(id);
        // An empty list asks for every property.
        if (!names.isEmpty())
            for (auto it = properties.begin(); it != properties.end();)
                it = names.contains(it.key()) ? std::next(it) : properties.erase(it);
        list.append({id, properties});
    }
    return list;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    // The empty string is only a return value; over the bus the error reply stands in its place.
    if (!Known(id))
        return QDBusVariant(QString());
    const QVariantMap properties = PropertiesOf(id);
    const auto found = properties.find(name);
    if (found == properties.end()) {
        Refuse(QStringLiteral("Menu entry %1 has no property %2").arg(id).arg(name));
        return QDBusVariant(QString());
    }
    return QDBusVariant(*found);
}

bool DBusMenuExporter::Click(int id, const QString& eventId)
{
    // The result is false only for an id outside the menu; other events such as "hovered", the
    // root or a disabled menu are accepted and do nothing.
    if (!Exists(id))
        return false;
    if (eventId != QLatin1String("clicked") || id == 0 || !menu_.isEnabled())
        return true;
    QAction* action = menu_.actions()[id - 1];
    if (action->isEnabled() && !action->isSeparator())
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    return true;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    if (Known(id))
        Click(id, eventId);
}

// With events for ids 2, 9 and 3 in a three-action menu, the result is [9] and no error is sent;
// with all three unknown, all three are returned and the call is refused.
QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent>& events)
{
    QList<int> idErrors;
    for (const DBusMenuEvent& event : events)
        if (!Click(event.Id, event.EventId))
            idErrors.append(event.Id);
    // As the reference server: an error only when no event named an entry.
    if (!events.isEmpty() && idErrors.size() == events.size())
        Refuse(QStringLiteral("No menu entry with the events' ids"));
    return idErrors;
}

// False tells the host that showing the entry needs no new layout; an unknown id is still answered
// with an error.
bool DBusMenuExporter::AboutToShow(int id)
{
    Known(id);
    return false;
}

// The returned list of entries needing an update is always empty; idErrors collects ids outside
// the menu, and the call is refused only when every id was unknown.
QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    idErrors.clear();
    for (const int id : ids)
        if (!Exists(id))
            idErrors.append(id);
    if (!ids.isEmpty() && idErrors.size() == ids.size())
        Refuse(QStringLiteral("No menu entry with these ids"));
    return {};
}

} // namespace halcyrix
