#!/usr/bin/env python3
"""Checks that the layers of the code run one way.

Each folder of the program is one layer (and one library). A layer may
include the headers of the layers below it and link their libraries, never
those of a layer above it or beside it: the arrows drawn from the #include
lines and from target_link_libraries in the CMakeLists.txt files must all
point down. Prints every arrow that runs the wrong way and exits 1 when
there is one; with --draw, prints the arrows found.

Usage: scripts/check-layers.py [--draw] [SOURCE_DIR]
"""

import pathlib
import re
import sys

# Every layer and the layers it stands on. host/ is three layers: the DOS
# files (with the process services) at the bottom, the terminal and the
# printer ports on them and not on each other. The order of the querno/
# folders is the order in which they build on one another; preview, install
# and the font tool are programs of their own beside querno.
HOST = ["host/terminal", "host/printer_ports", "host/dos_files"]
SCREEN_HOST = ["host/terminal", "host/dos_files"]  # the screen knows no printer
LAYERS = {
    "host/dos_files": [],
    "host/terminal": ["host/dos_files"],
    "host/printer_ports": ["host/dos_files"],
    "querno/screen": SCREEN_HOST,
    "querno/fonts": ["querno/screen"] + SCREEN_HOST,
    "querno/printing": ["querno/fonts", "querno/screen"] + HOST,
    "querno/font_screens": ["querno/printing", "querno/fonts", "querno/screen"] + HOST,
    "querno/shell": ["querno/font_screens", "querno/printing", "querno/fonts", "querno/screen"] + HOST,
    # The CUPS filter prints through querno's own print run.
    "cups": ["querno/shell", "querno/font_screens", "querno/printing", "querno/fonts", "querno/screen"] + HOST,
    "preview": HOST,
    "install": SCREEN_HOST,  # the installer prints nothing
    # The font tool writes querno's font files.
    "tools/font": ["querno/fonts", "querno/screen"] + SCREEN_HOST,
}

# Folders whose files never include each other's headers: where two do, the
# two are one piece, or a third holds what both need.
NO_MUTUAL_INCLUDES = ["host"]

# Programs that must not link a library, however indirectly.
FORBIDDEN_LINKS = {
    "querno": ["querno_preview"],  # the preview: port runs querno-preview
    "texttoquerno": ["querno_preview"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ADD_TARGET = re.compile(r"add_(?:library|executable)\(\s*([\w-]+)")
LINK = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)", re.DOTALL)


def layer_of(path):
    """The layer a path (relative to the source root) belongs to, or None."""
    best = None
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def include_arrows(root):
    for layer in LAYERS:
        folder = root / layer
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            if layer_of(relative) != layer:
                continue  # a sub-folder that is a layer of its own
            text = source.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                target = layer_of(match.group(1))
                line = text.count("\n", 0, match.start()) + 1
                yield f"{relative}:{line}", layer, target, match.group(1)


def cmake_targets(root):
    """Target -> (layer, [linked targets]) from every layer's CMakeLists.txt."""
    targets = {}
    for layer in LAYERS:
        lists = root / layer / "CMakeLists.txt"
        if not lists.is_file():
            continue
        text = re.sub(r"#.*", "", lists.read_text(encoding="utf-8"))
        for match in ADD_TARGET.finditer(text):
            targets.setdefault(match.group(1), (layer, []))
        for match in LINK.finditer(text):
            name = match.group(1)
            words = [w for w in match.group(2).split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]
            targets.setdefault(name, (layer, []))[1].extend(words)
    return targets


def stray_files(root):
    """Sources under host/ that lie in none of its layers (unchecked)."""
    for source in sorted((root / "host").rglob("*")):
        if source.suffix in (".h", ".cpp") and source.is_file():
            relative = source.relative_to(root).as_posix()
            if layer_of(relative) is None:
                yield relative


def mutual_includes(root):
    """Pairs of files (a header and its .cpp are one) that include each other's headers."""
    uses = {}
    for folder in NO_MUTUAL_INCLUDES:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            piece = source.relative_to(root).with_suffix("").as_posix()
            text = source.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                header = match.group(1).rsplit(".", 1)[0]
                if header != piece:
                    uses.setdefault(piece, set()).add(header)
    for piece, headers in sorted(uses.items()):
        for other in sorted(headers):
            if piece < other and piece in uses.get(other, ()):
                yield piece, other


def main(argv):
    draw = "--draw" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent)
    faults = []
    arrows = set()

    for where, layer, target, header in include_arrows(root):
        if target is None or target == layer:
            continue
        arrows.add((layer, target))
        if target not in LAYERS[layer]:
            faults.append(f"{where}: {layer} includes {header}, of the layer {target} above or beside it")

    for stray in stray_files(root):
        faults.append(f"{stray}: in none of the layers of host/")
    for piece, other in mutual_includes(root):
        faults.append(f"{piece} and {other} include each other's headers")

    targets = cmake_targets(root)
    for name, (layer, links) in sorted(targets.items()):
        for linked in links:
            if linked not in targets:
                continue  # a system library or GTest
            target_layer = targets[linked][0]
            if target_layer == layer:
                continue
            arrows.add((layer, target_layer))
            if target_layer not in LAYERS[layer]:
                faults.append(f"{layer}/CMakeLists.txt: {name} links {linked}, of the layer {target_layer}"
                              " above or beside it")

    for program, forbidden in FORBIDDEN_LINKS.items():
        reached, todo = set(), [program]
        while todo:
            for linked in targets.get(todo.pop(), (None, []))[1]:
                if linked in targets and linked not in reached:
                    reached.add(linked)
                    todo.append(linked)
        for library in forbidden:
            if library in reached:
                faults.append(f"{program} links {library}")

    if draw:
        for layer in LAYERS:
            below = sorted(t for (f, t) in arrows if f == layer)
            print(f"{layer:22} -> {', '.join(below) if below else '(nothing)'}")
    faults = list(dict.fromkeys(faults))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} arrow(s) run the wrong way", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
