#!/usr/bin/env bash
# The program in waybar's real tray on a headless sway, run as an ordinary
# user on a private session bus: with waybar coming after the program and
# there first, one item with every picture of the icon, and waybar's own
# clicks and menu (a virtual pointer on sway's seat) opening the window,
# unticking "Follow the active program" and ending the program; nothing is
# printed for the XEmbed tray Wayland does not have; a tray's activation
# token reaches the compositor.
#   waybar_tray_session_test.sh PROGRAM VIRTUAL_MOUSE WL_POINTER
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
wl_pointer=$3

session_begin
session_copy_program "$program"
session_start_sway 1280x800
session_start_bus
session_start_virtual_mouse_console "$virtual_mouse"

session_start_wl_pointer "$wl_pointer"
no_window() { ! has_window; }
close_window() {
  local x y
  read -r x y < <(window_node | jq -r '"\(.rect.x + 871) \(.rect.y + 30)"')
  pointer move "$x" "$y"
  pointer click
  wait_for 50 no_window || fail "the window did not go to the tray"
}
# The tray is waybar's one module: the first icon at its start, and the
# entries of its menu (GTK's) one under another below it.
icon="11 17" entry_config="80 33" entry_follow="80 57" entry_exit="80 82"
click_icon() { pointer move $icon; pointer click "${1:-left}"; }
menu_entry() {
  click_icon right
  sleep 0.5  # the menu maps after waybar has read the layout
  pointer move $1 $2
  pointer click
}
item() { session_tray_item "StatusNotifierItem-$program_pid-"; }
item_has() { item | jq -e "$1" >/dev/null; }
one_item() { [ "$(session_tray_items | grep -c "StatusNotifierItem-$program_pid-")" -eq 1 ]; }
follow='.menu[] | select(.label == "Follow the active program")'

# 1. Waybar comes after the program.
session_start_program "$work/program/halcyrix-mouse"
wait_for 200 has_window || fail "no window"
session_start_waybar
wait_for 100 one_item || fail "the program's item did not come to a late waybar: $(session_tray_items)"
item_has '.pixmaps == ["16x16", "32x32", "48x48"] and .sizes_match' || fail "not every picture: $(item)"
pointer move 600 400  # the seat gets its pointer
close_window
click_icon
wait_for 50 has_window || fail "a click on the icon did not open the window"
close_window
menu_entry $entry_config
wait_for 50 has_window || fail "\"Control panel\" in waybar's menu did not open the window"
item_has "$follow | .[\"toggle-type\"] == \"checkmark\" and .[\"toggle-state\"] == 1" || fail "no check mark: $(item)"
menu_entry $entry_follow
wait_for 50 item_has "$follow | .[\"toggle-state\"] == 0" || fail "the check mark did not clear: $(item)"
menu_entry $entry_exit
wait_for 100 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "Exit in waybar's menu did not end the program"
wait "$program_pid" || fail "the program ended with status $?"
! grep -q "Dropping signal" "$work/panel.log" || fail "waybar dropped a signal: $(grep Dropping "$work/panel.log")"
! grep -q "systemTrayWindowChanged" "$work/program.log" || fail "$(cat "$work/program.log")"

# 2. Waybar there first, a start to the tray. The activation token a tray
# hands over before its click (as Plasma's does) goes to the compositor.
WAYLAND_DEBUG=client session_start_program "$work/program/halcyrix-mouse" Hide
wait_for 100 one_item || fail "no item with waybar there first: $(session_tray_items)"
click_icon
wait_for 100 has_window || fail "a click on the icon did not open the window"
close_window
"$stand_ins" activate "$(session_tray_items | grep "StatusNotifierItem-$program_pid-")" halcyrix-test-token
wait_for 100 has_window || fail "Activate with a token did not open the window"
wait_for 50 grep -q 'xdg_activation_v1@[0-9]*\.activate("halcyrix-test-token"' "$work/program.log" ||
  fail "the tray's token did not go to the compositor: $(grep -a activation "$work/program.log" | head)"
! grep -q "systemTrayWindowChanged\|no tray" "$work/program.log" || fail "$(cat "$work/program.log")"
echo "waybar tray session: ok"
