#!/usr/bin/env bash
# Bringing the window forward on a wlroots compositor: a headless sway, run
# as an ordinary user, with another window in front of the program's. A
# second start (with no token, and with GNOME Shell's form of one), a
# click on the D-Bus tray item and its "Control panel" each make the running
# copy ask sway through xdg-activation; the requests are read back from the
# program's own protocol log (WAYLAND_DEBUG), their effect from sway's tree:
# the window marked urgent, or given the focus where sway is told to.
#   wayland_activation_session_test.sh PROGRAM VIRTUAL_MOUSE WL_WINDOW
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
wl_window=$3

session_begin
session_copy_program "$program"
session_start_sway 1280x800
session_start_bus
session_start_stand_in watcher
session_start_virtual_mouse "$virtual_mouse"

our_node() { swaymsg -t get_tree | jq -c 'first(.. | objects | select(.app_id? == "halcyrix-mouse"))'; }
has_window() { [ "$(our_node | jq -r '.visible // false')" = true ]; }
urgent() { [ "$(our_node | jq -r '.urgent')" = true ]; }
focused_app() { swaymsg -t get_tree | jq -r 'first(.. | objects | select(.focused? == true) | .app_id // .name)'; }
other_in_front() { [ "$(focused_app)" = other-window ]; }
ours_in_front() { [ "$(focused_app)" = halcyrix-mouse ]; }
# The program's xdg-activation requests, one a line, as its protocol log has them.
requests() { grep -ao ' -> xdg_activation_v1@[0-9]*\.[a-z_]*(.*)' "$work/program.log" | sed 's/^ -> //' || true; }
request_count() { requests | wc -l; }
activations_after() { requests | tail -n +"$(($1 + 1))" | grep -c '\.activate(' || true; }
activated_after() { [ "$(activations_after "$1")" -ge 1 ]; }

# The launcher's token of the first start ends its feedback: GNOME Shell's
# form (spaces), in DESKTOP_STARTUP_ID, the one GLib sets on Debian 12.
first_id="gnome-shell/HALCYRIX Wireless Gaming Mouse/4711-1-vm_TIME1000"
DESKTOP_STARTUP_ID=$first_id WAYLAND_DEBUG=client session_start_program "$work/program/halcyrix-mouse"
wait_for 200 has_window || fail "no window with the app id halcyrix-mouse"
wait_for 100 activated_after 0 || fail "the first start did not answer its launcher's token: $(requests)"
requests | grep -qF ".activate(\"$first_id\", wl_surface@" || fail "the first start activated with another token: $(requests)"

# Another window comes in front of the program's.
in_front() {
  session_spawn "$wl_window" other-window >"$work/other.out"
  wait_for 100 grep -qx mapped "$work/other.out" || fail "the other window did not map"
  swaymsg '[app_id="other-window"] focus' >/dev/null
  wait_for 50 other_in_front || fail "the other window did not take the focus"
}
in_front
urgent && fail "the window is urgent before anyone asked for it"

# 8. A second start without a token: the running copy asks for a token for
# its window's surface and activates with it; sway marks the window urgent.
before=$(request_count)
env -u DESKTOP_STARTUP_ID -u XDG_ACTIVATION_TOKEN -u WAYLAND_DEBUG "$work/program/halcyrix-mouse" ||
  fail "the second start failed"
wait_for 100 activated_after "$before" || fail "the second start brought no activation request: $(requests)"
requests | tail -n +"$((before + 1))" | grep -q '\.get_activation_token(new id xdg_activation_token_v1@' ||
  fail "no token was asked for: $(requests)"
grep -aq 'xdg_activation_token_v1@[0-9]*\.set_surface(wl_surface@' "$work/program.log" ||
  fail "the token was not asked for the window's surface"
wait_for 50 urgent || fail "sway did not mark the window urgent"
other_in_front || fail "the focus moved although sway only marks the window"

# Told to focus an activated window, sway brings it in front.
swaymsg focus_on_window_activation focus >/dev/null
before=$(request_count)
env -u DESKTOP_STARTUP_ID -u XDG_ACTIVATION_TOKEN -u WAYLAND_DEBUG "$work/program/halcyrix-mouse" ||
  fail "the third start failed"
wait_for 100 ours_in_front || fail "the second start did not bring the window in front: $(requests)"

# 10. GNOME Shell's token with its spaces reaches the compositor unchanged.
swaymsg '[app_id="other-window"] focus' >/dev/null
wait_for 50 other_in_front || fail "the other window did not take the focus back"
second_id="gnome-shell/HALCYRIX Wireless Gaming Mouse/4712-2-vm_TIME2000"
before=$(request_count)
env -u XDG_ACTIVATION_TOKEN -u WAYLAND_DEBUG DESKTOP_STARTUP_ID="$second_id" "$work/program/halcyrix-mouse" ||
  fail "the start with GNOME Shell's token failed"
wait_for 100 activated_after "$before" || fail "no activation for GNOME Shell's token: $(requests)"
requests | tail -n +"$((before + 1))" | grep -qF ".activate(\"$second_id\", wl_surface@" ||
  fail "the token did not arrive unchanged: $(requests | tail -n +"$((before + 1))")"

# 11. The tray hands over no token (as waybar): a click on the item and its
# "Control panel" each bring the window in front.
item() { "$stand_ins" items | head -1; }
has_item() { [ -n "$(item)" ]; }
wait_for 100 has_item || fail "the tray item did not register"
for click in "activate" "menu"; do
  ours_in_front && { swaymsg '[app_id="other-window"] focus' >/dev/null; wait_for 50 other_in_front || fail "no focus back"; }
  before=$(request_count)
  if [ $click = activate ]; then
    "$stand_ins" activate "$(item)"
  else
    "$stand_ins" menu "$(item)" "Control panel" || fail "no \"Control panel\" in the menu"
  fi
  wait_for 100 activated_after "$before" || fail "the tray's $click brought no activation request"
  wait_for 50 ours_in_front || fail "the tray's $click did not bring the window in front"
done
echo "wayland activation session: the first start answered its token; second starts and the tray brought the window forward"
