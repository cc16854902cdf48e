#!/usr/bin/env python3
"""Prints which source folders include which, and the library of each folder.

Usage: scripts/include-graph.py [src-dir]
A folder may use the folders it points at; none may point back, directly or
round about (docs/ARCHITECTURE.md draws the same picture). Fails on a cycle,
on an include that the include roots resolve in two places, and on a folder
whose files are built into two libraries: a folder says which library it is in.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
# The include roots the libraries set (src/core, src/gui, src, src/platform), besides
# the including file's own folder, which the compiler tries first.
include_roots = [root / "core", root / "gui", root, root / "platform"]
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
sources = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp"))
folders = sorted({str(p.parent.relative_to(root)) for p in sources})
edges = {f: set() for f in folders}
problems = []


def resolve(file, target):
    beside = file.parent / target
    if beside.is_file():
        return beside
    found = [r / target for r in include_roots if (r / target).is_file()]
    if len({p.resolve() for p in found}) > 1:
        problems.append(f"{file.relative_to(root)}: \"{target}\" is found under two roots: "
                        + ", ".join(str(p.relative_to(root)) for p in found))
    return found[0] if found else None  # generated headers, Qt's own


for file in sources:
    folder = str(file.parent.relative_to(root))
    for target in include.findall(file.read_text(encoding="utf-8")):
        resolved = resolve(file, target)
        if resolved is not None:
            used = str(resolved.parent.relative_to(root))
            if used != folder:
                edges[folder].add(used)

# Which library builds each file: add_library(...) and target_sources(...) in
# the CMakeLists under src; a program's main.cpp stays with its library's folder.
block = re.compile(r"\b(add_library|target_sources)\(\s*([\w-]+)([^)]*)\)", re.S)
library_of = {}
for cmake in root.rglob("CMakeLists.txt"):
    text = re.sub(r"#.*", "", cmake.read_text(encoding="utf-8"))
    for _, library, body in block.findall(text):
        for name in body.split():
            if name.endswith((".h", ".cpp")):
                library_of[(cmake.parent / name).resolve()] = library
libraries = {f: set() for f in folders}
for file in sources:
    library = library_of.get(file.resolve())
    if library:
        libraries[str(file.parent.relative_to(root))].add(library)
for folder in folders:
    if len(libraries[folder]) > 1:
        problems.append(f"{folder}: files in {len(libraries[folder])} libraries: "
                        + ", ".join(sorted(libraries[folder])))

width = max(len(f) for f in folders) + 1
for folder in folders:
    library = ", ".join(sorted(libraries[folder])) or "(programs)"
    print(f"{folder:{width}} [{library}] -> {', '.join(sorted(edges[folder])) or '-'}")


def cycle_from(start):
    stack = [(start, [start])]
    while stack:
        node, path = stack.pop()
        for nxt in edges[node]:
            if nxt == start:
                return path + [start]
            if nxt not in path:
                stack.append((nxt, path + [nxt]))
    return None


cycles = {tuple(c) for f in folders if (c := cycle_from(f))}
for c in sorted(cycles):
    print("cycle: " + " -> ".join(c))
for p in problems:
    print(p)
sys.exit(1 if cycles or problems else 0)
