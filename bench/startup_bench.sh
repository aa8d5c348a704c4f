#!/usr/bin/env bash
# Start-up time, CPU time until the window is on screen, peak memory and idle
# wakeups of halcyrix-mouse, measured in one run beside a bare Qt 6 frameless
# window of the same size showing one image, starting each in turn and taking
# medians, so that the machine's own speed and load cancel out. Runs under Xvfb with
# the virtual mouse attached. Figures, not pass/fail.
#   startup_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-5}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
mkdir -p "$work/devices" && chmod 700 "$work/devices"
export HALCYRIX_VIRTUAL_DEVICE_DIR="$work/devices"
"$build/bin/halcyrix-virtual-mouse" --quiet </dev/null >/dev/null &
pids+=($!)
sleep 0.5

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
switches() {  # context switches of every thread of process $1
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'
}

cpu_ms() {  # utime + stime of process $1 so far
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print int(($12 + $13) * 1000 / tick) }' "/proc/$1/stat"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Starts "$@" and waits for a visible window titled $title; prints ms, CPU ms
# at that moment and peak kB.
measure() {
  local title=$1; shift
  local runtime="$work/runtime-$RANDOM"
  mkdir -p "$runtime" && chmod 700 "$runtime"
  local start; start=$(now_ms)
  XDG_RUNTIME_DIR="$runtime" "$@" >/dev/null 2>&1 &
  local pid=$!
  # xdotool's own --sync looks only twice a second: look every 5 ms instead.
  for _ in $(seq 6000); do
    xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  local shown; shown=$(now_ms)
  local cpu; cpu=$(cpu_ms "$pid")
  sleep 0.5
  echo "$((shown - start)) $cpu $(peak_kb "$pid")"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

program_dir="$work/program"
mkdir -p "$program_dir"
cp "$build/bin/halcyrix-mouse" "$program_dir/"
ln -s "$build/bin/skins" "$program_dir/skins"
cp "$build/bin"/{Icon.ico,IconUnplug.ico,config-set.ini} "$program_dir/"

: >"$work/bare" && : >"$work/prog"
for _ in $(seq "$rounds"); do
  measure "^bare window$" "$build/bench/bare_window" "$build/bin/skins/config_normal.bmp" >>"$work/bare"
  measure "^HALCYRIX Wireless Gaming Mouse$" "$program_dir/halcyrix-mouse" >>"$work/prog"
done
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }
bare_ms=$(column_median "$work/bare" 1) bare_cpu=$(column_median "$work/bare" 2) bare_kb=$(column_median "$work/bare" 3)
prog_ms=$(column_median "$work/prog" 1) prog_cpu=$(column_median "$work/prog" 2) prog_kb=$(column_median "$work/prog" 3)
echo "start-up to the window on screen, median of $rounds (alternating):"
echo "  bare Qt window   $bare_ms ms, CPU $bare_cpu ms, peak $((bare_kb / 1024)) MB"
echo "  halcyrix-mouse   $prog_ms ms, CPU $prog_cpu ms, peak $((prog_kb / 1024)) MB"
awk -v a="$prog_ms" -v b="$bare_ms" -v e="$prog_cpu" -v f="$bare_cpu" -v c="$prog_kb" -v d="$bare_kb" \
  'BEGIN { printf "  ratio            time %.2fx, CPU %.2fx, memory %.2fx (targets <= 1.5x)\n", a / b, e / (f > 0 ? f : 1), c / d }'

# Started hidden, as at login: until the tray icon (the program's 22-pixel
# window, embedded by the trayer panel, an XEmbed tray) is on screen, beside
# the bare window again. The panel stays for the wakeups below.
trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
tray_icon_shown() {
  local w
  for w in $(xdotool search --onlyvisible --class halcyrix-mouse 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 2[0-9]x2[0-9]' && return 0
  done
  return 1
}
# Starts the program hidden and waits for its tray icon; prints as measure does.
measure_tray() {
  local runtime="$work/runtime-$RANDOM"
  mkdir -p "$runtime" && chmod 700 "$runtime"
  local start; start=$(now_ms)
  XDG_RUNTIME_DIR="$runtime" "$program_dir/halcyrix-mouse" Hide >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 6000); do
    tray_icon_shown && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  local shown; shown=$(now_ms)
  local cpu; cpu=$(cpu_ms "$pid")
  sleep 0.5
  echo "$((shown - start)) $cpu $(peak_kb "$pid")"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}
: >"$work/bare_tray" && : >"$work/hidden"
for _ in $(seq "$rounds"); do
  measure "^bare window$" "$build/bench/bare_window" "$build/bin/skins/config_normal.bmp" >>"$work/bare_tray"
  measure_tray >>"$work/hidden"
done
bare_ms=$(column_median "$work/bare_tray" 1) bare_cpu=$(column_median "$work/bare_tray" 2) bare_kb=$(column_median "$work/bare_tray" 3)
hid_ms=$(column_median "$work/hidden" 1) hid_cpu=$(column_median "$work/hidden" 2) hid_kb=$(column_median "$work/hidden" 3)
echo "started hidden (Hide), to the tray icon on screen, median of $rounds (alternating):"
echo "  bare Qt window   $bare_ms ms, CPU $bare_cpu ms, peak $((bare_kb / 1024)) MB (to its window)"
echo "  halcyrix-mouse   $hid_ms ms, CPU $hid_cpu ms, peak $((hid_kb / 1024)) MB (to its tray icon)"
awk -v a="$hid_ms" -v b="$bare_ms" -v e="$hid_cpu" -v f="$bare_cpu" -v c="$hid_kb" -v d="$bare_kb" \
  'BEGIN { printf "  ratio            time %.2fx, CPU %.2fx, memory %.2fx (targets <= 1.5x)\n", a / b, e / (f > 0 ? f : 1), c / d }'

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
