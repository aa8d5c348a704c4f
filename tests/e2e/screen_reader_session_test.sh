#!/usr/bin/env bash
# The real program followed by a screen reader: Xvfb, a private session bus
# with the desktop's accessibility bus, and the program joining it. The
# controls are found by role and name and used through their actions over
# the bus (screen_reader.py), as Orca or accerciser would; the virtual mouse
# shows what reached the mouse.
#   screen_reader_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
program=$1
virtual_mouse=$2
. "$(dirname "$0")/session_lib.sh"
reader=("/usr/bin/python3" "$(dirname "$0")/screen_reader.py")

session_begin
session_copy_program "$program"
session_start_xvfb 1280x800x24
session_start_bus
session_start_accessibility_bus
session_start_virtual_mouse_console "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse"
session_main_window >/dev/null || fail "no main window"

# Button 4 gets "Copy" from the slot's menu (Edit > Copy), then Apply sends it.
"${reader[@]}" menu "push button" "^Button 4: " Edit Copy || fail "no \"Copy\" in the menu of the slot of button 4"
"${reader[@]}" name "push button" "^Button 4: Copy$" >/dev/null || fail "the slot is not named for its new function"
before=$(session_command_lines)
"${reader[@]}" press "push button" "^Apply$" || fail "no press on Apply"
session_expect_stream copy-on-btn4 "the mouse did not get button 4's new stream" "$before"

# A press that opens a box is answered at once, while the box shows; the
# window behind it says its controls are not enabled and refuses them.
"${reader[@]}" opens "push button" "^Reset$" alert >"$work/reset.txt" || fail "the press on Reset was not answered while its box showed"
for control in "^Apply$" "^Restore All$"; do
  "${reader[@]}" refused "push button" "$control" || fail "$control acts behind the box"
done
before=$(session_command_lines)
box=$(session_find_window "^$(cut -d' ' -f2- "$work/reset.txt")$") || fail "the box has no window"
xdotool windowfocus --sync "$box" key Escape
"${reader[@]}" press "push button" "^Apply$" || fail "Apply does not act once the box has gone"
wait_for 100 session_write_began "$before" || fail "Apply wrote nothing after the box"

# The battery reads as its level once the mouse reports one.
for _ in 1 2 3 4; do mouse battery 240; done
"${reader[@]}" name "progress bar" "^Battery [0-9]+%" >"$work/battery.txt" || fail "the battery's name has no level"
# The interface language is the locale the program gives screen readers.
english=$("${reader[@]}" locale) || fail "no locale from the program"
[[ $english == en* ]] || fail "the English interface gave the locale \"$english\""
"${reader[@]}" menu "push button" "^Language: " "中文(简体)" || fail "no Simplified Chinese in the language menu"
"${reader[@]}" name "push button" "^语言：中文\(简体\)$" >/dev/null || fail "the language control does not say the language chosen"
chinese=$("${reader[@]}" locale) || fail "no locale from the program"
[ "$chinese" = zh_CN ] || fail "the Chinese interface gave the locale \"$chinese\""

echo "screen reader session: slot, menu and Apply pressed over the bus; Reset answered in $(cut -d' ' -f1 "$work/reset.txt") s with its box open and the window behind it refused; the battery reads \"$(cat "$work/battery.txt")\"; locale $english, then $chinese"
