#!/usr/bin/env bash
# Wakeups of the idle halcyrix-mouse (context switches of all its threads)
# over a quiet spell, alone and while `halcyrix-mousectl status --follow`
# followers are connected, and the followers' own: a follower should cost
# the program nothing while nothing changes. Under Xvfb with the virtual
# mouse attached and a battery figure known. Figures, not pass/fail.
#   status_wakeups_bench.sh BUILD_DIR [SECONDS]
# With HALCYRIX_BENCH_SHORT=1 it measures one second (the tests run it so).
set -euo pipefail
build=$(cd "$1" && pwd)
idle_for=${2:-10}  # seconds
settle=3
if [ -n "${HALCYRIX_BENCH_SHORT:-}" ] && [ "$HALCYRIX_BENCH_SHORT" != 0 ]; then
  idle_for=1 settle=1
fi
. "$(dirname "$0")/../tests/e2e/session_lib.sh"
session_begin
trap 'echo "status_wakeups_bench: stopped by a failing command at line $LINENO" >&2' ERR

[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || session_start_bus
session_start_xvfb 1280x800x24
session_start_virtual_mouse_console "$build/bin/halcyrix-virtual-mouse"
session_copy_program "$build/bin/halcyrix-mouse"
cp "$build/bin/halcyrix-mousectl" "$work/program/"
ctl="$work/program/halcyrix-mousectl"
session_start_program "$work/program/halcyrix-mouse" Hide

# Asked before the program runs, status would open the receiver itself.
wait_for 300 test -S "$XDG_RUNTIME_DIR/halcyrix-mouse/instance.sock" || fail "the program did not start"
held() { "$ctl" status --json 2>/dev/null | grep -q '"connected":true'; }
wait_for 300 held || fail "the program did not take the receiver"
mouse battery 230
reported() { "$ctl" status --json 2>/dev/null | grep -q '"percentage":41'; }
wait_for 100 reported || fail "the program did not show the battery: $("$ctl" status --json 2>&1)"

switches() {  # context switches of every thread of process $1
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'
}
# Wakeups of process $1 over the quiet spell.
quiet_spell() {
  local before
  before=$(switches "$1")
  sleep "$idle_for"
  echo $(($(switches "$1") - before))
}

sleep "$settle"  # the start's own work (tray, fonts) is over
alone=$(quiet_spell "$program_pid")

followers=()
for n in 1 2; do
  "$ctl" status --json --follow >"$work/follower$n.out" 2>&1 &
  followers+=($!)
  session_pids+=($!)
done
first_line() { [ -s "$work/follower1.out" ] && [ -s "$work/follower2.out" ]; }
wait_for 100 first_line || fail "the followers printed nothing"
sleep "$settle"
before_follower=$(switches "${followers[0]}")
followed=$(quiet_spell "$program_pid")
follower=$(($(switches "${followers[0]}") - before_follower))

echo "idle wakeups over ${idle_for} s (context switches, all threads):"
echo "  halcyrix-mouse alone                 $alone"
echo "  halcyrix-mouse with two followers    $followed"
echo "  one follower (status --follow)       $follower"
lines=$(wc -l <"$work/follower1.out")
echo "  lines a follower printed             $lines (the state once)"
