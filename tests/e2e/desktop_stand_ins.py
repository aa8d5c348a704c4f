#!/usr/bin/python3
"""Small stand-ins for the desktop services the program talks to on the
session bus, and a client that acts as a tray host would. For the tests only.

  desktop_stand_ins.py watcher LOG        a StatusNotifierWatcher with a host
  desktop_stand_ins.py notifications LOG  an org.freedesktop.Notifications server
  desktop_stand_ins.py kwin LOG           KWin's scripting interface (org.kde.KWin) as Plasma 6 has it
  desktop_stand_ins.py kwin5 LOG          the same as Plasma 5 has it
  desktop_stand_ins.py items              prints the registered items, one a line
  desktop_stand_ins.py activate ITEM [TOKEN]
                                          calls Activate(0, 0) on an item, after
                                          ProvideXdgActivationToken(TOKEN) as Plasma does
  desktop_stand_ins.py menu ITEM LABEL    clicks the item's menu entry LABEL
  desktop_stand_ins.py icon ITEM          prints the item's IconName and a hash of its pixmaps
  desktop_stand_ins.py describe ITEM      prints the item as JSON: title, tool tip, pixmap sizes and
                                          the menu's entries with their properties
  desktop_stand_ins.py menu-errors ITEM   asks the menu for ids and properties that do not exist;
                                          prints one line a call: the error's name or "no error"
  desktop_stand_ins.py kwin-activate PID CLASS DESKTOP_FILE
                                          has the KWin stand-in report that window as a loaded
                                          script would on windowActivated
  desktop_stand_ins.py kwin-impostor LOG PID CLASS
                                          calls the object the running script calls, from
                                          another connection; prints "accepted" or the error
  desktop_stand_ins.py kwin-eval BODY     runs BODY (a function body) as a script in the real
                                          KWin and prints what it returns, as a string
  desktop_stand_ins.py mutter-click       adds a pointer to mutter's seat through a RemoteDesktop
                                          session of mutter's own ("ready"); a line on standard input
                                          clicks where it is ("clicked"), the button held until
                                          standard input ends
  desktop_stand_ins.py mutter-keys CODE...
                                          presses the keys (evdev codes) and lets them go, the same way

The servers write one JSON line a call to LOG and run until killed. ITEM is a
"service/path" or "service" as the item registered itself.
"""

import hashlib
import json
import os
import re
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
KWIN = "org.kde.KWin"
KWIN_SCRIPTING = "org.kde.kwin.Scripting"
KWIN_SCRIPT = "org.kde.kwin.Script"
KWIN_STAND_IN = "org.halcyrix.test.KWinStandIn"
KWIN_STAND_IN_PATH = "/StandIn"
# The first four arguments of the script's callDBus: where it reports to.
SCRIPT_STRING = r'"(?:[^"\\]|\\.)*"'
CALL_DBUS = re.compile(r"callDBus\(\s*(%s)\s*,\s*(%s)\s*,\s*(%s)\s*,\s*(%s)" % ((SCRIPT_STRING,) * 4))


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


def script_target(path):
    """The service, path, interface and method a script's callDBus names;
    None unless it is a script that reports activated windows on Plasma 6 and 5."""
    with open(path, encoding="utf-8") as f:
        text = f.read(65536)
    match = CALL_DBUS.search(text)
    if not match or "workspace.windowActivated" not in text or "workspace.clientActivated" not in text:
        return None
    return [json.loads(group) for group in match.groups()]


class KWinScript(dbus.service.Object):
    def __init__(self, bus, path, scripting, file):
        super().__init__(bus, path)
        self.path = path
        self.scripting = scripting
        self.file = file

    @dbus.service.method(KWIN_SCRIPT)
    def run(self):
        # KWin reads the file when the script runs, not when it is loaded.
        try:
            target = script_target(self.file)
        except OSError as e:
            log_line(self.scripting.log, {"call": "run", "path": self.path, "error": str(e)})
            raise dbus.exceptions.DBusException("Could not open %s" % self.file,
                                                name="org.kde.kwin.Scripting.FileError")
        self.scripting.target = target
        log_line(self.scripting.log, {"call": "run", "path": self.path, "target": target})

    @dbus.service.method(KWIN_SCRIPT)
    def stop(self):
        pass


