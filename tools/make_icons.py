#!/usr/bin/env python3
"""Generate the Tarvelle Monitor application icon.

Draws a 32 x 32 picture with transparency: a dark slate rounded square
(readable on both light and dark tray backgrounds) holding a red heart,
with a white heartbeat (ECG) line running across it, and a small green
"board alive" LED dot in the lower-right corner.  Edges are anti-aliased
by 8 x 8 supersampling.

Only the Python 3 standard library is used (zlib, struct).  The output is
deterministic: every run writes the same bytes.

Writes:
    icon.png  32 x 32 PNG, 8-bit RGBA (colour type 6), non-interlaced
    icon.ico  Windows icon with one 32 x 32, 32 bpp BMP/DIB image
              (BGRA bottom-up rows followed by a 1 bpp AND mask)
    tray-fed.png, tray-warning.png, tray-unprotected.png
              32 x 32 tray icons for the protection level, told apart by
              colour and by shape (see make_tray_state_icons)
    hicolor/NxN/apps/tarvelle-monitor.png
              the same picture at the freedesktop theme sizes N (16 to
              256), laid out as they install under share/icons/hicolor

Re-run with:
    python3 tools/make_icons.py [output_dir]

output_dir defaults to resources/icons under the repository root (found
from this script's own location).
"""

import os
import struct
import sys
import zlib

SIZE = 32
SUPERSAMPLE = 8

# Colours as (R, G, B, A), 0..255.
BADGE = (30, 41, 59, 255)          # dark slate
BADGE_EDGE = (71, 85, 105, 255)    # lighter rim
HEART = (225, 29, 72, 255)         # red
HEART_SHADE = (159, 18, 57, 255)   # darker red on the lower part
PULSE = (255, 255, 255, 255)       # white trace
LED = (34, 197, 94, 255)           # green
LED_GLOW = (187, 247, 208, 255)    # highlight on the LED

# Heartbeat trace, in pixel coordinates (x to the right, y downward).
PULSE_POINTS = [
    (3.0, 17.0),
    (10.0, 17.0),
    (12.5, 13.0),
    (15.0, 24.5),
    (18.0, 7.5),
    (20.5, 19.5),
    (22.0, 17.0),
    (29.0, 17.0),
]
PULSE_HALF_WIDTH = 1.15


def in_rounded_rect(x, y, x0, y0, x1, y1, r):
    """True if (x, y) lies inside the rounded rectangle."""
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    dx = x - cx
    dy = y - cy
    return dx * dx + dy * dy <= r * r


def in_heart(x, y):
    """Classic implicit heart curve, centred in the badge."""
    # Map pixel space to heart space: roughly x in [-1.2, 1.2],
    # y in [-1.1, 1.3], with y pointing up.
    cx, cy, scale = 16.0, 15.6, 10.0
    u = (x - cx) / scale
    v = -(y - cy) / scale
    a = u * u + v * v - 1.0
    return a * a * a - u * u * v * v * v <= 0.0


def seg_dist2(px, py, ax, ay, bx, by):
    """Squared distance from point p to segment ab."""
    vx = bx - ax
    vy = by - ay
    wx = px - ax
    wy = py - ay
    len2 = vx * vx + vy * vy
    t = 0.0 if len2 == 0.0 else (wx * vx + wy * vy) / len2
    t = min(1.0, max(0.0, t))
    dx = wx - t * vx
    dy = wy - t * vy
    return dx * dx + dy * dy


def on_pulse(x, y):
    limit = PULSE_HALF_WIDTH * PULSE_HALF_WIDTH
    for (ax, ay), (bx, by) in zip(PULSE_POINTS, PULSE_POINTS[1:]):
        if seg_dist2(x, y, ax, ay, bx, by) <= limit:
            return True
    return False


def sample(x, y):
    """Colour at one sub-pixel sample point, topmost layer first."""
    # Green LED with a small highlight (lower-right corner).
    ldx = x - 26.0
    ldy = y - 26.0
    ld2 = ldx * ldx + ldy * ldy
    if ld2 <= 0.8 * 0.8 and ldx + ldy < 0.0:
        return LED_GLOW
    if ld2 <= 2.3 * 2.3:
        return LED
    if on_pulse(x, y):
        return PULSE
    if in_heart(x, y):
        return HEART_SHADE if y > 21.5 - 0.35 * (x - 16.0) else HEART
    if in_rounded_rect(x, y, 2.0, 2.0, 30.0, 30.0, 5.0):
        return BADGE
    if in_rounded_rect(x, y, 1.0, 1.0, 31.0, 31.0, 6.0):
        return BADGE_EDGE
    return None


