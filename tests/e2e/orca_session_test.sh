#!/usr/bin/env bash
# The real program heard through the real screen reader, keyboard only: Orca
# on a private display, session bus and accessibility bus, speaking into
# speech-dispatcher's dummy module; what it says is read back from its own
# debug log ("SPEECH OUTPUT:" lines). Keys go through the X server as a
# user's do. Run as an ordinary user (Orca refuses to start beside another
# Orca of the same user, so the test checks first and skips).
#   orca_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$(realpath "$1")
virtual_mouse=$(realpath "$2")
skip() { echo "SKIP: $*"; exit 77; }

command -v orca >/dev/null && command -v speech-dispatcher >/dev/null && command -v openbox >/dev/null ||
  skip "orca, speech-dispatcher or openbox is not installed (scripts/install-deps)"
pgrep -u "$(id -u)" -x orca >/dev/null && skip "another Orca of this user runs; a second one would not start"

session_begin
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_start_bus
session_start_accessibility_bus
session_spawn openbox --sm-disable >"$work/openbox.log" 2>&1
session_start_speech || skip "speech-dispatcher did not start: $(tail -n 3 "$work/speechd.log")"
session_start_virtual_mouse_console "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window 60) || fail "no main window"
session_start_orca || skip "Orca did not start: $(tail -n 3 "$work/orca.out")"

# What Orca said after line $1 of its log, one utterance a line.
spoken_since() {
  tail -n +"$(($1 + 1))" "$work/orca.log" | sed -n "s/^.* - SPEECH OUTPUT: '//p" | sed "s/' *{'established': [A-Za-z]*} *\$//"
}
log_lines() { wc -l <"$work/orca.log"; }
# A failure shows the last things Orca said.
ofail() {
  echo "Orca said last:" >&2
  spoken_since 0 | tail -n 25 >&2
  fail "$@"
}
heard() { spoken_since "$1" | grep -Eq -- "$2"; }
# Presses key $1 and waits until Orca says something matching $2; leaves
# the line the key was pressed at in $mark.
say() {
  mark=$(log_lines)
  xdotool key --clearmodifiers "$1"
  wait_for 100 heard "$mark" "$2" || {
    spoken_since "$mark" >&2
    ofail "after $1 Orca did not say /$2/"
  }
}
# Tabs until Orca names the control $1 (a pattern), at most 40 times.
tab_to() {
  local n
  for n in $(seq 40); do
    mark=$(log_lines)
    xdotool key Tab
    wait_for 50 heard "$mark" "push button|radio button|spin button|page tab|slider|check box" || true
    heard "$mark" "$1" && return 0
  done
  ofail "Tab never reached /$1/"
}
no_panel_since() {
  ! spoken_since "$1" | grep -qx "panel\." || { spoken_since "$1" >&2; ofail "Orca said \"panel.\" $2"; }
}

# 1. Opened, the window names the control that has the keyboard.
mark=$(log_lines)
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_for 100 heard "$mark" "push button\.$" || { spoken_since "$mark" >&2; ofail "no control named when the window opened"; }
no_panel_since "$mark" "when the window opened"

# 7. The language control says what it does and what it shows.
tab_to "^Language: English push button\.$"

# 2. A message box is read once, with the button it starts on; when it
# closes the control that opened it is named again.
tab_to "^Reset push button\.$"
say Return "^OK push button\.$"
box=$(spoken_since "$mark")
[ "$(grep -c "^alert " <<<"$box")" -eq 1 ] || { echo "$box" >&2; ofail "the box was not announced once as an alert"; }
message=$(grep -A1 "^alert " <<<"$box" | tail -1)
[ "$(grep -cxF -- "$message" <<<"$box")" -eq 1 ] || { echo "$box" >&2; ofail "the box's message was read more than once"; }
no_panel_since "$mark" "in the box"
say Escape "^Reset push button\.$"
no_panel_since "$mark" "when the box closed"

# 5. Reset's and Restore All's OK write the factory profile and say so once;
# the keyboard comes back to the control that opened the box, named as
# available (the write going on then refuses keys but greys nothing), and
# the next Tab goes on from there.
reset_with_ok() {
  local control=$1 after=$2 before box_mark
  before=$(session_command_lines)
  say Return "^OK push button\.$"
  box_mark=$mark
  say Return "^$control push button"
  wait_for 100 session_write_began "$before" || ofail "$control's OK wrote nothing"
  wait_for 100 heard "$box_mark" "Profile written to the mouse" || ofail "$control's success was not spoken"
  spoken_since "$box_mark" | grep -qx "$control push button\." ||
    { spoken_since "$box_mark" >&2; ofail "after its box $control was not named as it is"; }
  [ "$(spoken_since "$box_mark" | grep -c "Profile written to the mouse")" -eq 1 ] ||
    ofail "$control's success was spoken more than once"
  no_panel_since "$box_mark" "after $control's box"
  say Tab "push button\.$"
  next=$(spoken_since "$mark" | grep "push button\.$" | head -1)
  [[ $next == "$after"* ]] || ofail "the first Tab after $control's box said \"$next\", not \"$after\""
}
reset_with_ok Reset "Restore All push button."
reset_with_ok "Restore All" "Button 1: "