class KWinScripting(dbus.service.Object):
    """/Scripting: loaded scripts by plugin name, each at its own path
    (/Scripting/Script<id> in Plasma 6, /<id> in Plasma 5)."""

    def __init__(self, bus, log, plasma5):
        super().__init__(bus, "/Scripting")
        self.bus = bus
        self.log = log
        self.plasma5 = plasma5
        self.scripts = {}
        self.next_id = 0
        self.target = None

    @dbus.service.method(KWIN_SCRIPTING, in_signature="ss", out_signature="i", sender_keyword="sender")
    def loadScript(self, path, plugin, sender=None):
        folder = os.path.dirname(str(path))
        mode = "%o" % (os.stat(folder).st_mode & 0o777) if os.path.isdir(folder) else None
        if plugin in self.scripts:
            log_line(self.log, {"call": "loadScript", "plugin": str(plugin), "id": -1})
            return -1
        script_id = self.next_id
        self.next_id += 1
        object_path = ("/%d" if self.plasma5 else "/Scripting/Script%d") % script_id
        self.scripts[str(plugin)] = KWinScript(self.bus, object_path, self, str(path))
        log_line(self.log, {"call": "loadScript", "file": str(path), "plugin": str(plugin), "id": script_id,
                            "folder_mode": mode, "sender": str(sender)})
        return script_id

    @dbus.service.method(KWIN_SCRIPTING, in_signature="s", out_signature="b")
    def unloadScript(self, plugin):
        script = self.scripts.pop(str(plugin), None)
        if script is not None:
            script.remove_from_connection()
            self.target = None
        log_line(self.log, {"call": "unloadScript", "plugin": str(plugin), "was_loaded": script is not None})
        return script is not None

    @dbus.service.method(KWIN_SCRIPTING, in_signature="s", out_signature="b")
    def isScriptLoaded(self, plugin):
        return str(plugin) in self.scripts


class KWinStandIn(dbus.service.Object):
    """What the test asks of the stand-in: report a window as the running
    script would, from KWin's own connection."""

    def __init__(self, bus, scripting):
        super().__init__(bus, KWIN_STAND_IN_PATH)
        self.bus = bus
        self.scripting = scripting

    @dbus.service.method(KWIN_STAND_IN, in_signature="iss")
    def Activate(self, pid, resource_class, desktop_file):
        target = self.scripting.target
        if target is None:
            raise dbus.exceptions.DBusException("no script runs", name="org.halcyrix.test.NoScript")
        record = {"call": "reported", "pid": int(pid), "class": str(resource_class)}
        log = self.scripting.log
        # Plasma 5 keeps the resource class as bytes, which callDBus sends as such.
        if self.scripting.plasma5:
            signature, name = "iays", dbus.ByteArray(str(resource_class).encode())
        else:
            signature, name = "iss", dbus.String(resource_class)
        self.bus.call_async(target[0], target[1], target[2], target[3], signature,
                            (dbus.Int32(pid), name, dbus.String(desktop_file)),
                            lambda *reply: log_line(log, dict(record, result="accepted")),
                            lambda e: log_line(log, dict(record, result=e.get_dbus_name())),
                            timeout=CALL_TIMEOUT_S)


def last_target(log):
    target = None
    with open(log, encoding="utf-8") as f:
        for line in f:
            record = json.loads(line)
            if record.get("call") == "run" and record.get("target"):
                target = record["target"]
    return target


def serve(kind, log):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if kind in ("kwin", "kwin5"):
        name = dbus.service.BusName(KWIN, bus, do_not_queue=True)
        server = KWinScripting(bus, log, kind == "kwin5")
        stand_in = KWinStandIn(bus, server)
    elif kind == "watcher":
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


def describe(bus, item):
    obj = item_object(bus, item)
    props = obj.GetAll(ITEM_IFACE, dbus_interface=dbus.PROPERTIES_IFACE, timeout=CALL_TIMEOUT_S)
    menu = bus.get_object(obj.bus_name, props["Menu"])
    _, layout = menu.GetLayout(0, -1, [], dbus_interface=MENU_IFACE, timeout=CALL_TIMEOUT_S)
    entries = [{"id": int(e[0]), **{str(k): (str(v) if isinstance(v, dbus.String) else int(v)) for k, v in e[1].items()}}
               for e in menu_entries(layout)]
    tip = props.get("ToolTip", ("", [], "", ""))
    return {"title": str(props.get("Title", "")), "tooltip": [str(tip[2]), str(tip[3])],
            "pixmaps": ["%dx%d" % (int(p[0]), int(p[1])) for p in props.get("IconPixmap", [])],
            "sizes_match": all(len(p[2]) == 4 * int(p[0]) * int(p[1]) for p in props.get("IconPixmap", [])),
            "menu": entries}


