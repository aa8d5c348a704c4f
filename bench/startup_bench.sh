#!/usr/bin/env bash
# Start-up time, CPU time until the window is on screen, peak memory and idle
# wakeups of halcyrix-mouse, measured in one run beside a bare Qt 6 frameless
# window of the same size showing one image, starting each in turn and taking
# medians, so that the machine's own speed and load cancel out. Runs under Xvfb with
# the virtual mouse attached; the time ends at the X server's notice of the
# map (map_watch), not at a poll. Figures, not pass/fail.
#   startup_bench.sh BUILD_DIR [ROUNDS]
# With HALCYRIX_BENCH_SHORT=1 it makes one quick round (the tests run it so).
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-5}
idle_after=4 idle_for=10  # seconds
if [ -n "${HALCYRIX_BENCH_SHORT:-}" ] && [ "$HALCYRIX_BENCH_SHORT" != 0 ]; then
  rounds=1 idle_after=1 idle_for=1
fi
. "$(dirname "$0")/../tests/e2e/session_lib.sh"
session_begin
trap 'echo "startup_bench: stopped by a failing command at line $LINENO" >&2' ERR

# A desktop session has its bus. Without one, the first program to use it
# (Qt's accessibility and tray code) forks dbus-launch to start one, which
# no user's desktop does at every start.
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || session_start_bus
session_start_xvfb 1280x800x24
session_start_virtual_mouse "$build/bin/halcyrix-virtual-mouse" >/dev/null

switches() {  # context switches of every thread of process $1
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Starts "$@" under map_watch, which waits for the X server's notice that the
# window ($1 $2: --title TITLE or --tray-icon CLASS) is mapped; prints ms,
# CPU ms at that moment and peak kB.
measure() {
  local what=$1 value=$2; shift 2
  local runtime="$work/runtime-$RANDOM"
  mkdir -p "$runtime" && chmod 700 "$runtime"
  if ! XDG_RUNTIME_DIR="$runtime" "$build/bench/map_watch" "$what" "$value" -- "$@" 2>"$work/stderr"; then
    echo "startup_bench: $(basename "$1") did not show its window ($what $value); it said:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }
# Medians of the figures in files $2 (bare window) and $3 (program), under
# the heading $1, with what the program was timed to ($4).
report() {
  local bare_ms bare_cpu bare_kb prog_ms prog_cpu prog_kb
  bare_ms=$(column_median "$2" 1) bare_cpu=$(column_median "$2" 2) bare_kb=$(column_median "$2" 3)
  prog_ms=$(column_median "$3" 1) prog_cpu=$(column_median "$3" 2) prog_kb=$(column_median "$3" 3)
  echo "$1, median of $rounds (alternating):"
  echo "  bare Qt window   $bare_ms ms, CPU $bare_cpu ms, peak $((bare_kb / 1024)) MB (to its window)"
  echo "  halcyrix-mouse   $prog_ms ms, CPU $prog_cpu ms, peak $((prog_kb / 1024)) MB ($4)"
  awk -v a="$prog_ms" -v b="$bare_ms" -v e="$prog_cpu" -v f="$bare_cpu" -v c="$prog_kb" -v d="$bare_kb" \
    'BEGIN { printf "  ratio            time %.2fx, CPU %.2fx, memory %.2fx (targets <= 1.5x)\n", a / b, e / (f > 0 ? f : 1), c / d }'
}

program_dir="$work/program"
mkdir -p "$program_dir"
cp "$build/bin/halcyrix-mouse" "$program_dir/"
ln -s "$build/bin/skins" "$program_dir/skins"
cp "$build/bin"/{Icon.ico,IconUnplug.ico,config-set.ini} "$program_dir/"

: >"$work/bare" && : >"$work/prog"
for _ in $(seq "$rounds"); do
  measure --title "bare window" "$build/bench/bare_window" "$build/bin/skins/config_normal.bmp" >>"$work/bare"
  measure --title "HALCYRIX Wireless Gaming Mouse" "$program_dir/halcyrix-mouse" >>"$work/prog"
done
report "start-up to the window on screen" "$work/bare" "$work/prog" "to its window"

# Started hidden, as at login: until the tray icon (the program's 22-pixel
# window, embedded by the trayer panel, an XEmbed tray) is on screen, beside
# the bare window again. The panel stays for the wakeups below.
session_spawn trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1
wait_for 100 xdotool search --classname trayer >/dev/null || fail "the trayer panel did not start"
: >"$work/bare_tray" && : >"$work/hidden"
for _ in $(seq "$rounds"); do
  measure --title "bare window" "$build/bench/bare_window" "$build/bin/skins/config_normal.bmp" >>"$work/bare_tray"
  measure --tray-icon halcyrix-mouse "$program_dir/halcyrix-mouse" Hide >>"$work/hidden"
done
report "started hidden (Hide), to the tray icon on screen" "$work/bare_tray" "$work/hidden" "to its tray icon"

# Wakeups: context switches over $idle_for s, idle in the tray and with the window open.
for mode in Hide ""; do
  runtime="$work/runtime-idle-$RANDOM"; mkdir -p "$runtime" && chmod 700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" "$program_dir/halcyrix-mouse" $mode >/dev/null 2>&1 &
  pid=$!
  session_pids+=("$pid")
  sleep "$idle_after"  # start-up, the receiver's arrival and the one-time check for an unseen start (3 s) are over
  before=$(switches "$pid"); sleep "$idle_for"; after=$(switches "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v n=$((after - before)) -v s="$idle_for" -v m="${mode:-window open}" \
    'BEGIN { printf "wakeups, %-12s %.1f per second (target 0)\n", m == "Hide" ? "in the tray" : m, n / s }'
done
