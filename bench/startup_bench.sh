#!/usr/bin/env bash
# Start-up time, CPU time until the window is on screen, peak memory and idle
# wakeups of halcyrix-mouse, measured in one run beside a bare Qt 6 frameless
# window of the same size showing one image, starting each in turn and taking
# medians, so that the machine's own speed and load cancel out. Runs under Xvfb with
# the virtual mouse attached; the time ends at the X server's notice of the
# map (map_watch), not at a poll. Figures, not pass/fail.
#   startup_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail
# A desktop session has its bus. Without one, the first program to use it
# (Qt's accessibility and tray code) forks dbus-launch to start one, which
# no user's desktop does at every start.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi
build=$(cd "$1" && pwd)
rounds=${2:-5}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
trap 'echo "startup_bench: stopped by a failing command at line $LINENO" >&2' ERR

# -noreset: between two starts the server has no client, and a server that
# resets then refuses the next program for a moment.
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset 5>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
mkdir -p "$work/devices" && chmod 700 "$work/devices"
export HALCYRIX_VIRTUAL_DEVICE_DIR="$work/devices"
"$build/bin/halcyrix-virtual-mouse" --quiet </dev/null >/dev/null &
pids+=($!)
sleep 0.5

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
trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
: >"$work/bare_tray" && : >"$work/hidden"
for _ in $(seq "$rounds"); do
  measure --title "bare window" "$build/bench/bare_window" "$build/bin/skins/config_normal.bmp" >>"$work/bare_tray"
  measure --tray-icon halcyrix-mouse "$program_dir/halcyrix-mouse" Hide >>"$work/hidden"
done
report "started hidden (Hide), to the tray icon on screen" "$work/bare_tray" "$work/hidden" "to its tray icon"

# Wakeups: context switches over 10 s, idle in the tray and with the window open.
for mode in Hide ""; do
  runtime="$work/runtime-idle-$RANDOM"; mkdir -p "$runtime" && chmod 700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" "$program_dir/halcyrix-mouse" $mode >/dev/null 2>&1 &
  pid=$!
  sleep 4  # start-up, the receiver's arrival and the one-time check for an unseen start (3 s) are over
  before=$(switches "$pid"); sleep 10; after=$(switches "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v n=$((after - before)) -v m="${mode:-window open}" 'BEGIN { printf "wakeups, %-12s %.1f per second (target 0)\n", m == "Hide" ? "in the tray" : m, n / 10 }'
done