def render(sampler=None, size=SIZE):
    """Return size*size (R, G, B, A) tuples, top row first, straight alpha.

    The drawing is defined on a 32-unit grid; each pixel's sub-samples are
    taken at the matching points of that grid, so every size is drawn from
    the shapes themselves rather than resampled from the 32 x 32 pixels.
    """
    sampler = sampler or sample
    n = SUPERSAMPLE
    count = n * n
    unit = SIZE / size
    pixels = []
    for py in range(size):
        for px in range(size):
            sr = sg = sb = sa = 0
            for sy in range(n):
                y = (py + (sy + 0.5) / n) * unit
                for sx in range(n):
                    c = sampler((px + (sx + 0.5) / n) * unit, y)
                    if c is None:
                        continue
                    r, g, b, a = c
                    # Accumulate premultiplied colour.
                    sr += r * a
                    sg += g * a
                    sb += b * a
                    sa += a
            alpha = (sa + count // 2) // count
            if alpha == 0:
                pixels.append((0, 0, 0, 0))
                continue
            # Un-premultiply (integer arithmetic keeps output exact).
            pixels.append((min(255, (sr + sa // 2) // sa),
                           min(255, (sg + sa // 2) // sa),
                           min(255, (sb + sa // 2) // sa),
                           alpha))
    return pixels


def png_chunk(kind, data):
    body = kind + data
    return (struct.pack(">I", len(data)) + body
            + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))


def make_png(pixels, size=SIZE):
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # filter type: none
        for x in range(size):
            raw.extend(pixels[y * size + x])
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", ihdr)
            + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + png_chunk(b"IEND", b""))


def make_ico(pixels):
    # XOR bitmap: 32 bpp BGRA, bottom-up.
    xor = bytearray()
    for y in range(SIZE - 1, -1, -1):
        for x in range(SIZE):
            r, g, b, a = pixels[y * SIZE + x]
            xor.extend((b, g, r, a))
    # AND mask: 1 bpp, bit set = transparent, rows padded to 32 bits.
    row_bytes = ((SIZE + 31) // 32) * 4
    mask = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(SIZE):
            if pixels[y * SIZE + x][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask.extend(row)
    header = struct.pack(
        "<IiiHHIIiiII",
        40,            # biSize
        SIZE,          # biWidth
        SIZE * 2,      # biHeight (XOR + AND)
        1,             # biPlanes
        32,            # biBitCount
        0,             # biCompression = BI_RGB
        len(xor) + len(mask),  # biSizeImage
        0, 0,          # resolution
        0, 0)          # colours used / important
    image = header + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack(
        "<BBBBHHII",
        SIZE, SIZE,    # width, height
        0, 0,          # colour count, reserved
        1, 32,         # planes, bit count
        len(image),    # bytes in resource
        6 + 16)        # offset of image data
    return icondir + entry + image


def make_tray_state_icons(out_dir):
    """Write the three tray icons for the protection level.

    Fed: a green rounded square with the white heartbeat trace.  Warning: an
    amber triangle with a dark exclamation mark.  Unprotected: a red disc with
    a white cross.  Colour and outline both differ, so the level reads at a
    glance and without colour vision.
    """
    green, green_rim = (22, 163, 74, 255), (20, 83, 45, 255)
    amber, amber_rim = (245, 158, 11, 255), (146, 64, 14, 255)
    red, red_rim = (220, 38, 38, 255), (127, 29, 29, 255)
    white, dark = (255, 255, 255, 255), (30, 41, 59, 255)

    def fed(x, y):
        if on_pulse(x, y):
            return white
        if in_rounded_rect(x, y, 2.5, 2.5, 29.5, 29.5, 5.0):
            return green
        if in_rounded_rect(x, y, 1.0, 1.0, 31.0, 31.0, 6.0):
            return green_rim
        return None

    def in_triangle(x, y, inset):
        # Apex at the top centre, base along the bottom; inset moves all
        # three edges inwards by about that many pixels.
        top, bottom = 2.0 + 2.0 * inset, 29.5 - inset
        if y < top or y > bottom:
            return False
        half = (y - top) * 15.0 / (bottom - top + 2.0 * inset) + 0.5
        return abs(x - 16.0) <= half

    def warning(x, y):
        bar = abs(x - 16.0) <= 1.6 and 10.0 <= y <= 20.5
        dot = (x - 16.0) ** 2 + (y - 24.5) ** 2 <= 1.8 * 1.8
        if bar or dot:
            return dark
        if in_triangle(x, y, 1.5):
            return amber
        if in_triangle(x, y, 0.0):
            return amber_rim
        return None

    def unprotected(x, y):
        d2 = (x - 16.0) ** 2 + (y - 16.0) ** 2
        cross = (seg_dist2(x, y, 10.0, 10.0, 22.0, 22.0) <= 2.0 * 2.0
                 or seg_dist2(x, y, 22.0, 10.0, 10.0, 22.0) <= 2.0 * 2.0)
        if cross:
            return white
        if d2 <= 13.5 * 13.5:
            return red
        if d2 <= 15.0 * 15.0:
            return red_rim
        return None

    for name, sampler in (("tray-fed.png", fed),
                          ("tray-warning.png", warning),
                          ("tray-unprotected.png", unprotected)):
        data = make_png(render(sampler))
        path = os.path.join(out_dir, name)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s (%d bytes)" % (path, len(data)))


HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_hicolor_icons(out_dir):
    """The application icon at every hicolor size the package installs."""
    for size in HICOLOR_SIZES:
        folder = os.path.join(out_dir, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        data = make_png(render(size=size), size)
        path = os.path.join(folder, "tarvelle-monitor.png")
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s (%d bytes)" % (path, len(data)))


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: make_icons.py [output_dir]\n")
        return 2
    if len(argv) == 2:
        out_dir = argv[1]
    else:
        repo_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        out_dir = os.path.join(repo_root, "resources", "icons")
    os.makedirs(out_dir, exist_ok=True)
    pixels = render()
    outputs = (("icon.png", make_png(pixels)), ("icon.ico", make_ico(pixels)))
    for name, data in outputs:
        path = os.path.join(out_dir, name)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s (%d bytes)" % (path, len(data)))
    make_tray_state_icons(out_dir)
    write_hicolor_icons(out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
