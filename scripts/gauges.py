#!/usr/bin/env python3
"""Three gauges of how tightly the client's folders hang together, read from the source tree.

(a) PartLinks reach: the client's source files (client/**/*.cpp) whose includes reach
    client/parts/PartLinks.h (the form's wiring, hvPartSet), directly or through other headers. Each of them is compiled again
    when that header changes. Include lines name headers by their path from the top of the tree
    (the tree's one include folder); a name that is not found there is looked for beside the
    including file, and a system header (<...>) is never followed. Files the build generates
    (moc output, the unity batches) are not counted: they follow the sources they are made from.
    Bound: 60. Beside it, not bounded, the files reaching client/parts/Links.h: the parts' accessors,
    declared out of line on incomplete classes, so that header changes only when a part or an
    interface is added, never when the wiring changes.

(b) MainFormLinks() calls: the places in client/ (code, not comments or string literals) that
    call MainFormLinks() by that name, leaving out its own declaration and definition
    (client/parts/MainForm.h, client/parts/MainForm.cpp) and the accessors' (client/parts/Links.cpp).
    Each is code outside the parts reaching the program's one main form instead of being handed
    its links. The reaches through hvLinks::MainForm() or OfMainForm() are the same thing spelt
    otherwise; they are printed beside the figure, not bounded. Bound: 40.

(c) Cross-folder part reaches: the pairs (file, part class) where a client file (a .cpp or .h
    under client/) of folder A names a concrete part class defined in folder B != A. A folder is a library's folder: the
    longest folder of scripts/floors.txt holding the file (so client/chat/files is not
    client/chat). The concrete part classes are the classes named "<Something>Part" that a
    header under client/ defines (class or struct with a body). A file names one where its code
    (not comments or string literals) holds the class's name as a word or calls its accessor
    (the name with a lower-case first letter followed by "(", e.g. chatPart()). The accessors'
    own declarations and bodies and the wiring (LINK_MECHANISM) name every part by construction
    and are not counted (they added 19 pairs to the base figure). A file naming a
    part many times counts once per part. The roof (client/mainform, client/main.cpp) and
    client/parts count like any folder; the output says how many pairs are theirs. Bound: half of
    BASE_CROSS_FOLDER, the main line's figure when this gauge was set.

It also checks that every path in the table "Where each subsystem lives" of docs/ARCHITECTURE.md
exists and names each one that does not. The exit status is 1 when a figure is above its bound or
a path of the table is missing, so that none of them drifts unseen; 0 otherwise.
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PART_LINKS = "client/parts/PartLinks.h"
ACCESSORS = "client/parts/Links.h"
LINK_MECHANISM = {PART_LINKS, ACCESSORS, "client/parts/Links.cpp"}
BOUND_PART_LINKS = 60
BOUND_MAIN_FORM_LINKS = 40
# The cross-folder figure of the main line when the gauge was set (its commit 10163b6d).
BASE_CROSS_FOLDER = 239
MAP = "docs/ARCHITECTURE.md"
MAP_TABLE_HEADING = "## Where each subsystem lives"

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def client_files():
    files = []
    for folder, _, names in os.walk(os.path.join(ROOT, "client")):
        for name in names:
            if name.endswith((".cpp", ".h")):
                files.append(os.path.relpath(os.path.join(folder, name), ROOT))
    return sorted(files)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        return f.read()


# A comment, a raw string literal, a string literal or a character literal, whichever starts first.
LEXEME = re.compile(
    r"//[^\n]*"
    r"|/\*.*?(?:\*/|\Z)"
    r'|(?<![\w])R"([^(\s]*)\(.*?\)\1"'
    r'|"(?:[^"\\\n]|\\.)*"'
    r"|'(?:[^'\\\n]|\\.)*'",
    re.S,
)


def code_only(text):
    """The text with comments and string and character literals blanked (raw strings included)."""
    return LEXEME.sub(lambda m: " " if m.group(0)[0] == "/" else '""', text)


def resolve(include, including):
    for candidate in (include, os.path.join(os.path.dirname(including), include)):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def reaches_part_links(sources, texts, target=PART_LINKS):
    includes = {}

    def includes_of(path):
        if path not in includes:
            text = texts[path] if path in texts else read(path)
            # A commented-out include does not count.
            found = (resolve(name, path) for name in INCLUDE.findall(strip_comments(text)))
            includes[path] = {p for p in found if p}
        return includes[path]

    memo = {}

    def reaches(path, stack):
        if path == target:
            return True
        if path in memo:
            return memo[path]
        if path in stack:
            return False
        stack.add(path)
        result = any(reaches(p, stack) for p in includes_of(path))
        stack.discard(path)
        memo[path] = result
        return result

    return [s for s in sources if reaches(s, set())]


def strip_comments(text):
    """Comments removed, string literals kept (an include's name is one)."""
    return re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)


