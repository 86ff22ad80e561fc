#!/usr/bin/env python3
"""Writes the hand-made seeds of the parser corpus (tests/corpus/<parser>/seed-*).

It also writes the inputs that found faults (found-*), as they were found, so that each can be
made again. Run it from anywhere; it writes next to itself.
"""
import io
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
NOW = 46000.5  # a date-time of the client's clock (days since 1899-12-30)


def put(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "wb") as f:
        f.write(data)


def w8(text):
    b = text.encode("utf-16-le")
    return bytes([len(b) // 2]) + b


def w24(text):
    b = text.encode("utf-16-le")
    return struct.pack("<I", len(b) // 2)[:3] + b


def a24(data):
    return struct.pack("<I", len(data))[:3] + data


# ---- pictures ----
GIF_1x1 = bytes.fromhex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b")


def gif_on_screen(width, height, frames=1):
    g = b"GIF89a" + struct.pack("<HH", width, height) + bytes.fromhex("800000000000ffffff")
    for _ in range(frames):
        g += bytes.fromhex("21f904000a0000002c00000000010001000002024401") + b"\0"
    return g + b";"


def bmp(width, height, bits, pixel_bytes):
    head = b"BM" + struct.pack("<IHHI", 54 + pixel_bytes, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, pixel_bytes, 2835, 2835, 0, 0)
    return head + info + bytes([0x40 + i % 64 for i in range(pixel_bytes)])


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(sum(([x * 40 % 256, y * 30 % 256, 90] for x in range(width)), [])) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# A 4 x 4 baseline JPEG as the toolkit writes it.
JPEG = bytes.fromhex(
    "ffd8ffe000104a46494600010101006400640000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123"
    "251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb0043011112"
    "121815182f1a1a2f63423842636363636363636363636363636363636363636363636363636363636363636363636363"
    "6363636363636363636363636363ffc00011080004000403012200021101031101ffc4001f0000010501010101010100"
    "000000000000000102030405060708090a0bffc400b5100002010303020403050504040000017d010203000411051221"
    "31410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a"
    "434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899"
    "9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1"
    "f2f3f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b51100"
    "020102040403040705040400010277000102031104052131061241510761711322328108144291a1b1c109233352f015"
    "6272d10a162434e125f11718191a262728292a35363738393a434445464748494a535455565758595a63646566676869"
    "6a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4"
    "c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f00a2"
    "cc58e4e3a01c003a0c514515ee1e79ffd9"
)

put("pictures", "seed-gif-1x1.gif", GIF_1x1)
put("pictures", "seed-gif-animated.gif", gif_on_screen(12, 8, 3))
put("pictures", "seed-gif-screen-0x0.gif", gif_on_screen(0, 0))
put("pictures", "seed-bmp-24.bmp", bmp(3, 2, 24, 16))
put("pictures", "seed-bmp-1.bmp", bmp(33, 3, 1, 24))
put("pictures", "seed-png.png", png(3, 2))
put("pictures", "seed-jpeg.jpg", JPEG)


# ---- emoticon packs ----
def pack(groups, smilies, width=300, height=100):
    header = struct.pack("<HHB", width, height, len(groups)) + b"".join(w8(g) for g in groups)
    header += struct.pack("<H", len(smilies))
    out = struct.pack("<H", len(header)) + header
    for group, code, kind, picture in smilies:
        body = bytes([group]) + w8(code) + bytes([kind]) + struct.pack("<i", len(picture))
        out += bytes([len(body)]) + body + picture
    return out


put("smilies", "seed-two-groups.hvpack",
    pack(["Faces", "More"], [(0, ":)", 0, GIF_1x1), (1, ":D", 1, JPEG), (255, ";)", 0, gif_on_screen(16, 16, 4))]))
put("smilies", "seed-empty.hvpack", pack([], []))


# ---- month logs ----
def log_record(time, kind, name="ann", text="hello", flags=0, picture=None):
    body = struct.pack("<d", time) + bytes([kind])
    if kind != 109:
        body += bytes([flags]) + w8(name)
        if kind != 120:
            body += b"\x0a\x00\x00\x05"
        if kind in (92, 110, 112, 120):
            body += w24(text)
        if kind == 111:
            body += struct.pack("<i", 7)
        if kind == 112 and flags & 1:
            body += struct.pack("<ii", 2, 9)
    return b"\xbc" + struct.pack("<I", len(body))[:3] + body


log = (log_record(NOW - 3, 109) + log_record(NOW - 2.9, 90) + log_record(NOW - 2.8, 110, text="a line")
       + log_record(NOW - 2.7, 112, text="pm", flags=1) + log_record(NOW - 2.6, 111) + log_record(NOW - 2.5, 92, text="away")
       + log_record(NOW - 2.4, 120, text="removed") + log_record(NOW - 2.3, 91))
put("monthlog", "seed-every-kind.hvlog", log)
unknown = b"\xbc\x0c\x00\x00" + struct.pack("<d", NOW - 2) + b"q\x01\x02\x03"
put("monthlog", "seed-unknown-kind-and-damage.hvlog", log[:60] + b"garbage" + log[60:] + unknown + b"\xbc\x20\x00\x00" + log)


# ---- message store ----
def store_record(ident, sender, time, body, picture=b"", files=b""):
    return (b"\0" + struct.pack("<i", ident) + w8(sender) + struct.pack("<d", time) + a24(body) + a24(picture)
            + struct.pack("<H", len(files)) + files)


body = b"\x01\x00" + w24("message text")
put("messagestore", "seed-two-records.hvmsg",
    store_record(1, "ann", NOW - 1, body) + store_record(2, "bob", NOW - 0.5, body, b"\x01" + JPEG[:40]))
put("messagestore", "seed-torn-tail.hvmsg", store_record(3, "cid", NOW - 1, body) + store_record(4, "dan", NOW, body)[:-5])


# ---- skin archives ----
def zip_of(entries, comment=b""):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
        z.comment = comment
    return buffer.getvalue()


put("skinzip", "seed-skin.zip", zip_of([
    ("main.ini", b"[Main]\r\nName=Seed\r\n", zipfile.ZIP_DEFLATED),
    ("chatwindow/properties.ini", b"[Chat]\r\nColor=255\r\n", zipfile.ZIP_STORED),
    ("buttons/normal.bmp", bmp(3, 2, 24, 16), zipfile.ZIP_STORED),
    ("icons/man_1.gif", GIF_1x1, zipfile.ZIP_DEFLATED),
    ("icons/photo.jpg", JPEG, zipfile.ZIP_STORED),
], comment=b"seed"))
put("skinzip", "seed-empty.zip", zip_of([]))


# ---- settings and language files ----
put("ini", "seed-settings.ini",
    b"\xef\xbb\xbf[Main]\r\nSmilies=1\r\nLanguage=English\r\n\r\n[Window]\r\nLeft=10\r\nTop=-20\r\n; a remark\r\n[Empty]\r\n")
put("ini", "seed-utf16.ini", "\ufeff[Main]\r\nName=Ünï\r\n".encode("utf-16-le"))
put("language", "seed-language.lng",
    "\ufeff[MainWindow]\r\n0=Chat\r\n1=Text with %SERV% and %CODE%\r\n[System]\r\n56=Error in module\\nline two\r\n".encode("utf-16-le"))


# ---- chat markup ----
put("markup", "seed-markup.txt",
    "[b]bold[/b] [i]it[u]al[/u][/i] [s]x[/s] :) ;)\r\n[center]middle[/center]\n[right]r[/right] "
    "[url=https://example.org/a?b]link[/url] [url]https://example.org[/url] [code][b]kept[/b][/code] [b]open".encode("utf-8"))


# ---- call, screen and conference records ----
def datagram(kind, fields, body):
    return bytes([18]) + b"KEY1" + bytes([kind]) + fields + body


put("callmedia", "seed-video.bin", datagram(10, b"\x01" + struct.pack("<ii", 3, 0), JPEG[:200]))
put("callmedia", "seed-pcm.bin", datagram(11, struct.pack("<iBi", 8000, 16, 20), b"\0\1" * 160))
put("callmedia", "seed-speex.bin", datagram(12, struct.pack("<iBii", 16000, 16, 640, 38), b"\x12" * 38))
put("callmedia", "seed-relayed.bin", bytes([10]) + w8("ann") + b"\x04\x0a\x00\x00\x05" + datagram(11, struct.pack("<iBi", 8000, 16, 1), b"\0\0"))

put("screen", "seed-frame.bin", bytes([2]) + struct.pack("<HHHH", 64, 48, 8, 4) + a24(JPEG) + struct.pack("<dd", 0.5, 0.25))
put("screen", "seed-cursor.bin", bytes([0]) + struct.pack("<dd", 0.1, 0.9))
put("screen", "seed-input.bin", bytes([1]) + struct.pack("<dd", 0.5, 0.5) + b"\x01")

put("conference", "seed-pcm.bin", bytes([0]) + struct.pack("<I", 32000)[:3] + struct.pack("<H", 10) + a24(b"\0\1" * 320))
put("conference", "seed-speex.bin", bytes([1]) + struct.pack("<I", 32000)[:3] + struct.pack("<ii", 640, 38) + a24(b"\x12" * 38))


# ---- server commands (a command byte, a 3-byte length, the payload) ----
def command(code, payload):
    return bytes([code]) + struct.pack("<I", len(payload))[:3] + payload


def online_user(name):
    return struct.pack("<HBH", 0, 0, 595) + w8(name) + b"\x04\x0a\x00\x00\x07" + b"\x00\x01"


put("frames", "seed-users.bin", command(20, online_user("ann")) + command(20, online_user("bob")) + command(22, w8("bob")))
put("frames", "seed-cut-short.bin", command(20, online_user("cid"))[:-3])
put("frames", "seed-unknown-commands.bin", command(250, b"\x01\x02") + command(0, b"") + command(201, b"x" * 40))

# ---- inputs that found faults ----
# 35 bytes: one pixel on a screen of 10,000 x 10,000, which the decoder allocates whole.
GIF_BOMB = GIF_1x1[:6] + struct.pack("<HH", 10000, 10000) + GIF_1x1[10:]
assert len(GIF_BOMB) == 35
put("pictures", "found-gif-35-bytes-on-10000x10000.gif", GIF_BOMB)
# 62 bytes: sides of 0x7fffffff at 0xffff bits a pixel, whose row size overflowed.
put("pictures", "found-bmp-62-bytes-0xffff-bits.bmp",
    b"BM" + struct.pack("<IHHI", 62, 0, 0, 62) + struct.pack("<IiiHHIIiiII", 40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 0xFFFF, 0, 0, 0, 0, 0, 0)
    + b"\x55" * 8)
put("smilies", "found-ten-gifs-on-10000x10000.hvpack",
    pack(["A"], [(0, "b%d" % i, 0, GIF_BOMB) for i in range(10)] + [(0, "fine", 0, GIF_1x1)]))
# An unknown record whose last 12 bytes are a head that takes the next byte as its kind: damage
# after it at first, the next record's lead byte once repaired.
inner = b"\xbc\x09\x00\x00" + struct.pack("<d", NOW - 1.5)
unknown_with_head = b"\xbc" + struct.pack("<I", 24)[:3] + struct.pack("<d", NOW - 2) + b"q\x01\x02\x03" + inner
put("monthlog", "found-repair-not-a-fixed-point.hvlog",
    log_record(NOW - 3, 110, text="a") + unknown_with_head + b"Z" + log_record(NOW - 1, 110, text="b"))
# Thousands of end records after the archive, each claiming a directory one byte too large.
archive = zip_of([("main.ini", b"[Main]\r\n", zipfile.ZIP_STORED), ("a.bmp", bmp(3, 2, 24, 16), zipfile.ZIP_DEFLATED)])
end = archive.rfind(b"PK\x05\x06")
fake = bytearray(archive[end:end + 22])
fake[12:16] = struct.pack("<I", struct.unpack("<I", fake[12:16])[0] + 1)
put("skinzip", "found-2900-end-records.zip", archive + bytes(fake) * 2900)
# A stored entry with one byte changed: its checksum no longer matches.
stored = bytearray(zip_of([("main.ini", b"[Main]\r\nName=Stored\r\n", zipfile.ZIP_STORED)]))
stored[30 + len("main.ini") + 3] ^= 1
put("skinzip", "found-stored-entry-changed-byte.zip", bytes(stored))
