#!/usr/bin/env bash
# A macro recorded from keys typed on a real X display: the program on Xvfb
# with the virtual mouse; clicks through the X server (xdotool), keys by X
# keycode through XTEST (right Ctrl and the keypad with NumLock off, which
# keysym-based tools cannot type). Btn6 gets the macro and Apply sends it.
#   macro_session_test.sh PROGRAM VIRTUAL_MOUSE XTEST_KEYS
set -euo pipefail
program=$1
virtual_mouse=$2
keys=$3
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"

# Btn6 (page 12,294 in the page place at 216,112), then the first item of
# its menu, "Macro Manager", chosen with the keyboard (the menu moves up
# where the screen ends below it).
xdotool mousemove --window "$window" 328 428 click 1
sleep 0.5
"$keys" tap 116 36                # Down, Enter
dialog=$(session_find_window "^Macro Manager$" 10) || fail "no macro manager"

click() { xdotool mousemove --window "$dialog" "$1" "$2" click 1; sleep 0.3; }
click 78 401                     # BUTTON_New
"$keys" tap 27 26 46 32 38 40 36  # R E L O A D, Enter
sleep 0.3
click 356 401                    # BUTTON_Start_Record
"$keys" tap 27 105 83            # R, right Ctrl, keypad 4 (NumLock off)
sleep 0.3
click 356 401                    # stop
click 472 443                    # OK
wait_for 50 bash -c "! xwininfo -id $dialog | grep -q IsViewable" || fail "the macro manager did not close"

# Apply (BUTTON_APPLY at 588,552 94x36): Btn6's stream is the macro, in the
# mouse's key numbers: R 14, right Ctrl 40, keypad 4 5C; presses 0, 2, 4.
xdotool mousemove --window "$window" 635 570 click 1
session_expect_stream recorded-macro-on-btn6 "the mouse did not get the macro's stream"
echo "macro session: a macro recorded from XTEST keys reached the mouse on Btn6"