# 6. A slot given a function from its menu is named anew when the menu
# closes: Button 4's menu, its fourth item ("Middle Button").
tab_to "^Button 4: "
mark=$(log_lines)
xdotool key space
# Downs until Orca reads the item (the menu opens on the key's own time).
for _ in $(seq 12); do
  xdotool key Down
  wait_for 10 heard "$mark" "^Middle Button" && break
done
heard "$mark" "^Middle Button" || ofail "Button 4's menu never offered Middle Button"
say Return "^Button 4: Middle Button push button\.$"
no_panel_since "$mark" "after the menu closed"

# The macro manager: a macro made and named from the keyboard (its lists
# are disabled while the name is typed), then the manager cancelled. Its
# lists' inner widgets announced nothing a screen reader cannot place.
tab_to "^Macro Setting push button\.$"
say Return "^OK push button\.$"
tab_to "^New push button\.$"
say Return "^Macro name text\.$"
mark=$(log_lines)
xdotool type --delay 150 abc
wait_for 50 heard "$mark" "^c ?$" || ofail "the macro's name was not echoed as typed"
say Return "^New push button\.$"
# A second macro's name is asked for as the first one's was; Esc drops it.
say Return "^Macro name text\.$"
say Escape "^New push button\.$"
tab_to "^Macro definitions\.$"
say Escape "^Macro Setting push button\.$"
no_panel_since "$mark" "after the macro manager"
grep -q "Fix my children\|Accessible invalid" "$work/program.log" &&
  ofail "the macro manager announced objects outside the accessible tree: $(grep -c "Fix my children\|Accessible invalid" "$work/program.log") warnings"

# 3. A spin box says the number it shows, also after a step.
# The page tabs are one stop; the arrows go along them.
tab_to "page tab\.$"
for _ in 1 2 3 4; do
  mark=$(log_lines)
  xdotool key Right
  wait_for 50 heard "$mark" "page tab" || true
  heard "$mark" "^CPI / LIGHT page tab" && break
done
heard "$mark" "^CPI / LIGHT page tab" || ofail "the arrows never reached the CPI page's tab"
tab_to "spin button"
spin=$(spoken_since "$mark" | grep "spin button" | tail -1)
grep -Eq "(^| )(800|1600|3000|5000|10000) spin button" <<<"$spin" || ofail "the spin box said \"$spin\", not the CPI it shows"
say Up "^(1600|3000|5000|10000|—)\.?$|(1600|3000|5000|10000)"
# Another level's spin box edited becomes the level in use, and says so.
tab_to "^CPI 2 .*spin button"
say Up "^notification CPI level 2 now in use"

# 4. The battery is heard in percent of what the window shows.
mark=$(log_lines)
for _ in 1 2 3 4; do mouse battery 240; done
wait_for 100 heard "$mark" "[0-9]+ percent" || { spoken_since "$mark" >&2; ofail "Orca did not hear the battery's level"; }
level=$(spoken_since "$mark" | grep -Eo "[0-9-]+ percent" | tail -1)
[ "${level% percent}" -ge 0 ] && [ "${level% percent}" -le 100 ] || ofail "the battery was heard as \"$level\""

# 5. Apply keeps the keyboard where it was: keys during the write are
# refused, and the first Tab after it goes on from Apply to OK.
tab_to "^Apply push button\.$"
before=$(session_command_lines)
mark=$(log_lines)
xdotool key Return
wait_for 100 session_write_began "$before" || ofail "Apply wrote nothing"
for _ in $(seq 30); do
  xdotool key Tab
  wait_for 10 heard "$mark" "push button\.$|radio button|page tab" && break
done
next=$(spoken_since "$mark" | grep -E "push button\.$|radio button|page tab" | head -1)
[ "$next" = "OK push button." ] || ofail "the first Tab after Apply said \"$next\", not OK"
wait_for 100 heard "$mark" "Profile written to the mouse" || ofail "Apply's success was not spoken"
[ "$(spoken_since "$mark" | grep -c "Profile written to the mouse")" -eq 1 ] || ofail "Apply's success was spoken more than once"
no_panel_since "$mark" "after Apply"

# 6. Ctrl+Tab opens the next page and names its tab, not the old one.
say ctrl+Tab "page tab"
tabs=$(spoken_since "$mark" | grep "page tab" | head -1)
[[ $tabs == "Home Base page tab"* ]] || ofail "Ctrl+Tab from the CPI page said \"$tabs\", not the next page's tab"

warnings=$(grep -c "Accessible invalid\|Fix my children" "$work/program.log" || true)
[ "$warnings" -eq 0 ] || ofail "the program printed $warnings invalid-accessible warnings"
echo "orca session: the focused control after the window, a box and a write, the box once ($message), \"$spin\", the battery as \"$level\", Tab after Apply on \"$next\", the language control as \"Language: English\""
