/*
 * Serves a flat QMenu over D-Bus as a menu tree: id 0 is the root and id n is the menu's nth
 * action, so ids follow the action order. Clients fetch the layout and properties through
 * GetLayout, GetGroupProperties and GetProperty, all built by PropertiesOf, and send clicks to
 * Event, which triggers the action. A revision counter is raised whenever a watched action
 * changes, emitted with LayoutUpdated and returned from GetLayout, so clients can tell when a
 * layout is stale.
 */
#include "app/dbus_menu.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMenu>

namespace halcyrix {

// Each item goes out as a structure of id, property map and an array of variants, each variant
// wrapping a child item marshalled by this same operator.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.Id << item.Properties;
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
    while (!argument.atEnd()) {
        QDBusVariant child;
        // Each child is read only to reach the array's end; item.Children is left untouched.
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

void RegisterDBusMenuTypes()
{
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<QList<int>>();
}

DBusMenuExporter::DBusMenuExporter(QObject& host, QMenu& menu) : QDBusAbstractAdaptor(&host), menu_(menu)
{
    RegisterDBusMenuTypes();
    // LayoutUpdated is emitted by Refresh itself rather than relayed from the host.
    setAutoRelaySignals(false);
    for (QAction* action : menu_.actions())
        connect(action, &QAction::changed, this, &DBusMenuExporter::Refresh);
}

QString DBusMenuExporter::TextDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

void DBusMenuExporter::Refresh()
{
    ++revision_;
    emit LayoutUpdated(revision_, 0);
}

QVariantMap DBusMenuExporter::PropertiesOf(int id) const
{
    if (id == 0)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    const QList<QAction*> actions = menu_.actions();
    if (id < 1 || id > actions.size())
        return {};
    // Example: id 3 maps to actions[2]; ids below 1 or past the last action already got an empty
    // map above.
    const QAction& action = *actions[id - 1];
    if (action.isSeparator())
        return {{QStringLiteral("type"), QStringLiteral("separator")},
                {QStringLiteral("visible"), action.isVisible()}};
    QString label = action.text();
    // Qt's mnemonic marker becomes an underscore: "&Quit" is sent as "_Quit".
    label.replace(QLatin1Char('&'), QLatin1Char('_'));
    // A disabled menu greys every item, whatever the action itself says.
    return {{QStringLiteral("label"), label},
            {QStringLiteral("enabled"), action.isEnabled() && menu_.isEnabled()},
            {QStringLiteral("visible"), action.isVisible()}};
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList&, DBusMenuLayoutItem& layout)
{
    // The requested property names are ignored, and every property is always returned. Any
    // non-zero depth, negative included, lists the root's children.
    layout = {parentId, PropertiesOf(parentId), {}};
    // The menu is flat: only the root has children.
    if (parentId == 0 && recursionDepth != 0)
        for (int id = 1; id <= menu_.actions().size(); ++id)
            layout.Children.append({id, PropertiesOf(id), {}});
    return revision_;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int>& ids, const QStringList&)
{
    DBusMenuItemPropertiesList list;
    for (const int id : ids)
        list.append({id, PropertiesOf(id)});
    return list;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    return QDBusVariant(PropertiesOf(id).value(name));
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    const QList<QAction*> actions = menu_.actions();
    // Only clicks on an existing action of an enabled menu act; other events and ids are dropped.
    if (eventId != QLatin1String("clicked") || id < 1 || id > actions.size() || !menu_.isEnabled())
        return;
    QAction* action = actions[id - 1];
    if (action->isEnabled() && !action->isSeparator())
        action->trigger();
}

bool DBusMenuExporter::AboutToShow(int) { return false; }

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>&, QList<int>& idErrors)
{
    idErrors.clear();
    return {};
}

} // namespace halcyrix
