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
  local pid engines=()
  # The processes ibus started (its engines) outlive it unless asked along;
  # they are no children of this shell, so they are waited for here.
  [ -n "${session_ibus_pid:-}" ] && engines=($(pgrep -P "$session_ibus_pid" || true))
  for pid in "${session_pids[@]}" "${engines[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${session_detaches:-}" ] && session_end_detached
  wait 2>/dev/null || true
  for pid in "${engines[@]}"; do wait_for 50 bash -c "! kill -0 $pid 2>/dev/null" || true; done
  # A helper that is still ending may write its cache while the folder goes:
  # the removal is tried again, and a leftover never fails the test.
  [ -n "${work:-}" ] && { wait_for 30 rm -rf "$work" 2>/dev/null || echo "could not remove $work" >&2; }
  return 0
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
# files it writes stay in the work folder; further built programs given
# (halcyrix-mousectl) are copied beside it and so share its data folder.
session_copy_program() {
  local program=$1 from
  shift
  from=$(cd "$(dirname "$program")" && pwd)
  mkdir -p "$work/program"
  cp "$program" "$@" "$work/program/"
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

# Copies of the X client pid-window ($1) in the work folder under the names
# that follow ($2...): programs of their own, each with a window of its own
# executable's name, for profiles to link.
session_copy_games() {
  local pid_window=$1 name
  shift
  for name in "$@"; do cp "$pid_window" "$work/$name"; done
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

# The streams the mouse is expected to get, by name (see the file).
session_streams_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/expected_streams.txt"

# Prints the commands of the named stream, one a line; fails the test when
# there is no such stream.
session_stream() {
  local lines
  lines=$(awk -v name="[$1]" '$0 == name { on = 1; next } /^\[/ { on = 0 } on && NF && !/^#/' "$session_streams_file")
  [ -n "$lines" ] || fail "no stream named $1 in $session_streams_file"
  echo "$lines"
}

# Whether every command of stream $1 is in the mouse's log after its first
# $2 lines (none given: anywhere).
session_has_stream() {
  local line log
  log=$(tail -n +"$((${2:-0} + 1))" "$work/commands.log" 2>/dev/null) || return 1
  while IFS= read -r line; do
    grep -qxF "$line" <<<"$log" || return 1
  done <<<"$(session_stream "$1")"
}

# Waits up to ten seconds for stream $1 (after the first $3 lines of the log,
# as session_has_stream); fails with $2 and the log otherwise.
session_expect_stream() {
  session_stream "$1" >/dev/null
  wait_for 100 session_has_stream "$1" "${3:-0}" || { cat "$work/commands.log" >&2; fail "$2"; }
}

# Waits up to $1 tenths of a second for the first Apply of factory profile 1
# to have reached the mouse, and checks that it came whole and first.
session_expect_factory_apply() {
  local expected count got
  expected=$(session_stream factory-apply-1) || exit 1
  count=$(wc -l <<<"$expected")
  has_lines() { [ "$(session_command_lines)" -ge "$count" ]; }
  wait_for "$1" has_lines || fail "the mouse got $(session_command_lines) commands of $count"
  got=$(head -n "$count" "$work/commands.log")
  [ "$got" = "$expected" ] ||
    fail "the mouse's first $count commands are not the factory profile's Apply: $(diff <(echo "$expected") <(echo "$got"))"
}

# Profiles follow the window in front: profile 3 is linked to a program and
# profile 1 is the current one. The command $1 brings another window and then
# the linked one, until the mouse gets profile 3 (session_switch_until); $2
# brings the other one, which gives profile 1 back. $3 names what shows the
# windows (client, window, ...) in the messages; the files after it are
# printed, with the mouse's log, when the mouse gets the wrong profile.
session_expect_follow() {
  local to_linked=$1 to_other=$2 what=$3 before linked former
  shift 3
  linked=$(session_stream first-level-3) && former=$(session_stream first-level-1) || exit 1
  session_switch_until "$linked" "$to_linked" ||
    { cat "$@" "$work/commands.log" >&2; fail "the mouse did not get profile 3 for the first $what"; }
  grep -qx "CurrentProfile=2" "$work/program/config.ini" || fail "profile 3 is not the current one"
  before=$(session_command_lines)
  "$to_other"
  wait_for 100 session_wrote_after "$before" "$former" ||
    { cat "$@" "$work/commands.log" >&2; fail "the mouse did not get profile 1 back for the second $what"; }
  grep -qx "CurrentProfile=0" "$work/program/config.ini" || fail "profile 1 is not the current one again"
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

# An input method on the session bus (session_start_bus first): ibus with
# engine $1 as the global one, its settings in memory and its files in the
# work folder; programs started after this use it (QT_IM_MODULE).
session_start_ibus() {
  local engine=$1
  mkdir -p "$work/home" "$work/config"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" GSETTINGS_BACKEND=memory QT_IM_MODULE=ibus
  ibus-daemon --panel=disable --emoji-extension= --daemonize=false >"$work/ibus.log" 2>&1 &
  session_ibus_pid=$!
  session_pids+=($!)
  ibus_has_engine() { ibus engine "$engine" 2>/dev/null; [ "$(ibus engine 2>/dev/null)" = "$engine" ]; }
  wait_for 200 ibus_has_engine || fail "ibus did not start with $engine: $(tail -n 5 "$work/ibus.log")"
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

# A headless mutter (GNOME's compositor, without the shell) as the display
# server (WAYLAND_DISPLAY), on the session bus it needs (session_start_bus
# first); run as an ordinary user, as sway is.
session_start_mutter() {
  local size=${1:-1280x800}
  mutter --headless --wayland --no-x11 --sm-disable --virtual-monitor "$size" --wayland-display halcyrix-mutter \
    >"$work/mutter.log" 2>&1 &
  session_pids+=($!)
  wait_for 100 test -S "$XDG_RUNTIME_DIR/halcyrix-mutter" || fail "mutter did not start: $(tail -n 5 "$work/mutter.log")"
  export WAYLAND_DISPLAY=halcyrix-mutter QT_QPA_PLATFORM=wayland
  unset DISPLAY
}

# Run as root, starts the calling script ($1, with the arguments after it)
# again in a mount namespace of its own where the host's login manager and
# system bus are out of sight, with a private system bus (gnome-shell dies
# on a login manager that has seats but no bus). Inside, does nothing.
# Elsewhere the script ends with 77: only root may make the namespace.
#   session_enter_gnome_namespace "$0" "$@"
session_enter_gnome_namespace() {
  [ -n "${HALCYRIX_GNOME_NAMESPACE:-}" ] && return 0
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: gnome-shell needs a mount namespace of its own, which only root may make"; exit 77; }
  command -v gnome-shell >/dev/null || { echo "SKIP: gnome-shell is not installed (scripts/install-deps)"; exit 77; }
  exec unshare -m --propagation private env HALCYRIX_GNOME_NAMESPACE=1 bash -c '
    set -e
    mount -t tmpfs tmpfs /run/systemd
    mount -t tmpfs tmpfs /run/dbus
    dbus-daemon --system --fork --nopidfile
    exec "$@"' bash "$@"
}

# gnome-shell headless as the Wayland compositor and desktop shell
# (WAYLAND_DISPLAY), on a private session bus that starts only GNOME
# Shell's own services, with its settings in keyfiles of the work folder and
# a user extension that opens org.gnome.Shell.Eval to the test
# (session_gnome_eval). Run as an ordinary user inside
# session_enter_gnome_namespace. The prepare step sets the session's folders
# (desktop entries go to $XDG_DATA_HOME/applications before the start).
session_prepare_gnome_shell() {
  local extension=unsafe@halcyrix.test
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome GSETTINGS_BACKEND=keyfile
  mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_DATA_HOME/applications" \
    "$XDG_DATA_HOME/gnome-shell/extensions/$extension"
  printf '{"uuid": "%s", "name": "Eval for tests", "description": "Opens Eval", "shell-version": ["43"]}\n' \
    "$extension" >"$XDG_DATA_HOME/gnome-shell/extensions/$extension/metadata.json"
  printf '%s\n' 'function init() { return { enable() { global.context.unsafe_mode = true; },' \
    ' disable() { global.context.unsafe_mode = false; } }; }' >"$XDG_DATA_HOME/gnome-shell/extensions/$extension/extension.js"
  printf "[org/gnome/shell]\nenabled-extensions=['%s']\ndisable-user-extensions=false\nwelcome-dialog-last-shown-version='999'\n" \
    "$extension" >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
}

# Started in the overview, which is closed.
session_start_gnome_shell() {
  local size=${1:-1280x800}
  mkdir -p "$work/gnome-services"
  ln -s /usr/share/dbus-1/services/org.gnome.Shell.*.service "$work/gnome-services/"
  session_start_bus "$work/gnome-services"
  gnome-shell --wayland --headless --virtual-monitor "$size" --wayland-display=halcyrix-gnome --mode=user \
    >"$work/gnome-shell.log" 2>&1 &
  session_pids+=($!)
  wait_for 300 test -S "$XDG_RUNTIME_DIR/halcyrix-gnome" || fail "gnome-shell did not start: $(tail -5 "$work/gnome-shell.log")"
  gnome_eval_works() { [ "$(session_gnome_eval '1 + 1')" = 2 ]; }
  wait_for 300 gnome_eval_works || fail "gnome-shell's Eval did not open: $(tail -5 "$work/gnome-shell.log")"
  # Asked until it is closed: the shell ignores it while it is still opening.
  overview_closed() { [ "$(session_gnome_eval 'Main.overview.hide(); Main.overview.visible')" = false ]; }
  wait_for 100 overview_closed || fail "gnome-shell's overview did not close"
  export WAYLAND_DISPLAY=halcyrix-gnome QT_QPA_PLATFORM=wayland
  unset DISPLAY
}

# Evaluates the JavaScript $1 in gnome-shell (session_start_gnome_shell
# first) and prints its value (JSON for objects); fails when it throws.
session_gnome_eval() {
  local reply
  reply=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Eval \
    "$1" 2>/dev/null) || return 1
  # (true, 'value'): the value as gdbus quotes it.
  python3 -c 'import ast, json, sys
text = sys.argv[1].strip()
if not text.startswith("(true, "): sys.exit(1)
value = ast.literal_eval(text[len("(true, "):-1])
try: value = json.loads(value)
except ValueError: pass
print(value if isinstance(value, str) else json.dumps(value))' "$reply"
}

# Exports the display of gnome-shell's XWayland (DISPLAY, XAUTHORITY) as a
# GNOME session hands it to its programs; XWayland starts when first used.
session_gnome_x_display() {
  DISPLAY=$(session_gnome_eval 'imports.gi.GLib.getenv("DISPLAY")') && [ -n "$DISPLAY" ] ||
    fail "gnome-shell names no XWayland display"
  XAUTHORITY=$(session_gnome_eval 'imports.gi.GLib.getenv("XAUTHORITY") || ""') || fail "gnome-shell's XAUTHORITY"
  export DISPLAY XAUTHORITY
  [ -n "$XAUTHORITY" ] || unset XAUTHORITY
}

# A screenshot of gnome-shell's whole screen, without the pointer, to $1.
session_gnome_screenshot() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell/Screenshot \
    --method org.gnome.Shell.Screenshot.Screenshot false false "$1" 2>/dev/null | grep -q '^(true,' && [ -s "$1" ]
}

# Prints the colour of pixel ($2, $3) of the PNG file $1 as "R G B".
session_png_pixel() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
x, y = int(sys.argv[2]), int(sys.argv[3])
pos, idat = 8, b''
while pos < len(data):
    size, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if kind == b'IHDR':
        width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
    elif kind == b'IDAT':
        idat += body
    pos += 12 + size
if depth != 8 or colour not in (2, 6) or interlace:
    sys.exit('unexpected PNG kind')
if not (0 <= x < width and 0 <= y < height):
    sys.exit('pixel outside the picture')
step = 4 if colour == 6 else 3
raw, stride = zlib.decompress(idat), width * step
rows, before = [], bytearray(stride)
for row in range(y + 1):
    kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        left = line[i - step] if i >= step else 0
        up, corner = before[i], before[i - step] if i >= step else 0
        if kind == 1: line[i] = (line[i] + left) & 255
        elif kind == 2: line[i] = (line[i] + up) & 255
        elif kind == 3: line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    before = line
print(*before[x * step:x * step + 3])
PY
}

# Run as root, starts the calling script again as the unprivileged user
# "nobody" (the build tree must be readable by it); otherwise does nothing.
#   session_leave_root "$0" "$@"
session_leave_root() {
  [ "$(id -u)" -eq 0 ] || return 0
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"
}

# A launcher's window (halcyrix-wl-launcher $1) with app id $2, mapped; a
# token for it from the compositor through `session_launcher_token`.
session_start_wl_launcher() {
  coproc LAUNCHER { "$1" "$2" 2>>"$work/launcher.log"; }
  session_pids+=("$LAUNCHER_PID")
  local reply
  read -r -t 20 reply <&"${LAUNCHER[0]}" && [ "$reply" = mapped ] ||
    fail "the launcher's window did not map: $reply $(cat "$work/launcher.log")"
}
session_launcher_pointer() {
  local reply
  echo pointer >&"${LAUNCHER[1]}"
  read -r -t 10 reply <&"${LAUNCHER[0]}" && [ "$reply" = pointer ] || fail "the launcher has no pointer: $reply"
}
session_launcher_token() {
  local reply
  echo token >&"${LAUNCHER[1]}"
  read -r -t 10 reply <&"${LAUNCHER[0]}" || fail "the launcher got no token: $(cat "$work/launcher.log")"
  [ "${reply%% *}" = token ] || fail "launcher: $reply"
  echo "${reply#token }"
}

# A virtual pointer on the Wayland session (session_start_sway first): $1
# is halcyrix-wl-pointer, fed one command a line through `pointer`.
session_start_wl_pointer() {
  coproc POINTER { "$1" 2>>"$work/pointer.log"; }
  session_pids+=("$POINTER_PID")
}
pointer() {
  [ -n "${POINTER[1]:-}" ] || fail "the pointer ended: $(cat "$work/pointer.log")"
  local reply
  echo "$*" >&"${POINTER[1]}"
  read -r -t 10 reply <&"${POINTER[0]}" || fail "the pointer did not answer \"$*\""
  [ "$reply" = ok ] || fail "pointer: $*: $reply"
}

# The program's window as sway has it (JSON), whether it shows, its place.
window_node() {
  swaymsg -t get_tree | jq -c 'first(.. | objects | select(.app_id? == "halcyrix-mouse" and .visible? == true))'
}
has_window() { [ -n "$(window_node)" ]; }
place() { window_node | jq -r '"\(.rect.x) \(.rect.y)"'; }

# Adds the process that owns bus name $1 to the session's processes: helpers
# the bus starts for a panel (xfconfd and the like) outlive it otherwise.
session_adopt_bus_service() {
  local pid
  pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null | awk '{print $2}') || return 0
  [ -n "$pid" ] && session_pids+=("$pid")
  return 0
}

