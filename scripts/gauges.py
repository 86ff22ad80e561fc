#!/usr/bin/env python3
"""Three gauges of how tightly the client's folders hang together, read from the source tree.

(a) Rebuild reach: for the headers a wiring change edits, the files a change to each one compiles
    again. The headers are client/parts/Links.h (the accessors), client/parts/PartLinks.h (the
    wiring, hvPartSet), each part header (the header defining a class Links.h hands out as a part,
    e.g. client/chat/ChatPart.h) and each interface header (the header defining a class Links.h
    hands out as an interface, e.g. client/shell/Skin.h or client/parts/ChatLines.h); a new
    accessor brings its header in by itself. A header's figure is the number of the tree's sources
    (every .cpp outside the build folders: the client, the programs beside it, the tests and the
    benchmarks) whose includes reach it, directly or through other headers. Include lines name
    headers by their path from the top of the tree (the tree's one include folder); a name that is
    not found there is looked for beside the including file, and a system header (<...>) is never
    followed. Files the build generates (moc output, the unity batches) are not counted: they follow
    the sources they are made from. Each header has its own bound (REACH_BOUNDS): its figure when
    the gauge was set, after the includes that used nothing of it were dropped, to be lowered as
    each cut lands; a header with no bound of its own fails the gauge, with its figure printed,
    until one is set.

(b) Finding the main form's links: the ways of finding the program's main form's links (every
    free function or static member declared under client/ that returns hvLinks& or hvLinks* and
    takes nothing, whatever it is called; a new spelling counts by itself), and the places in
    client/ (code, not comments or string literals) that call any of them, leaving out their own
    declarations and definitions. Each call is code outside the parts reaching the program's one
    main form instead of being handed its links. Bounds: one way (BOUND_MAIN_FORM_WAYS) and
    BOUND_MAIN_FORM_CALLS calls in all.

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
exists and names each one that does not. The exit status is 1 when a figure is above its bound, a
header of (a) has no bound or a path of the table is missing, so that none of them drifts unseen;
0 otherwise. "-v" lists the files behind each figure.
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PART_LINKS = "client/parts/PartLinks.h"
ACCESSORS = "client/parts/Links.h"
LINK_MECHANISM = {PART_LINKS, ACCESSORS, "client/parts/Links.cpp"}
# (a): each header's bound: the number of sources reaching it when the gauge was set (2026-12-18),
# after the includes that used nothing of a header were dropped; beside it the main line's figure
# before, where that brought it down. The others come down as the interfaces are narrowed and the
# main form's header stops holding the wiring. The figures are in docs/ARCHITECTURE.md too.
REACH_BOUNDS = {
    "client/parts/Links.h": 278,  # 336 before the files handed links reached a few interfaces through their own headers and the windows made for the main form were handed its links
    "client/parts/PartLinks.h": 3,  # 179 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/parts/FormFacts.h": 231,  # 229 before two tests of windows on the fake part set reached it through the fakes
    "client/parts/MainWindowShell.h": 43,  # 45 before the includes that used nothing of it went
    "client/parts/MainMenus.h": 43,
    "client/parts/ServerLink.h": 222,  # 226 before the interfaces were cut by their callers and the test form held its parts by pointer; more since by the tests of windows on the fake part set
    "client/parts/ChatLines.h": 133,  # 161 before the interfaces were cut by their callers and the test form held its parts by pointer; more since by the tests of windows on the fake part set
    "client/parts/ChatInput.h": 55,  # cut out of the chat lines' interface
    "client/parts/ChatSurface.h": 86,  # cut out of the chat lines' interface
    "client/parts/LanguageHost.h": 3,
    "client/parts/LanguageTexts.h": 148,  # 150 before the interfaces were cut by their callers and the test form held its parts by pointer; more since by the tests of windows on the fake part set
    "client/parts/AdminTabs.h": 15,
    "client/parts/TransferWindow.h": 20,
    "client/parts/ChatRendering.h": 52,  # 53 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/parts/PluginEvents.h": 24,
    "client/parts/ServerCommandHandler.h": 11,
    "client/parts/ShellSurface.h": 160,  # one more than when set: a test of a window on the fake part set reaches it through the fakes
    "client/shell/Sounds.h": 20,  # 21 before the includes that used nothing of it went
    "client/protocol/Session.h": 111,  # 150 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/protocol/Connection.h": 163,  # 202 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/shell/Skin.h": 60,  # 61 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/parts/OwnAccount.h": 10,
    "client/parts/UserListOptions.h": 74,  # one more than when set: a test of a window on the fake part set reaches it through the fakes
    "client/parts/AccountPanels.h": 57,  # 52 before the fake part set had a fake of it, which its tests reach
    "client/parts/MessageWindows.h": 41,  # 42 before the interfaces were cut by their callers and the test form held its parts by pointer; 40 until the burst tests changed account through the part
    "client/parts/CompanionPrograms.h": 21,
    "client/parts/MediaLines.h": 67,
    "platform/WindowMessages.h": 217,
    "client/mainform/FoundationPart.h": 137,
    "client/protocol/ConnectionPart.h": 145,  # 184 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/protocol/SessionPart.h": 88,  # 128 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/language/LanguagePart.h": 113,  # 120 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/shell/ShellSettingsPart.h": 104,  # 106 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/shell/ShellSkinPart.h": 50,
    "client/shell/ShellTrayPart.h": 20,
    "client/shell/ShellSoundPart.h": 9,
    "client/accounts/LoginPart.h": 18,
    "client/accounts/AccountsPart.h": 6,
    "client/transfer/TransferPart.h": 12,
    "client/contacts/ContactsPart.h": 37,
    "client/chat/ChatPart.h": 39,  # 40 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/extensions/ExtensionsPart.h": 17,
    "client/messages/MessagesPart.h": 19,  # 20 before the interfaces were cut by their callers and the test form held its parts by pointer; 18 until the burst tests changed account through the part
    "client/media/MediaPart.h": 30,
    "client/admin/AdminPart.h": 9,
    "client/mainform/ShellWindowPart.h": 28,  # 29 before the interfaces were cut by their callers and the test form held its parts by pointer
    "client/mainform/ShellMenuPart.h": 33,
}
BOUND_MAIN_FORM_WAYS = 1
# 152 calls when every spelling became hvLinks::OfMainForm(); 123 once the settings dialog asked
# once a method instead of once a use; 125 with the screen cast's two; 101 once the 25 windows made
# for the main form were handed its links by their globals' maker (FORM_GLOBAL_OF_MAIN_FORM).
BOUND_MAIN_FORM_CALLS = 101
# The cross-folder figure of the main line when the gauge was set (its commit 10163b6d).
BASE_CROSS_FOLDER = 239
MAP = "docs/ARCHITECTURE.md"
MAP_TABLE_HEADING = "## Where each subsystem lives"
# Folders that hold no source of the tree: the build folders and the version control's own.
NOT_SOURCES = ("build", ".git")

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


def tree_sources():
    """Every .cpp of the tree outside the build folders, by its path from the top."""
    files = []
    for folder, dirs, names in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        if rel == ".":
            dirs[:] = [d for d in dirs if not d.startswith(NOT_SOURCES)]
        for name in names:
            if name.endswith(".cpp"):
                files.append(os.path.normpath(os.path.join(rel, name)))
    return sorted(files)


class Includes:
    """Which headers each file's include lines reach, directly or through other headers."""

    def __init__(self, texts):
        self.texts = texts
        self.direct = {}
        self.closure = {}

    def includes_of(self, path):
        if path not in self.direct:
            text = self.texts[path] if path in self.texts else read(path)
            # A commented-out include does not count.
            found = (resolve(name, path) for name in INCLUDE.findall(strip_comments(text)))
            self.direct[path] = {p for p in found if p}
        return self.direct[path]

    def reached(self, path):
        if path not in self.closure:
            seen = set()
            todo = [path]
            while todo:
                for p in self.includes_of(todo.pop()):
                    if p not in seen:
                        seen.add(p)
                        todo.append(p)
            self.closure[path] = seen
        return self.closure[path]

    def reaching(self, sources, target):
        return [s for s in sources if target in self.reached(s)]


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


