#!/usr/bin/env bash
# The key fields with an input method running, on a real X display: ibus
# with its pinyin engine on a private session bus, keys by X keycode through
# XTEST. In the keyboard-key dialog a and b are keys, the field keeps B and
# Btn6 gets it; typing the same keys into a macro's name goes through the
# input method and gives a Chinese name, so the engine was at work.
#   input_method_session_test.sh PROGRAM VIRTUAL_MOUSE XTEST_KEYS MOUSECTL [SHOTS_FOLDER]
set -euo pipefail
program=$1
virtual_mouse=$2
keys=$3
mousectl=$4
shots=${5:-}
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_start_bus
session_start_ibus libpinyin
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"

down=116 enter=36 space=65 a=38 b=56
shot() { [ -z "$shots" ] || { sleep 0.4; import -window root "$shots/$1.png"; }; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
btn6_item() {
  click "$window" 328 428
  sleep 0.3
  for _ in $(seq "$1"); do "$keys" tap $down; done
  "$keys" tap $enter
}
quiet() { local n; n=$(session_command_lines); sleep 0.5; [ "$n" = "$(session_command_lines)" ]; }

# Keyboard keys (the ninth item): a, b into the key field, OK, Apply.
btn6_item 9
dialog=$(session_find_window "^Keyboard keys$" 10) || fail "no keyboard-key dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
"$keys" tap $a
sleep 0.3
"$keys" tap $b
shot 1-key-field
click "$dialog" 160 232  # OK
wait_for 50 closed "$dialog" || fail "the keyboard-key dialog did not close"
click "$window" 635 570  # Apply
session_expect_stream key-b-on-btn6 "Btn6 did not get B with the input method on"
wait_for 100 quiet || fail "the write did not end"

# The Macro Manager: a new macro named by a, b and Space through pinyin.
btn6_item 1
dialog=$(session_find_window "^Macro Manager$" 10) || fail "no macro manager"
click "$dialog" 78 401  # BUTTON_New
"$keys" tap $a
sleep 0.3
"$keys" tap $b
sleep 0.3
"$keys" tap $space
sleep 0.3
shot 2-name
"$keys" tap $enter
click "$dialog" 472 443  # OK
wait_for 50 closed "$dialog" || fail "the macro manager did not close"
library=$(find "$work" -name macro.mlb | head -1)
[ -n "$library" ] || fail "no macro library was saved"
"$mousectl" show "$library" >"$work/show.txt" || fail "the library does not show: $(cat "$work/show.txt")"
LC_ALL=C.UTF-8 grep -qP '^  1\. "[^\x00-\x7F]+"' "$work/show.txt" ||
  fail "the name did not go through the input method, so the key field was not tested with one: $(cat "$work/show.txt")"
echo "input method session: with pinyin on, the key field took a and b as keys while a name took them as Chinese"