# The tray items the StatusNotifierWatcher holds, one a line.
session_tray_items() { "$stand_ins" items 2>/dev/null; }

# The program's item as JSON (title, tool tip, pixmap sizes, menu entries).
session_tray_item() { "$stand_ins" describe "$(session_tray_items | grep "$1" | head -1)"; }

# Xfce's panel with one plugin, the notification area (D-Bus items and XEmbed
# icons alike), 30 px high along the top; its configuration lives in the
# work folder, which the bus's helpers must see, so this comes before
# session_start_bus. Its process id is in panel_pid.
session_prepare_xfce4_panel() {
  export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
}
session_start_xfce4_panel() {
  xfce4-panel --disable-wm-check >>"$work/panel.log" 2>&1 &
  panel_pid=$!
  session_pids+=("$panel_pid")
  wait_for 100 session_bus_has org.kde.StatusNotifierWatcher || fail "xfce4-panel's tray did not start"
  session_adopt_bus_service org.xfce.Xfconf
}

# Whether bus name $1 has an owner.
session_bus_has() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true
}

# Waybar with its tray alone, along the top (34 px, icons of 22 px), on the
# sway of session_start_sway; its process id is in panel_pid. With a folder
# as $1, the bar of that folder's config and style.css runs instead, and the
# caller waits for what it shows: a bar without a tray puts nothing on the bus.
session_start_waybar() {
  local folder=${1:-}
  if [ -z "$folder" ]; then
    folder=$work/waybar
    mkdir -p "$folder"
    printf '%s\n' '{"layer": "top", "position": "top", "height": 34, "modules-left": ["tray"],' \
      ' "tray": {"icon-size": 22, "spacing": 4}}' >"$folder/config"
    echo '* { font-size: 12px; }' >"$folder/style.css"
  fi
  waybar -c "$folder/config" -s "$folder/style.css" >>"$work/panel.log" 2>&1 &
  panel_pid=$!
  session_pids+=("$panel_pid")
  [ -n "${1:-}" ] || wait_for 100 session_bus_has org.kde.StatusNotifierWatcher || fail "waybar's tray did not start"
}

