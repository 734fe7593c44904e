#!/usr/bin/env python3
"""Checks that the includes under src/ run one way only.

Every `#include "..."` under src/ is mapped from the folder of the file that writes it to the
folder of the file it names: src/<folder>/ for the viewer, src/platform/<room>/ for the device
layer. The public headers at src/platform/*.h count as the room that implements them (PUBLIC_HEADERS
below); the .cpp files at src/platform/ put the device together from its rooms. The script prints
the folder-to-folder graph with the number of includes on each edge, then every include that runs
against the order, and every cycle of includes between the files of the viewer (a header and its
.cpp count as one). It exits with 1 when one of them is not a known exception (--allow FILE: one
`from -> to` include per line, paths relative to src/, `#` starts a comment; a cycle is known when
one of its includes is).

The order, lowest first:
  device layer: files < core < gdi < shell < controls; instance on core (and files); the device
                put together (the .cpp files at src/platform/) on every room; the backends
                (headless, sdl) on every room and the device.
  viewer:       platform at the bottom; settings, layout and resources on platform; dialogs on
                settings; document on layout and settings; reading on layout, dialogs, document and
                settings; app on everything; main.cpp on app. The resource ids (constants only) may
                be named by dialogs and reading too.
A viewer file includes only the public headers of the device layer (src/platform/*.h and the
backends'), never a room's own; nor do the backends and the public headers themselves.
"""

import argparse
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")

ROOMS = ["files", "core", "gdi", "shell", "controls", "instance"]
BACKENDS = ["headless", "sdl"]
DEVICE = "device"  # the .cpp files at src/platform/ that put the device together

# What each room of the device layer may include besides itself.
ROOM_USES = {
    "files": set(),
    "core": {"files"},
    "gdi": {"core", "files"},
    "shell": {"gdi", "core", "files"},
    "controls": {"shell", "gdi", "core", "files"},
    "instance": {"core", "files"},
    DEVICE: set(ROOMS),
    "headless": set(ROOMS) | {DEVICE},
    "sdl": set(ROOMS) | {DEVICE},
}

# The room of each public header of the device layer: the room whose files implement what it
# declares. Headers of constants and records only count as the lowest room that speaks them.
PUBLIC_HEADERS = {
    "types.h": "files",  # constants and records only
    "file.h": "files",
    "FileDescriptor.h": "files",
    "registry.h": "files",  # the store's vocabulary; core/registry.cpp forwards its calls to the store
    "device.h": "core",
    "DeviceCore.h": "core",
    "messages.h": "core",  # constants and records only
    "DesktopInput.h": "core",  # constants; the shell room reads the drops it names
    "window.h": "core",
    "rects.h": "core",
    "system.h": "core",
    "thread.h": "core",
    "codepage.h": "core",
    "datetime.h": "core",
    "memory.h": "core",
    "font.h": "gdi",
    "gdi.h": "gdi",
    "colors.h": "gdi",
    "Surface.h": "gdi",
    "PngFiles.h": "gdi",
    "TextMeasurer.h": "gdi",
    "Scoped.h": "gdi",  # scoped GDI objects, selections and device contexts
    "controls.h": "shell",  # constants and records only: dialog templates and the Back key speak them
    "resource.h": "shell",
    "menu.h": "shell",
    "shell.h": "shell",
    "cursor.h": "shell",
    "DrawnMessageBox.h": "shell",
    "dialog.h": "controls",
    "commdlg.h": "controls",  # constants and records only
    "filedialog.h": "controls",
    "PeerInstance.h": "instance",
    "PeerProtocol.h": "instance",
    "DeviceInspection.h": DEVICE,
    "platform.h": DEVICE,  # every public header
}

# What each viewer folder may include besides itself; a folder may also include what those may.
VIEWER_USES = {
    "platform": set(),
    "settings": {"platform"},
    "layout": {"platform"},
    "dialogs": {"settings", "platform"},
    "resources": {"platform"},
    "document": {"layout", "settings", "platform"},
    "reading": {"layout", "dialogs", "document", "settings", "platform"},
    "app": {"settings", "layout", "dialogs", "resources", "document", "reading", "platform"},
    "main.cpp": {"app"},
}

