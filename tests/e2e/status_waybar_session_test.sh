#!/usr/bin/env bash
# The README's waybar module, read by the real waybar on a headless sway:
# its style sheet colours the module by the class halcyrix-mousectl status
# gives, read back from the screen (grim): hidden while the program is not
# running, blue while the battery is fine, green while charging, red when
# low, hidden again once the program has ended.
#   status_waybar_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
mousectl=$3

session_begin
session_copy_program "$program" "$mousectl"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config" PATH="$work/program:$PATH"
session_start_sway 1280x800
session_start_bus
session_start_virtual_mouse_console "$virtual_mouse"

mkdir -p "$work/waybar"
cat >"$work/waybar/config" <<'CONFIG'
{"layer": "top", "position": "top", "height": 34, "modules-left": ["custom/mouse"],
 "custom/mouse": {"exec": "halcyrix-mousectl status --json --follow", "return-type": "json"}}
CONFIG
cat >"$work/waybar/style.css" <<'STYLE'
* { font-size: 12px; border: none; border-radius: 0; min-height: 0; }
window#waybar { background: #000000; }
#custom-mouse { background: #0000ff; color: #0000ff; padding: 0 20px; }
#custom-mouse.charging { background: #00ff00; color: #00ff00; }
#custom-mouse.low { background: #ff0000; color: #ff0000; }
STYLE
session_start_waybar "$work/waybar"

pixel() { grim -g "4,17 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' \n'; }
module_is() { [ "$(pixel)" = "$1" ]; }
expect_module() {
  wait_for 200 module_is "$1" || fail "the module shows $(pixel), not $1 ($2); waybar said: $(cat "$work/panel.log")"
}
# The bar is up once its own background is on screen.
expect_module 000000 "hidden: no program"

session_start_program "$work/program/halcyrix-mouse" Hide
expect_module 0000ff "connected, battery unknown"
mouse battery 230
mouse charging
expect_module 00ff00 "charging"
mouse charged
expect_module 0000ff "charged"
mouse battery 200
expect_module ff0000 "low"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
expect_module 000000 "hidden: the program ended"
echo "PASS"
