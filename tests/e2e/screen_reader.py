#!/usr/bin/python3
"""A screen reader's view of the program, over the accessibility bus.

  screen_reader.py press ROLE NAME       perform a control's press action
  screen_reader.py menu ROLE NAME ITEM... LAST
                                         press a control, then in the popup
                                         menu it shows open each ITEM and
                                         press LAST
  screen_reader.py opens ROLE NAME WINDOW_ROLE
                                         press a control and check that the
                                         reply came at once and that a window
                                         of WINDOW_ROLE ("alert", "dialog")
                                         is showing after it
  screen_reader.py refused ROLE NAME     check that a control says it is not
                                         enabled and offers no action
  screen_reader.py name ROLE NAME        print a control's whole name
  screen_reader.py locale                print the program's locale, as its
                                         toolkit answers the Application
                                         interface's GetLocale
  screen_reader.py dump                  print the program's tree

ROLE is an AT-SPI role name ("push button"); NAME a regular expression that
the accessible name must match from its start. Each look at the tree is
tried again until it succeeds or the deadline passes; then the tree seen
is printed and the script fails.
"""

import re
import signal
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

DEADLINE_S = 30
CALL_TIMEOUT_MS = 5000
MAX_DEPTH = 12
MAX_NODES = 4000


class NotFound(Exception):
    pass


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    names = []
    for i in range(min(desktop.childCount, 64)):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        names.append(app.name)
        if "halcyrix" in (app.name or "").lower():
            return app
    raise NotFound("no application on the bus, only %s" % names)


def walk(node, depth=0, budget=None):
    """Every node under `node`, depth first; bounded against a runaway tree."""
    budget = budget if budget is not None else [MAX_NODES]
    if node is None or depth > MAX_DEPTH or budget[0] <= 0:
        return
    budget[0] -= 1
    yield node, depth
    for i in range(min(node.childCount, 256)):
        yield from walk(node.getChildAtIndex(i), depth + 1, budget)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(root, role, name, must_show=True):
    pattern = re.compile(name)
    for node, _ in walk(root):
        if node.getRoleName() == role and pattern.match(node.name or "") and (not must_show or showing(node)):
            return node
    raise NotFound("no %s named %r" % (role, name))


def dump(root):
    lines = []
    for node, depth in walk(root):
        shown = "" if showing(node) else " (not showing)"
        lines.append("%s%s %r%s" % ("  " * depth, node.getRoleName(), node.name, shown))
    return "\n".join(lines)


def print_tree():
    print(dump(application()))


def perform(node, wanted):
    """Performs the first of the actions named in `wanted` that the node has."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, n in enumerate(names):
        if n.lower() in wanted:
            action.doAction(i)
            return
    raise NotFound("%s %r offers %s, none of %s" % (node.getRoleName(), node.name, names, sorted(wanted)))


PRESS = {"press", "click", "activate"}
SHOW_MENU = {"showmenu", "show menu"} | PRESS


def press(role, name):
    perform(find(application(), role, name), PRESS)


def menu_shown_by(opener):
    """Runs `opener` and returns the popup menu it shows. Popup menus are
    not children of their application: a screen reader meets them through
    the events of their showing, so they are waited for that way."""
    menus = []

    def on_event(event):
        try:
            if event.detail1 == 1 and event.source.getRoleName() in ("popup menu", "menu"):
                menus.append(event.source)
        except GLib.Error:
            pass

    def check(end):
        if menus or time.monotonic() > end:
            pyatspi.Registry.stop()
            return False
        return True

    events = ["object:state-changed:showing", "object:state-changed:visible", "window:create"]
    pyatspi.Registry.registerEventListener(on_event, *events)
    try:
        opener()
        GLib.timeout_add(100, check, time.monotonic() + DEADLINE_S / 2)
        pyatspi.Registry.start()
    finally:
        pyatspi.Registry.deregisterEventListener(on_event, *events)
    if not menus:
        raise NotFound("no popup menu showed")
    return menus[-1]


def choose(role, name, *path):
    """Presses the control, then in the menu it shows opens each item of
    `path` but the last, and presses the last."""
    opener = find(application(), role, name)
    node = menu_shown_by(lambda: perform(opener, PRESS))
    for i, item in enumerate(path):
        if i > 0:
            perform(node, SHOW_MENU)
        node = find(node, "menu item", "^%s$" % re.escape(item), must_show=(i == 0))
    perform(node, PRESS)


# A reply later than this was held back by what the press opened.
PROMPT_REPLY_S = 2.0


def opens(role, name, window_role):
    node = find(application(), role, name)
    started = time.monotonic()
    # Pressed once only, not again on the way to the deadline.
    try:
        perform(node, PRESS)
    except GLib.Error as e:
        sys.exit("screen reader: the press on %s %r got no answer: %s" % (role, name, e))
    took = time.monotonic() - started
    if took > PROMPT_REPLY_S:
        sys.exit("screen reader: the press on %s %r was answered after %.1f s" % (role, name, took))
    end = time.monotonic() + DEADLINE_S
    while True:
        app = application()
        for i in range(min(app.childCount, 64)):
            window = app.getChildAtIndex(i)
            if window is not None and window.getRoleName() == window_role and showing(window):
                print("%.3f %s" % (took, window.name))
                return
        if time.monotonic() > end:
            sys.exit("screen reader: no %s showed after the press on %s %r" % (window_role, role, name))
        time.sleep(0.1)


def refused(role, name):
    node = find(application(), role, name)
    state = node.getState()
    if state.contains(pyatspi.STATE_ENABLED) or state.contains(pyatspi.STATE_SENSITIVE):
        raise NotFound("%s %r says it is enabled" % (role, name))
    action = node.queryAction()
    if action.nActions > 0:
        raise NotFound("%s %r offers %s" % (role, name, [action.getName(i) for i in range(action.nActions)]))


def name(role, pattern):
    print(find(application(), role, pattern).name)


def locale():
    app = application()
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    reply = bus.call_sync(app.app.bus_name, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Application",
                          "GetLocale", GLib.Variant("(u)", (0,)), GLib.VariantType("(s)"),
                          Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
    print(reply.unpack()[0])


def until_deadline(step):
    end = time.monotonic() + DEADLINE_S
    while True:
        try:
            return step()
        except (NotFound, GLib.Error) as e:
            if time.monotonic() > end:
                try:
                    print(dump(application()), file=sys.stderr)
                except (NotFound, GLib.Error):
                    pass
                sys.exit("screen reader: %s" % e)
        time.sleep(0.2)


def main(argv):
    commands = {"press": (press, 2), "name": (name, 2), "menu": (choose, None), "dump": (print_tree, 0),
                "opens": (opens, 3), "refused": (refused, 2), "locale": (locale, 0)}
    if len(argv) < 2 or argv[1] not in commands:
        sys.exit(__doc__)
    function, count = commands[argv[1]]
    arguments = argv[2:]
    if (count is not None and len(arguments) != count) or (count is None and len(arguments) < 3):
        sys.exit(__doc__)
    # A hard stop besides the deadline of each look: a call that hangs.
    signal.alarm(DEADLINE_S + 30)
    pyatspi.setTimeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    until_deadline(lambda: function(*arguments))


if __name__ == "__main__":
    main(sys.argv)
