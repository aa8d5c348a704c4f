#!/usr/bin/env bash
# Profiles follow the program in front on a real X display: two clients from
# two executable files map a window each with its _NET_WM_PID; profile 3 is
# linked to the first in its file before the program starts (hidden in the
# tray). _NET_ACTIVE_WINDOW set on the root window, as a window manager sets
# it, brings profile 3's stream to the mouse, then the former profile's.
#   follow_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL PID_WINDOW
set -euo pipefail
program=$1
virtual_mouse=$2
mousectl=$3
pid_window=$4
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
cp "$pid_window" "$work/first-game"
cp "$pid_window" "$work/second-tool"
"$mousectl" init "$work/program" >/dev/null
# LinkedExePath: UTF-16LE at byte 42 (521 units); the additive checksum
# (seed 0x3851) over the 2287 bytes before it, in its last two bytes.
python3 - "$work/program/config/Default3.pro" "$work/first-game" <<'PY'
import sys
path, link = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
field = link.encode('utf-16-le').ljust(1042, b'\0')
data[42:42 + 1042] = field
data[2287:2289] = ((0x3851 + sum(data[:2287])) & 0xFFFF).to_bytes(2, 'little')
open(path, 'wb').write(data)
PY
"$mousectl" show "$work/program/config/Default3.pro" | grep -q "$work/first-game" || fail "profile 3 does not carry the link"

session_start_xvfb 1280x800x24
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse" Hide

# Each client prints its window's id once mapped.
session_spawn "$work/first-game" >"$work/first.id"
session_spawn "$work/second-tool" >"$work/second.id"
wait_for 100 test -s "$work/first.id" -a -s "$work/second.id" || fail "the clients mapped no windows"
first=$(cat "$work/first.id")
second=$(cat "$work/second.id")

activate() { xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$1"; }
# Whether `line` came after the first `from` lines of the log, with a full
# write (the buttons' direct commands) before it.
arrived_after() {
  tail -n +"$(($1 + 1))" "$work/commands.log" | grep -q "^53 00 FF" &&
    tail -n +"$(($1 + 1))" "$work/commands.log" | grep -qx "$2"
}
lines() { wc -l <"$work/commands.log" 2>/dev/null || echo 0; }

# The program takes no switch before it holds the receiver, which it finds
# on its own time: the first client's window comes to the front again (after
# none) until the switch comes, for at most 20 seconds.
switched=
for _ in $(seq 10); do
  before=$(lines)
  activate 0x0
  activate "$first"
  if wait_for 20 arrived_after "$before" "B2 00 00 09 09 04"; then switched=1; break; fi
done
[ -n "$switched" ] ||
  { cat "$work/commands.log" "$work/program.log" >&2; fail "the mouse did not get profile 3 for the first client"; }
grep -qx "CurrentProfile=2" "$work/program/config.ini" || fail "profile 3 is not the current one"

before=$(lines)
activate "$second"
wait_for 100 arrived_after "$before" "B2 00 09 09 00 04" ||
  { cat "$work/commands.log" "$work/program.log" >&2; fail "the mouse did not get profile 1 back for the second client"; }
grep -qx "CurrentProfile=0" "$work/program/config.ini" || fail "profile 1 is not the current one again"
echo "follow session: the linked profile followed the first client's window and the former one came back"
