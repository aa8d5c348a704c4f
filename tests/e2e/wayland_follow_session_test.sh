#!/usr/bin/env bash
# Profiles follow the native Wayland window in front on a wlroots compositor:
# a headless sway, run as an ordinary user, with two windows whose app ids
# are first-game and second-tool. The protocol names no process, so profile
# 3 is linked in its file, before the program starts (hidden in the tray), to
# a program whose file name is the first window's app id. swaymsg gives the
# focus to one window and then the other, as a click would; the program
# hears of it from sway's list of toplevel windows.
#   wayland_follow_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL WL_WINDOW
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
mousectl=$3
wl_window=$4

session_begin
session_copy_program "$program"
"$mousectl" init "$work/program" >/dev/null
session_link_profile "$work/program/config" 3 /opt/games/first-game/first-game
session_start_sway 1280x800
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse" Hide

session_spawn "$wl_window" first-game >"$work/first.out"
session_spawn "$wl_window" second-tool >"$work/second.out"
mapped() { grep -qx mapped "$1" 2>/dev/null; }
wait_for 100 mapped "$work/first.out" && wait_for 100 mapped "$work/second.out" || fail "the windows did not map"

focus() { swaymsg "[app_id=\"$1\"] focus" >/dev/null; }
first_after_second() { focus second-tool; focus first-game; }
second_alone() { focus second-tool; }
session_expect_follow first_after_second second_alone window "$work/sway.log"
echo "wayland follow session: the linked profile followed the first window on sway and the former one came back"
