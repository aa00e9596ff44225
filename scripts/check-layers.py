#!/usr/bin/env python3
"""Checks that the includes of src/ and tools/ follow the program's layers.

Every `#include "..."` of a source file is resolved to a file of the tree; the file's module is
its folder under src/ (`race`, `store`, ...), its windows folder (`race/ui`, ...) or its tool
(`tools/live`). An include is allowed within a module and along the matrix below; anything else
(an include that runs up a layer, or across to a module the matrix does not name) fails. So does
a cycle of includes between components (a header and its source count as one component), for
example two windows that include each other.

Exit 0 when everything holds; 1 with one line per violation (file:line, the include, the rule).
Python 3 standard library only; run from anywhere. --root checks another tree (the tests use it).
"""

import argparse
import os
import re
import sys

# The layers, lowest first. A module may include only modules of lower layers, or of its own
# layer where the matrix names them (and those must not form a cycle).
#
#   0 common                         time, texts, INI files, prompts, files, zip
#   1 ramp, security                 the link to the ramps (it reads its own LinkSettings);
#                                    the section lock
#   2 settings, sim                  the program and track settings (settings read by everyone);
#                                    the simulated track beside the link
#   3 race                           the race engine, passes, PIT; interfaces it needs from
#                                    above (RaceServices, RaceBackup, RaceOutputs) live here
#   4 store, definitions, report     the archive and the running backup; driver definitions;
#                                    the report engine
#   5 display, monitors, tcp, web,   the outputs: view models, monitors, TCP and web servers,
#     journal,                       the passing journal and its replay,
#     print, statistics, central,    printing, operating statistics, the central archive upload;
#     portal                         the results site read from the central archive
#   6 common/ui and every */ui       the windows
#   7 app, tools/*                   assembly and the executables
LAYERS = {
    "common": 0,
    "ramp": 1,
    "security": 1,
    "settings": 2,
    "sim": 2,
    "race": 3,
    "store": 4,
    "definitions": 4,
    "report": 4,
    "journal": 5,
    "display": 5,
    "monitors": 5,
    "tcp": 5,
    "web": 5,
    "print": 5,
    "statistics": 5,
    "central": 5,
    "portal": 5,
    "common/ui": 6,
    "ramp/ui": 6,
    "settings/ui": 6,
    "race/ui": 6,
    "store/ui": 6,
    "definitions/ui": 6,
    "display/ui": 6,
    "monitors/ui": 6,
    "tcp/ui": 6,
    "web/ui": 6,
    "print/ui": 6,
    "statistics/ui": 6,
    "central/ui": 6,
    "journal/ui": 6,
    "app": 7,
    "tools/live": 7,
    "tools/rampsim": 7,
    "tools/portal": 7,
    "tools/feedcat": 7,
    "tools/replay": 7,
}

CORE = ["common", "ramp", "security", "settings", "sim", "race", "store", "definitions", "report", "journal",
        "display", "monitors", "tcp", "web", "print", "statistics", "central", "portal"]

# Who may include whom (besides its own module). A module's windows may include that module and
# what it may include, plus common/ui; a window that needs more is named here with the reason.
ALLOWED = {
    "common": [],
    "ramp": ["common"],
    "security": ["common"],
    "settings": ["common", "ramp"],  # ProgramLinkSettings: the link's settings from the program's
    "sim": ["common", "ramp"],
    "race": ["common", "ramp", "settings"],
    "store": ["common", "ramp", "settings", "race"],
    "definitions": ["common", "settings", "race", "store"],
    "report": ["common"],
    "display": ["common", "ramp", "settings", "race"],
    "monitors": ["common", "ramp", "settings", "race", "store"],
    "tcp": ["common", "settings", "race", "monitors"],  # server 2 sends monitor 3's web data
    "web": ["common", "settings", "race", "monitors", "tcp"],  # the page of monitor 3; server limits
    "print": ["common", "settings", "race", "store", "report"],
    "statistics": ["common", "store", "print"],  # its prints use the print templates
    "central": ["common", "settings", "race", "store"],
    "portal": ["common", "central", "tcp"],
    "journal": ["common", "ramp", "settings", "race", "store"],  # replays through the engine into an archive  # the archive's connection; the cut log of servers
    # the window placement keeps the windows' places through the owner of okna.ini
    "common/ui": ["common", "settings"],
    "ramp/ui": ["ramp", "common", "common/ui",
                "settings"],  # the hardware page edits the link's program settings
    "settings/ui": ["settings", "common", "ramp", "common/ui",
                    "security"],  # the passwords page sets the section lock
    "race/ui": ["race", "common", "ramp", "settings", "common/ui"],
    "store/ui": ["store", "common", "ramp", "settings", "race", "common/ui"],
    "definitions/ui": ["definitions", "common", "settings", "race", "store", "common/ui"],
    "display/ui": ["display", "common", "ramp", "settings", "race", "common/ui",
                   # the main window: the section lock, and the windows it opens
                   "security", "monitors/ui", "race/ui", "settings/ui"],
    "monitors/ui": ["monitors", "common", "ramp", "settings", "race", "store", "common/ui"],
    "tcp/ui": ["tcp", "common", "settings", "race", "monitors", "common/ui"],
    "web/ui": ["web", "common", "settings", "race", "monitors", "tcp", "common/ui"],
    "print/ui": ["print", "common", "settings", "race", "store", "report", "common/ui",
                 "definitions",  # the race history fills the names clipboard
                 "journal/ui"],  # and recomputes a race from the passing journal
    "statistics/ui": ["statistics", "common", "store", "print", "common/ui",
                      "print/ui"],  # prints and edits its templates with the print windows
    "central/ui": ["central", "common", "settings", "common/ui"],
    "journal/ui": ["journal", "common", "settings", "race", "store", "common/ui"],
    "app": [m for m in LAYERS if m != "app" and not m.startswith("tools/")],
    "tools/live": ["common", "settings", "race", "monitors", "tcp", "web"],
    "tools/rampsim": ["common", "ramp", "sim"],
    "tools/portal": ["common", "portal"],
    "tools/replay": ["common", "store", "journal"],  # the journal's replay, compared with an archive
    "tools/feedcat": ["common"],  # a client of the feeds: Qt only, and the version header of the build
}

