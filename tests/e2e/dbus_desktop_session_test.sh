#!/usr/bin/env bash
# The real program on Xvfb with a private session bus and stand-ins for a
# D-Bus tray (StatusNotifierWatcher) and the notification service; the tray
# is driven over the bus as a tray host would, the mouse through the virtual
# mouse's commands.
#   dbus_desktop_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
program=$1
virtual_mouse=$2
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_start_bus

visible() { xwininfo -id "$1" | grep -q IsViewable; }
hidden() { ! visible "$1"; }
# BUTTON_EXIT (856,16 30x28) closes the window to the tray.
close_window() {
  xdotool mousemove --window "$window" 871 30 click 1
  wait_for 50 hidden "$window" || fail "the window did not go to the tray"
}
notifies() { grep -c '"Notify"' "$work/notifications.log" 2>/dev/null || true; }
item() { "$stand_ins" items | head -1; }
has_item() { [ -n "$(item)" ]; }

# The mouse, with a pipe for its commands.
session_start_virtual_mouse_console "$virtual_mouse"

# A low battery: raw 200 is below the empty mark of the factory settings.
low_battery_gives_one_notice() {
  local before=$1
  for _ in 1 2 3 4 5; do mouse battery 200; done
  wait_for 100 bash -c "[ \$(grep -c '\"Notify\"' '$work/notifications.log') -gt $before ]" ||
    fail "no notification of the low battery: $(cat "$work/program.log")"
  grep '"Notify"' "$work/notifications.log" | tail -1 | grep -q '"desktop-entry": "halcyrix-mouse"' ||
    fail "the notification has no desktop entry: $(tail -1 "$work/notifications.log")"
  sleep 1  # a second notice would come with the next samples
  [ "$(notifies)" -eq $((before + 1)) ] || fail "$(($(notifies) - before)) notifications instead of one"
}

# 1. Without any tray the notice still comes, straight from the service.
session_start_stand_in notifications
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"
# Set once the window has been painted, so waited for.
has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'CARDINAL'; }
wait_for 100 has_icon || fail "the window has no icon"
low_battery_gives_one_notice 0

# 2. A tray that starts 5 s after the program still gets its item.
sleep 5
session_start_stand_in watcher
wait_for 100 has_item || fail "the item did not register with a late tray"
close_window
"$stand_ins" activate "$(item)"
wait_for 50 visible "$window" || fail "Activate did not open the window"
close_window
"$stand_ins" menu "$(item)" "Control panel" || fail "no \"Control panel\" in the exported menu"
wait_for 50 visible "$window" || fail "\"Control panel\" did not open the window"

# Unplugging shows the unplugged icon.
connected=$("$stand_ins" icon "$(item)")
mouse unplug
changed() { [ "$("$stand_ins" icon "$(item)")" != "$connected" ]; }
wait_for 50 changed || fail "the icon did not change on unplugging"
kill "$program_pid"
wait "$program_pid" || true

# 3. With the tray there from the start (the same item of the program's own): Activate,
# and one notice for a low battery.
"$virtual_mouse" --quiet <"$work/mouse.in" &
session_pids+=($!)
wait_for 100 compgen -G "$work/devices/*.sock" >/dev/null || fail "the virtual mouse did not plug in again"
rm -f "$work/notifications.log.old"
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window with a tray"
before=$("$stand_ins" items | wc -l)
wait_for 100 has_item || fail "no item with a tray from the start"
newest=$("$stand_ins" items | tail -1)
close_window
"$stand_ins" activate "$newest"
wait_for 50 visible "$window" || fail "Activate did not open the window with a tray from the start"
low_battery_gives_one_notice "$(notifies)"
echo "dbus desktop session: ok ($before items)"
