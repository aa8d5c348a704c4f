#!/usr/bin/env bash
# Bursts of activations on a real X display: _NET_ACTIVE_WINDOW changes 3,
# 11 and 1000 times in quick succession, as a window manager changes it
# while windows are cycled, and ends on the window that profile 5 links.
# Once it has stayed in front, profile 5 is the one written, whatever came
# in while the program read the windows of the burst.
#   follow_burst_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL PID_WINDOW ACTIVE_WINDOW_BURST
set -euo pipefail
program=$1
virtual_mouse=$2
mousectl=$3
pid_window=$4
burst=$5
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_copy_games "$pid_window" first-game second-tool third-game
"$mousectl" init "$work/program" >/dev/null
session_link_profile "$work/program/config" 3 "$work/first-game"
session_link_profile "$work/program/config" 5 "$work/third-game"

session_start_xvfb 1280x800x24
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse" Hide

session_spawn "$work/first-game" >"$work/first.id"
session_spawn "$work/second-tool" >"$work/second.id"
session_spawn "$work/third-game" >"$work/third.id"
wait_for 100 test -s "$work/first.id" -a -s "$work/second.id" -a -s "$work/third.id" || fail "the clients mapped no windows"
first=$(cat "$work/first.id")
second=$(cat "$work/second.id")
third=$(cat "$work/third.id")

profile3=$(session_stream first-level-3)
profile5=$(session_stream first-level-5)
activate() { xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$1"; }
first_after_second() { activate "$second"; activate "$first"; }
# The first level's command the mouse got last: the profile written last.
last_level_is() { [ "$(grep '^B2 00 ' "$work/commands.log" | tail -1)" = "$1" ]; }

# Twice each: a burst that ends while the program reads a window is a matter of timing.
for count in 3 11 1000 3 11 1000; do
  session_switch_until "$profile3" first_after_second ||
    { cat "$work/commands.log" >&2; fail "the mouse did not get profile 3 before the burst of $count"; }
  wait_for 200 grep -qx "CurrentProfile=2" "$work/program/config.ini" || fail "profile 3 is not the current one"
  before=$(session_command_lines)
  "$burst" "$count" "$third" "$second" "$first" || fail "the burst of $count did not reach the display"
  wait_for 200 session_wrote_after "$before" "$profile5" ||
    fail "after a burst of $count activations the mouse did not get profile 5: $(tail -n +"$((before + 1))" "$work/commands.log" | grep '^B2 ' | sort | uniq -c)"
  wait_for 200 grep -qx "CurrentProfile=4" "$work/program/config.ini" || fail "profile 5 is not the current one after $count"
  last_level_is "$profile5" || fail "after a burst of $count another profile was written after profile 5"
done
echo "follow burst session: bursts of 3, 11 and 1000 activations settled on the last window"
