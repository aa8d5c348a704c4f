#!/usr/bin/env bash
# The program on a screen of pixel ratio 2 (Xvfb, QT_SCALE_FACTOR=2) on a
# white desktop, photographed from the X server: the window's shape is
# exactly the frame's 2x mask, the frame is the 2x look pixel for pixel where
# nothing is written on it, and its texts have detail of their own in every
# device pixel instead of 2x2 blocks.
#   hidpi_session_test.sh PROGRAM VIRTUAL_MOUSE
set -euo pipefail
program=$1
virtual_mouse=$2
. "$(dirname "$0")/session_lib.sh"

session_begin
session_copy_program "$program"
session_start_xvfb 2000x1400x24 -wr
session_start_virtual_mouse "$virtual_mouse"
xdotool mousemove 0 0  # the pointer lights nothing
export QT_SCALE_FACTOR=2
session_start_program "$work/program/halcyrix-mouse"
window=$(session_main_window) || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x${HEIGHT}" = 1800x1200 ] || fail "the window is ${WIDTH}x${HEIGHT} device pixels, not 1800x1200"

# What the X server shows, once the window has painted its tabs.
shot() { import -window root -depth 8 "$work/shot.ppm" 2>/dev/null; }
compare() {
  /usr/bin/python3 - "$work/shot.ppm" "$work/program/skins" "$X" "$Y" <<'EOF'
import struct, sys

shot_path, skins, wx, wy = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

def ppm(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    w, h = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    return w, lambda x, y: pixels[3 * (y * w + x):3 * (y * w + x) + 3]

def bmp(path):
    data = open(path, 'rb').read()
    offset = struct.unpack_from('<I', data, 10)[0]
    w, h = struct.unpack_from('<ii', data, 18)
    stride = (3 * w + 3) & ~3
    def at(x, y):
        p = offset + (h - 1 - y) * stride + 3 * x
        return bytes(reversed(data[p:p + 3]))  # as red, green, blue
    return w, abs(h), at

_, screen = ppm(shot_path)
mw, mh, mask = bmp(skins + '/config_mask@2x.bmp')
_, _, look = bmp(skins + '/config_normal@2x.bmp')
white = b'\xff\xff\xff'
problems = []

# The shape: along the border, where the corners are cut away, the desktop
# shows exactly where the mask is white (no white text comes this near).
ring = 40
for y in range(mh):
    for x in (range(mw) if min(y, mh - 1 - y) < ring else [*range(ring), *range(mw - ring, mw)]):
        outside = mask(x, y) == white
        if outside != (screen(wx + x, wy + y) == white):
            problems.append('shape at %d,%d' % (x, y))

# The close button (856,16 30x28) carries no text: the 2x look itself.
for y in range(32, 88):
    for x in range(1712, 1772):
        if screen(wx + x, wy + y) != look(x, y):
            problems.append('look at %d,%d' % (x, y))

# The caption of the Button Page tab (372,64 150x38), inside its rounded
# corners and above its accent bar: text with detail.
background = screen(wx + 2 * 382, wy + 2 * 70)
text = detailed = 0
for y in range(2 * 70, 2 * 96, 2):
    for x in range(2 * 382, 2 * 512, 2):
        block = {screen(wx + x + dx, wy + y + dy) for dx in (0, 1) for dy in (0, 1)}
        if block == {background}:
            continue
        text += 1
        detailed += len(block) > 1
if text < 40:
    problems.append('no caption on the tab (%d blocks)' % text)
elif 2 * detailed <= text:
    problems.append('the caption is pixel-doubled: %d of %d blocks without detail' % (text - detailed, text))

print('\n'.join(problems[:10]) + ('\n... %d in all' % len(problems) if len(problems) > 10 else ''))
sys.exit(1 if problems else 0)
EOF
}
check() { shot && compare >"$work/compare.log" 2>&1; }
wait_for 100 check || fail "at scale 2: $(cat "$work/compare.log")"
echo "scale 2: the window has the 2x mask's shape, the 2x look and sharp text"
