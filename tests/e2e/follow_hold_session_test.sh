#!/usr/bin/env bash
# What holds the follower back, and the user's own choice, on a real X
# display. A linked window that comes to the front while the receiver is
# unplugged is followed once it is plugged in again; one that comes while
# the window and its macro manager are open, once both are closed. A profile
# chosen with `halcyrix-mousectl use` is the one to return to, also after a
# window linked to the profile chosen before came to the front.
#   follow_hold_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL PID_WINDOW XTEST_KEYS
set -euo pipefail
program=$1
virtual_mouse=$2
mousectl=$3
pid_window=$4
keys=$5
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_copy_games "$pid_window" first-game second-tool third-game
"$mousectl" init "$work/program" >/dev/null
session_link_profile "$work/program/config" 3 "$work/first-game"
session_link_profile "$work/program/config" 2 "$work/third-game"

session_start_xvfb 1280x800x24
# A tray (an XEmbed panel), which the window closes to.
session_spawn trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1
session_start_virtual_mouse_console "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse" Hide

session_spawn "$work/first-game" >"$work/first.id"
session_spawn "$work/second-tool" >"$work/second.id"
session_spawn "$work/third-game" >"$work/third.id"
wait_for 100 test -s "$work/first.id" -a -s "$work/second.id" -a -s "$work/third.id" || fail "the clients mapped no windows"
first=$(cat "$work/first.id")
second=$(cat "$work/second.id")
third=$(cat "$work/third.id")

profile1=$(session_stream first-level-1)
profile3=$(session_stream first-level-3)
profile4=$(session_stream first-level-4)
activate() { xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$1"; }
first_after_second() { activate "$second"; activate "$first"; }
current_is() { grep -qx "CurrentProfile=$1" "$work/program/config.ini"; }
# The window comes to the front and the mouse gets the profile of the level line $2.
switches_to() {
  local before
  before=$(session_command_lines)
  activate "$1"
  wait_for 200 session_wrote_after "$before" "$2"
}
# Nothing tells that a window settled without a write: this only puts the
# settling before what the test does next (too short a pause would let the
# test pass without proving anything, never fail it).
let_it_settle() { sleep 1.5; }

session_switch_until "$profile3" first_after_second || fail "the mouse did not get profile 3 at first"
switches_to "$second" "$profile1" || fail "the mouse did not get profile 1 back"

# Unplugged: the program knows it once `use` is told so.
mouse unplug
wait_for 100 bash -c "! compgen -G '$work/devices/*.sock' >/dev/null" || fail "the virtual mouse did not unplug"
no_receiver() { [[ $("$mousectl" use 1 2>&1) == *"has no receiver plugged in"* ]]; }
wait_for 100 no_receiver || fail "the program did not see the receiver go: $("$mousectl" use 1 2>&1)"
activate "$first"
let_it_settle
before=$(session_command_lines)
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
wait_for 200 session_wrote_after "$before" "$profile3" ||
  fail "the game that came to the front while the receiver was away was not followed once it came back"
wait_for 100 current_is 2 || fail "profile 3 is not the current one after the receiver came back"

# The window (a second start brings it) and its macro manager open.
switches_to "$second" "$profile1" || fail "the mouse did not get profile 1 back after the unplug"
timeout 10 "$work/program/halcyrix-mouse" || fail "the second start failed"
window=$(session_main_window) || fail "a second start did not show the window"
xdotool mousemove --window "$window" 328 428 click 1  # Btn6, then its menu's "Macro Manager"
sleep 0.5
"$keys" tap 116 36
dialog=$(session_find_window "^Macro Manager$" 10) || fail "no macro manager"
before=$(session_command_lines)
activate "$first"
let_it_settle
xdotool mousemove --window "$dialog" 472 443 click 1  # its OK
wait_for 50 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" || fail "the macro manager did not close"
xdotool mousemove --window "$window" 871 30 click 1  # BUTTON_EXIT: to the tray
wait_for 50 bash -c "! xwininfo -id $window | grep -q IsViewable" || fail "the window did not go to the tray"
wait_for 200 session_wrote_after "$before" "$profile3" ||
  fail "the game that came to the front while the window was open was not followed once it closed"
wait_for 100 current_is 2 || fail "profile 3 is not the current one after the window closed"

# use 2, a window linked to profile 2, use 4: profile 4 is the one to return to.
"$mousectl" use 2 >/dev/null || fail "use 2 was not applied"
activate "$third"
let_it_settle
"$mousectl" use 4 >/dev/null || fail "use 4 was not applied"
switches_to "$first" "$profile3" || fail "the mouse did not get profile 3 after use 4"
before=$(session_command_lines)
activate "$second"
level_after() { tail -n +"$((before + 1))" "$work/commands.log" | grep '^B2 00 ' | tail -1; }
came_back() { [ -n "$(level_after)" ]; }
wait_for 200 came_back || fail "no profile came back for a window no profile links"
[ "$(level_after)" = "$profile4" ] || fail "the profile that came back has the level line $(level_after), not profile 4's"
wait_for 100 current_is 3 || fail "profile 4 is not the current one again"
echo "follow hold session: switches held back by an unplug and by the open window and dialog were made after them, and use's profile came back"