ACCESSOR = re.compile(r"^\s*(\w+)&\s*\w+\(\)\s*const;", re.M)
CLASS_BODY = r"\b(?:class|struct)\s+%s\b(?:\s+final)?\s*(?::[^;{]*)?\{"


def rebuilt_headers(codes):
    """The headers of (a): the accessors, the wiring and the headers defining each part and each
    interface Links.h hands out, as (path, what) pairs."""
    headers = [(ACCESSORS, "the accessors"), (PART_LINKS, "the wiring")]
    defined = {}
    for path, code in codes.items():
        if path.endswith(".h"):
            for name in re.findall(r"\b(?:class|struct)\s+(\w+)\b(?:\s+final)?\s*(?::[^;{]*)?\{", code):
                defined.setdefault(name, path)
    for name in ACCESSOR.findall(codes[ACCESSORS]):
        if name in defined:
            kind = "part" if name.endswith("Part") else "interface"
            headers.append((defined[name], f"{kind} {name}"))
    seen = set()
    return [(p, w) for p, w in headers if not (p in seen or seen.add(p))]


# A free function (declared at the start of a line, unqualified) or a static member that returns the
# links and takes nothing: a way of finding the program's main form's links, whatever its name.
MAIN_FORM_WAY = re.compile(r"(?:^|\bstatic\s+)(?:const\s+)?hvLinks\s*[&*]\s*(\w+)\s*\(\s*\)", re.M)
# A function that returns the links and whose body only calls another function: a way as well when
# the function it calls is one (a member spelling the same thing otherwise).
WRAPPER = re.compile(r"hvLinks\s*[&*]\s*(?:\w+::)*(\w+)\s*\(\s*\)\s*(?:const\s*)?"
                     r"\{\s*return\s*\*?\s*(?:\w+::)*(\w+)\s*\(\s*\)\s*;\s*\}")


