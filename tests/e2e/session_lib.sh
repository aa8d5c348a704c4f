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
  [ -d "$from/icons" ] && ln -s "$from/icons" "$work/program/icons"
  return 0
}

# Xvfb on a display of its own choosing; sets DISPLAY and the xcb platform.
# Further arguments go to Xvfb (-wr: a white desktop). -noreset: a server
# otherwise resets itself each time its last client leaves (the probe below,
# a program that ends) and refuses whoever connects meanwhile. The display
# counts as started once a client gets through to it; one that does not
# answer is replaced, twice at most.
session_start_xvfb() {
  local screen=${1:-1280x800x24} attempt
  shift || true
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp -noreset "$@" 5>"$work/display" 2>>"$work/xvfb.log" &
    session_pids+=($!)
    if wait_for 100 test -s "$work/display" &&
      DISPLAY=":$(cat "$work/display")" wait_for 50 xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
      return 0
    fi
    echo "Xvfb (try $attempt) did not take connections" >&2
    kill "${session_pids[-1]}" 2>/dev/null || true
  done
  fail "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")"
}

# The virtual mouse, plugged in once its socket exists.
session_start_virtual_mouse() {
  local binary=$1
  shift
  "$binary" --quiet "$@" </dev/null &
  session_pids+=($!)
  wait_for 100 compgen -G "$work/devices/*.sock" >/dev/null || fail "the virtual mouse did not plug in"
}

# The virtual mouse with its commands typed through a pipe: `mouse battery
# 240` after this. Further arguments go to the virtual mouse (--log FILE).
session_start_virtual_mouse_console() {
  local binary=$1
  shift
  mkfifo "$work/mouse.in"
  "$binary" --quiet "$@" <"$work/mouse.in" &
  session_pids+=($!)
  exec 7>"$work/mouse.in"
  wait_for 100 compgen -G "$work/devices/*.sock" >/dev/null || fail "the virtual mouse did not plug in"
}
mouse() { echo "$*" >&7; }

# The program, its output in $work/program.log; its process id in program_pid.
session_start_program() {
  local binary=$1
  shift
  "$binary" "$@" >"$work/program.log" 2>&1 &
  program_pid=$!
  session_pids+=("$program_pid")
}

# Links profile $2 (1-5) of the profile folder $1 to the program $3, as the
# home page would: LinkedExePath, UTF-16LE at byte 42 (521 units), then the
# additive checksum (seed 0x3851) over the 2287 bytes before it, in its last
# two bytes.
session_link_profile() {
  python3 - "$1/Default$2.pro" "$3" <<'PY'
import sys
path, link = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
data[42:42 + 1042] = link.encode('utf-16-le').ljust(1042, b'\0')
data[2287:2289] = ((0x3851 + sum(data[:2287])) & 0xFFFF).to_bytes(2, 'little')
open(path, 'wb').write(data)
PY
}

# The lines the virtual mouse has logged to $work/commands.log so far.
session_command_lines() { wc -l <"$work/commands.log" 2>/dev/null || echo 0; }

# Whether, after the first $1 lines of $work/commands.log, a full profile
# write (the buttons' direct commands) came and the line $2 with it.
session_wrote_after() {
  tail -n +"$(($1 + 1))" "$work/commands.log" | grep -q "^53 00 FF" &&
    tail -n +"$(($1 + 1))" "$work/commands.log" | grep -qx "$2"
}

# Brings a linked window to the front with the command after $1 until the
# mouse gets a profile write with the line $1, ten times at most: the
# program takes no switch before it holds the receiver, which it finds on
# its own time. The command should bring another window first, so that
# each try is a change.
session_switch_until() {
  local line=$1 before
  shift
  for _ in $(seq 10); do
    before=$(session_command_lines)
    "$@"
    # A write that has begun is waited for to its end, however slow the
    # machine: a try in its middle would count it as before the try.
    wait_for 20 session_write_began "$before" &&
      wait_for 200 session_wrote_after "$before" "$line" && return 0
  done
  return 1
}

# Whether a profile write has begun after the first $1 command lines.
session_write_began() {
  tail -n +"$(($1 + 1))" "$work/commands.log" | grep -q "^53 00 FF"
}

# Prints the id of the first shown X window whose name matches $1, waiting
# up to $2 seconds. A window that goes while xdotool looks at it makes that
# look fail (BadWindow), so it looks again instead of giving up.
session_find_window() {
  local name=$1 tries=$(( ${2:-20} * 10 )) found
  for _ in $(seq "$tries"); do
    found=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# Prints the id of the program's main window once it is shown.
session_main_window() {
  session_find_window "^HALCYRIX Wireless Gaming Mouse$" "${1:-20}"
}

# A private session bus for the rest of the session (DBUS_SESSION_BUS_ADDRESS).
# With a folder as $1, the bus starts only the services of that folder's
# .service files, none of the system's (which would start whatever
# notification daemon is installed).
session_start_bus() {
  local config=(--session)
  if [ -n "${1:-}" ]; then
    cat >"$work/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$work</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$1</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
    config=(--config-file="$work/bus.conf")
  fi
  dbus-daemon "${config[@]}" --nofork --nopidfile --print-address=5 5>"$work/bus" 2>/dev/null &
  session_pids+=($!)
  wait_for 100 test -s "$work/bus" || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# The accessibility bus of a desktop on the session bus (session_start_bus
# first), with the registry that lists its applications; Qt programs join it
# without asking whether a screen reader runs.
session_start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  session_pids+=($!)
  a11y_bus_address() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
      grep -q "unix:"
  }
  wait_for 100 a11y_bus_address || fail "the accessibility bus did not start: $(cat "$work/at-spi.log")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

stand_ins="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/desktop_stand_ins.py"

# A stand-in tray (StatusNotifierWatcher with a host), notification server
# or KWin on the session bus; each logs its calls as JSON lines to
# $work/KIND.log. Its process id is in stand_in_pid.
session_start_stand_in() {
  local kind=$1
  "$stand_ins" "$kind" "$work/$kind.log" 2>>"$work/stand_ins.log" &
  stand_in_pid=$!
  session_pids+=("$stand_in_pid")
  wait_for 100 grep -q '"ready"' "$work/$kind.log" 2>/dev/null || fail "the stand-in $kind did not start"
}

# A headless sway as the display server (WAYLAND_DISPLAY, SWAYSOCK); sway
# refuses to run as root, so session tests that use it run as an ordinary
# user (session_leave_root).
session_start_sway() {
  local size=${1:-1280x800}
  printf 'output HEADLESS-1 resolution %s\ndefault_border none\nfocus_follows_mouse no\n' "$size" >"$work/sway.config"
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
  session_pids+=($!)
  wait_for 100 compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null || fail "sway did not start"
  SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -1)
  wait_for 100 compgen -G "$XDG_RUNTIME_DIR/wayland-*" >/dev/null || fail "sway has no Wayland socket"
  WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -1)")
  export SWAYSOCK WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland
  unset DISPLAY
}

# Run as root, starts the calling script again as the unprivileged user
# "nobody" (the build tree must be readable by it); otherwise does nothing.
#   session_leave_root "$0" "$@"
session_leave_root() {
  [ "$(id -u)" -eq 0 ] || return 0
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"
}
