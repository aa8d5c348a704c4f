#!/usr/bin/python3
"""Small stand-ins for the desktop services the program talks to on the
session bus, and a client that acts as a tray host would. For the tests only.

  desktop_stand_ins.py watcher LOG        a StatusNotifierWatcher with a host
  desktop_stand_ins.py notifications LOG  an org.freedesktop.Notifications server
  desktop_stand_ins.py items              prints the registered items, one a line
  desktop_stand_ins.py activate ITEM      calls Activate(0, 0) on an item
  desktop_stand_ins.py menu ITEM LABEL    clicks the item's menu entry LABEL
  desktop_stand_ins.py icon ITEM          prints the item's IconName and a hash of its pixmaps

The servers write one JSON line a call to LOG and run until killed. ITEM is a
"service/path" or "service" as the item registered itself.
"""

import hashlib
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
NOTIFICATIONS = "org.freedesktop.Notifications"
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
CALL_TIMEOUT_S = 5


def log_line(path, record):
    with open(path, "a", encoding="utf-8") as f:
        f.write(json.dumps(record, ensure_ascii=False) + "\n")


WATCHER_INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.log = log
        self.items = []
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Items register either a bus name or an object path on their connection.
        item = sender + service if service.startswith("/") else service
        if item not in self.items:
            self.items.append(item)
        log_line(self.log, {"call": "RegisterStatusNotifierItem", "item": item, "sender": sender})
        self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    # Qt reads the properties through an interface built from introspection,
    # so they must be declared there.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return WATCHER_INTROSPECTION

    def owner_changed(self, name, old, new):
        if new:
            return
        for item in [i for i in self.items if i.split("/")[0] == name]:
            self.items.remove(item)
            log_line(self.log, {"call": "Unregistered", "item": item})
            self.StatusNotifierItemUnregistered(item)


class Notifications(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, NOTIFICATIONS_PATH)
        self.log = log
        self.next_id = 1

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        hint_text = {str(k): str(v) for k, v in hints.items() if not isinstance(v, dbus.Struct)}
        log_line(self.log, {"call": "Notify", "app_name": str(app_name), "app_icon": str(app_icon),
                            "summary": str(summary), "body": str(body), "hints": hint_text,
                            "replaces_id": int(replaces_id)})
        self.next_id += 1
        return dbus.UInt32(self.next_id - 1)

    @dbus.service.method(NOTIFICATIONS, in_signature="u")
    def CloseNotification(self, notification_id):
        pass

    @dbus.service.method(NOTIFICATIONS, out_signature="as")
    def GetCapabilities(self):
        return ["body", "icon-static"]

    @dbus.service.method(NOTIFICATIONS, out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "tests", "1", "1.2")


def serve(kind, log):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if kind == "watcher":
        name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
        host = dbus.service.BusName("org.kde.StatusNotifierHost-%d" % __import__("os").getpid(), bus)
        server = Watcher(bus, log)
    else:
        name = dbus.service.BusName(NOTIFICATIONS, bus, do_not_queue=True)
        server = Notifications(bus, log)
    log_line(log, {"call": "ready"})
    GLib.MainLoop().run()
    del name, server


def item_object(bus, item):
    service, _, path = item.partition("/")
    return bus.get_object(service, "/" + path if path else "/StatusNotifierItem")


def registered_items(bus):
    watcher = bus.get_object(WATCHER, WATCHER_PATH)
    return [str(i) for i in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                        dbus_interface=dbus.PROPERTIES_IFACE, timeout=CALL_TIMEOUT_S)]


def menu_entries(layout):
    _, properties, children = layout
    yield layout
    for child in children:
        yield from menu_entries(child)


def click_menu(bus, item, label):
    obj = item_object(bus, item)
    menu_path = obj.Get(ITEM_IFACE, "Menu", dbus_interface=dbus.PROPERTIES_IFACE, timeout=CALL_TIMEOUT_S)
    menu = bus.get_object(obj.bus_name, menu_path)
    menu.AboutToShow(0, dbus_interface=MENU_IFACE, timeout=CALL_TIMEOUT_S)
    _, layout = menu.GetLayout(0, -1, [], dbus_interface=MENU_IFACE, timeout=CALL_TIMEOUT_S)
    labels = []
    for entry in menu_entries(layout):
        text = str(entry[1].get("label", "")).replace("_", "")
        labels.append(text)
        if text == label:
            menu.Event(entry[0], "clicked", dbus.Int32(0), dbus.UInt32(0), dbus_interface=MENU_IFACE,
                       timeout=CALL_TIMEOUT_S)
            return 0
    print("no menu entry %r in %r" % (label, labels), file=sys.stderr)
    return 1


def main(argv):
    if len(argv) >= 3 and argv[1] in ("watcher", "notifications"):
        serve(argv[1], argv[2])
        return 0
    bus = dbus.SessionBus()
    if len(argv) == 2 and argv[1] == "items":
        print("\n".join(registered_items(bus)))
        return 0
    if len(argv) == 3 and argv[1] == "activate":
        item_object(bus, argv[2]).Activate(0, 0, dbus_interface=ITEM_IFACE, timeout=CALL_TIMEOUT_S)
        return 0
    if len(argv) == 4 and argv[1] == "menu":
        return click_menu(bus, argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "icon":
        obj = item_object(bus, argv[2])
        props = obj.GetAll(ITEM_IFACE, dbus_interface=dbus.PROPERTIES_IFACE, timeout=CALL_TIMEOUT_S)
        pixmaps = props.get("IconPixmap", [])
        digest = hashlib.sha1(b"".join(bytes(p[2]) for p in pixmaps)).hexdigest()[:12]
        print(str(props.get("IconName", "")), digest, str(props.get("ToolTip", ("", [], "", ""))[2]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