# Dunst as the notification service on the X display, its notices kept on
# screen until closed; `dunstctl count displayed` and `history` read them back.
session_start_dunst() {
  printf '[global]\nfollow = none\n[urgency_low]\ntimeout = 0\n[urgency_normal]\ntimeout = 0\n[urgency_critical]\ntimeout = 0\n' \
    >"$work/dunstrc"
  dunst -config "$work/dunstrc" >>"$work/dunst.log" 2>&1 &
  session_pids+=($!)
  wait_for 100 session_bus_has org.freedesktop.Notifications || fail "dunst did not start: $(cat "$work/dunst.log")"
}
session_notices_shown() { dunstctl count displayed 2>/dev/null || echo 0; }

# A private session bus that starts only Plasma's own services (kded5 with
# its StatusNotifierWatcher, the activity manager, ...), so that no other
# daemon takes a name Plasma serves; Plasma's settings go to the work folder.
session_start_plasma_bus() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/services"
  ln -s /usr/share/dbus-1/services/org.kde.*.service "$work/services/"
  cat >"$work/bus.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <servicedir>$work/services</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
XML
  # The services it starts write where it does: not to the test's output,
  # which its runner waits on until every writer has gone.
  dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=5 5>"$work/bus" \
    >>"$work/services.log" 2>&1 &
  session_pids+=($!)
  wait_for 100 test -s "$work/bus" || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# KWin headless as the Wayland compositor (WAYLAND_DISPLAY). The installed
