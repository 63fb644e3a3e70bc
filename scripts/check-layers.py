#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder above it.

The layers, lowest first: a file may include headers of its own folder and of
lower layers only. Folders of the same rank do not include each other. tests/,
bench/ and fuzz/ stand above everything and are not checked.

data/ is the model below every window: of Qt it includes Qt Core headers only, so
that it builds without Qt Gui and Qt Widgets. Which module a header such as
<QTableView> belongs to is looked up in Qt's header folder (--qt-headers, the folder
that holds QtCore/, QtWidgets/ ...).

Usage: check-layers.py [--qt-headers DIR] [source root]
"""
import argparse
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
    "lists": 4,
    "personal": 4,
    "app": 5,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
CORE_ONLY = {"data"}


def qt_module(header, qt_headers):
    """The Qt module of an angle-bracket include (QtWidgets for <QTableView> or
    <QtWidgets/QTableView>), None for a header that is not Qt's."""
    parts = header.split("/")
    if len(parts) == 2 and parts[0].startswith("Qt"):
        return parts[0]
    if len(parts) != 1 or not header.startswith("Q") or qt_headers is None:
        return None
    modules = sorted(d.name for d in qt_headers.iterdir() if (d / header).is_file())
    if not modules:
        return None
    return "QtCore" if "QtCore" in modules else modules[0]


def violations(root, qt_headers=None):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(root).parts[0]
        if folder not in RANK:
            continue
        text = path.read_text(encoding="utf-8")
        if folder in CORE_ONLY:
            for included in SYSTEM_INCLUDE.findall(text):
                module = qt_module(included, qt_headers)
                if module not in (None, "QtCore"):
                    yield f"{path.relative_to(root)}: includes <{included}> of {module}; {folder}/ uses Qt Core only"
        for included in INCLUDE.findall(text):
            target = included.split("/")[0]
            if target == folder or target not in RANK:
                continue
            if RANK[target] >= RANK[folder]:
                yield f"{path.relative_to(root)}: includes {included} from a folder at or above {folder}/"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qt-headers", type=pathlib.Path)
    parser.add_argument("root", nargs="?", default=".")
    args = parser.parse_args()
    root = pathlib.Path(args.root).resolve()
    found = list(violations(root, args.qt_headers))
    for line in found:
        print(line)
    print(f"layer check: {len(found)} include(s) against the layers under {root}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
