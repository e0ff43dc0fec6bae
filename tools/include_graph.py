#!/usr/bin/env python3
"""The include graph of the program's own files under src/, by folder.

Each folder is a layer, and a layer includes only the layers below it:

    Brelvo1_0.cpp (the program) > forms > controls > regional > core > platform

Prints the number of files, layers and includes, then every include that runs from a
lower layer to a higher one, every Qt header in the layers of standard C++ (core and
platform), and every circle of files. With --check, exits 1 when there is any, so that CTest keeps the layers.

    tools/include_graph.py [--check] [SRC]
"""

import os
import re
import sys

LAYERS = ["platform", "core", "regional", "controls", "forms", ""]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z]*)>', re.M)
# The layers of standard C++ alone: they can be tested, fuzzed and built without Qt.
WITHOUT_QT = {"platform", "core"}


def layer_of(path):
    folder = path.split("/")[0] if "/" in path else ""
    return LAYERS.index(folder) if folder in LAYERS else None


def read_graph(src):
    files = []
    for root, dirs, names in os.walk(src):
        dirs[:] = [d for d in dirs if d != "resources"]
        for name in names:
            if name.endswith((".h", ".cpp")):
                files.append(os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/"))
    files.sort()
    known = set(files)
    edges, qt = {}, {}
    for f in files:
        with open(os.path.join(src, f), encoding="utf-8") as text:
            code = text.read()
        # Includes are written from src/; a generated file (a .moc) is no file of ours.
        edges[f] = sorted(t for t in INCLUDE.findall(code) if t in known)
        qt[f] = QT_INCLUDE.findall(code)
    return files, edges, qt


def circles(files, edges):
    """The strongly connected parts of more than one file (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1 or v in edges[v]:
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for f in files:
        if f not in index:
            visit(f)
    return found


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    src = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    files, edges, qt = read_graph(src)
    layers = sorted({layer_of(f) for f in files if layer_of(f) is not None})
    includes = sum(len(t) for t in edges.values())
    print("files: %d, layers: %d (%s), includes: %d" % (
        len(files), len(layers), " > ".join(LAYERS[i] or "the program" for i in reversed(layers)),
        includes))
    faults = []
    for f in files:
        if layer_of(f) is None:
            faults.append("%s: in no layer" % f)
            continue
        for t in edges[f]:
            if layer_of(t) is None or layer_of(t) > layer_of(f):
                faults.append("%s includes %s, a layer above it" % (f, t))
        if f.split("/")[0] in WITHOUT_QT and qt[f]:
            faults.append("%s includes <%s>: its layer is standard C++ alone" % (f, qt[f][0]))
    for part in circles(files, edges):
        faults.append("a circle of includes: " + ", ".join(part))
    for fault in faults:
        print(fault)
    if not faults:
        print("no include runs upwards, and no circle")
    return 1 if check and faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