# kwin_wayland carries a file capability that this machine refuses to
# execute, so a copy of it without the capability runs.
# With "xwayland" as $3, KWin starts Xwayland too, and its display is in
# kwin_x_display (X clients started with DISPLAY set to it).
session_start_kwin() {
  local x=()
  cp /usr/bin/kwin_wayland "$work/kwin_wayland"
  # KWin tells its display only to the programs it starts itself.
  [ "${3:-}" = xwayland ] && x=(--xwayland "sh -c 'echo \"\$DISPLAY\" >$work/kwin-display; exec sleep infinity'")
  "$work/kwin_wayland" --virtual --width "${1:-1280}" --height "${2:-800}" --socket halcyrix-kwin "${x[@]}" \
    >"$work/kwin.log" 2>&1 &
  session_pids+=($!)
  wait_for 150 test -S "$XDG_RUNTIME_DIR/halcyrix-kwin" || fail "KWin did not start: $(tail -5 "$work/kwin.log")"
  if [ ${#x[@]} -gt 0 ]; then
    wait_for 200 test -s "$work/kwin-display" || fail "KWin's Xwayland did not start: $(tail -5 "$work/kwin.log")"
    kwin_x_display=$(cat "$work/kwin-display")
  fi
  # Its scripting interface comes a moment after the socket.
  wait_for 150 session_bus_has org.kde.KWin || fail "KWin is not on the session bus: $(tail -5 "$work/kwin.log")"
  export WAYLAND_DISPLAY=halcyrix-kwin QT_QPA_PLATFORM=wayland
  export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=wayland
  unset DISPLAY
  # What the bus starts (kactivitymanagerd, kded5) needs the display too.
  dbus-update-activation-environment WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CURRENT_DESKTOP KDE_FULL_SESSION \
    KDE_SESSION_VERSION XDG_SESSION_TYPE HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
}

# Runs the function body $1 as a script in the real KWin (session_start_kwin
# first) and prints what it returns. Under load a probe may go unanswered
# within its 5 s, so it is run up to three times: the bodies the tests give
# it may run twice.
session_kwin_eval() {
  local try
  for try in 1 2 3; do
    "$stand_ins" kwin-eval "$1" && return 0
  done
  return 1
}

# The windows KWin has, one "class desktop-file pid active" a line.
session_kwin_windows() {
  session_kwin_eval 'return workspace.clientList().map(function (c) {
    return c.resourceClass + " " + c.desktopFileName + " " + c.pid + " " + (c === workspace.activeClient); }).join("\n");'
}

