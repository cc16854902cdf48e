#!/usr/bin/env python3
"""Prints which source folders include which, and fails on a cycle.

Usage: scripts/include-graph.py [src-dir]
A folder may use the folders it points at; none may point back, directly or
round about (docs/ARCHITECTURE.md draws the same picture).
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
folders = sorted(p.name for p in root.iterdir() if p.is_dir())
edges = {f: set() for f in folders}
for folder in folders:
    for file in (root / folder).rglob("*"):
        if file.suffix not in (".h", ".cpp"):
            continue
        for target in include.findall(file.read_text(encoding="utf-8")):
            head = target.split("/")[0]
            if "/" in target and head in edges and head != folder:
                edges[folder].add(head)

for folder in folders:
    print(f"{folder:12} -> {', '.join(sorted(edges[folder])) or '-'}")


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
sys.exit(1 if cycles else 0)
