#!/usr/bin/env bash
# A pointer that jumps onto a tab lights it (sway). Quick clicks on the
# window's background leave the window where it is: on
# sway (the project's virtual pointer) and under openbox on Xvfb (XTEST), a
# click with press and release in one batch and one with 30 ms between,
# then the pointer moves on with no button held and the window stays. A
# real drag still moves it.
#   background_click_session_test.sh PROGRAM VIRTUAL_MOUSE WL_POINTER
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
wl_pointer=$3

session_begin
session_copy_program "$program"
session_start_virtual_mouse "$virtual_mouse"
# The title band, clear of every control, in window coordinates.
band_x=450 band_y=30

# 1. sway.
session_start_sway 1280x800
session_start_wl_pointer "$wl_pointer"
# Whether the program has had pointer events (the Home tab lights under it):
# sway's seat gets its pointer at the first motion, which the program misses.
grim_pixel() { grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tx1 | tr -d ' \n'; }

session_start_program "$work/program/halcyrix-mouse"
wait_for 200 has_window || fail "no window with the app id halcyrix-mouse"
read -r wx wy < <(place)
wiggle=0
lit() {
  wiggle=$((1 - wiggle))
  pointer move $((wx + 291 + wiggle)) $((wy + 83))
  [ "$(grim_pixel $((wx + 225)) $((wy + 75)))" = c4c9d2 ]
}
wait_for 50 lit || fail "the program gets no pointer events"

# A pointer that arrives in one jump, with no motion inside, lights the tab
# under it: the enter alone says where it is.
home_lit() { [ "$(grim_pixel $((wx + 225)) $((wy + 75)))" = c4c9d2 ]; }
home_unlit() { ! home_lit; }
pointer move 5 5
wait_for 20 home_unlit || fail "the tab stays lit with the pointer away"
pointer move $((wx + 291)) $((wy + 83))
wait_for 20 home_lit || fail "a pointer that jumped onto the Home tab does not light it"

# Moves the pointer away in steps with no button held; the window must stay.
stays_after() {
  local what=$1 x y
  for step in 10 20 40 80 120; do
    pointer move $((wx + band_x + step)) $((wy + band_y + step))
  done
  sleep 0.3  # a move the compositor began follows the pointer within a frame
  read -r x y < <(place)
  [ "$x $y" = "$wx $wy" ] || fail "sway: after $what the window moved with the pointer to $x $y from $wx $wy"
}
pointer move $((wx + band_x)) $((wy + band_y))
pointer click
stays_after "a click with press and release together"
pointer move $((wx + band_x)) $((wy + band_y))
pointer press
sleep 0.03
pointer release
stays_after "a click 30 ms long"

# A drag beyond the threshold still moves the window.
# The button stays down until the window has moved: the program takes the
# motion on its own time, and a move asked for after the release is refused.
pointer move $((wx + band_x)) $((wy + band_y))
pointer press
moved() { [ "$(place)" != "$wx $wy" ]; }
step=0
until moved; do
  step=$((step + 2))
  [ $step -le 80 ] || fail "sway: dragging the background no longer moves the window"
  pointer move $((wx + band_x + step)) $((wy + band_y + step))
done
pointer release
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
unset WAYLAND_DISPLAY SWAYSOCK

# 2. openbox on Xvfb, clicks through XTEST.
session_start_xvfb 1280x800x24
openbox >"$work/openbox.log" 2>&1 &
session_pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 100 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"
x_place() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p'; }
wait_for 50 test -n "$(x_place)" || fail "the window has no place"
read -r wx wy < <(x_place)
x_stays_after() {
  local what=$1 x y
  for step in 10 20 40 80 120; do
    xdotool mousemove $((wx + band_x + step)) $((wy + band_y + step))
    sleep 0.05
  done
  sleep 0.3
  read -r x y < <(x_place)
  [ "$x $y" = "$wx $wy" ] || fail "openbox: after $what the window moved with the pointer to $x $y from $wx $wy"
}
xdotool mousemove $((wx + band_x)) $((wy + band_y)) click 1
x_stays_after "a click with press and release together"
xdotool mousemove $((wx + band_x)) $((wy + band_y)) mousedown 1 sleep 0.03 mouseup 1
x_stays_after "a click 30 ms long"
xdotool mousemove $((wx + band_x)) $((wy + band_y)) mousedown 1
x_moved() { [ "$(x_place)" != "$wx $wy" ]; }
step=0
until x_moved; do
  step=$((step + 2))
  [ $step -le 80 ] || fail "openbox: dragging the background no longer moves the window"
  xdotool mousemove $((wx + band_x + step)) $((wy + band_y + step))
  sleep 0.05
done
xdotool mouseup 1
echo "background click session: sway and openbox ok"