def main_form_ways(codes):
    ways = {}
    for path, code in codes.items():
        for name in MAIN_FORM_WAY.findall(code):
            ways.setdefault(name, path)
    grown = True
    while grown:
        grown = False
        for path, code in codes.items():
            for name, called in WRAPPER.findall(code):
                if called in ways and name not in ways:
                    ways[name] = path
                    grown = True
    calls = {}
    for name in ways:
        call = re.compile(r"(?<![\w])(?:\w+::)?%s\s*\(\s*\)" % name)
        own = re.compile(r"hvLinks\s*[&*]\s*(?:\w+::)?%s\s*\(" % name)
        for path, code in codes.items():
            n = len(call.findall(code)) - len(own.findall(code))
            if n > 0:
                calls.setdefault(name, []).append((path, n))
    return ways, calls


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
    verbose = "-v" in sys.argv[1:]
    files = client_files()
    texts = {p: read(p) for p in files}
    codes = {p: code_only(t) for p, t in texts.items()}
    folders = floor_folders()
    over = []

    # Where the classes Links.h hands out are defined: the client and the platform below it.
    for folder, _, names in os.walk(os.path.join(ROOT, "platform")):
        for name in names:
            if name.endswith(".h"):
                path = os.path.relpath(os.path.join(folder, name), ROOT)
                codes[path] = code_only(read(path))
    sources = tree_sources()
    includes = Includes(texts)
    print(f"(a) sources compiled again when a header changes, of the tree's {len(sources)} "
          "(client + tests + benchmarks + the rest):")
    for header, what in rebuilt_headers(codes):
        reaching = includes.reaching(sources, header)
        split = {}
        for p in reaching:
            top = p.split("/", 1)[0]
            split[top] = split.get(top, 0) + 1
        detail = " + ".join(f"{split.get(k, 0)}" for k in ("client", "tests", "bench"))
        bound = REACH_BOUNDS.get(header)
        if bound is None:
            over.append(f"(a) {header} has no bound of its own (REACH_BOUNDS)")
            verdict = "no bound"
        else:
            verdict = f"bound <= {bound}"
            if len(reaching) > bound:
                over.append(f"(a) {header}")
        print(f"    {header} ({what}): {len(reaching)} = {detail} (client + tests + benchmarks) ({verdict})")
        if verbose:
            for p in reaching:
                print("        " + p)

    ways, calls = main_form_ways({p: c for p, c in codes.items() if p.startswith("client/")})
    total = sum(n for found in calls.values() for _, n in found)
    if len(ways) > BOUND_MAIN_FORM_WAYS:
        over.append("(b) ways")
    if total > BOUND_MAIN_FORM_CALLS:
        over.append("(b) calls")
    named = ", ".join(f"{name}() ({ways[name]}: {sum(n for _, n in calls.get(name, []))} calls)" for name in sorted(ways))
    print(f"(b) ways of finding the main form's links in client/: {len(ways)} (bound <= {BOUND_MAIN_FORM_WAYS}): "
          f"{named}; calls of them: {total} (bound <= {BOUND_MAIN_FORM_CALLS})")
    if verbose:
        for name in sorted(calls):
            for path, n in calls[name]:
                print(f"        {path}: {n}")

    pairs = cross_folder_reaches(codes, folders)
    if len(pairs) > BASE_CROSS_FOLDER // 2:
        over.append("(c)")
    roof = sum(1 for p, _ in pairs if folder_of(p, folders) in ("client/mainform", "client"))
    links = sum(1 for p, _ in pairs if folder_of(p, folders) == "client/parts")
    print(f"(c) cross-folder reaches of concrete parts (file, part class): {len(pairs)} "
          f"(bound <= {BASE_CROSS_FOLDER // 2}, half of {BASE_CROSS_FOLDER}); "
          f"{roof} of them from the roof, {links} from client/parts")

    if verbose:
        print("\nPairs of (c):")
        for p, name in sorted(pairs):
            print(f"  {p}: {name}")

    for figure in over:
        print(figure if "no bound" in figure else f"{figure} is above its bound")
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