def menu_errors(bus, item):
    obj = item_object(bus, item)
    menu = bus.get_object(obj.bus_name, obj.Get(ITEM_IFACE, "Menu", dbus_interface=dbus.PROPERTIES_IFACE,
                                                 timeout=CALL_TIMEOUT_S))
    calls = [("GetProperty", (dbus.Int32(99), "label")), ("GetProperty", (dbus.Int32(1), "no-such-property")),
             ("GetLayout", (dbus.Int32(99), dbus.Int32(-1), dbus.Array([], signature="s"))),
             ("GetGroupProperties", (dbus.Array([dbus.Int32(99)], signature="i"), dbus.Array([], signature="s"))),
             ("Event", (dbus.Int32(99), "clicked", dbus.Int32(0), dbus.UInt32(0))),
             ("EventGroup", (dbus.Array([(dbus.Int32(99), "clicked", dbus.Int32(0), dbus.UInt32(0))],
                                        signature="(isvu)"),)),
             ("AboutToShow", (dbus.Int32(99),))]
    for method, args in calls:
        try:
            getattr(menu, method)(*args, dbus_interface=MENU_IFACE, timeout=CALL_TIMEOUT_S)
            print(method, "no error")
        except dbus.exceptions.DBusException as e:
            print(method, e.get_dbus_name())


KWIN_PROBE = "org.halcyrix.test.KWinProbe"


class KWinProbe(dbus.service.Object):
    """Where a probe script loaded into the real KWin reports its result."""

    def __init__(self, bus, loop):
        super().__init__(bus, "/Probe")
        self.loop = loop
        self.result = None

    @dbus.service.method(KWIN_PROBE, in_signature="s")
    def Result(self, text):
        self.result = str(text)
        self.loop.quit()


def kwin_eval(body):
    """Runs the function body in KWin as a script of its own and returns
    what it returned (or "error: ..."); KWin's scripts answer nowhere else."""
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    probe = KWinProbe(bus, loop)
    plugin = "halcyrix-test-probe-%d" % os.getpid()
    folder = os.environ.get("XDG_RUNTIME_DIR", "/tmp")
    path = os.path.join(folder, plugin + ".js")
    with open(path, "w", encoding="utf-8") as f:
        f.write("(function () {\n var r;\n try { r = String((function () {\n%s\n})()); }\n"
                " catch (e) { r = \"error: \" + e; }\n callDBus(%s, \"/Probe\", %s, \"Result\", r);\n})();\n"
                % (body, json.dumps(bus.get_unique_name()), json.dumps(KWIN_PROBE)))
    scripting = bus.get_object(KWIN, "/Scripting")
    try:
        # loadScript has a one-argument form too, which introspection would pick.
        script_id = bus.call_blocking(KWIN, "/Scripting", KWIN_SCRIPTING, "loadScript", "ss", (path, plugin),
                                      timeout=CALL_TIMEOUT_S)
        # Plasma 5 keeps a loaded script at /<id>, Plasma 6 at /Scripting/Script<id>.
        for script_path in ("/%d" % script_id, "/Scripting/Script%d" % script_id):
            try:
                bus.get_object(KWIN, script_path).run(dbus_interface=KWIN_SCRIPT, timeout=CALL_TIMEOUT_S)
                break
            except dbus.exceptions.DBusException:
                continue
        GLib.timeout_add_seconds(CALL_TIMEOUT_S, loop.quit)
        loop.run()
    finally:
        scripting.unloadScript(plugin, dbus_interface=KWIN_SCRIPTING, timeout=CALL_TIMEOUT_S)
        os.unlink(path)
    return probe.result


MUTTER_REMOTE = "org.gnome.Mutter.RemoteDesktop"
BTN_LEFT = 0x110


