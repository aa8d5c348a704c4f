#!/usr/bin/env bash
# The program on plain mutter 43 (headless, Wayland, as an ordinary user),
# with input from mutter's own RemoteDesktop sessions. The window maps and
# mutter gives it the front; there is no tray, so Alt+F4 minimises it and
# the program says so once; a launcher's window in front, clicked, asks
# mutter for a token, and a second start carrying it makes mutter give the
# running copy's window the front again. mutter tells no one but the window
# whether it is in front: the program's protocol log (WAYLAND_DEBUG) has the
# states mutter sends it.
#   real_mutter_session_test.sh PROGRAM VIRTUAL_MOUSE WL_LAUNCHER
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
wl_launcher=$3

command -v mutter >/dev/null || { echo "SKIP: mutter is not installed (scripts/install-deps)"; exit 77; }
session_begin
session_copy_program "$program"
session_start_bus
session_start_mutter 1280x800
session_start_virtual_mouse "$virtual_mouse"
WAYLAND_DEBUG=client session_start_program "$work/program/halcyrix-mouse"

# The states of the window's last configure from mutter: array[4] holds one,
# "activated" (the window is neither maximised, full-screen nor tiled).
last_configure() { grep -ao 'xdg_toplevel@[0-9]*\.configure([^)]*)' "$work/program.log" | tail -1; }
in_front() { last_configure | grep -qF 'array[4]'; }
behind() { last_configure | grep -qF 'array[0]'; }
wait_for 200 in_front || fail "mutter did not give the window the front: $(last_configure)"
grep -aq ' -> xdg_toplevel@[0-9]*\.set_app_id("halcyrix-mouse")' "$work/program.log" || fail "the window has another app id"

# No tray: Alt+F4 asks the window to close; it minimises, which takes it
# from the front, and the program says so once.
# (No notification service runs here: the notice's text also goes to
# standard error, after the program's own name and the title.)
told() { grep -c "^halcyrix-mouse: HALCYRIX Wireless Gaming Mouse is still running: this desktop shows no tray" \
  "$work/program.log" || true; }
"$stand_ins" mutter-keys 56 62  # Left Alt, F4
wait_for 100 grep -aq ' -> xdg_toplevel@[0-9]*\.set_minimized()' "$work/program.log" ||
  fail "Alt+F4 did not minimise the window"
wait_for 100 behind || fail "the minimised window kept the front: $(last_configure)"
[ "$(told)" -eq 1 ] || fail "the program said $(told) times why its window was minimised"
kill -0 "$program_pid" || fail "closing the window ended the program"

# A launcher's window in front, clicked: the token mutter hands it goes
# along with the second start.
session_start_wl_launcher "$wl_launcher" test-launcher
mkfifo "$work/click.in"
"$stand_ins" mutter-click <"$work/click.in" >"$work/click.out" 2>>"$work/click.log" &
session_pids+=($!)
exec 8>"$work/click.in"
wait_for 100 grep -qx ready "$work/click.out" || fail "no pointer from mutter: $(cat "$work/click.log")"
session_launcher_pointer
echo click >&8
wait_for 100 grep -qx clicked "$work/click.out" || fail "the click did not come: $(cat "$work/click.log")"
token=$(session_launcher_token)
env -u DESKTOP_STARTUP_ID -u WAYLAND_DEBUG XDG_ACTIVATION_TOKEN="$token" timeout 10 "$work/program/halcyrix-mouse" ||
  fail "the second start failed"
wait_for 100 in_front || fail "mutter's token did not bring the window to the front: $(last_configure)"
# The button is let go only now: mutter refuses a token older than the
# last input it had, and the release would be newer than the press.
exec 8>&-
echo "real mutter session: the window came to the front, Alt+F4 minimised it once told, mutter's token brought it back"
