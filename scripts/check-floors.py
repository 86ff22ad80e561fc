#!/usr/bin/env python3
"""Lists every place where the code reaches a floor above its own.

The program is built in floors (docs/ARCHITECTURE.md draws them): a folder may use what lies on
its own floor or below, never what lies above. This script reads the floors from
scripts/floors.txt and checks two things:

  * the link lines: each library named by `halvenor_library(<name> LIBS ...)` or
    `target_link_libraries(<name> ...)` in a folder's CMakeLists.txt links only libraries of
    its own floor or below, and no link group (`LINK_GROUP`) ties libraries together;
  * the include lines: each source file includes (by its path from the top of the tree) only
    headers of its own floor or below.

With --build DIR it also reads the built libraries (nm; static or shared) and lists any symbol a library
takes from a library that it does not link, directly or through the libraries it links: the
linker's view of the same rule.

Prints one line per climb and exits 1 when there is any; exits 0 and prints a summary otherwise.
"""
import argparse
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_floors(path):
    """floors.txt: one floor a line, bottom first: `<floor name>: <folder> <folder> ...`.
    Folders on one line share a floor (they may use each other only where a second line orders
    them). Returns [(name, [folders])]."""
    floors = []
    with open(path, encoding='utf-8') as f:
        for raw in f:
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            name, _, rest = line.partition(':')
            floors.append((name.strip(), rest.split()))
    return floors


class Floors:
    def __init__(self, floors):
        self.level = {}
        self.name = {}
        for i, (name, folders) in enumerate(floors):
            for d in folders:
                self.level[d.rstrip('/')] = i
                self.name[d.rstrip('/')] = name

    def folder_of(self, path):
        """The deepest listed folder that holds path (a path from the top of the tree)."""
        parts = path.split('/')
        for n in range(len(parts), 0, -1):
            cand = '/'.join(parts[:n])
            if cand in self.level:
                return cand
        return None


LIB_RE = re.compile(r'halvenor_library\(\s*(\S+)\s+LIBS\s+([^)]*)\)', re.S)
LINK_RE = re.compile(r'target_link_libraries\(\s*(\S+)\s+(?:PUBLIC|PRIVATE|INTERFACE)?\s*([^)]*)\)', re.S)
ADD_LIB_RE = re.compile(r'(?:halvenor_library|add_library)\(\s*([A-Za-z0-9_]+)')
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def cmake_files():
    for root, dirs, files in os.walk(TOP):
        rel = os.path.relpath(root, TOP)
        if rel.startswith(('build', '.git', 'tests', 'bench')) or '/build' in rel:
            dirs[:] = []
            continue
        if 'CMakeLists.txt' in files:
            yield os.path.join(root, 'CMakeLists.txt')


def strip_comments(text):
    return '\n'.join(l.split('#', 1)[0] for l in text.splitlines())


def libraries(fl):
    """{library name: folder} for every library defined in a listed folder, and the link lines."""
    owner = {}
    links = {}
    groups = []
    for path in cmake_files():
        folder = os.path.relpath(os.path.dirname(path), TOP)
        if folder not in fl.level:
            continue
        text = strip_comments(open(path, encoding='utf-8').read())
        for m in ADD_LIB_RE.finditer(text):
            owner[m.group(1)] = folder
        for m in LIB_RE.finditer(text):
            links.setdefault(m.group(1), set()).update(m.group(2).split())
        for m in LINK_RE.finditer(text):
            links.setdefault(m.group(1), set()).update(
                w for w in m.group(2).split() if w not in ('PUBLIC', 'PRIVATE', 'INTERFACE'))
        if 'LINK_GROUP' in text:
            groups.append(os.path.relpath(path, TOP))
    return owner, links, groups


def link_climbs(fl, owner, links):
    out = []
    for lib, deps in sorted(links.items()):
        if lib not in owner:
            continue
        here = fl.level[owner[lib]]
        for d in sorted(deps):
            if d in owner and fl.level[owner[d]] > here:
                out.append(f'link: {lib} ({fl.name[owner[lib]]}) links {d} ({fl.name[owner[d]]})')
    return out


def source_files(fl):
    for folder in fl.level:
        base = os.path.join(TOP, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if name.endswith(('.cpp', '.h')):
                yield f'{folder}/{name}'


def include_climbs(fl):
    out = []
    for path in source_files(fl):
        here_folder = fl.folder_of(path)
        here = fl.level[here_folder]
        text = open(os.path.join(TOP, path), encoding='utf-8', errors='replace').read()
        for inc in INCLUDE_RE.findall(text):
            target = fl.folder_of(inc)
            if target is None or not os.path.exists(os.path.join(TOP, inc)):
                continue
            if fl.level[target] > here:
                out.append(f'include: {path} ({fl.name[here_folder]}) includes {inc} ({fl.name[target]})')
    return out


def closure(lib, links, owner):
    seen, todo = set(), [lib]
    while todo:
        l = todo.pop()
        for d in links.get(l, ()):
            if d in owner and d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def nm_symbols(archive, defined):
    # A shared library is read through its dynamic symbol table: what it exports and what it needs.
    dynamic = ['-D'] if archive.endswith('.so') else []
    args = ['nm', '-C', *dynamic, '--defined-only' if defined else '-u', archive]
    res = subprocess.run(args, capture_output=True, text=True)
    out = set()
    for line in res.stdout.splitlines():
        if not line or line.endswith(':'):
            continue
        fields = line.split(None, 2)
        if defined:
            if len(fields) == 3 and fields[1] in 'TWDBRVuiT' and fields[1] not in 'wvU':
                out.add(fields[2])
        else:
            out.add(line.split(None, 1)[-1].strip())
    return out


def symbol_climbs(fl, owner, links, build):
    archives = {}
    for lib, folder in owner.items():
        # Static in an ordinary build, shared in the program folder where the build asks for it.
        for a in (os.path.join(build, folder, f'lib{lib}.a'), os.path.join(build, 'bin', f'lib{lib}.so')):
            if os.path.exists(a):
                archives[lib] = a
                break
    if not archives:
        return [f'symbol: no built library of the floors in {build}']
    defined = {lib: nm_symbols(a, True) for lib, a in archives.items()}
    out = []
    for lib, a in sorted(archives.items()):
        reach = closure(lib, links, owner) | {lib}
        missing = nm_symbols(a, False) - defined[lib]
        for other, syms in sorted(defined.items()):
            if other in reach:
                continue
            hit = sorted(missing & syms)
            if hit:
                out.append(f'symbol: {lib} uses {len(hit)} symbol(s) of {other}, which it does not link: '
                           + ', '.join(hit[:4]) + (' ...' if len(hit) > 4 else ''))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--build', help='a build folder whose libraries to read as well')
    ap.add_argument('--floors', default=os.path.join(TOP, 'scripts', 'floors.txt'))
    args = ap.parse_args()
    fl = Floors(read_floors(args.floors))
    owner, links, groups = libraries(fl)
    problems = [f'link group: {g} ties libraries together' for g in groups]
    problems += link_climbs(fl, owner, links)
    problems += include_climbs(fl)
    if args.build:
        problems += symbol_climbs(fl, owner, links, args.build)
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} climb(s) above a floor.', file=sys.stderr)
        return 1
    print(f'No climbs: {len(owner)} libraries on {len(read_floors(args.floors))} floors.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
