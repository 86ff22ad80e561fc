#!/usr/bin/env python3
"""Writes client/startup-order.txt: the client's own functions that run from its start to its first
painted window, one linker symbol per line. The link lays them side by side at the front of the
program's code (see client/CMakeLists.txt), so that the start reads a few pages of code instead of
nearly every page of the program.

    tools/startup-order.py [client program]    (default: build-release/bin/halvenor)

Needs valgrind (Debian package "valgrind"). The client runs once under callgrind with a fresh
profile, as a new user starts it, and quits by itself after its first window
(HALVENOR_QUIT_AFTER_START). Run it again after large changes to the start; a list that has gone
stale only costs memory, never correctness.
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def executed_functions(callgrind_out, program):
    """The functions callgrind saw run inside program itself, by their linker names."""
    seen, names, obj = set(), [], None
    files = {}
    with open(callgrind_out, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("ob="):
                obj = line[3:].strip()
            elif line.startswith("fn="):
                name = line[3:].strip()
                # Recursion levels are marked "'2"; addresses stand for code without a symbol.
                if obj != program or "'" in name or name.startswith("0x") or name.startswith("("):
                    continue
                if name not in seen:
                    seen.add(name)
                    names.append(name)
    return names


def main():
    program = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-release/bin/halvenor"))
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed: apt-get install valgrind")
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "callgrind.out")
        # A profile folder given with its trailing slash is used where it is.
        profile = os.path.join(work, "profile") + "/"
        os.makedirs(profile + "Config")
        env = dict(os.environ, HOME=os.path.join(work, "home"), QT_QPA_PLATFORM="offscreen",
                   HALVENOR_QUIT_AFTER_START="1", XDG_DATA_HOME=os.path.join(work, "share"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--compress-strings=no",
                        "--compress-pos=no", "--demangle=no", program, "-cfg_" + profile],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        names = executed_functions(out, program)
    if not names:
        sys.exit("no function of %s was seen running" % program)
    target = os.path.join(ROOT, "client", "startup-order.txt")
    with open(target, "w", encoding="utf-8") as f:
        # Every function listed runs at the start, so their order among themselves costs nothing;
        # sorted, a fresh list differs from the last one only by the functions that came or went.
        f.write("\n".join(sorted(names)) + "\n")
    print("%d functions written to %s" % (len(names), os.path.relpath(target, ROOT)))


if __name__ == "__main__":
    main()