def mutter_click():
    """A click as a user's, through a RemoteDesktop session of mutter's own,
    which ends with the connection that made it. Its pointer comes first
    ("ready"), so that clients bind to it; a line on standard input then
    clicks ("clicked"), holding the button until standard input ends:
    mutter honours an input serial only while its pointer is there."""
    bus = dbus.SessionBus()
    path = bus.call_blocking(MUTTER_REMOTE, "/org/gnome/Mutter/RemoteDesktop", MUTTER_REMOTE, "CreateSession", "",
                             (), timeout=CALL_TIMEOUT_S)
    session = dbus.Interface(bus.get_object(MUTTER_REMOTE, path), MUTTER_REMOTE + ".Session")
    session.Start(timeout=CALL_TIMEOUT_S)
    try:
        # mutter adds the pointer to its seat with the first event.
        session.NotifyPointerMotionRelative(1.0, 1.0, timeout=CALL_TIMEOUT_S)
        print("ready", flush=True)
        if sys.stdin.readline():
            # The move brings the pointer onto the surface under it.
            session.NotifyPointerMotionRelative(1.0, 1.0, timeout=CALL_TIMEOUT_S)
            session.NotifyPointerButton(BTN_LEFT, True, timeout=CALL_TIMEOUT_S)
            print("clicked", flush=True)
            sys.stdin.read()
            session.NotifyPointerButton(BTN_LEFT, False, timeout=CALL_TIMEOUT_S)
    finally:
        session.Stop(timeout=CALL_TIMEOUT_S)


def mutter_keys(codes):
    """Presses the keys (evdev codes) in order and lets go in the reverse
    order, through a RemoteDesktop session of mutter's own, as a keyboard."""
    bus = dbus.SessionBus()
    path = bus.call_blocking(MUTTER_REMOTE, "/org/gnome/Mutter/RemoteDesktop", MUTTER_REMOTE, "CreateSession", "",
                             (), timeout=CALL_TIMEOUT_S)
    session = dbus.Interface(bus.get_object(MUTTER_REMOTE, path), MUTTER_REMOTE + ".Session")
    session.Start(timeout=CALL_TIMEOUT_S)
    try:
        for code in codes:
            session.NotifyKeyboardKeycode(dbus.UInt32(code), True, timeout=CALL_TIMEOUT_S)
        for code in reversed(codes):
            session.NotifyKeyboardKeycode(dbus.UInt32(code), False, timeout=CALL_TIMEOUT_S)
    finally:
        session.Stop(timeout=CALL_TIMEOUT_S)


def main(argv):
    if len(argv) >= 3 and argv[1] in ("watcher", "notifications", "kwin", "kwin5"):
        serve(argv[1], argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "kwin-eval":
        result = kwin_eval(argv[2])
        if result is None:
            print("KWin ran no probe script", file=sys.stderr)
            return 1
        print(result)
        return 0
    if len(argv) >= 3 and argv[1] == "mutter-keys":
        mutter_keys([int(code) for code in argv[2:]])
        return 0
    if len(argv) == 2 and argv[1] == "mutter-click":
        mutter_click()
        return 0
    bus = dbus.SessionBus()
    if len(argv) == 2 and argv[1] == "items":
        print("\n".join(registered_items(bus)))
        return 0
    if len(argv) in (3, 4) and argv[1] == "activate":
        item = item_object(bus, argv[2])
        if len(argv) == 4:
            item.ProvideXdgActivationToken(argv[3], dbus_interface=ITEM_IFACE, timeout=CALL_TIMEOUT_S)
        item.Activate(0, 0, dbus_interface=ITEM_IFACE, timeout=CALL_TIMEOUT_S)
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
    if len(argv) == 3 and argv[1] == "describe":
        print(json.dumps(describe(bus, argv[2]), ensure_ascii=False))
        return 0
    if len(argv) == 3 and argv[1] == "menu-errors":
        menu_errors(bus, argv[2])
        return 0
    if len(argv) == 5 and argv[1] == "kwin-activate":
        bus.get_object(KWIN, KWIN_STAND_IN_PATH).Activate(int(argv[2]), argv[3], argv[4], dbus_interface=KWIN_STAND_IN,
                                                         timeout=CALL_TIMEOUT_S)
        return 0
    if len(argv) == 5 and argv[1] == "kwin-impostor":
        service, path, interface, method = last_target(argv[2])
        try:
            bus.call_blocking(service, path, interface, method, "iss", (int(argv[3]), argv[4], ""),
                              timeout=CALL_TIMEOUT_S)
            print("accepted")
        except dbus.exceptions.DBusException as e:
            print(e.get_dbus_name())
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
