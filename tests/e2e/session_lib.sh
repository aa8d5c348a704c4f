# Shared set-up of the desktop session tests and scripts: a work folder that
# is removed at exit with every process started here, a display, the virtual
# mouse and the program. Sourced, not run:
#   . tests/e2e/session_lib.sh
#   session_begin
#   session_start_xvfb 1280x800x24
#   ...
# Every wait has a deadline; fail prints the program's log.

session_pids=()

session_cleanup() {
  local pid
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${work:-}" ] && rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/program.log" ] && cat "$work/program.log" >&2
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Runs a command in the background and ends it with the session.
session_spawn() {
  "$@" &
  session_pids+=($!)
}

# The work folder ($work), with private runtime and virtual-device folders
# that the program and the virtual mouse are pointed at.
session_begin() {
  work=$(mktemp -d)
  trap session_cleanup EXIT
  mkdir -p "$work/runtime" "$work/devices"
  chmod 700 "$work/runtime" "$work/devices"
  export HALCYRIX_VIRTUAL_DEVICE_DIR="$work/devices" XDG_RUNTIME_DIR="$work/runtime"
}

# A copy of the built program with its data in $work/program, so that the
# files it writes stay in the work folder.
session_copy_program() {
  local program=$1 from
  from=$(cd "$(dirname "$program")" && pwd)
  mkdir -p "$work/program"
  cp "$program" "$work/program/"
  ln -s "$from/skins" "$work/program/skins"
  cp "$from"/{Icon.ico,IconUnplug.ico,config-set.ini} "$work/program/"
}

# Xvfb on a display of its own choosing; sets DISPLAY and the xcb platform.
session_start_xvfb() {
  local screen=${1:-1280x800x24}
  Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp 5>"$work/display" 2>/dev/null &
  session_pids+=($!)
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
}

# The virtual mouse, plugged in once its socket exists.
session_start_virtual_mouse() {
  local binary=$1
  shift
  "$binary" --quiet "$@" </dev/null &
  session_pids+=($!)
  wait_for 100 compgen -G "$work/devices/*.sock" >/dev/null || fail "the virtual mouse did not plug in"
}

# The program, its output in $work/program.log; its process id in program_pid.
session_start_program() {
  local binary=$1
  shift
  "$binary" "$@" >"$work/program.log" 2>&1 &
  program_pid=$!
  session_pids+=("$program_pid")
}

# Prints the id of the program's main window once it is shown.
session_main_window() {
  timeout "${1:-20}" xdotool search --sync --onlyvisible --name "^HALCYRIX Wireless Gaming Mouse$" | head -1
}
