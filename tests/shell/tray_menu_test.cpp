// The tray menu as a D-Bus tray host reads and clicks it, called directly.

#include "shell/dbus_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// The entries get ids in insertion order from 1, so the checkable entry is 2 and the separator 3.
// host is declared after the actions and menu, so it and its child exporter are destroyed before
// the actions they watch.
class TrayMenuTest : public testing::Test {
protected:
    TrayMenuTest()
    {
        menu.addAction(&config);
        follow.setCheckable(true);
        follow.setChecked(true);
        menu.addAction(&follow);
        menu.addSeparator();
        menu.addAction(&exit);
        exporter = new DBusMenuExporter(host, menu);  // child of host; follows the actions it finds
    }

    DBusMenuLayoutItem Layout()
    {
        DBusMenuLayoutItem layout;
        // Root id 0 with depth -1 asks for every level, and the empty name list returns all
        // properties.
        exporter->GetLayout(0, -1, {}, layout);
        return layout;
    }

    QAction config{QStringLiteral("Control panel")};
    QAction follow{QStringLiteral("Follow the active program")};
    QAction exit{QStringLiteral("Exit")};
    QMenu menu;
    DBusMenuObject host;
    DBusMenuExporter* exporter = nullptr;
};

TEST_F(TrayMenuTest, ACheckableEntryIsACheckMarkThatFollowsItsAction)
{
    const DBusMenuLayoutItem layout = Layout();
    ASSERT_EQ(layout.Children.size(), 4);
    EXPECT_EQ(layout.Children[1].Properties.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(layout.Children[1].Properties.value("toggle-state").toInt(), 1);
    EXPECT_FALSE(layout.Children[0].Properties.contains("toggle-type")) << "a plain entry has no check mark";

    QList<DBusMenuItemProperties> updated;
    QObject::connect(exporter, &DBusMenuExporter::ItemsPropertiesUpdated,
                     [&](const QList<DBusMenuItemProperties>& items, const auto&) { updated += items; });
    // The change reaches the exporter at once, so the signal has fired before the next line.
    follow.setChecked(false);
    ASSERT_EQ(updated.size(), 1) << "the host is told of the change";
    EXPECT_EQ(updated[0].Id, 2);
    EXPECT_EQ(updated[0].Properties.value("toggle-state").toInt(), 0);
    EXPECT_EQ(Layout().Children[1].Properties.value("toggle-state").toInt(), 0);
}

TEST_F(TrayMenuTest, AClickIsActedOnAfterTheHostHasItsAnswer)
{
    int toggled = 0;
    QObject::connect(&follow, &QAction::triggered, [&] { ++toggled; });
    // An unknown id is returned as an error rather than failing the whole group.
    const QList<int> errors = exporter->EventGroup(
        {{2, QStringLiteral("clicked"), QDBusVariant(0), 0}, {99, QStringLiteral("clicked"), QDBusVariant(0), 0}});
    EXPECT_EQ(errors, QList<int>{99}) << "the unknown id is named";
    EXPECT_EQ(toggled, 0) << "not inside the bus call";
    // The click is queued, so the action triggers only when events are processed. Triggering a
    // checkable action turns it off.
    QCoreApplication::processEvents();
    EXPECT_EQ(toggled, 1);
    EXPECT_FALSE(follow.isChecked());
}

TEST_F(TrayMenuTest, PropertiesAskedForAreTheOnesGiven)
{
    // Only the requested property names come back, not the full set.
    const auto items = exporter->GetGroupProperties({1, 2}, {QStringLiteral("label")});
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].Properties.keys(), QStringList{"label"});
    EXPECT_EQ(exporter->GetProperty(3, QStringLiteral("type")).variant().toString(), "separator");
}

} // namespace
} // namespace halcyrix::test
