#!/usr/bin/env python3
"""A Wayland connection proxy for the headless screen-sharing test.

The wlroots screen-cast back end of the desktop portal (0.7) starts a cast only when the
compositor's screen copy names a GPU buffer format for each frame; a compositor that renders
without a GPU names only its shared-memory format, and the back end then gives up before any
frame. This proxy stands between that back end and the compositor and adds, to each screen-copy
frame that lacks one, a GPU format of the frame's own size just before "buffer_done". The back end
then offers both kinds of buffer to the stream; a consumer that takes memory buffers gets
shared-memory frames, copied by the compositor as usual.

    screencopy-format-proxy.py <listen socket path> <compositor socket path>

Everything else passes through unchanged, file descriptors included.
"""
import array
import os
import selectors
import socket
import struct
import sys

WL_DISPLAY = 1
DRM_FORMAT_XRGB8888 = 0x34325258
SCREENCOPY_MANAGER = b"zwlr_screencopy_manager_v1"
MAX_FDS = 28


def recv(sock):
    fds = array.array("i")
    data, ancdata, _, _ = sock.recvmsg(65536, socket.CMSG_SPACE(MAX_FDS * fds.itemsize))
    for level, kind, payload in ancdata:
        if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
            fds.frombytes(payload[: len(payload) - (len(payload) % fds.itemsize)])
    return data, list(fds)


def send(sock, data, fds):
    anc = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
    sent = 0
    while sent < len(data) or anc:
        n = sock.sendmsg([data[sent:]], anc)
        anc = []
        sent += n
    for fd in fds:
        os.close(fd)


def wl_string(body, offset):
    (length,) = struct.unpack_from("<I", body, offset)
    text = body[offset + 4 : offset + 4 + length - 1] if length else b""
    return text, offset + 4 + ((length + 3) & ~3)


class Connection:
    def __init__(self, client, server):
        self.client, self.server = client, server
        self.registries = set()
        self.globals = {}  # registry global name -> interface
        self.managers = set()
        self.frames = {}  # frame id -> [width, height, gpu format seen]
        self.pending = {client: b"", server: b""}

    def messages(self, sock, data):
        buf = self.pending[sock] + data
        out = []
        while len(buf) >= 8:
            obj, word = struct.unpack_from("<II", buf, 0)
            size = word >> 16
            if size < 8 or len(buf) < size:
                break
            out.append((obj, word & 0xFFFF, buf[:size]))
            buf = buf[size:]
        self.pending[sock] = buf
        return out

    def from_client(self, data, fds):
        for obj, opcode, msg in self.messages(self.client, data):
            body = msg[8:]
            if obj == WL_DISPLAY and opcode == 1:
                self.registries.add(struct.unpack_from("<I", body)[0])
            elif obj in self.registries and opcode == 0:
                name = struct.unpack_from("<I", body)[0]
                interface, at = wl_string(body, 4)
                new_id = struct.unpack_from("<I", body, at + 4)[0]
                if interface == SCREENCOPY_MANAGER:
                    self.managers.add(new_id)
            elif obj in self.managers and opcode in (0, 1):
                self.frames[struct.unpack_from("<I", body)[0]] = [0, 0, False]
        send(self.server, data, fds)

    def from_server(self, data, fds):
        out = b""
        for obj, opcode, msg in self.messages(self.server, data):
            frame = self.frames.get(obj)
            if obj == WL_DISPLAY and opcode == 1:
                gone = struct.unpack_from("<I", msg, 8)[0]
                self.frames.pop(gone, None)
                self.managers.discard(gone)
                self.registries.discard(gone)
            elif frame is not None and opcode == 0:
                frame[0], frame[1] = struct.unpack_from("<II", msg, 12)
            elif frame is not None and opcode == 5:
                frame[2] = True
            elif frame is not None and opcode == 6 and not frame[2] and frame[0] and frame[1]:
                out += struct.pack("<IIIII", obj, (20 << 16) | 5, DRM_FORMAT_XRGB8888, frame[0], frame[1])
                frame[2] = True
            out += msg
        send(self.client, out, fds)


def main():
    listen_path, compositor_path = sys.argv[1], sys.argv[2]
    try:
        os.unlink(listen_path)
    except FileNotFoundError:
        pass
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(listen_path)
    listener.listen(16)
    sel = selectors.DefaultSelector()
    sel.register(listener, selectors.EVENT_READ, None)
    print("listening", flush=True)
    while True:
        for key, _ in sel.select():
            if key.data is None:
                client, _ = listener.accept()
                server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                try:
                    server.connect(compositor_path)
                except OSError:
                    client.close()
                    continue
                c = Connection(client, server)
                sel.register(client, selectors.EVENT_READ, (c, True))
                sel.register(server, selectors.EVENT_READ, (c, False))
                continue
            c, is_client = key.data
            sock = c.client if is_client else c.server
            try:
                data, fds = recv(sock)
            except OSError:
                data, fds = b"", []
            if not data:
                for s in (c.client, c.server):
                    try:
                        sel.unregister(s)
                    except (KeyError, ValueError):
                        pass
                    s.close()
                continue
            try:
                (c.from_client if is_client else c.from_server)(data, fds)
            except OSError:
                pass


if __name__ == "__main__":
    main()
