#!/usr/bin/env bash
# The program on a Wayland desktop: a headless sway, run as an ordinary user,
# the virtual mouse, and a virtual pointer on sway's seat that moves and
# clicks as a user's mouse does (zwlr_virtual_pointer_v1). The window's place
# and focus come from sway (swaymsg, jq), what it shows from screenshots
# (grim).
#   wayland_session_test.sh PROGRAM VIRTUAL_MOUSE WL_POINTER SKIN_VIEWER
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
wl_pointer=$3
skin_viewer=$4

session_begin
session_copy_program "$program"
session_start_sway 1280x800
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"

# One pointer for the whole session; who has focus.
session_start_wl_pointer "$wl_pointer"
focused_app() { swaymsg -t get_tree | jq -r 'first(.. | objects | select(.focused? == true) | .app_id // .name)'; }
# The colour (rrggbb) of one pixel of the screen.
pixel() { grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tx1 | tr -d ' \n'; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

session_start_program "$work/program/halcyrix-mouse"
wait_for 200 has_window || fail "no window with the app id halcyrix-mouse"
size=$(window_node | jq -r '"\(.rect.width)x\(.rect.height)"')
[ "$size" = 900x600 ] || fail "the window is $size, not 900x600"
read -r wx wy < <(place)

# The tab looks of the skin: normal, hovered, selected.
tab_normal=9aa1ad tab_over=c4c9d2 tab_selected=f2f3f5
# A spot of each tab clear of its text, in window coordinates.
home_tab="225 75" adv_tab="537 75" dpi_tab="693 75"
at() { echo $((wx + $1)) $((wy + $2)); }
tab_shows() { local x y; read -r x y < <(at $1 $2); pixel_is "$x" "$y" "$3"; }
wait_for 100 tab_shows $adv_tab $tab_normal || fail "the window does not show its skin"

# Cut-away corners show what is behind the window.
background=$(pixel 2 2)
[ "$(pixel "$wx" "$wy")" = "$background" ] || fail "the top-left corner is $(pixel "$wx" "$wy"), not the desktop"
read -r cx cy < <(at 899 599)
[ "$(pixel "$cx" "$cy")" = "$background" ] || fail "the bottom-right corner is not the desktop"
read -r mx my < <(at 450 30)
[ "$(pixel "$mx" "$my")" != "$background" ] || fail "the window's inside shows the desktop"

# Sway gives its seat a pointer at the virtual pointer's first motion, and
# the program asks for its own only then, missing what came before: the
# pointer moves over a tab until the program lights it.
wiggle=0
lit() {
  wiggle=$((1 - wiggle))
  pointer move $(at $((291 + wiggle)) 83)
  tab_shows $home_tab $tab_over
}
wait_for 50 lit || fail "the program gets no pointer events"

# Drag by the background (the title band): sway moves the window and keeps
# the release. The window follows once the move has begun.
pointer move "$mx" "$my"
pointer press
step=0
moved() { [ "$(place)" != "$wx $wy" ]; }
until moved; do
  step=$((step + 1))
  [ $step -le 40 ] || fail "dragging the background does not move the window"
  pointer move $((mx + step)) $((my + step))
done
read -r x0 y0 < <(place)
offset="$((x0 - mx - step)) $((y0 - my - step))"
pointer move $((mx + 80)) $((my + 50))
pointer release
read -r wx wy < <(place)
[ "$((wx - mx - 80)) $((wy - my - 50))" = "$offset" ] || fail "the window did not follow the pointer"

# The first click after the drag switches the tab.
pointer move $(at 603 83)
pointer click
wait_for 50 tab_shows $adv_tab $tab_selected || fail "the first click after dragging did not switch the tab"

# Another window (the skin viewer's small message box) takes the focus; one
# click into the program still acts.
session_spawn "$skin_viewer" "$work/program/skins" skin_message_hint.ini
other_focused() { [ "$(focused_app)" = halcyrix-skin-viewer ]; }
wait_for 100 other_focused || fail "the second window did not take the focus"
swaymsg '[app_id="halcyrix-skin-viewer"] move position 0 580' >/dev/null
pointer move $(at 759 83)
pointer click
wait_for 50 tab_shows $dpi_tab $tab_selected || fail "one click into the inactive window did nothing"
program_focused() { [ "$(focused_app)" = halcyrix-mouse ]; }
wait_for 50 program_focused || fail "the click did not bring the window forward"

# Hover lights a tab and goes out when the pointer leaves the window.
pointer move $(at 291 83)
wait_for 50 tab_shows $home_tab $tab_over || fail "no hover on the Home tab"
pointer move 1275 795
wait_for 20 tab_shows $home_tab $tab_normal || fail "the hover stayed after the pointer left"

# Apply (BUTTON_APPLY, 588,552 94x36) writes the profile to the mouse.
pointer move $(at 635 570)
pointer click
session_expect_factory_apply 150
# The keyboard alone: Tab goes round the controls until the language button
# (24,68 176x30) wears the gold focus ring; Ctrl+Tab turns the page. The
# session has no keyboard but wtype's own, which goes when wtype ends and
# takes the window's keyboard focus (and so the ring) with it, and whose
# first keys can come before the program has bound it: each press waits for
# the program and then keeps the keyboard a while, and the screen is read
# meanwhile.
ring_on_language() { local x y; read -r x y < <(at 25 83); pixel_is "$x" "$y" b9992c; }
ringed=no
for _ in $(seq 32); do
  wtype -s 300 -k Tab -s 700 &
  typist=$!
  sleep 0.7
  ring_on_language && ringed=yes
  wait "$typist" || fail "wtype could not type"
  [ $ringed = yes ] && break
done
[ $ringed = yes ] || fail "Tab never brought the focus ring to the language button"
turned=no
for _ in 1 2 3; do
  wtype -s 300 -M ctrl -k Tab -m ctrl
  wait_for 30 tab_shows $home_tab $tab_selected && turned=yes && break
done
[ $turned = yes ] || fail "Ctrl+Tab did not turn from the CPI page to the home page"
echo "wayland session: shape, drag, clicks, focus, hover, Apply and the keyboard work"