# Has KWin activate the window of class $1, as a click on it would.
session_kwin_activate() {
  session_kwin_eval "var c = workspace.clientList().filter(function (c) { return c.resourceClass == \"$1\"; })[0];
    if (c) workspace.activeClient = c; return workspace.activeClient ? workspace.activeClient.resourceClass : \"\";" \
    >/dev/null
}

# Plasma's own panel with its system tray (its first start builds the
# default panel); its process id is in panel_pid. The services the bus
# started for it end with the session.
session_start_plasmashell() {
  plasmashell --no-respawn >>"$work/panel.log" 2>&1 &
  panel_pid=$!
  session_pids+=("$panel_pid")
  wait_for 200 session_bus_has org.kde.StatusNotifierWatcher || fail "Plasma's tray did not start: $(tail "$work/panel.log")"
  wait_for 200 session_bus_has org.kde.plasmashell || fail "plasmashell did not start: $(tail "$work/panel.log")"
  session_adopt_plasma_services
}

# The services the bus started for Plasma, ended with the session; called
# again once they are all up.
session_adopt_plasma_services() {
  local name
  for name in org.kde.kded5 org.kde.ActivityManager org.kde.kglobalaccel org.kde.KSplash; do
    session_adopt_bus_service "$name"
  done
}

# speech-dispatcher speaking into its dummy module, with sound going
# nowhere (without a sound server its default output aborts and nothing is
# spoken at all). It detaches: session_cleanup ends it and the other
# daemons started under the session's runtime folder by their pid files.
session_start_speech() {
  mkdir -p "$HOME/.config/speech-dispatcher"
  printf '%s\n' 'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' 'AudioOutputMethod "alsa"' 'Timeout 0' \
    >"$HOME/.config/speech-dispatcher/speechd.conf"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
  session_detaches=1
  speech-dispatcher --spawn -t 0 >"$work/speechd.log" 2>&1 || true
  wait_for 100 compgen -G "$XDG_RUNTIME_DIR/speech-dispatcher/pid/*.pid" >/dev/null ||
    wait_for 50 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
    return 1
}

# The process ids of the daemons that detached from the session (speech,
# registry, dconf): those whose environment names this session's runtime
# folder.
session_detached_pids() {
  local pid
  for pid in $(pgrep -u "$(id -u)" 2>/dev/null); do
    [ "$pid" = "$$" ] && continue
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$pid"
  done
  return 0
}
session_end_detached() {
  local pid
  for pid in $(session_detached_pids); do kill "$pid" 2>/dev/null || true; done
}

# Orca with preferences of its own and its speech logged line by line to
# $work/orca.log ("SPEECH OUTPUT:" lines); its process id is in orca_pid.
# Fails when it does not come up on the accessibility bus.
session_start_orca() {
  mkdir -p "$work/orca-prefs"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/orca_line_buffered.py" -u "$work/orca-prefs" \
    --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
  orca_pid=$!
  session_pids+=("$orca_pid")
  wait_for 200 grep -q "INFO: Orca is ready\|Orca Screen reader\|SPEECH OUTPUT" "$work/orca.log" 2>/dev/null
}
