#!/usr/bin/env bash
# The program in Xfce's real panel (xfce4-panel's notification area) on Xvfb
# with openbox, on a private session bus: with the panel coming after the
# program and with the panel there first, one icon, every picture of the
# icon, and the panel's own clicks and menu (through X input) opening the
# window, unticking "Follow the active program" and ending the program; the
# tool tip follows a language change at once.
#   xfce_tray_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
program=$1
virtual_mouse=$2
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_prepare_xfce4_panel
session_start_bus
openbox >/dev/null 2>&1 &
session_pids+=($!)
session_start_virtual_mouse_console "$virtual_mouse"

visible() { xwininfo -id "$1" | grep -q IsViewable; }
hidden() { ! visible "$1"; }
close_window() {
  xdotool mousemove --window "$window" 871 30 click 1
  wait_for 50 hidden "$window" || fail "the window did not go to the tray"
}
# The notification area is the panel's one plugin: the first icon sits at its start.
icon_x=12 icon_y=15
tray_menu() {  # keys after a right click on the icon
  xdotool mousemove "$icon_x" "$icon_y" click 3
  sleep 0.5  # the menu maps after the host has read the layout
  xdotool key "$@"
}
our_item() { session_tray_items | grep -c "StatusNotifierItem-$program_pid-" || true; }
# The program's own top-level windows with its class: the main window, and
# an XEmbed icon if one were up beside the D-Bus item.
own_windows() { xwininfo -root -tree | grep -c '("halcyrix-mouse" ' || true; }
item() { session_tray_item "StatusNotifierItem-$program_pid-"; }
item_has() { item | jq -e "$1" >/dev/null; }
config() { grep -a "^$1=" "$work/program/config.ini" | tr -d '\r' | cut -d= -f2; }

session_start_dunst
shown() { [ "$(session_notices_shown)" -eq "$1" ]; }
notice_body() { dunstctl history | jq -r '.data[0][0].body.data // empty'; }

# 1. No tray yet: the window the start opened, when closed, is minimised,
# and a notice says where the program went.
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"
xdotool mousemove --window "$window" 871 30 click 1
wait_for 50 hidden "$window" || fail "the window did not go"
wait_for 50 shown 1 || fail "nothing said where the program went: $(cat "$work/dunst.log")"

# The panel comes after the program: the item goes to it, alone, and the
# notice that there is no tray goes.
session_start_xfce4_panel
wait_for 100 bash -c '[ "$("$0" items | grep -c StatusNotifierItem-'"$program_pid"'-)" -eq 1 ]' "$stand_ins" ||
  fail "the program's item did not come to a late panel: $(session_tray_items)"
sleep 1  # an XEmbed icon would be embedded by now
[ "$(own_windows)" -eq 1 ] || fail "an XEmbed icon beside the D-Bus item: $(xwininfo -root -tree | grep halcyrix)"
item_has '.pixmaps == ["16x16", "32x32", "48x48"] and .sizes_match' || fail "not every picture: $(item)"
item_has '.title == "HALCYRIX Wireless Gaming Mouse"' || fail "title: $(item)"
wait_for 50 shown 0 || fail "the notice of no tray stayed beside the icon"
notice_body | grep -q "minimised" || fail "the notice said: $(dunstctl history)"
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for 50 visible "$window" || fail "a click on the icon did not bring the minimised window back"

# The panel's clicks: the icon, then the menu's "Control panel" (the first entry).
close_window
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for 50 visible "$window" || fail "a click on the icon did not open the window"
close_window
tray_menu Down Return
wait_for 50 visible "$window" || fail "\"Control panel\" in the panel's menu did not open the window"

# "Follow the active program" (the second entry) is a check mark that the panel unticks.
item_has '.menu[] | select(.label == "Follow the active program") | .["toggle-type"] == "checkmark" and .["toggle-state"] == 1' ||
  fail "no ticked check mark: $(item)"
tray_menu Down Down Return
wait_for 50 item_has '.menu[] | select(.label == "Follow the active program") | .["toggle-state"] == 0' ||
  fail "the check mark did not clear: $(item)"
wait_for 50 bash -c "grep -aq '^FollowActiveProgram=0' '$work/program/config.ini'" || fail "following was not turned off"

# Hosts' calls with ids or properties that do not exist are answered with an error.
"$stand_ins" menu-errors "$(session_tray_items | grep "StatusNotifierItem-$program_pid-")" >"$work/menu-errors"
! grep -q "no error" "$work/menu-errors" || fail "calls left without an error: $(cat "$work/menu-errors")"

# The tool tip in the new language at once, with the profile in use.
xdotool mousemove --window "$window" 110 83 click 1
sleep 0.5
xdotool key Down Down Return
wait_for 50 item_has '.tooltip[1] | startswith("已连接") and contains("当前配置文件：1")' ||
  fail "the tool tip did not follow the language: $(item)"
tray_menu Up Return  # "Exit", the last entry
wait_for 100 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "Exit in the panel's menu did not end the program"
wait "$program_pid" || fail "the program ended with status $?"
! grep -q "No such object path" "$work/panel.log" || fail "the panel lost the menu before the item: $(cat "$work/panel.log")"

# 2. The panel there first, a start to the tray: one item, no XEmbed icon.
session_start_program "$work/program/halcyrix-mouse" Hide
wait_for 100 bash -c '[ "$("$0" items | grep -c StatusNotifierItem-'"$program_pid"'-)" -eq 1 ]' "$stand_ins" ||
  fail "no item with the panel there first: $(session_tray_items)"
sleep 1
[ "$(own_windows)" -eq 0 ] || fail "an XEmbed icon beside the D-Bus item: $(xwininfo -root -tree | grep halcyrix)"
xdotool mousemove "$icon_x" "$icon_y" click 1
window=$(session_main_window) || fail "a click on the icon did not open the window"
grep -q "no tray" "$work/program.log" && fail "told of no tray beside its own icon"

# 3. The panel restarts: the item goes to the new one.
kill "$panel_pid"
wait_for 100 bash -c '! "$0" items >/dev/null 2>&1' "$stand_ins" || fail "the panel's tray did not end"
session_start_xfce4_panel
wait_for 100 bash -c '[ "$("$0" items | grep -c StatusNotifierItem-'"$program_pid"'-)" -eq 1 ]' "$stand_ins" ||
  fail "the item did not come back to a restarted panel: $(session_tray_items)"
kill "$program_pid"
wait "$program_pid" || true
kill "$panel_pid"
wait_for 100 bash -c '! "$0" items >/dev/null 2>&1' "$stand_ins" || fail "the panel's tray did not end"

# 4. A start to the tray waits for a panel that comes a few seconds later
# (3 s were once taken as no tray at all).
before=$(dunstctl count history)
session_start_program "$work/program/halcyrix-mouse" Hide
sleep 5
session_start_xfce4_panel
wait_for 100 bash -c '[ "$("$0" items | grep -c StatusNotifierItem-'"$program_pid"'-)" -eq 1 ]' "$stand_ins" ||
  fail "no item for a panel that came later: $(session_tray_items)"
[ "$(session_notices_shown)" -eq 0 ] && [ "$(dunstctl count history)" -eq "$before" ] ||
  fail "told of no tray before the panel came: $(dunstctl history)"
echo "xfce tray session: ok"
