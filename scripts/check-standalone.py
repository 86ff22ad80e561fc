#!/usr/bin/env python3
"""Each source a unity build batches with others compiles on its own.

A batch is one translation unit: a source that uses a header it does not include compiles there
when a source before it in the batch includes that header, and fails in a build without batches.
This check takes each batch's compile command from the build tree's compile_commands.json and
runs it for each source of the batch alone, checking its syntax only (no code is made), with the
same flags and precompiled header. The first source of a batch has nothing before it and is
skipped.

    python3 scripts/check-standalone.py --build build-test [--under tests bench] [--jobs N]
                                        [--changed-since REV]

--under limits the check to the sources under those folders of the tree (all when not given).
--changed-since limits it further to the sources changed since that revision: a source is checked
once when it is written or changed, which is when a missing include enters, and the run stays
short (every source of tests/ and bench/ is some 50 CPU-minutes).
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

# Options of a compile command that name its output or dependency files: dropped, with their
# argument where they take one.
WITH_ARGUMENT = {"-o", "-MF", "-MT", "-MQ", "-c"}
ALONE = {"-MD", "-MMD"}


def batches(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    for entry in entries:
        unity = entry["file"]
        if "/Unity/unity_" not in unity.replace(os.sep, "/"):
            continue
        with open(unity, encoding="utf-8") as f:
            sources = re.findall(r'^#include "([^"]+)"', f.read(), re.M)
        args = entry.get("arguments") or shlex.split(entry["command"])
        kept = []
        skip = False
        for a in args:
            if skip:
                skip = False
                continue
            if a in WITH_ARGUMENT:
                skip = True
                continue
            if a in ALONE or a == unity:
                continue
            kept.append(a)
        yield entry["directory"], kept, sources


def check(job):
    directory, args, source = job
    r = subprocess.run(args + ["-fsyntax-only", source], cwd=directory, capture_output=True, text=True)
    return source, r.returncode, r.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="a build tree configured with HALVENOR_UNITY=ON")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--under", nargs="*", default=[], help="folders of the tree whose sources are checked")
    parser.add_argument("--changed-since", default="", help="check only the sources changed since this revision")
    options = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = [os.path.join(root, u.strip("/")) + os.sep for u in options.under]
    changed = None
    if options.changed_since:
        names = subprocess.run(["git", "diff", "--name-only", options.changed_since, "HEAD"], cwd=root,
                               capture_output=True, text=True, check=True).stdout.split()
        changed = {os.path.join(root, n) for n in names}
    jobs = []
    for directory, args, sources in batches(options.build):
        jobs += [(directory, args, s) for s in sources[1:]
                 if (not folders or any(s.startswith(f) for f in folders)) and (changed is None or s in changed)]
    started = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for source, code, errors in pool.map(check, jobs):
            if code != 0:
                failed.append(source)
                print(errors, end="")
    seconds = time.monotonic() - started
    if failed:
        print("These sources do not compile on their own (a unity build hid it): include what they use.")
        for source in failed:
            print("  " + os.path.relpath(source))
        return 1
    print(f"{len(jobs)} batched sources compile on their own ({seconds:.0f} s).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
