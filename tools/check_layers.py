#!/usr/bin/env python3
"""check_layers.py: every #include "..." in src/ may reach only its own folder or a folder on a lower
floor. Prints each include that reaches a folder on the same or a higher floor, each folder that has
no floor yet, and each circle between folders; exits 1 when there is any.

Usage: tools/check_layers.py [SRC_DIR]   (default: the src/ beside this script)

Includes are written from src/ ("graphics/Colour.h"); a name without a folder is the including
file's neighbour. Folders on one floor never include each other: a folder that needs another gets
the floor above it.
"""
import os
import re
import sys

# Folder (relative to src/) -> floor. Lower floors know nothing of higher ones.
FLOORS = {
    "app/core": 0,            # fatal reports, the log line, numeric helpers: SDL only
    "lsqlite3": 0,            # the lsqlite3 module: Lua and SQLite only
    "tools/glyph_sheets": 0,  # build-time tools, outside the engine
    "tools/script_api_doc": 0,
    "script_api/binding": 1,  # our Lua binding: Lua only
    "services": 2,            # paths, digests, codecs, the console, program switching, timers
    "app/host": 3,            # the Lua host and the Lua-free callback seam
    "graphics": 4,
    "input": 4,
    "sound": 4,
    "concurrency": 4,
    "scene": 5,               # draw lists and mazes, over graphics and input
    "app/game": 6,            # the application object and its frame loop
    "script_api": 7,          # the registrations
    "app": 8,                 # main() and the wiring
}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)


def includes_by_folder(src):
    """Yields (file, line, including folder, included path, included folder) for project includes."""
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".c")):
                continue
            path = os.path.join(root, name)
            folder = os.path.relpath(root, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                if os.path.isfile(os.path.join(src, target)):
                    target_folder = os.path.dirname(target) or "."
                elif os.path.isfile(os.path.join(root, target)):
                    target_folder = os.path.relpath(os.path.dirname(os.path.join(root, target)), src)
                    target_folder = target_folder.replace(os.sep, "/")
                else:
                    continue  # not ours (a system header written with quotes)
                yield os.path.relpath(path, os.path.dirname(src)), line, folder, target, target_folder


def circles(edges):
    """Every elementary circle of the folder graph, each once, starting at its smallest folder."""
    found = []

    def walk(start, node, trail):
        for nxt in sorted(edges.get(node, ())):
            if nxt == start:
                found.append(trail + [start])
            elif nxt > start and nxt not in trail:
                walk(start, nxt, trail + [nxt])

    for start in sorted(edges):
        walk(start, start, [start])
    return found


def check(src):
    """The problems found under src, as printable lines."""
    problems = []
    edges = {}
    unknown = set()
    for path, line, folder, target, target_folder in includes_by_folder(src):
        if target_folder == folder:
            continue
        edges.setdefault(folder, set()).add(target_folder)
        for f in (folder, target_folder):
            if f not in FLOORS and f not in unknown:
                unknown.add(f)
                problems.append(f"src/{f}: folder has no floor in tools/check_layers.py")
        if folder in FLOORS and target_folder in FLOORS and FLOORS[target_folder] >= FLOORS[folder]:
            problems.append(f"{path}:{line}: includes {target}: {folder} (floor {FLOORS[folder]}) "
                            f"reaches {target_folder} (floor {FLOORS[target_folder]})")
    for circle in circles(edges):
        problems.append("include circle: " + " -> ".join(circle))
    return problems


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(src):
        print(f"check_layers: no folder {src}", file=sys.stderr)
        return 2
    problems = check(os.path.normpath(src))
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)")
        return 1
    print("check_layers: every include reaches down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
