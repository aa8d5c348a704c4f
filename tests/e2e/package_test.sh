#!/usr/bin/env bash
# The Debian package as a user gets it: built from the build tree, linted,
# unpacked into an empty root, and its program started there on Xvfb with the
# package's own virtual mouse. It must find its skins under share/, write the
# user's files to $XDG_CONFIG_HOME only, and show its window.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
. "$(dirname "$0")/session_lib.sh"
session_begin

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/package/halcyrix-mouse_*_*.deb)
[ -n "$deb" ] || fail "no package"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks the Qt runtime: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Recommends | grep -qw fonts-noto-cjk || fail "Recommends lacks a CJK font: $(dpkg-deb -f "$deb" Recommends)"
lint=$(lintian --fail-on error "$deb" 2>&1) || { echo "$lint" >&2; fail "lintian reports errors"; }

root="$work/root"
dpkg -x "$deb" "$root"
for entry in usr/share/applications/halcyrix-mouse.desktop etc/xdg/autostart/halcyrix-mouse.desktop; do
  desktop-file-validate "$root/$entry" || fail "$entry is no valid desktop entry"
done
for f in usr/bin/halcyrix-mouse usr/share/halcyrix-mouse/skins/skin_config.ini usr/share/halcyrix-mouse/config-set.ini \
         usr/share/applications/halcyrix-mouse.desktop etc/xdg/autostart/halcyrix-mouse.desktop \
         usr/share/icons/hicolor/48x48/apps/halcyrix-mouse.png usr/share/metainfo/halcyrix-mouse.metainfo.xml \
         usr/lib/udev/rules.d/70-halcyrix-mouse.rules; do
  [ -e "$root/$f" ] || fail "the package has no $f"
done
grep -qx "Exec=halcyrix-mouse Hide" "$root/etc/xdg/autostart/halcyrix-mouse.desktop" || fail "autostart does not start hidden"
# The menu asks for launch feedback, so that GNOME's launcher hands over the
# token that lets the window come forward; the program ends the feedback.
grep -qx "StartupNotify=true" "$root/usr/share/applications/halcyrix-mouse.desktop" ||
  fail "the menu entry asks for no launch feedback, so GNOME hands over no activation token"

mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
session_start_xvfb 1280x800x24
session_start_virtual_mouse "$root/usr/bin/halcyrix-virtual-mouse"
session_start_program "$root/usr/bin/halcyrix-mouse"
session_main_window >/dev/null || fail "the installed program showed no window"

user="$work/config/halcyrix-mouse"
for f in config.ini config/Default1.pro config/Default5.pro; do
  wait_for 50 test -s "$user/$f" || fail "no $f in \$XDG_CONFIG_HOME/halcyrix-mouse"
done
written=$(find "$root" -newer "$deb" -type f | head -5)
[ -z "$written" ] || fail "the program wrote into its installed folders: $written"
echo "package: $(basename "$deb") installs, passes lintian and runs from its own folders"
