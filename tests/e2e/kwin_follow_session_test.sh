#!/usr/bin/env bash
# Profiles follow the window KWin activates on KDE Plasma under Wayland. A
# stand-in for KWin's scripting interface on a private session bus takes the
# script the program loads, runs it in the sense that it reads where the
# script reports to, and then reports windows from KWin's connection as the
# script does on windowActivated. Two processes from two executable files
# stand for the windows' programs; profile 3 is linked to the first in its
# file before the program starts (hidden in the tray).
#   kwin_follow_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL
set -euo pipefail
program=$1
virtual_mouse=$2
mousectl=$3
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
"$mousectl" init "$work/program" >/dev/null
cp "$(command -v sleep)" "$work/first-game"
cp "$(command -v sleep)" "$work/second-tool"
session_link_profile "$work/program/config" 3 "$work/first-game"
session_spawn "$work/first-game" 600
first_pid=$!
session_spawn "$work/second-tool" 600
second_pid=$!

session_start_bus
session_start_stand_in kwin
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
# A Wayland session whose compositor is KWin: the program's own windows are
# not what this test looks at, so they stay off any screen.
export WAYLAND_DISPLAY=wayland-kwin-stand-in QT_QPA_PLATFORM=offscreen
unset DISPLAY
session_start_program "$work/program/halcyrix-mouse" Hide

runs() { grep -q "\"call\": \"run\", \"path\": \"$2\", \"target\": \[" "$work/$1.log" 2>/dev/null; }
wait_for 100 runs kwin /Scripting/Script0 || { cat "$work/kwin.log" >&2; fail "KWin was not given a script to run"; }
script=$(grep '"loadScript"' "$work/kwin.log" | tail -1 | jq -r .file)
[ "$(grep '"loadScript"' "$work/kwin.log" | tail -1 | jq -r .folder_mode)" = 700 ] ||
  fail "the script is not in a private folder: $script"
[ "$(dirname "$script")" = "$XDG_RUNTIME_DIR/halcyrix-mouse" ] || fail "the script is at $script"

kwin() { "$stand_ins" kwin-activate "$@"; }
profile3=$(session_stream first-level-3)
first_after_second() { kwin "$second_pid" second-tool ""; kwin "$first_pid" first-game ""; }
second_alone() { kwin "$second_pid" second-tool org.example.SecondTool; }
session_expect_follow first_after_second second_alone program "$work/kwin.log"
grep -q '"result": "accepted"' "$work/kwin.log" || fail "the program did not answer KWin's calls"

# Any other connection on the bus is refused, and changes nothing.
before=$(session_command_lines)
answer=$("$stand_ins" kwin-impostor "$work/kwin.log" "$first_pid" first-game)
[ "$answer" = org.freedesktop.DBus.Error.AccessDenied ] || fail "a call from another connection was answered: $answer"
sleep 1.5
! session_wrote_after "$before" "$profile3" || fail "a call from another connection switched the profile"

# KWin restarts, now as Plasma 5 has it: the script goes to the new one, which
# keeps it at /<id> and sends the class as bytes. A Wine game's loader names
# no program; its class does.
kill "$stand_in_pid"
session_start_stand_in kwin5
wait_for 100 runs kwin5 /0 || { cat "$work/kwin5.log" >&2; fail "the restarted KWin was not given the script"; }
first_by_class() { kwin "$second_pid" second-tool ""; kwin 0 First-Game.exe ""; }
session_switch_until "$profile3" first_by_class ||
  { cat "$work/kwin5.log" "$work/commands.log" >&2; fail "the mouse did not get profile 3 by the window's class"; }

# At exit the script is unloaded and its file removed.
kill -TERM "$program_pid"
wait "$program_pid" || fail "the program did not end normally"
tail -1 "$work/kwin5.log" | grep -q '"call": "unloadScript", "plugin": "halcyrix-mouse-follow", "was_loaded": true' ||
  { cat "$work/kwin5.log" >&2; fail "the script was not unloaded at exit"; }
[ ! -e "$script" ] || fail "the script file is left at $script"
echo "kwin follow session: the script was loaded, followed, refused an impostor, went to a restarted KWin and was unloaded"
