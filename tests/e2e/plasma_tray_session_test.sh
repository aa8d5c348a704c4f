#!/usr/bin/env bash
# The program in Plasma's real panel (plasmashell's system tray, kded5's
# StatusNotifierWatcher) on a headless KWin, as an ordinary user on a
# private session bus: the panel coming after the program, one item that
# plasmashell reads, every picture of the icon, and Plasma's own calls
# (ProvideXdgActivationToken then Activate, the menu's Event) opening the
# window with the tray's token, unticking "Follow the active program" and
# ending the program. Headless KWin takes no clicks here, so the calls are
# made as plasmashell makes them.
#   plasma_tray_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2

session_begin
session_copy_program "$program"
session_start_plasma_bus
session_start_kwin
session_start_virtual_mouse_console "$virtual_mouse"
dbus-monitor --session "type='method_call'" >"$work/calls.log" 2>&1 &
session_pids+=($!)

item_name() { session_tray_items | grep "StatusNotifierItem-$program_pid-" | head -1; }
item() { session_tray_item "StatusNotifierItem-$program_pid-"; }
item_has() { item | jq -e "$1" >/dev/null; }
one_item() { [ "$(session_tray_items | grep -c "StatusNotifierItem-$program_pid-")" -eq 1 ]; }
follow='.menu[] | select(.label == "Follow the active program")'
menu_click() {  # the entry $1 of the menu, clicked as Plasma's menu does
  local id
  id=$(item | jq -r ".menu[] | select(.label == \"$1\") | .id")
  dbus-send --session --print-reply --dest="${item_name_now%%/*}" /MenuBar com.canonical.dbusmenu.Event \
    "int32:$id" string:clicked variant:int32:0 uint32:0 >/dev/null
}

# The program first, to the tray, then Plasma.
WAYLAND_DEBUG=client session_start_program "$work/program/halcyrix-mouse" Hide
session_start_plasmashell
wait_for 100 one_item || fail "the program's item did not come to a late Plasma: $(session_tray_items)"
item_name_now=$(item_name)
shell=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetNameOwner string:org.kde.plasmashell | tr -d ' ')
reads() { grep -A0 "sender=$shell " "$work/calls.log" | grep -q "path=$1; interface=$2; member=$3"; }
wait_for 100 reads /StatusNotifierItem org.freedesktop.DBus.Properties GetAll ||
  fail "plasmashell did not read the item"
wait_for 100 reads /MenuBar com.canonical.dbusmenu GetLayout || fail "plasmashell did not read the menu"
item_has '.pixmaps == ["16x16", "32x32", "48x48"] and .sizes_match' || fail "not every picture: $(item)"
item_has "$follow | .[\"toggle-type\"] == \"checkmark\" and .[\"toggle-state\"] == 1" || fail "no check mark: $(item)"

# A click on the icon: Plasma hands over a token, then activates.
"$stand_ins" activate "$item_name_now" halcyrix-plasma-token
wait_for 100 grep -q 'xdg_activation_v1@[0-9]*\.activate("halcyrix-plasma-token"' "$work/program.log" ||
  fail "the window was not activated with Plasma's token: $(grep -a activation "$work/program.log" | head -3)"
menu_click "Follow the active program"
wait_for 50 item_has "$follow | .[\"toggle-state\"] == 0" || fail "the check mark did not clear: $(item)"
menu_click Exit
wait_for 100 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "Exit in the menu did not end the program"
wait "$program_pid" || fail "the program ended with status $?"
session_adopt_plasma_services
echo "plasma tray session: ok"
