#!/usr/bin/env bash
# The program on a real KWin (Plasma 5.27, headless, as an ordinary user on
# a private session bus), on Wayland. Profiles follow the window in front:
# two native Wayland windows from two executable files, profile 3 linked to
# the first's before the program starts to the tray (a shown window holds
# switches back); and an XWayland window whose class names a Windows
# program (game.exe, from a Wine loader, as Wine has it), profile 5 linked
# to that program's Windows path. When the program ends, KWin no longer holds its script
# and the file has gone. Started again with its window, the window maps
# with the app id its desktop entry is named after. KWin is told which
# window to activate, and asked what it has, through scripts of the test's
# own: KWin answers nowhere else.
# A second start from a launcher in front, with the token KWin handed that
# launcher, makes the running copy's window the active one.
#   real_kwin_session_test.sh PROGRAM VIRTUAL_MOUSE MOUSECTL WL_WINDOW WL_LAUNCHER PID_WINDOW
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
mousectl=$3
wl_window=$4
wl_launcher=$5
pid_window=$6

command -v kwin_wayland >/dev/null || { echo "SKIP: kwin_wayland is not installed (scripts/install-deps)"; exit 77; }
session_begin
session_copy_program "$program"
"$mousectl" init "$work/program" >/dev/null
session_copy_games "$wl_window" first-game second-tool
session_link_profile "$work/program/config" 3 "$work/first-game"
session_link_profile "$work/program/config" 5 'C:\Games\Game.exe'
session_copy_games "$pid_window" wine64-preloader
session_start_plasma_bus
session_start_kwin 1280 800 xwayland
session_start_virtual_mouse "$virtual_mouse" --log "$work/commands.log"
session_start_program "$work/program/halcyrix-mouse" Hide

script_loaded() {
  dbus-send --session --print-reply=literal --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.isScriptLoaded \
    string:halcyrix-mouse-follow 2>/dev/null | grep -q true
}
wait_for 100 script_loaded || fail "KWin holds no follow script"
script=$(compgen -G "$XDG_RUNTIME_DIR/halcyrix-mouse/*.js" | head -1) || fail "no script file in the runtime folder"

session_spawn "$work/first-game" first-game >"$work/first.out"
session_spawn "$work/second-tool" second-tool >"$work/second.out"
mapped() { grep -qx mapped "$1" 2>/dev/null; }
wait_for 100 mapped "$work/first.out" && wait_for 100 mapped "$work/second.out" || fail "the windows did not map"

first_after_second() { session_kwin_activate second-tool; session_kwin_activate first-game; }
session_switch_until "B2 00 00 09 09 04" first_after_second ||
  { cat "$work/commands.log" >&2; fail "the mouse did not get profile 3 for the first window: $(session_kwin_windows)"; }
grep -qx "CurrentProfile=2" "$work/program/config.ini" || fail "profile 3 is not the current one"

before=$(session_command_lines)
session_kwin_activate second-tool || fail "KWin did not run the script that activates the second window"
wait_for 100 session_wrote_after "$before" "B2 00 09 09 00 04" ||
  { cat "$work/commands.log" >&2; fail "the mouse did not get profile 1 back for the second window"; }
grep -qx "CurrentProfile=0" "$work/program/config.ini" || fail "profile 1 is not the current one again"

# The X11 window of a Windows program: its loader is no program of a
# profile, its class names one.
(export DISPLAY=$kwin_x_display; exec -a game.exe "$work/wine64-preloader" >"$work/game.out" 2>&1) &
session_pids+=($!)
game_listed() { session_kwin_windows | grep -q '^game.exe '; }
wait_for 100 game_listed || fail "KWin lists no window of class game.exe: $(session_kwin_windows)"
game_after_second() { session_kwin_activate second-tool; session_kwin_activate game.exe; }
session_switch_until "B2 00 09 00 00 04" game_after_second ||
  { cat "$work/commands.log" >&2; fail "the mouse did not get profile 5 for the XWayland window: $(session_kwin_windows)"; }
before=$(session_command_lines)
session_kwin_activate second-tool || fail "KWin did not run the script that activates the second window"
wait_for 100 session_wrote_after "$before" "B2 00 09 09 00 04" ||
  { cat "$work/commands.log" >&2; fail "the mouse did not get profile 1 back after the XWayland window"; }

# At exit the script is unloaded and its file removed.
kill -TERM "$program_pid"
wait "$program_pid" || fail "the program did not end normally"
! script_loaded || fail "KWin still holds the follow script after the program ended"
[ ! -e "$script" ] || fail "the script file is left at $script"

# Started with its window: KWin links it to halcyrix-mouse.desktop.
session_start_program "$work/program/halcyrix-mouse"
ours() { [ "$(session_kwin_eval 'return workspace.clientList().filter(function (c) {
  return c.desktopFileName == "halcyrix-mouse" && c.resourceClass == "halcyrix-mouse"; }).length;')" = 1 ]; }
wait_for 300 ours || fail "KWin has no window with the app id halcyrix-mouse: $(session_kwin_windows)"

# A launcher's window comes in front and asks KWin for a token; the second
# start carries it, and KWin lets the running copy's window take the front.
session_start_wl_launcher "$wl_launcher" test-launcher
session_kwin_activate test-launcher || fail "KWin did not run the script that activates the launcher"
active() { [ "$(session_kwin_eval 'return workspace.activeClient ? workspace.activeClient.resourceClass : "";')" = "$1" ]; }
wait_for 50 active test-launcher || fail "the launcher is not in front: $(session_kwin_windows)"
token=$(session_launcher_token) || fail "the launcher got no activation token from KWin"
env -u DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN="$token" timeout 10 "$work/program/halcyrix-mouse" ||
  fail "the second start failed"
wait_for 100 active halcyrix-mouse || fail "the token from KWin did not bring the window to the front: $(session_kwin_windows)"
echo "real kwin session: the profile followed KWin's active window (native and XWayland), the script went at exit, the window mapped as" \
  "halcyrix-mouse and came to the front with KWin's token"
