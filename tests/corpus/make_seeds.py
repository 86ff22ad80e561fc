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
# A GIF declared as another kind was read as the GIF it is (the reader falls back to the content),
# onto its whole screen, which the size read for the declared kind did not show; and the GIF
# decoder reads a file without its signature when asked for a GIF. The corpus reads every picture
# as every kind.
put("pictures", "found-gif-on-3000x1000-declared-any-kind.gif", gif_on_screen(3000, 1000))
put("pictures", "found-gif-without-signature-on-3000x1000.gif", b"XXXXXX" + gif_on_screen(3000, 1000)[6:])
# Emoticons typed as JPEGs that are GIFs, on a screen of 3,000 x 30 (past an emoticon's bound; the
# reader's own size said 1 x 30) and on one of 10,000 x 10,000.
put("smilies", "found-gifs-declared-jpeg.hvpack",
    pack(["A"], [(0, "wide", 1, gif_on_screen(3000, 30)), (0, "bomb", 1, GIF_BOMB), (0, "fine", 0, GIF_1x1)]))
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


# ---- file transfer streams ----
def w16(text):
    b = text.encode("utf-16-le")
    return struct.pack("<H", len(b) // 2) + b


def data_record(kind, body, claimed=None):
    """A record of the sender's stream: a 3-byte length (the type byte and the body), the type, the body."""
    n = len(body) + 1 if claimed is None else claimed
    return struct.pack("<I", n)[:3] + bytes([kind]) + body


def file_list(entries, count=None):
    raw = struct.pack("<i", len(entries) if count is None else count)
    raw += b"".join(struct.pack("<q", size) + w16(name) for name, size in entries)
    return data_record(1, zlib.compress(raw))


def pattern(n, seed):
    return bytes((i * 7 + seed * 31 + i // 251) % 256 for i in range(n))


def offered(count, total, stream):
    # What the receiver was offered (the offer's count and total as the server passes them on),
    # then what the sender sent on the link.
    return struct.pack("<iq", count, total) + stream


TREE = [("a.txt", 5000), ("sub\\", 0), ("sub\\b.bin", 3000), ("empty", 0)]
TREE_BYTES = pattern(5000, 1) + pattern(3000, 2)
TREE_STREAM = file_list(TREE) + data_record(0, TREE_BYTES[:4000]) + data_record(0, TREE_BYTES[4000:])
put("transferreceive", "seed-tree.bin", offered(4, 8000, TREE_STREAM))
put("transferreceive", "seed-asks-and-padding.bin",
    offered(1, 300, data_record(2, b"") + data_record(100, b"") + file_list([("one.bin", 300)])
            + data_record(100, b"") + data_record(0, pattern(300, 3))))
put("transferreceive", "seed-cut-in-a-block.bin", offered(4, 8000, TREE_STREAM[:len(TREE_STREAM) - 1500]))
put("transferreceive", "seed-cut-in-a-header.bin", offered(4, 8000, TREE_STREAM[:len(file_list(TREE)) + 2]))
put("transferreceive", "seed-block-claims-more.bin",
    offered(1, 300, file_list([("one.bin", 300)]) + data_record(0, pattern(100, 4), claimed=0x7FFFFF)))
put("transferreceive", "seed-block-claims-the-limit.bin",
    offered(1, 300, file_list([("one.bin", 300)]) + data_record(0, pattern(100, 4), claimed=8000101)))
put("transferreceive", "seed-block-claims-just-over-the-limit.bin",
    offered(1, 300, file_list([("one.bin", 300)]) + data_record(0, pattern(100, 4), claimed=8000102)))
put("transferreceive", "seed-block-over-the-offer.bin",
    offered(1, 300, file_list([("one.bin", 300)]) + data_record(0, pattern(400, 5))))
put("transferreceive", "seed-list-claims-more-files.bin",
    offered(2, 300, file_list([("one.bin", 100), ("two.bin", 200)], count=1000) + data_record(0, pattern(300, 6))))
put("transferreceive", "seed-list-sizes-over-the-total.bin",
    offered(2, 300, file_list([("one.bin", 100), ("two.bin", 0x7FFFFFFFFFFFFFFF)]) + data_record(0, pattern(300, 6))))
put("transferreceive", "seed-list-not-zlib.bin", offered(1, 10, data_record(1, b"\x78\x9c" + b"\xff" * 30)))
put("transferreceive", "seed-names-leaving-the-folder.bin",
    offered(3, 30, file_list([("..\\up.txt", 10), ("/abs.txt", 10), ("C:\\drive.txt", 10)]) + data_record(0, pattern(30, 7))))
put("transferreceive", "seed-block-before-the-list.bin", offered(1, 300, data_record(0, pattern(300, 8))))
put("transferreceive", "seed-unknown-record.bin", offered(1, 300, file_list([("one.bin", 300)]) + data_record(9, b"xyz")))
put("transferreceive", "seed-offer-too-large.bin", offered(-1, 300, file_list([("one.bin", 300)])))


# The receiver's records to a sender that offered the three files the corpus test writes:
# a.bin (40,000 bytes), empty.bin (0) and c.bin (70,001). Each record is a length byte, the op
# and what follows it.
def control(op, payload=b"", claimed=None):
    n = len(payload) + 1 if claimed is None else claimed
    return bytes([n, op]) + payload


def resume(flag, index, total, offset):
    return control(10, bytes([flag]) + struct.pack("<iqq", index, total, offset))


put("transfersend", "seed-acks-to-the-end.bin", control(8) + control(7) * 6 + control(5))
put("transfersend", "seed-resume-in-the-last-file.bin", resume(1, 2, 40100, 100) + control(7) * 3)
put("transfersend", "seed-resume-from-the-start.bin", control(7) + resume(0, 0, 0, 0) + control(7) * 2)
put("transfersend", "seed-resume-at-the-empty-file.bin", resume(1, 1, 40000, 0))
put("transfersend", "seed-resume-out-of-range.bin",
    resume(1, 3, 0, 0) + resume(1, -1, 0, 0) + resume(1, 0, 40001, 40001) + resume(1, 2, 2**63 - 1, 2**63 - 1))
put("transfersend", "seed-resume-total-off-by-one.bin", resume(1, 2, 40101, 100) + control(7))
put("transfersend", "seed-resume-too-short.bin", control(10, b"\x01\x00\x00") + control(7))
put("transfersend", "seed-empty-and-unknown-records.bin", b"\x00\x00" + control(200, b"abc") + control(7) + b"\x00")
put("transfersend", "seed-record-claims-more.bin", control(7) + control(7, b"", claimed=200) + b"\x07\x07")


# ---- personal messages (the server's code 31 after the command byte) ----
def packed_text(items):
    return struct.pack("<H", len(items)) + b"".join(w16(i) for i in items)


def a16(data):
    return struct.pack("<H", len(data)) + data


def a8(data):
    return bytes([len(data)]) + data


def attachments(entries, downloaded=None):
    out = bytes([len(entries)]) + b"".join(a8(i) + w8(n) + struct.pack("<i", s) for i, n, s in entries)
    return out + (bytes(downloaded) if downloaded is not None else b"")


def personal(flags, sender, text_stream, picture=b"", files=b"", key=b""):
    return bytes([flags]) + w8(sender) + struct.pack("<d", NOW) + a16(text_stream) + a24(picture) + a16(files) + a8(key)


ID = bytes(range(16))
put("personalmessages", "seed-plain.bin", personal(0, "ann", zlib.compress(packed_text(["hello", "quoted"]))))
put("personalmessages", "seed-picture-and-files.bin",
    personal(0x04, "ann", zlib.compress(packed_text(["see the picture"])),
             picture=struct.pack("<I", 4)[:3] + b"\x01" + JPEG,
             files=attachments([(ID, "notes.txt", 1200), (ID[::-1], "photo.jpg", 90000)], [1, 0]), key=ID))
put("personalmessages", "seed-eleven-files.bin",
    personal(0, "ann", zlib.compress(packed_text(["many"])),
             files=attachments([(ID, "f%d" % i, i) for i in range(11)], [1] * 11)))
put("personalmessages", "seed-files-claim-more.bin",
    personal(0, "ann", zlib.compress(packed_text(["x"])), files=b"\xff" + a8(ID) + w8("only one") + b"\x01\x00"))
put("personalmessages", "seed-picture-past-the-text.bin",
    personal(0x04, "ann", zlib.compress(packed_text(["ab"])), picture=struct.pack("<I", 0xFFFFFF)[:3] + b"\x01" + JPEG[:50]))
put("personalmessages", "seed-picture-field-too-short.bin", personal(0x04, "ann", zlib.compress(packed_text(["ab"])), picture=b"\x01"))
put("personalmessages", "seed-text-bomb.bin", personal(0, "ann", zlib.compress(packed_text(["z" * 30000] * 4))))
put("personalmessages", "seed-text-items-claim-more.bin", personal(0, "ann", zlib.compress(b"\x05\x00\xff\xff" + "ab".encode("utf-16-le"))))
put("personalmessages", "seed-text-not-zlib.bin", personal(0, "ann", b"\x78\x9c\x01\x02\x03"))
put("personalmessages", "seed-cut-short.bin",
    personal(0x04, "ann", zlib.compress(packed_text(["hello"])), picture=b"\0\0\0\x01" + JPEG)[:60])
put("personalmessages", "seed-lengths-claim-more.bin", b"\x00" + b"\xff" + "ann".encode("utf-16-le") + struct.pack("<d", NOW) + b"\xff\xff\x00")


# ---- board replies (the server's code 80 sub 2 after the sub-code) ----
def board_post(flags=0, body="Body", pictures=(), comments=(), comment_count=None, question="", answers=(),
               voted=False, most=1, files=(), files_count=None):
    b = w8("News") + b"\0" + struct.pack("<ii", 1, 7) + bytes([flags]) + struct.pack("<dd", NOW, 10)
    b += w8("ann") + a8(b"\x7f\0\0\x01") + struct.pack("<d", 0) + w8("") + a8(b"") + w8("Title")
    text = body.encode("utf-16-le")
    b += a16(zlib.compress(text) if flags & 0x40 else text)
    b += bytes([len(pictures)]) + struct.pack("<HHH", len(comments), 0, len(comments) if comment_count is None else comment_count)
    if flags & 0x04:
        b += bytes([1 if voted else 0]) + w8(question) + bytes([len(answers), most])
        for text, votes, voters in answers:
            b += w8(text)
            if voted or not flags & 0x20:
                b += struct.pack("<I", votes)[:3]
                if flags & 0x08:
                    b += b"".join(w8(n) + a8(b"\x0a\0\0\x05") for n in voters)
    for pid, thumb in pictures:
        b += a8(pid) + a24(thumb)
    for cid, compressed, author, text, pics in comments:
        t = text.encode("utf-16-le")
        b += struct.pack("<iBd", cid, 1 if compressed else 0, NOW) + w8(author) + a8(b"\x7f\0\0\x01")
        b += struct.pack("<d", 0) + w8("") + a8(b"") + a16(zlib.compress(t) if compressed else t)
        b += bytes([len(pics)]) + b"".join(a8(p) + a24(t) for p, t in pics)
    if flags & 0x80:
        b += bytes([len(files) if files_count is None else files_count])
        b += b"".join(a8(i) + w16(n) + struct.pack("<i", s) for i, n, s in files)
    return b


POLL = [("yes", 3, ["ann", "bob", "cid"]), ("no", 1, ["dan"])]
COMMENTS = [(1, False, "bob", "first", [(ID, JPEG[:30])]), (2, True, "cid", "second " * 20, [])]
put("boardreplies", "seed-post.bin", board_post())
put("boardreplies", "seed-everything.bin",
    board_post(flags=0x04 | 0x08 | 0x40 | 0x80, body="compressed " * 50, pictures=[(ID, JPEG)], comments=COMMENTS,
               question="Which?", answers=POLL, voted=True, files=[(ID, "a.txt", 12), (ID[::-1], "b.bin", 9000)]))
put("boardreplies", "seed-hidden-results.bin", board_post(flags=0x04 | 0x20, question="Q", answers=POLL))
put("boardreplies", "seed-poll-of-255-answers.bin",
    board_post(flags=0x04, question="Q", answers=[("a%d" % i, i, []) for i in range(255)], comments=COMMENTS))
put("boardreplies", "seed-voters-claim-more.bin",
    board_post(flags=0x04 | 0x08, question="Q", answers=[("yes", 0xFFFFFF, ["ann"])], voted=True))
put("boardreplies", "seed-counts-claim-more.bin",
    board_post(flags=0x80, comments=COMMENTS[:1], comment_count=65535, files=[(ID, "a.txt", 1)], files_count=255)
    + b"\xff")
put("boardreplies", "seed-body-bomb.bin", board_post(flags=0x40, body="\0" * 200000))
put("boardreplies", "seed-body-not-zlib.bin", board_post(flags=0x40)[:-30] + b"\x78\x9c\x01")
put("boardreplies", "seed-cut-short.bin", board_post(flags=0x04 | 0x80, question="Q", answers=POLL, comments=COMMENTS,
                                                   files=[(ID, "a.txt", 1)])[:150])
