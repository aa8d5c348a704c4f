#!/usr/bin/env bash
# The program on a real GNOME Shell 43 (headless, Wayland), as an ordinary
# user in a mount namespace of its own (made as root; skipped elsewhere),
# with its desktop entry and icons installed for the session. The window
# maps with its app id and GNOME links it to halcyrix-mouse.desktop; there
# is no tray, so closing the window minimises it and the program says so
# once; the low-battery notice is a real GNOME notification from the
# program's entry with its icon; a start from GNOME's own launcher while
# another window is in front brings the running copy's window forward.
# The window's cut-away corners show the desktop behind in GNOME's own
# screenshot. Profiles follow XWayland windows (the only ones the program
# sees on GNOME), not native Wayland ones.
# GNOME is asked what it has through org.gnome.Shell.Eval.
#   gnome_shell_session_test.sh PROGRAM VIRTUAL_MOUSE WL_WINDOW MOUSECTL PID_WINDOW
set -euo pipefail
. "$(dirname "$0")/session_lib.sh"
session_enter_gnome_namespace "$0" "$@"
session_leave_root "$0" "$@"
program=$1
virtual_mouse=$2
wl_window=$3
mousectl=$4
pid_window=$5
source_data=$(cd "$(dirname "$0")/../../data" && pwd)

session_begin
session_copy_program "$program"
"$mousectl" init "$work/program" >/dev/null
session_copy_games "$pid_window" first-game second-tool
session_copy_games "$wl_window" native-game
session_link_profile "$work/program/config" 3 "$work/first-game"
session_link_profile "$work/program/config" 4 "$work/native-game"
session_prepare_gnome_shell
sed "s|^Exec=.*|Exec=$work/program/halcyrix-mouse|" "$source_data/halcyrix-mouse.desktop" \
  >"$XDG_DATA_HOME/applications/halcyrix-mouse.desktop"
mkdir -p "$XDG_DATA_HOME/icons"
ln -s "$work/program/icons/hicolor" "$XDG_DATA_HOME/icons/hicolor"
session_start_gnome_shell
session_gnome_x_display
session_start_virtual_mouse_console "$virtual_mouse" --log "$work/commands.log"
WAYLAND_DEBUG=client session_start_program "$work/program/halcyrix-mouse"

eval_is() { [ "$(session_gnome_eval "$1")" = "$2" ]; }
ours='global.get_window_actors().map(a => a.meta_window).find(w => w.get_wm_class() == "halcyrix-mouse")'
windows() {
  session_gnome_eval 'global.get_window_actors().map(a => a.meta_window).map(w => [w.get_wm_class(),
    Shell.WindowTracker.get_default().get_window_app(w).get_id(), w.minimized, w.has_focus()])'
}
wait_for 300 eval_is "Shell.WindowTracker.get_default().get_window_app($ours).get_id()" halcyrix-mouse.desktop ||
  fail "GNOME has no window of halcyrix-mouse.desktop: $(windows)"

# The corners: GNOME's screenshot shows, at the window's corner pixels, what
# it shows there once the window is minimised; inside, the window.
ours_actor='global.get_window_actors().find(a => a.meta_window.get_wm_class() == "halcyrix-mouse")'
wait_for 100 eval_is "$ours_actor.visible && !$ours.minimized" true || fail "the window is not shown: $(windows)"
frame=$(session_gnome_eval "let r = $ours.get_frame_rect(); [r.x, r.y, r.width, r.height].join(' ')")
read -r x y width height <<<"$frame"
corners=("$x $y" "$((x + width - 1)) $y" "$x $((y + height - 1))" "$((x + width - 1)) $((y + height - 1))")
inside="$((x + width / 2)) $((y + height / 2))"
# The shell may open its overview again once the first window maps.
desktop_shown() { eval_is 'Main.overview.hide(); Main.overview.visible || Main.overview.animationInProgress' false; }
wait_for 100 desktop_shown || fail "gnome-shell's overview did not close"
session_gnome_screenshot "$work/shown.png" || fail "gnome-shell took no screenshot"

# No tray: closing minimises, and the program says so once.
told() { grep -c "^halcyrix-mouse: HALCYRIX Wireless Gaming Mouse is still running: this desktop shows no tray" \
  "$work/program.log" || true; }
# The program's xdg-activation and gtk_shell1 requests (its protocol log).
requests() { grep -ao ' -> \(xdg_activation\|gtk_shell1\)[a-z_0-9]*@[0-9]*\.[a-z_]*(.*)' "$work/program.log" || true; }
close_ours() {
  session_gnome_eval "$ours.delete(global.get_current_time())" >/dev/null
  wait_for 100 eval_is "$ours.minimized" true || fail "closing did not minimise the window: $(windows)"
}
close_ours
wait_for 100 eval_is "$ours_actor.visible" false || fail "the minimised window is still drawn"
wait_for 100 desktop_shown || fail "gnome-shell's overview did not close"
session_gnome_screenshot "$work/desktop.png" || fail "gnome-shell took no screenshot"
for corner in "${corners[@]}"; do
  shown=$(session_png_pixel "$work/shown.png" $corner) && desktop=$(session_png_pixel "$work/desktop.png" $corner) ||
    fail "no pixel at $corner"
  [ "$shown" = "$desktop" ] || fail "the window (at $frame) is drawn at its corner $corner: $shown, the desktop $desktop"
done
[ "$(session_png_pixel "$work/shown.png" $inside)" != "$(session_png_pixel "$work/desktop.png" $inside)" ] ||
  fail "the screenshot shows no window at $inside (frame $frame)"