# Headers that the build generates (not in the tree), and the module they count as.
GENERATED = {"lapora_version.h": "common"}

ROOTS = ["src", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(rel):
    """The module of a file given relative to the repository: src/race/ui/x.h -> race/ui."""
    parts = rel.split("/")
    if parts[0] == "tools":
        return "tools/" + parts[1] if len(parts) > 2 else None
    if parts[0] != "src" or len(parts) < 3:
        return None
    if len(parts) > 3 and parts[2] == "ui":
        return parts[1] + "/ui"
    return parts[1]


def check_matrix():
    """The matrix itself: known modules, never upward, same-layer allowances without a cycle."""
    errors = []
    for mod, allowed in ALLOWED.items():
        if mod not in LAYERS:
            errors.append(f"matrix: unknown module {mod}")
            continue
        for other in allowed:
            if other not in LAYERS:
                errors.append(f"matrix: {mod} allows unknown module {other}")
            elif LAYERS[other] > LAYERS[mod]:
                errors.append(f"matrix: {mod} (layer {LAYERS[mod]}) allows {other} (layer {LAYERS[other]}), upward")
    for mod in LAYERS:
        if mod not in ALLOWED:
            errors.append(f"matrix: module {mod} has no row")
    # Same-layer allowances must not loop.
    same = {m: [o for o in ALLOWED.get(m, []) if LAYERS.get(o) == LAYERS[m]] for m in LAYERS}
    for cycle in cycles(same):
        errors.append("matrix: same-layer allowances loop: " + " -> ".join(cycle + [cycle[0]]))
    return errors


def cycles(graph):
    """Strongly connected components with more than one node (Tarjan, iterative)."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    result = []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def source_files(repo):
    for root in ROOTS:
        for folder, dirs, files in os.walk(os.path.join(repo, root)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), repo).replace(os.sep, "/")


def resolve(repo, rel, target):
    """The included file relative to the repository, or None when it is not in the tree."""
    for base in (os.path.dirname(rel), "src"):
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(repo, candidate)):
            return candidate
    return None


def main():
    parser = argparse.ArgumentParser(description="Checks the includes of src/ and tools/ against the layers.")
    parser.add_argument("--root", help="the tree to check (default: the repository this script is in)")
    args = parser.parse_args()
    repo = os.path.abspath(args.root or os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    errors = check_matrix()
    components = {}  # component -> {component: (file, line, include)}
    for rel in source_files(repo):
        mod = module_of(rel)
        if mod is None:
            continue
        if mod not in LAYERS:
            errors.append(f"{rel}: module {mod} has no layer; add it to LAYERS and ALLOWED")
            continue
        component = os.path.splitext(rel)[0]
        with open(os.path.join(repo, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                where = f"{rel}:{number}: #include \"{target}\""
                if target in GENERATED:
                    included, other = None, GENERATED[target]
                else:
                    included = resolve(repo, rel, target)
                    if included is None:
                        errors.append(f"{where}: not found in the tree")
                        continue
                    other = module_of(included)
                if other is None or other == mod:
                    pass
                elif other not in LAYERS:
                    errors.append(f"{where}: {other} has no layer")
                elif other not in ALLOWED[mod]:
                    if LAYERS[other] > LAYERS[mod]:
                        rule = f"{mod} (layer {LAYERS[mod]}) may not include {other} (layer {LAYERS[other]}): upward"
                    else:
                        rule = f"{mod} may not include {other}: not in the allowed matrix"
                    errors.append(f"{where}: {rule}")
                if included is not None:
                    target_component = os.path.splitext(included)[0]
                    if target_component != component:
                        components.setdefault(component, {}).setdefault(
                            target_component, (rel, number, target))
    graph = {c: set(t) for c, t in components.items()}
    for cycle in cycles(graph):
        members = set(cycle)
        steps = []
        for c in cycle:
            for t, (rel, number, target) in sorted(components.get(c, {}).items()):
                if t in members:
                    steps.append(f"    {rel}:{number}: #include \"{target}\"")
        errors.append("include cycle between " + ", ".join(cycle) + ":\n" + "\n".join(steps))
    if errors:
        for e in errors:
            print(e)
        print(f"check-layers: {len(errors)} violation(s)", file=sys.stderr)
        return 1
    print("check-layers: the includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
