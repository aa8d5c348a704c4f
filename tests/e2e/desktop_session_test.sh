#!/usr/bin/env bash
# The real program on a real X display with a real tray: Xvfb, the trayer
# panel (an XEmbed tray, no window manager needed) and the virtual mouse.
# Clicks go through the X server (xdotool), as a user's would.
#   desktop_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
program=$1
virtual_mouse=$2
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_spawn trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse"

# The window shows itself on the receiver's arrival; the tray icon is the
# program's 22-pixel window in the panel.
window=$(session_main_window) || fail "no main window"
visible() { xwininfo -id "$window" | grep -q IsViewable; }
find_tray_icon() {
  for w in $(xdotool search --class halcyrix-mouse); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 2[0-9]x2[0-9]' && { echo "$w"; return 0; }
  done
  return 1
}
tray=$(wait_for 100 find_tray_icon >/dev/null && find_tray_icon) || fail "no tray icon in the panel"

# Apply, at the skin position of BUTTON_APPLY (588,552 94x36): the factory
# profile, then the final mode once the mouse has confirmed.
xdotool mousemove --window "$window" 635 570 click 1
session_expect_factory_apply 100

# BUTTON_EXIT (856,16 30x28) hides the window to the tray; a double click on
# the tray icon brings it back.
xdotool mousemove --window "$window" 871 30 click 1
wait_for 50 bash -c "! xwininfo -id $window | grep -q IsViewable" || fail "the window did not go to the tray"
xdotool mousemove --window "$tray" 11 11 click --repeat 2 --delay 80 1
wait_for 50 visible || fail "a double click on the tray icon did not show the window"

# The tray menu: "Control panel" shows the window again after it was hidden.
xdotool mousemove --window "$window" 871 30 click 1
wait_for 50 bash -c "! xwininfo -id $window | grep -q IsViewable" || fail "the window did not go to the tray"
xdotool mousemove --window "$tray" 11 11 click 3
find_menu() {
  for w in $(xdotool search --onlyvisible --class halcyrix-mouse); do
    [ "$w" != "$tray" ] && [ "$w" != "$window" ] && { echo "$w"; return 0; }
  done
  return 1
}
menu=$(wait_for 50 find_menu >/dev/null && find_menu) || fail "no tray menu"
xdotool mousemove --window "$menu" 30 10 click 1
wait_for 50 visible || fail "\"Control panel\" did not show the window"

# A second start from a launcher hands its startup id on: the window comes
# back carrying it as _NET_STARTUP_ID, which the window manager reads.
xdotool mousemove --window "$window" 871 30 click 1
wait_for 50 bash -c "! xwininfo -id $window | grep -q IsViewable" || fail "the window did not go to the tray"
DESKTOP_STARTUP_ID=launcher-4711-0_TIME0 timeout 10 "$work/program/halcyrix-mouse" || fail "the second start failed"
wait_for 50 visible || fail "a second start did not show the window"
xprop -id "$window" _NET_STARTUP_ID | grep -qF '"launcher-4711-0_TIME0"' ||
  fail "the window does not carry the startup id: $(xprop -id "$window" _NET_STARTUP_ID)"

# A second start with "Destroy" ends the first.
timeout 10 "$work/program/halcyrix-mouse" Destroy || fail "Destroy failed"
wait_for 50 bash -c "! kill -0 $program_pid 2>/dev/null || grep -q zombie /proc/$program_pid/status 2>/dev/null" \
  || fail "the program still runs after Destroy"
echo "desktop session: apply, tray double click, tray menu, a second start and Destroy work"