# The resource ids: constants only, the names that the resource tables and the code share. The
# folders that name templates, strings and commands include them without linking the tables.
RESOURCE_IDS = {"resources/ResourceIds.h", "resources/CommandIds.h"}
RESOURCE_ID_USERS = {"dialogs", "reading", "app"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def closure(uses):
    """Each node's allowed targets, with what those may reach in turn."""
    result = {}
    for node in uses:
        seen, stack = set(), list(uses[node])
        while stack:
            other = stack.pop()
            if other not in seen:
                seen.add(other)
                stack.extend(uses.get(other, ()))
        result[node] = seen
    return result


VIEWER_REACH = closure(VIEWER_USES)


class Unit:
    """Where a file belongs: the viewer folder, or the platform room, and whether it is private."""

    def __init__(self, folder, room=None, private=False):
        self.folder = folder
        self.room = room
        self.private = private

    def name(self):
        return f"platform/{self.room}" if self.folder == "platform" else self.folder


def unit_of(path):
    rel = os.path.relpath(path, SRC).replace(os.sep, "/")
    parts = rel.split("/")
    if len(parts) == 1:
        return Unit(parts[0])
    if parts[0] != "platform":
        return Unit(parts[0])
    if len(parts) == 2:
        if parts[1].endswith(".cpp"):
            return Unit("platform", DEVICE)
        room = PUBLIC_HEADERS.get(parts[1])
        if room is None:
            raise SystemExit(f"check_includes: src/{rel} is a public header missing from PUBLIC_HEADERS")
        return Unit("platform", room)
    room = parts[1]
    if room in BACKENDS:
        return Unit("platform", room)  # the backends' headers are public
    if room not in ROOMS:
        raise SystemExit(f"check_includes: src/{rel} is in no known room of the device layer")
    return Unit("platform", room, private=True)


def source_files():
    for folder, _, names in os.walk(SRC):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def room_headers():
    """The private headers of the rooms by name: a room's files include them without a folder."""
    found = collections.defaultdict(list)
    for room in ROOMS:
        folder = os.path.join(SRC, "platform", room)
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                if name.endswith(".h"):
                    found[name].append(os.path.join(folder, name))
    return found


def resolve(includer, target, private):
    local = os.path.join(os.path.dirname(includer), target)
    if os.path.isfile(local):
        return local
    rooted = os.path.join(SRC, target)
    if os.path.isfile(rooted):
        return rooted
    candidates = private.get(target, [])
    if len(candidates) == 1:
        return candidates[0]
    return None


def allowed(source, target):
    if source.name() == target.name():
        return True
    if source.folder == "platform" and target.folder == "platform":
        if source.room in BACKENDS and target.private:
            return False  # the backends see the public headers only
        return target.room in ROOM_USES[source.room]
    if target.folder == "platform":
        return not target.private
    if source.folder == "platform":
        return False
    return target.folder in VIEWER_REACH.get(source.folder, set())


def read_allowed(path):
    entries = set()
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if "->" not in line:
                raise SystemExit(f"check_includes: {path}: not a `from -> to` line: {line}")
            source, target = (part.strip() for part in line.split("->", 1))
            entries.add((source, target))
    return entries


def module_of(rel):
    return os.path.splitext(rel)[0]


def cycles(edges):
    """The strongly connected groups of more than one module (Tarjan's algorithm)."""
    graph = collections.defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--allow", metavar="FILE", help="known exceptions, one `from -> to` include per line")
    args = parser.parse_args()
    known = read_allowed(args.allow) if args.allow else set()

    private = room_headers()
    for name, paths in private.items():
        if len(paths) > 1:
            raise SystemExit(f"check_includes: {name} is in more than one room: {', '.join(paths)}")

    graph = collections.Counter()
    wrong = []  # (from, to, why, known)
    module_edges = set()
    known_module_edges = set()
    present = set()
    for path in source_files():
        rel = os.path.relpath(path, SRC).replace(os.sep, "/")
        source = unit_of(path)
        with open(path, encoding="utf-8") as text:
            includes = INCLUDE.findall(text.read())
        for written in includes:
            found = resolve(path, written, private)
            if found is None:
                wrong.append((rel, written, "names no file under src/", False))
                continue
            target_rel = os.path.relpath(found, SRC).replace(os.sep, "/")
            present.add((rel, target_rel))
            target = unit_of(found)
            if source.name() != target.name():
                graph[(source.name(), target.name())] += 1
            why = None
            if source.folder == "platform" and not source.private and source.room not in BACKENDS \
                    and rel.endswith(".h") and target.private:
                why = "a public header includes a room's own header"
            elif target_rel in RESOURCE_IDS and source.folder in RESOURCE_ID_USERS:
                pass
            elif not allowed(source, target):
                why = f"{source.name()} may not include {target.name()}" + (" (a room's own header)" if target.private else "")
            if why is not None:
                wrong.append((rel, target_rel, why, (rel, target_rel) in known))
            if source.folder != "platform" and target.folder != "platform":
                edge = (module_of(rel), module_of(target_rel))
                module_edges.add(edge)
                if (rel, target_rel) in known:
                    known_module_edges.add(edge)

    print("Includes between folders (count):")
    for (source, target), count in sorted(graph.items()):
        print(f"  {source:20} -> {target:20} {count:4}")

    failed = False
    if wrong:
        print("\nIncludes against the order:")
        for rel, target, why, is_known in wrong:
            print(f"  {rel} -> {target}: {why}" + (" [known exception]" if is_known else ""))
            failed = failed or not is_known
    # A cycle is known when a known exception is one of its includes: without it the cycle breaks.
    unknown = cycles(module_edges - known_module_edges)
    groups = cycles(module_edges)
    if groups:
        print("\nFiles of the viewer that include each other:")
        for group in groups:
            is_known = not any(set(group) & set(other) for other in unknown)
            print("  " + " <-> ".join(group) + (" [known exception]" if is_known else ""))
            failed = failed or not is_known
    stale = sorted(known - present)
    if stale:
        print("\nKnown exceptions that no longer occur (remove them):")
        for source, target in stale:
            print(f"  {source} -> {target}")
    if failed:
        print("\ncheck_includes: includes run against the order", file=sys.stderr)
        return 1
    print("\nEvery include runs one way, known exceptions aside." if wrong or groups else "\nEvery include runs one way.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