def floor_folders():
    folders = []
    with open(os.path.join(ROOT, "scripts/floors.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if ":" in line:
                folders.extend(line.split(":", 1)[1].split())
    return sorted(folders, key=len, reverse=True)


def folder_of(path, folders):
    for folder in folders:
        if path.startswith(folder + "/"):
            return folder
    return os.path.dirname(path)


PART_CLASS = re.compile(r"\b(?:class|struct)\s+(\w+Part)\b(?:\s+final)?\s*(?::[^;{]*)?\{")


def part_classes(codes, folders):
    defined = {}
    for path, code in codes.items():
        if path.endswith(".h"):
            for name in PART_CLASS.findall(code):
                defined[name] = folder_of(path, folders)
    return defined


def cross_folder_reaches(codes, folders):
    parts = part_classes(codes, folders)
    accessors = {name[0].lower() + name[1:]: name for name in parts}
    names = re.compile(r"\b(%s)\b(\s*\()?" % "|".join(sorted(list(parts) + list(accessors), key=len, reverse=True)))
    pairs = []
    for path, code in codes.items():
        if path in LINK_MECHANISM:
            continue
        here = folder_of(path, folders)
        named = set()
        for word, call in names.findall(code):
            if word in parts:
                named.add(word)
            elif call:
                named.add(accessors[word])
        pairs.extend((path, name) for name in sorted(named) if parts[name] != here)
    return pairs


MAIN_FORM_LINKS = re.compile(r"(?<![\w:.>])MainFormLinks\s*\(\s*\)")
TIER_MAIN_FORM = re.compile(r"\b\w+::(?:MainForm|OfMainForm)\s*\(\s*\)")
MAIN_FORM_LINKS_OWN = {"client/parts/MainForm.h", "client/parts/MainForm.cpp", "client/parts/Links.cpp"}


def map_paths():
    """The paths named in the map's table of subsystems (between backquotes)."""
    text = read(MAP)
    start = text.find(MAP_TABLE_HEADING)
    if start < 0:
        return None
    end = text.find("\n## ", start + len(MAP_TABLE_HEADING))
    table = text[start:end if end > 0 else len(text)]
    paths = []
    for row in table.splitlines():
        if not row.startswith("|"):
            continue
        for item in re.findall(r"`([^`]+)`", row):
            if "/" in item and " " not in item:
                paths.append(item)
    return paths


def main():
    files = client_files()
    texts = {p: read(p) for p in files}
    codes = {p: code_only(t) for p, t in texts.items()}
    folders = floor_folders()

    sources = [p for p in files if p.endswith(".cpp")]
    reaching = reaches_part_links(sources, texts)
    over = []
    if len(reaching) > BOUND_PART_LINKS:
        over.append("(a)")
    print(f"(a) client source files whose includes reach {PART_LINKS}: {len(reaching)} of {len(sources)} "
          f"(bound <= {BOUND_PART_LINKS}); beside it {len(reaches_part_links(sources, texts, ACCESSORS))} reach "
          f"{ACCESSORS}, the accessors, not bounded")

    calls = tier_calls = 0
    for path, code in codes.items():
        if path in MAIN_FORM_LINKS_OWN:
            continue
        calls += len(MAIN_FORM_LINKS.findall(code))
        tier_calls += len(TIER_MAIN_FORM.findall(code))
    if calls > BOUND_MAIN_FORM_LINKS:
        over.append("(b)")
    print(f"(b) places calling MainFormLinks() in client/: {calls} (bound <= {BOUND_MAIN_FORM_LINKS}); "
          f"beside them {tier_calls} through hvLinks::MainForm() or OfMainForm(), not bounded")

    pairs = cross_folder_reaches(codes, folders)
    if len(pairs) > BASE_CROSS_FOLDER // 2:
        over.append("(c)")
    roof = sum(1 for p, _ in pairs if folder_of(p, folders) in ("client/mainform", "client"))
    links = sum(1 for p, _ in pairs if folder_of(p, folders) == "client/parts")
    print(f"(c) cross-folder reaches of concrete parts (file, part class): {len(pairs)} "
          f"(bound <= {BASE_CROSS_FOLDER // 2}, half of {BASE_CROSS_FOLDER}); "
          f"{roof} of them from the roof, {links} from client/parts")

    if "-v" in sys.argv[1:]:
        print("\nFiles of (a):")
        for p in reaching:
            print("  " + p)
        print("\nPairs of (c):")
        for p, name in sorted(pairs):
            print(f"  {p}: {name}")

    for figure in over:
        print(f"{figure} is above its bound")
    paths = map_paths()
    if paths is None:
        print(f'{MAP}: no section "{MAP_TABLE_HEADING[3:]}"')
        return 1
    missing = [p for p in paths if not os.path.exists(os.path.join(ROOT, p.rstrip("/")))]
    for p in missing:
        print(f"{MAP}: the table of subsystems names {p}, which is not in the tree")
    if not missing:
        print(f"The table of subsystems in {MAP}: all {len(paths)} paths exist.")
    return 1 if over or missing else 0


if __name__ == "__main__":
    sys.exit(main())
