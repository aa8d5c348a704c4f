#!/usr/bin/env bash
# The launch feedback and the window brought forward on GNOME's compositor:
# a headless mutter, run as an ordinary user. GNOME's launcher hands its
# identifier (with spaces) over in DESKTOP_STARTUP_ID alone; the program
# answers it through xdg-activation and gtk_shell1, with its window and
# without one, and asks for a token of its own when a start brings none. The
# requests are read back from the program's own protocol log (WAYLAND_DEBUG):
# mutter tells no one else whom it raised or marked.
#   mutter_activation_session_test.sh PROGRAM VIRTUAL_MOUSE WL_WINDOW
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
wl_window=$3

session_begin
session_copy_program "$program"
session_start_bus
session_start_mutter 1280x800
session_start_virtual_mouse "$virtual_mouse"

id_of() { echo "gnome-shell/HALCYRIX Wireless Gaming Mouse/$1-3-vm_TIME$1"; }
# The program's requests, one a line, as its protocol log has them.
requests() { grep -ao ' -> \(xdg_activation\|gtk_shell1\)[a-z_0-9]*@[0-9]*\.[a-z_]*(.*)' "$work/program.log" | sed 's/^ -> //' || true; }
sent() { requests | grep -qF "$1"; }
request_count() { requests | wc -l; }
sent_after() { requests | tail -n +"$(($1 + 1))" | grep -qF "$2"; }
ended() {
  timeout 10 "$work/program/halcyrix-mouse" Destroy || fail "Destroy failed"
  wait "$program_pid" 2>/dev/null || true
}

# Started to the tray, no window answers the launcher: the program tells
# mutter that the launch is answered.
hidden_id=$(id_of 4711)
DESKTOP_STARTUP_ID=$hidden_id WAYLAND_DEBUG=client session_start_program "$work/program/halcyrix-mouse" Hide
wait_for 100 sent ".set_startup_id(\"$hidden_id\")" || fail "a start to the tray left the launch unanswered: $(requests)"
ended

# With its window: the window is activated with the identifier, and the launch answered.
shown_id=$(id_of 4712)
DESKTOP_STARTUP_ID=$shown_id WAYLAND_DEBUG=client session_start_program "$work/program/halcyrix-mouse"
wait_for 200 sent ".activate(\"$shown_id\", wl_surface@" || fail "the window was not activated for its launch: $(requests)"
wait_for 50 sent ".set_startup_id(\"$shown_id\")" || fail "the launch with the window was left unanswered: $(requests)"

# A second start from GNOME's launcher: its identifier reaches mutter unchanged.
second_id=$(id_of 4713)
before=$(request_count)
env -u XDG_ACTIVATION_TOKEN -u WAYLAND_DEBUG DESKTOP_STARTUP_ID="$second_id" timeout 10 "$work/program/halcyrix-mouse" ||
  fail "the second start failed"
wait_for 100 sent_after "$before" ".activate(\"$second_id\", wl_surface@" ||
  fail "the second start's identifier did not reach mutter: $(requests | tail -n +"$((before + 1))")"

# Another window comes in front (mutter gives a new window the focus, and
# the program's window loses its "activated" state); a start with no token:
# the window asks mutter for a token and activates with it.
session_spawn "$wl_window" other-window >"$work/other.out"
wait_for 100 grep -qx mapped "$work/other.out" || fail "the other window did not map"
# The program's last configure of its window carries no state: not activated.
deactivated() { grep -ao 'xdg_toplevel@[0-9]*\.configure([^)]*)' "$work/program.log" | tail -1 | grep -qF 'array[0]'; }
wait_for 100 deactivated || fail "the other window did not take the activation from the program's"
before=$(request_count)
env -u DESKTOP_STARTUP_ID -u XDG_ACTIVATION_TOKEN -u WAYLAND_DEBUG timeout 10 "$work/program/halcyrix-mouse" ||
  fail "the third start failed"
wait_for 100 sent_after "$before" ".get_activation_token(new id" || fail "no token was asked for: $(requests)"
wait_for 100 sent_after "$before" ".activate(\"" || fail "no activation with the token mutter gave: $(requests)"
ended
echo "mutter activation session: launches with and without the window answered; second starts activate the window"