wait_for 50 test "$(told)" -eq 1 || fail "the program did not say why its window was minimised"
session_gnome_eval "$ours.unminimize(); $ours.activate(global.get_current_time())" >/dev/null
wait_for 100 eval_is "$ours.has_focus()" true || fail "the window did not come back: $(windows)"
close_ours
[ "$(told)" -eq 1 ] || fail "the program said $(told) times why its window was minimised"

# The low-battery notice in GNOME's message tray: 200 is below the empty
# mark, so it is critical, from the program's entry, with its icon.
notice='Main.messageTray.getSources().flatMap(s => s.notifications).find(n => n.title == "Mouse battery low")'
has_notice() { eval_is "$notice !== undefined" true; }
for _ in $(seq 20); do
  for _ in 1 2 3 4 5; do mouse battery 200; done
  wait_for 10 has_notice && break
done
has_notice || fail "GNOME shows no low-battery notice: $(session_gnome_eval 'Main.messageTray.getSources().map(s => s.title)')"
eval_is "$notice.bannerBodyText" "The battery is at 0 %. Charge the mouse soon." || fail "body: $(session_gnome_eval "$notice.bannerBodyText")"
eval_is "$notice.urgency == imports.ui.messageTray.Urgency.CRITICAL" true || fail "the notice is not critical"
eval_is "$notice.source.app.get_id()" halcyrix-mouse.desktop || fail "the notice is not from the program's entry"
eval_is "$notice.source.title" "HALCYRIX Wireless Gaming Mouse" || fail "the notice's source: $(session_gnome_eval "$notice.source.title")"
icon=$(session_gnome_eval "$notice.gicon.get_file().get_path()") || fail "the notice has no icon file"
[ -f "$icon" ] || fail "GNOME got an icon it cannot find: $icon"

# Another window in front; GNOME's launcher starts the entry again.
session_spawn "$wl_window" other-window >"$work/other.out"
wait_for 100 grep -qx mapped "$work/other.out" || fail "the other window did not map"
other='global.get_window_actors().map(a => a.meta_window).find(w => w.get_wm_class() == "other-window")'
# Asked again until it has the focus: the shell may list the window a moment
# after the client has seen it mapped.
focus_other() {
  session_gnome_eval "$other.activate(global.get_current_time())" >/dev/null 2>&1
  eval_is "$other.has_focus()" true
}
wait_for 100 focus_other || fail "the other window did not take the focus: $(windows)"
# A launch, not the shell raising a window it knows: a new process starts.
session_gnome_eval 'Shell.AppSystem.get_default().lookup_app("halcyrix-mouse.desktop")
  .launch(global.display.get_current_time_roundtrip(), -1, Shell.AppLaunchGpu.APP_PREF)' >/dev/null
wait_for 150 eval_is "!$ours.minimized && $ours.has_focus()" true ||
  fail "GNOME's launcher did not bring the running copy's window forward: $(windows); requests: $(requests | tail -3)"
kill -0 "$program_pid" || fail "the running copy ended"

# Following on XWayland: an X11 window of a linked program brings its
# profile, another one the former profile. A native Wayland window of a
# linked program is not seen: held in front, it brings no profile of its
# own. A closed window is followed past although, without a tray, it is
# only minimised; brought back from the taskbar, it holds switches back
# until it is closed again.
close_ours
session_spawn "$work/first-game" >"$work/first.out"
session_spawn "$work/second-tool" >"$work/second.out"
session_spawn "$work/native-game" native-game >"$work/native.out"
window_of() { echo "global.get_window_actors().map(a => a.meta_window).find(w => w.get_wm_class() == \"$1\")"; }
bring() {
  session_gnome_eval "$(window_of "$1").activate(global.get_current_time())" >/dev/null
  wait_for 50 eval_is "$(window_of "$1").has_focus()" true || fail "$1 did not take the focus: $(windows)"
}
x11_window() { eval_is "$(window_of "$1").get_client_type() == Meta.WindowClientType.X11" true; }
wait_for 100 x11_window first-game && wait_for 100 x11_window second-tool ||
  fail "GNOME has no XWayland windows of first-game and second-tool: $(windows); $(cat "$work/first.out")"
wait_for 100 grep -qx mapped "$work/native.out" || fail "the native window did not map"
eval_is "$(window_of native-game).get_client_type() == Meta.WindowClientType.WAYLAND" true ||
  fail "native-game is no Wayland window: $(windows)"
to_first_game() { bring second-tool; bring first-game; }
to_second_tool() { bring second-tool; }
session_expect_follow to_first_game to_second_tool "XWayland window" "$work/first.out"
# Held in front for three seconds, many times the time a window must stay
# in front to be followed: profile 4 would have begun by then.
before=$(session_command_lines)
bring native-game
! wait_for 30 session_write_began "$before" || { cat "$work/commands.log" >&2; fail "a native window was followed"; }
session_gnome_eval "$ours.unminimize(); $ours.activate(global.get_current_time())" >/dev/null
wait_for 100 eval_is "$ours.has_focus()" true || fail "the window did not come back: $(windows)"
before=$(session_command_lines)
bring first-game
! wait_for 30 session_write_began "$before" || { cat "$work/commands.log" >&2; fail "followed while the window was open"; }
close_ours
wait_for 100 session_wrote_after "$before" "$(session_stream first-level-3)" ||
  { cat "$work/commands.log" >&2; fail "the program in front was not followed once the window was closed again"; }
echo "gnome-shell session: the window mapped as halcyrix-mouse.desktop with the desktop at its corners, closing minimised" \
  "it once told, the notice reached GNOME, GNOME's launcher brought the window forward, and profiles followed XWayland windows" \
  "while the window was closed"
