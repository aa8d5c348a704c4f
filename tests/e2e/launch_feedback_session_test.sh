#!/usr/bin/env bash
# The launch feedback of a menu start ends, on a real X display: a listener
# on the root window hears the startup messages as a launcher does. GNOME
# Shell's identifiers hold spaces, which the message format escapes.
#   launch_feedback_session_test.sh PROGRAM VIRTUAL_MOUSE STARTUP_MESSAGES
set -euo pipefail
program=$1
virtual_mouse=$2
startup_messages=$3
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_start_virtual_mouse "$virtual_mouse"
session_spawn "$startup_messages" >"$work/startup.log"
wait_for 100 grep -qx ready "$work/startup.log" || fail "the listener did not start"

id_of() { echo "gnome-shell/HALCYRIX Wireless Gaming Mouse/$1-vm_TIME$1"; }
escaped() { sed 's/[\\" ]/\\&/g' <<<"$1"; }
removed() { grep -qxF "remove: ID=$(escaped "$1")" "$work/startup.log"; }
ended() {
  timeout 10 "$work/program/halcyrix-mouse" Destroy || fail "Destroy failed"
  wait "$program_pid" 2>/dev/null || true
}

# Started to the tray (as with "Hide"), no window ever answers the launcher:
# the program ends the feedback itself.
hidden_id=$(id_of 4711)
DESKTOP_STARTUP_ID=$hidden_id session_start_program "$work/program/halcyrix-mouse" Hide
wait_for 100 removed "$hidden_id" || fail "a start to the tray left the launch feedback on: $(cat "$work/startup.log")"
ended

# With its window, the program ends it too, whole despite the spaces.
shown_id=$(id_of 4712)
DESKTOP_STARTUP_ID=$shown_id session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"
wait_for 100 removed "$shown_id" || fail "the window's start did not end its feedback: $(cat "$work/startup.log")"

# A second start with such an identifier: the running copy's window carries
# it unchanged and the feedback ends.
second_id=$(id_of 4713)
DESKTOP_STARTUP_ID=$second_id timeout 10 "$work/program/halcyrix-mouse" || fail "the second start failed"
wait_for 100 removed "$second_id" || fail "the second start's feedback did not end: $(cat "$work/startup.log")"
xprop -id "$window" _NET_STARTUP_ID | grep -qF "\"$second_id\"" ||
  fail "the window does not carry the identifier: $(xprop -id "$window" _NET_STARTUP_ID)"
ended
echo "launch feedback session: a start to the tray, a start with the window and a second start end their feedback"
