#!/usr/bin/python3
# Reads a running program's windows the way a screen reader does, over AT-SPI (pyatspi with the
# system's own Python), and prints what it found as one JSON object:
#
#     read_accessible.py <process id> <seconds> [<text to look for>]
#
# It waits (up to the seconds given) until the program is on the accessibility bus and, when a text
# is given, until one of its text objects holds it; then it walks the program's accessible tree
# and reports its text objects (name, whole text, and the line holding the text looked for, read
# by line boundary), tree items (name, description, selected), buttons and page tabs (name,
# selected). Exit status 0 when the program was found, 1 otherwise.
import json
import sys
import time

import pyatspi

MAX_OBJECTS = 20000


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def walk(root):
    seen = 0
    stack = [root]
    while stack and seen < MAX_OBJECTS:
        acc = stack.pop()
        if acc is None:
            continue
        seen += 1
        yield acc
        try:
            n = acc.childCount
        except Exception:
            continue
        for i in reversed(range(min(n, MAX_OBJECTS))):
            try:
                stack.append(acc.getChildAtIndex(i))
            except Exception:
                pass


def text_of(acc):
    try:
        t = acc.queryText()
    except NotImplementedError:
        return None
    except Exception:
        return None
    return t


def read(app, wanted):
    out = {"objects": 0, "texts": [], "treeItems": [], "buttons": [], "tabs": []}
    for acc in walk(app):
        out["objects"] += 1
        try:
            role = acc.getRole()
            name = acc.name or ""
            states = acc.getState()
        except Exception:
            continue
        selected = states.contains(pyatspi.STATE_SELECTED)
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_DOCUMENT_TEXT, pyatspi.ROLE_PARAGRAPH):
            t = text_of(acc)
            if t is None:
                continue
            count = t.characterCount
            whole = t.getText(0, -1)
            entry = {"name": name, "count": count, "text": whole}
            if wanted and wanted in whole:
                offset = whole.index(wanted)
                line, start, end = t.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
                ch, cs, ce = t.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_CHAR)
                entry["line"] = line
                entry["lineStart"] = start
                entry["lineEnd"] = end
                entry["char"] = ch
            out["texts"].append(entry)
        elif role in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL):
            out["treeItems"].append({"name": name, "description": acc.description or "", "selected": selected,
                                     "role": acc.getRoleName()})
        elif role == pyatspi.ROLE_PUSH_BUTTON:
            out["buttons"].append({"name": name, "description": acc.description or ""})
        elif role == pyatspi.ROLE_PAGE_TAB:
            out["tabs"].append({"name": name, "selected": selected})
    return out


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + float(sys.argv[2])
    wanted = sys.argv[3] if len(sys.argv) > 3 else ""
    result = None
    while time.monotonic() < deadline:
        app = find_app(pid)
        if app is not None:
            result = read(app, wanted)
            if not wanted or any(wanted in t["text"] for t in result["texts"]):
                break
        time.sleep(0.3)
    if result is None:
        print(json.dumps({"error": "the program is not on the accessibility bus"}))
        return 1
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
