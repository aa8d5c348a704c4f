#!/usr/bin/env bash
# Profiles follow the program in front on a real X display: two clients from
# two executable files map a window each with its _NET_WM_PID; profile 3 is
# linked to the first in its file before the program starts (hidden in the
# tray). _NET_ACTIVE_WINDOW set on the root window, as a window manager sets
# it, brings profile 3's stream to the mouse, then the former profile's.
#   follow_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL PID_WINDOW
set -euo pipefail
program=$1
virtual_mouse=$2
mousectl=$3
pid_window=$4
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_copy_games "$pid_window" first-game second-tool
"$mousectl" init "$work/program" >/dev/null
session_link_profile "$work/program/config" 3 "$work/first-game"
"$mousectl" show "$work/program/config/Default3.pro" | grep -q "$work/first-game" || fail "profile 3 does not carry the link"

session_start_xvfb 1280x800x24
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse" Hide

# Each client prints its window's id once mapped.
session_spawn "$work/first-game" >"$work/first.id"
session_spawn "$work/second-tool" >"$work/second.id"
wait_for 100 test -s "$work/first.id" -a -s "$work/second.id" || fail "the clients mapped no windows"
first=$(cat "$work/first.id")
second=$(cat "$work/second.id")

activate() { xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$1"; }
first_after_none() { activate 0x0; activate "$first"; }
second_alone() { activate "$second"; }
session_expect_follow first_after_none second_alone client
echo "follow session: the linked profile followed the first client's window and the former one came back"
