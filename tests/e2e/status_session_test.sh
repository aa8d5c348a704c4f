#!/usr/bin/env bash
# `halcyrix-mousectl status --json --follow` as a bar module runs it, on an
# X desktop (Xvfb and a session bus) beside the real program and the
# virtual mouse: started before the program, two at once, through battery,
# charging, unplug and replug, and the program ended by a second start.
#   status_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL
set -euo pipefail
program=$1
virtual_mouse=$2
mousectl=$3
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"

session_begin
session_copy_program "$program" "$mousectl"
ctl="$work/program/halcyrix-mousectl"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
session_start_bus
session_start_xvfb 1280x800x24
session_start_virtual_mouse_console "$virtual_mouse"

# The last line follower $1 printed, and whether it satisfies the jq test $2.
last() { tail -n 1 "$work/follower$1.out" 2>/dev/null; }
shows() { last "$1" | jq -e "$2" >/dev/null 2>&1; }
both_show() { shows 1 "$1" && shows 2 "$1"; }
expect_both() {
  wait_for 200 both_show "$1" || fail "the followers do not show $1: $(last 1) / $(last 2)"
}

followers=()
for n in 1 2; do
  session_spawn "$ctl" status --json --follow >"$work/follower$n.out" 2>"$work/follower$n.err"
  followers+=("${session_pids[-1]}")
done
expect_both '.class == "not-running" and .running == false and .text == ""'

session_start_program "$work/program/halcyrix-mouse"
expect_both '.running and .connected and .class == "unknown" and (has("percentage") | not)'

mouse battery 230
expect_both '.percentage == 41 and .text == "41%" and .class == "normal"'
"$ctl" status --json >"$work/once.out" || fail "status --json failed: $(cat "$work/once.out")"
jq -e '.percentage == 41 and .profile == 1 and .cpi > 0' "$work/once.out" >/dev/null \
  || fail "status --json says $(cat "$work/once.out")"

mouse charging
expect_both '.charging and .class == "charging"'
mouse charged
expect_both '.percentage == 100 and (.charging | not)'

mouse unplug
expect_both '.running and (.connected | not) and .class == "disconnected"'
session_start_virtual_mouse "$virtual_mouse"
expect_both '.connected and .running'

# A second start ends the running copy: the followers say so and wait.
"$work/program/halcyrix-mouse" Destroy || fail "Destroy did not end the running copy"
expect_both '.class == "not-running"'
for n in 1 2; do
  [ ! -s "$work/follower$n.err" ] || fail "follower $n complained: $(cat "$work/follower$n.err")"
  jq -e . "$work/follower$n.out" >/dev/null || fail "follower $n printed what is not JSON: $(cat "$work/follower$n.out")"
done
for pid in "${followers[@]}"; do kill -0 "$pid" 2>/dev/null || fail "a follower ended with the program"; done
echo "PASS"
