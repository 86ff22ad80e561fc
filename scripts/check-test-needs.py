#!/usr/bin/env python3
"""Lists every test program that can run before what it loads from the program folder is built.

A test program built alone (`cmake --build <dir> --target shell`) must run as it does after a
full build: what it loads at run time is among what building it builds. A test program that links
the client reaches everything the client loads from the program folder: the shim libraries (the
start-up binds one), the programs it starts (the notifiers and the viewers), the multimedia
module and the shipped data. The start-up tests start the client itself.

Reads the build tree's ninja graph (`ninja -t inputs`, which follows every dependency), so it
sees exactly what building a test program builds. Prints one line per missing piece and exits 1
when there is any; exits 0 and prints a summary otherwise.
"""
import argparse
import re
import subprocess
import sys

# What the client loads or starts from the program folder (bin/ of the build tree), by the files
# the build makes; the data by the step that copies it there.
CLIENT_RUNTIME = [
    'bin/sysshim_xp.so',
    'bin/sysshim_2k.so',
    'bin/halvenor-notify',
    'bin/halvenor-transfer-notify',
    'bin/halvenor-image-viewer',
    'bin/halvenor-history-viewer',
    'bin/libhv_multimedia.so',
    'halvenor_data',
]
# Test programs that start a program of their own besides.
OWN_RUNTIME = {
    'mainform': ['bin/halvenor'],
    # The package tests package the whole program folder, with the desktop's files and the module
    # that names the libraries loaded on first use.
    'packaging': ['bin/halvenor', 'packaging/halvenor_package_files', 'packaging/libhalvenor_loaded_libraries.so'],
}
# The client's top library: a test program whose inputs hold it links the client.
CLIENT_MARKS = ('bin/libhv_mainform.so', 'client/mainform/libhv_mainform.a')


def ninja(build, *args):
    return subprocess.run(['ninja', '-C', build, *args], check=True, capture_output=True, text=True).stdout


def test_programs(build):
    programs = []
    for line in ninja(build, '-t', 'targets', 'all').splitlines():
        m = re.match(r'^tests/([A-Za-z0-9_]+): CXX_EXECUTABLE_LINKER', line)
        if m:
            programs.append(m.group(1))
    return sorted(set(programs))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', required=True, help='the build tree (configured with Ninja)')
    args = parser.parse_args()
    missing = []
    programs = test_programs(args.build)
    for program in programs:
        inputs = set(ninja(args.build, '-t', 'inputs', 'tests/' + program).split())
        needs = list(OWN_RUNTIME.get(program, []))
        if any(mark in inputs for mark in CLIENT_MARKS):
            needs += CLIENT_RUNTIME
        for need in needs:
            if need not in inputs:
                missing.append(f'{program}: runs before {need} is built')
    for line in missing:
        print(line)
    if missing:
        return 1
    print(f'Every test program builds what it loads: {len(programs)} programs.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
