#!/usr/bin/env bash
# Keys from keyboards other than the US one on a real X display: the layout
# set with setxkbmap, every key sent as its X keycode through XTEST (a
# keysym-based tool would pick other keycodes for dead keys). In the
# keyboard-key dialog on a German layout the ISO key beside left Shift is
# refused with a message box, and dead ^ then a leave A in the field, not a
# composed character. In a recording on a Japanese layout Henkan is refused
# the same way (the Esc that closes the box is not recorded), and the release of a key whose press a window manager's
# binding took is not recorded. A folder as fourth argument gets screenshots.
#   layout_keys_session_test.sh PROGRAM VIRTUAL_MOUSE XTEST_KEYS [SHOTS_FOLDER]
set -euo pipefail
program=$1
virtual_mouse=$2
keys=$3
shots=${4:-}
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
setxkbmap de || fail "setxkbmap could not set the German layout"
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"

# X keycodes.
down=116 enter=36 esc=9 iso=94 grave=49 a=38 henkan=100 print=107 r=27
shot() { [ -z "$shots" ] || { sleep 0.4; import -window root "$shots/$1.png"; }; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# A refused key: the message box shows, and its OK (or Esc, when $3 says
# so) closes it again.
refused() {
  local box
  box=$(session_find_window "^Warning!$" 10) || fail "$1 was dropped without a word"
  shot "$2"
  if [ "${3:-}" = esc ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    "$keys" tap $esc
  else
    click "$box" 260 186
  fi
  wait_for 50 closed "$box" || fail "the message box about $1 did not close"
}
# Btn6's menu, item $1 (Down that often, then Enter).
btn6_item() {
  click "$window" 328 428
  sleep 0.3
  for _ in $(seq "$1"); do "$keys" tap $down; done
  "$keys" tap $enter
}

# Keyboard keys, the ninth item. Its key field has the keyboard.
btn6_item 9
dialog=$(session_find_window "^Keyboard keys$" 10) || fail "no keyboard-key dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
"$keys" tap $iso
refused "the ISO key" 1-iso-refused
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
"$keys" tap $grave $a  # dead circumflex, a
shot 2-dead-key
click "$dialog" 160 232  # OK
wait_for 50 closed "$dialog" || fail "the keyboard-key dialog did not close"
# Apply: Btn6 sends A as its single key.
click "$window" 635 570
session_expect_stream key-a-on-btn6 "the mouse did not get A as Btn6's key"
# The window takes no clicks until the write has ended: the log stops growing.
quiet() { local n; n=$(session_command_lines); sleep 0.5; [ "$n" = "$(session_command_lines)" ]; }
wait_for 100 quiet || fail "the write did not end"

# The Macro Manager, the first item: a new macro "r", recorded on a
# Japanese layout.
setxkbmap jp || fail "setxkbmap could not set the Japanese layout"
btn6_item 1
dialog=$(session_find_window "^Macro Manager$" 10) || fail "no macro manager"
click "$dialog" 78 401  # BUTTON_New
"$keys" tap $r $enter
click "$dialog" 356 401  # BUTTON_Start_Record
shot 3-recording
"$keys" tap $henkan
# Esc closes the box and is not recorded.
refused "Henkan" 4-henkan-refused esc
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
# PrintScreen as a window manager's binding takes it: the press goes there,
# the release to the dialog.
"$keys" grab-once $print >"$work/grab.out" &
grabber=$!
session_pids+=("$grabber")
wait_for 100 grep -qx ready "$work/grab.out" || fail "the stand-in binding did not grab PrintScreen"
"$keys" press $print
wait "$grabber" || fail "the stand-in binding did not take PrintScreen"
"$keys" release $print
"$keys" tap $a
sleep 0.3
shot 5-recorded
click "$dialog" 356 401  # stop
click "$dialog" 472 443  # OK
wait_for 50 closed "$dialog" || fail "the macro manager did not close"

# Apply: the macro reaches Btn6 as A pressed and released, and nothing else.
click "$window" 635 570
session_expect_stream a-alone-on-btn6 "the mouse did not get A alone in the macro"
echo "layout keys session: ISO and Henkan refused by a message box, a dead key left the key field alone, a lone release was not recorded"
