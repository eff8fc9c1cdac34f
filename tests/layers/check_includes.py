#!/usr/bin/env python3
"""Checks that every include between the folders of src/ runs down.

Each folder of src/ is one floor and one library; a file may include headers
of its own folder and of the floors its library links, and of no other. The
floors and what each may include are written here, once, in the order they
stand; a cycle between folders cannot pass, since every allowed include runs
to a floor listed earlier.

    check_includes.py SRC_DIR
"""
import re
import sys
from pathlib import Path

# Bottom first: each floor and the floors below it that it may include.
FLOORS = {
    "pixels": set(),
    "colour": {"pixels"},
    "render": {"pixels"},
    "png": {"colour", "pixels"},
    "canvas": {"colour", "pixels"},
    "window": {"canvas", "colour", "pixels"},
    "picture": {"canvas", "png", "render", "colour", "pixels"},
    "editor": {"picture", "window", "canvas", "png", "render", "colour", "pixels"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    src = Path(sys.argv[1])
    order = list(FLOORS)
    for floor, below in FLOORS.items():
        assert all(order.index(b) < order.index(floor) for b in below), floor
    faults = []
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in FLOORS:
            faults.append(f"src/{folder}/ is not a known floor")
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        floor = path.relative_to(src).parts[0]
        for included in INCLUDE.findall(path.read_text()):
            target = included.split("/")[0]
            if "/" not in included or target == "hwy":
                continue
            if target == floor:
                continue
            if target not in FLOORS.get(floor, set()):
                faults.append(f"{path.relative_to(src.parent)}: includes {included}, "
                              f"which src/{floor}/ does not stand on")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include faults in {len(folders)} folders")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
