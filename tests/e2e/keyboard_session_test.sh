#!/usr/bin/env bash
# The program worked by the keyboard alone on a real X display: every key
# through XTEST, no pointer. Profile 2 is chosen, Btn6 gets a macro recorded
# in the macro manager, the first CPI level is raised on the CPI page, and
# Apply sends it all to the virtual mouse. A folder as fourth argument gets
# a screenshot of each step.
#   keyboard_session_test.sh PROGRAM VIRTUAL_MOUSE XTEST_KEYS [SHOTS_FOLDER]
set -euo pipefail
program=$1
virtual_mouse=$2
keys=$3
shots=${4:-}
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"
# What a window manager does with a new window: give it the keyboard.
xdotool windowfocus --sync "$window"
# The window's icon is set once its first picture is painted; by then the
# keyboard has its first place, and a Tab cannot come before it.
has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'CARDINAL'; }
wait_for 100 has_icon || fail "the window has no icon"

# X keycodes.
tab=23 space=65 enter=36 down=116 up=111 shift=50 ctrl=37 esc=9 r=27 one=10
press() { for k in "$@"; do "$keys" tap "$k"; sleep 0.1; done; }
tabs() { for _ in $(seq "$1"); do press $tab; done; }
backtabs() { "$keys" press $shift; tabs "$1"; "$keys" release $shift; }
shot() { [ -z "$shots" ] || { sleep 0.4; import -window root "$shots/$1.png"; }; }

# The window opens with the keyboard on Minimise; Close, Language, the page
# tab, then PROFILE 1: Down chooses PROFILE 2.
tabs 4
press $down
shot 1-profile2
# From PROFILE 2: Load, Save, Reset, Restore All, then the slots row by row
# (Btn1, Btn8, Btn2, ...): Btn6 is the fifteenth. Space opens its menu;
# Down and Enter choose "Macro Manager".
tabs 15
shot 2-btn6
press $space
sleep 0.3
press $down $enter
dialog=$(session_find_window "^Macro Manager$" 10) || fail "no macro manager"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
shot 3-manager

# The manager starts on OK. Back past the loop toggle and Start Recording to
# New; Space names a new macro, "r", Enter, and the keyboard is on New again.
backtabs 3
press $space
press $r $enter
shot 4-named
# Delete, then Start Recording: Space begins, R and 1 are the macro, Esc ends.
tabs 2
press $space
press $r $one $esc
shot 5-recorded
# On through the delay and loop toggles and the repeat field to OK.
tabs 4
shot 6-ok
press $enter
wait_for 50 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" || fail "the macro manager did not close"

# Back in the window, Ctrl+Tab twice turns to the CPI page with the keyboard
# on its tab; on past PROFILE 2 and the column to the first row of levels:
# its check and its CPI spin box (the level radios are one stop, on the
# checked level in the second row), where Up raises the CPI.
ctrl_tab() { "$keys" press $ctrl; tabs 1; "$keys" release $ctrl; sleep 0.2; }
ctrl_tab
ctrl_tab
tabs 7
press $up
shot 7-cpi
# Round the pages back to this one, whose tab then has the keyboard, and
# back from it past the language and the title bar, round to Apply.
for _ in 1 2 3 4; do ctrl_tab; done
backtabs 6
shot 8-apply
press $space

# Btn6's macro and the first CPI level at 1600 in PROFILE 2's green.
session_expect_stream keyboard-macro-and-level "the mouse did not get what the keyboard set"
echo "keyboard session: a profile, a macro on Btn6, a CPI level and Apply, by the keyboard alone"
