#!/usr/bin/env bash
# The low-battery notice read back from real notification daemons: mako
# under a headless sway, dunst under Xvfb, and with no daemon at all (the
# program's standard error and its window then say it).
#   notice_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
program=$1
virtual_mouse=$2
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"

session_begin
session_copy_program "$program"
session_start_virtual_mouse_console "$virtual_mouse"
mkdir -p "$work/config" "$work/no-services"
export XDG_CONFIG_HOME="$work/config"

# Samples for the mouse; the factory marks are 212 empty and 255 full, the
# warning at 15 %.
low_battery() { for _ in 1 2 3 4 5; do mouse battery "$1"; done; }
end_program() {
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
}

# 1. mako under sway: 200 is below the empty mark, the gauge reads 0%, so
# the notice is critical; its icon is a file the daemon can read.
session_start_bus "$work/no-services"  # no daemon but the one started here
session_start_sway
# mako lists no urgency: its criteria sort the notices by it into a file.
cat >"$work/mako.config" <<CONFIG
default-timeout=0
on-notify=exec sh -c 'echo "\$0" >>$work/urgency' normal

[urgency=critical]
on-notify=exec sh -c 'echo "\$0" >>$work/urgency' critical
CONFIG
mako -c "$work/mako.config" >"$work/mako.log" 2>&1 &
session_pids+=($!)
wait_for 100 makoctl list >/dev/null 2>&1 || fail "mako did not start: $(cat "$work/mako.log")"
session_start_program "$work/program/halcyrix-mouse" Hide
mako_notice() { makoctl list | jq -e '.data[0][] | select(.summary.data == "Mouse battery low")' >/dev/null; }
for _ in $(seq 20); do
  low_battery 200
  wait_for 10 mako_notice && break
done
mako_notice || fail "mako shows no low-battery notice: $(makoctl list)"
notice=$(makoctl list | jq -c '.data[0][] | select(.summary.data == "Mouse battery low")')
[ "$(jq -r '.body.data' <<<"$notice")" = "The battery is at 0 %. Charge the mouse soon." ] || fail "body: $notice"
wait_for 50 test -s "$work/urgency" || fail "mako ran nothing for the notice: $(cat "$work/mako.log")"
[ "$(cat "$work/urgency")" = critical ] || fail "mako took it as $(cat "$work/urgency"), not critical"
icon=$(jq -r '."app-icon".data' <<<"$notice")
[ -f "$icon" ] || fail "mako got an icon it cannot find: $icon"
end_program
unset WAYLAND_DISPLAY SWAYSOCK

# 2. dunst under Xvfb: 214 fills the bar to 5 %, the gauge reads 4%, the
# notice is normal. dunst keeps a notice in its history once it is closed.
session_start_bus "$work/no-services"  # no daemon but the one started here
session_start_xvfb 1280x800x24
# dunst keeps no urgency in its history: a rule's script, which gets it as
# its fifth argument, writes it down.
printf '#!/bin/sh\necho "$5" >>%s/urgency\n' "$work" >"$work/dunst_script"
chmod +x "$work/dunst_script"
rm -f "$work/urgency"
printf '[global]\n    timeout = 0\n[every]\n    summary = "*"\n    script = %s/dunst_script\n' "$work" >"$work/dunstrc"
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
session_pids+=($!)
wait_for 100 dunstctl count >/dev/null 2>&1 || fail "dunst did not start: $(cat "$work/dunst.log")"
session_start_program "$work/program/halcyrix-mouse" Hide
displayed() { [ "$(dunstctl count displayed)" -gt 0 ]; }
for _ in $(seq 20); do
  low_battery 214
  wait_for 10 displayed && break
done
displayed || fail "dunst shows no notice: $(cat "$work/dunst.log")"
dunstctl close-all
notice=$(dunstctl history | jq -c '.data[0][] | select(.summary.data == "Mouse battery low")')
[ -n "$notice" ] || fail "no low-battery notice in dunst's history: $(dunstctl history)"
[ "$(jq -r '.body.data' <<<"$notice")" = "The battery is at 4 %. Charge the mouse soon." ] || fail "body: $notice"
wait_for 50 test -s "$work/urgency" || fail "dunst ran no script for the notice: $(cat "$work/dunst.log")"
[ "$(cat "$work/urgency")" = NORMAL ] || fail "dunst took it as $(cat "$work/urgency"), not normal"
[ -f "$(jq -r '.icon_path.data' <<<"$notice")" ] || fail "dunst found no icon: $notice"
end_program

# 3. No daemon on the bus and no tray, or one whose start fails as a
# crashing daemon's does: standard error says it at once, the window when
# it next opens (a second start asks the first to open it).
mkdir -p "$work/failing-service"
printf '[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n' \
  >"$work/failing-service/notifications.service"
for services in no-services failing-service; do
  session_start_bus "$work/$services"
  session_start_program "$work/program/halcyrix-mouse" Hide
  told() { grep -q "Mouse battery low: The battery is at 4 %" "$work/program.log"; }
  for _ in $(seq 20); do
    low_battery 214
    wait_for 10 told && break
  done
  told || fail "$services: standard error does not name the low battery"
  ! session_find_window "^Warning" 1 >/dev/null || fail "$services: a message while the window is hidden"
  "$work/program/halcyrix-mouse" >>"$work/second.log" 2>&1 || fail "the second start failed: $(cat "$work/second.log")"
  session_main_window >/dev/null || fail "$services: the window did not open"
  session_find_window "^Warning" 10 >/dev/null || fail "$services: the window did not say the low battery"
  end_program
done
echo "notice session: ok"
