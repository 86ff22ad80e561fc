#!/usr/bin/env python3
"""Draws the default emoticon pack (DefaultSmilies.hvpack): small round faces, some of them
animated, written as GIFs and packed in the .hvpack layout the client reads.

Usage: make_default_smilies.py OUTPUT
Only the Python standard library is used; the output is committed next to this script."""

import math
import struct
import sys

SIZE = 24
# Palette: 0 transparent, then the colours the faces use. The table has 128 entries so that
# the LZW stream can use 8-bit codes throughout (see lzw_literal).
PALETTE = [
    (255, 0, 255),   # 0 transparent
    (255, 214, 64),  # 1 face
    (40, 30, 20),    # 2 outline, eyes
    (200, 40, 40),   # 3 mouth, tongue
    (255, 255, 255), # 4 white
    (80, 140, 230),  # 5 tear
    (230, 120, 40),  # 6 face shadow
    (255, 120, 160), # 7 cheeks, kiss
]
PALETTE += [(0, 0, 0)] * (128 - len(PALETTE))
MIN_CODE = 7


def blank():
    return [[0] * SIZE for _ in range(SIZE)]


def disc(img, cx, cy, r, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = colour


def ring(img, cx, cy, r, colour, width=1.2):
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if r - width <= d <= r:
                img[y][x] = colour


def line(img, x0, y0, x1, y1, colour):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        x = int(round(x0 + (x1 - x0) * t))
        y = int(round(y0 + (y1 - y0) * t))
        if 0 <= x < SIZE and 0 <= y < SIZE:
            img[y][x] = colour


def arc(img, cx, cy, r, a0, a1, colour):
    steps = 40
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        x = int(round(cx + r * math.cos(a)))
        y = int(round(cy + r * math.sin(a)))
        if 0 <= x < SIZE and 0 <= y < SIZE:
            img[y][x] = colour


def face():
    img = blank()
    disc(img, 12, 12, 11, 1)
    ring(img, 12, 12, 11.5, 2)
    return img


def eyes(img, left="open", right="open", dy=0):
    for x, state in ((8, left), (16, right)):
        if state == "open":
            disc(img, x, 9 + dy, 1.6, 2)
        elif state == "closed":
            line(img, x - 2, 9 + dy, x + 1, 9 + dy, 2)
        elif state == "wide":
            disc(img, x, 9 + dy, 2.6, 4)
            disc(img, x, 9 + dy, 1.2, 2)
        elif state == "glasses":
            disc(img, x, 9, 3.2, 2)


def smile(img, width=6, depth=3):
    arc(img, 12, 13, width, 30, 150, 2)


def frown(img):
    arc(img, 12, 21, 5, 220, 320, 2)


def grin(img):
    for y in range(14, 19):
        for x in range(6, 18):
            if (x - 11.5) ** 2 / 36 + (y - 14) ** 2 / 20 <= 1:
                img[y][x] = 3
    line(img, 6, 14, 17, 14, 2)


def straight(img):
    line(img, 7, 16, 16, 16, 2)


def tongue(img, out=True):
    line(img, 7, 15, 16, 15, 2)
    if out:
        disc(img, 13, 17, 2.4, 3)


def open_mouth(img, r=2.5):
    disc(img, 12, 16, r, 2)


def kiss(img, big=False):
    disc(img, 14, 16, 2.2 if big else 1.5, 7)


def tear(img, y):
    disc(img, 7, y, 1.3, 5)


# Each emoticon: (code, group byte, frames as (drawing, delay in 1/100 s)).
def frames_smile():
    a = face(); eyes(a); smile(a)
    b = face(); eyes(b, "closed", "closed"); smile(b)
    return [(a, 250), (b, 15)]


def frames_sad():
    a = face(); eyes(a, dy=1); frown(a)
    return [(a, 0)]


def frames_wink():
    a = face(); eyes(a); smile(a)
    b = face(); eyes(b, "open", "closed"); smile(b)
    return [(a, 120), (b, 60)]


def frames_grin():
    a = face(); eyes(a, "closed", "closed"); grin(a)
    return [(a, 0)]


def frames_tongue():
    a = face(); eyes(a); tongue(a, False)
    b = face(); eyes(b); tongue(b, True)
    return [(a, 60), (b, 60)]


def frames_surprise():
    a = face(); eyes(a, "wide", "wide"); open_mouth(a, 2.0)
    b = face(); eyes(b, "wide", "wide"); open_mouth(b, 3.0)
    return [(a, 40), (b, 40)]


def frames_straight():
    a = face(); eyes(a); straight(a)
    return [(a, 0)]


def frames_cool():
    a = face(); eyes(a, "glasses", "glasses"); line(a, 4, 8, 20, 8, 2); smile(a)
    return [(a, 0)]


def frames_kiss():
    a = face(); eyes(a, "closed", "closed"); kiss(a)
    b = face(); eyes(b, "closed", "closed"); kiss(b, True)
    return [(a, 50), (b, 30)]


def frames_cry():
    out = []
    for y in (12, 15, 18):
        f = face(); eyes(f, "closed", "closed"); frown(f); tear(f, y)
        out.append((f, 25))
    return out


SMILIES = [
    (":)", 0, frames_smile),
    (";)", 0, frames_wink),
    (":D", 0, frames_grin),
    (":P", 0, frames_tongue),
    ("8)", 0, frames_cool),
    (":*", 0, frames_kiss),
    (":(", 1, frames_sad),
    (":O", 1, frames_surprise),
    (":|", 1, frames_straight),
    (":'(", 1, frames_cry),
]
GROUPS = ["Smiles", "Moods"]


def lzw_literal(pixels):
    """An LZW stream of literal codes only. Every code is 8 bits wide: a clear code is sent before
    the decoder's table would grow past 256 entries, so the width never changes."""
    clear, eoi = 1 << MIN_CODE, (1 << MIN_CODE) + 1
    codes = []
    run = 0
    for p in pixels:
        if run == 0:
            codes.append(clear)
        codes.append(p)
        run += 1
        # The first literal after a clear adds no entry, each later one adds one; the table must
        # stay below 256 entries (next free code 130 + run - 1), with room to spare for decoders
        # that widen their codes one entry early.
        if run == 120:
            run = 0
    codes.append(eoi)
    data = bytes(codes)   # 8-bit codes are plain bytes
    out = bytearray([MIN_CODE])
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif(frames):
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", SIZE, SIZE, 0x80 | 0x70 | 6, 0, 0)
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    if len(frames) > 1:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for img, delay in frames:
        out += b"\x21\xF9\x04" + struct.pack("<BHB", 0x09, delay, 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        out += lzw_literal([p for row in img for p in row])
    out += b"\x3B"
    return bytes(out)


def w8(text):
    units = text.encode("utf-16-le")
    return bytes([len(units) // 2]) + units


def pack(smilies):
    header = struct.pack("<HHB", 260, 100, len(GROUPS))
    for name in GROUPS:
        header += w8(name)
    header += struct.pack("<H", len(smilies))
    out = struct.pack("<H", len(header)) + header
    for code, group, make in smilies:
        picture = gif(make())
        body = bytes([group]) + w8(code) + bytes([0]) + struct.pack("<i", len(picture))
        out += bytes([len(body)]) + body + picture
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(pack(SMILIES))


if __name__ == "__main__":
    main()
