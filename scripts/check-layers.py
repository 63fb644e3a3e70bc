#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder above it.

The layers, lowest first: a file may include headers of its own folder and of
lower layers only. Folders of the same rank do not include each other. tests/,
bench/ and fuzz/ stand above everything and are not checked.

Usage: check-layers.py [source root]
"""
import pathlib
import re
import sys

RANK = {
    "data": 0,
    "platform": 1,
    "masters": 2,
    "invoicing": 3,
    "export": 4,
    "maintenance": 4,
    "settings": 4,
    "app": 5,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def violations(root):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(root).parts[0]
        if folder not in RANK:
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = included.split("/")[0]
            if target == folder or target not in RANK:
                continue
            if RANK[target] >= RANK[folder]:
                yield f"{path.relative_to(root)}: includes {included} from a folder at or above {folder}/"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(violations(root))
    for line in found:
        print(line)
    print(f"layer check: {len(found)} upward include(s) under {root}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
