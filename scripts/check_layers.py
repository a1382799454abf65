#!/usr/bin/env python3
"""Checks the layering of CONTRIBUTING.md's table against the sources and the build.

Fails (exit status 1, one line per fault) on
- an #include across an edge the table does not allow (a library's own headers, those of the
  libraries its row names and what those may use, and the standard library are allowed);
- a header or a source under src/ in no library's folder, and a source its folder's
  CMakeLists.txt does not build;
- a target_link_libraries item the table does not allow, or one that is no known target.

Usage: check_layers.py [--root DIR] [--qt-include DIR]
"""

import argparse
import os
import re
import sys

# The packages by the names the table uses: the include prefixes that belong to them, their
# CMake targets, and the packages they stand on.
PACKAGES = {
    "Highway": {"includes": ["hwy/"], "targets": ["hwy::hwy"], "uses": []},
    "Threads": {"includes": [], "targets": ["Threads::Threads"], "uses": []},
    "NLopt": {"includes": ["nlopt.hpp", "nlopt.h"], "targets": ["NLopt::nlopt"], "uses": []},
    "Qt Core": {"qt_module": "QtCore", "targets": ["Qt6::Core"], "uses": []},
    "Qt Gui": {"qt_module": "QtGui", "targets": ["Qt6::Gui"], "uses": ["Qt Core"]},
    "Qt Widgets": {"qt_module": "QtWidgets", "targets": ["Qt6::Widgets"], "uses": ["Qt Gui"]},
    "Qt PrintSupport": {"qt_module": "QtPrintSupport", "targets": ["Qt6::PrintSupport"], "uses": ["Qt Widgets"]},
    "Qt Test": {"qt_module": "QtTest", "targets": ["Qt6::Test"], "uses": ["Qt Widgets"]},
    "Qt Svg": {"qt_module": "QtSvg", "targets": ["Qt6::Svg"], "uses": ["Qt Gui"]},
    "CLI11": {"includes": ["CLI/"], "targets": ["CLI11::CLI11"], "uses": []},
    "QCustomPlot": {
        "includes": ["qcustomplot.h"],
        "targets": ["QCustomPlotQt6::QCustomPlotQt6"],
        "uses": ["Qt Widgets", "Qt PrintSupport"],
    },
    # Never in a library; named so that an include of them is reported, not taken for a system header.
    "GoogleTest": {"includes": ["gtest/", "gmock/"], "targets": ["GTest::gtest", "GTest::gtest_main"], "uses": []},
    "Google Benchmark": {"includes": ["benchmark/"], "targets": ["benchmark::benchmark"], "uses": []},
}
QT_MODULES = [p["qt_module"] for p in PACKAGES.values() if "qt_module" in p]

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.MULTILINE)
LINK_RE = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.IGNORECASE)
ADD_TARGET_RE = re.compile(r"\badd_(?:library|executable)\s*\(\s*([A-Za-z0-9_${}]+)", re.IGNORECASE)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}


class Table:
    """CONTRIBUTING.md's table of layers: folder -> library -> what it may use."""

    def __init__(self, path):
        self.rows = []  # (folder, library, [names]) in the table's order
        with open(path, encoding="utf-8") as f:
            text = f.read()
        section = text.split("## Layers", 1)[1] if "## Layers" in text else ""
        for line in section.splitlines():
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) != 3 or not cells[0].startswith("`"):
                continue
            folder = cells[0].strip("`")
            library = cells[1].strip("`")
            uses = re.findall(r"`([^`]+)`", cells[2])
            self.rows.append((folder, library, uses))
        if not self.rows:
            raise SystemExit(f"{path}: no table of layers found under '## Layers'")
        self.library_of_folder = {folder: library for folder, library, _ in self.rows}
        self.folder_of_library = {library: folder for folder, library, _ in self.rows}

    def check_order(self, faults):
        """Each row names only packages and rows above it: no circles."""
        seen = set()
        for folder, library, uses in self.rows:
            for name in uses:
                if name not in PACKAGES and name not in seen:
                    faults.append(f"CONTRIBUTING.md: the row of {library} names {name}, which is no row above it")
            seen.add(library)

    def allowed(self, library):
        """Everything `library` may use: its row, transitively, with the packages' own."""
        direct = {lib: uses for _, lib, uses in self.rows}
        result, todo = set(), [library]
        while todo:
            name = todo.pop()
            for used in direct.get(name, PACKAGES.get(name, {}).get("uses", [])):
                if used not in result:
                    result.add(used)
                    todo.append(used)
        return result

    def owner(self, rel_path):
        """The library whose folder holds `rel_path` (the longest matching folder), or None."""
        best = None
        for folder, library, _ in self.rows:
            if rel_path == folder or rel_path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[0]):
                    best = (folder, library)
        return best[1] if best else None


def package_of_system_include(name, qt_include):
    for package, rules in PACKAGES.items():
        for prefix in rules.get("includes", []):
            if name == prefix or (prefix.endswith("/") and name.startswith(prefix)):
                return package
    if name.startswith("Qt") and "/" in name:
        module = name.split("/", 1)[0]
        for package, rules in PACKAGES.items():
            if rules.get("qt_module") == module:
                return package
    if name.startswith("Q") and "/" not in name:
        if qt_include:
            for package, rules in PACKAGES.items():
                module = rules.get("qt_module")
                if module and os.path.exists(os.path.join(qt_include, module, name)):
                    return package
        return "an unknown Qt module"
    return None  # the standard library or the system's C interface


def walk(root, top):
    for directory, _, files in os.walk(os.path.join(root, top)):
        for name in sorted(files):
            yield os.path.relpath(os.path.join(directory, name), root)


def resolve_quoted(root, including, name):
    """The project file a quoted include names: from src/, cmake/ (generated), tests/ or beside."""
    for candidate in (f"src/{name}", f"cmake/{name}.in", f"tests/{name}"):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return None


def check_includes(root, table, qt_include, faults):
    for rel in walk(root, "src"):
        if not rel.endswith(SOURCE_SUFFIXES):
            continue
        library = table.owner(rel)
        if library is None:
            kind = "header" if rel.endswith(".h") else "source"
            faults.append(f"{rel}: a {kind} in no library's folder (CONTRIBUTING.md's table)")
            continue
        allowed = table.allowed(library)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE_RE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            bracket, name = match.groups()
            where = f"{rel}:{line}: #include {bracket}{name}{'>' if bracket == '<' else bracket}"
            if bracket == "<":
                package = package_of_system_include(name, qt_include)
                if package is not None and package not in allowed:
                    faults.append(f"{where}: {library} may not use {package}")
                continue
            target = resolve_quoted(root, rel, name)
            if target is None:
                faults.append(f"{where}: names no file of the project")
                continue
            used = table.owner(target)
            if target.startswith("tests/"):
                faults.append(f"{where}: nothing in src includes the tests")
            elif used is None:
                faults.append(f"{where}: {target} is in no library's folder")
            elif used != library and used not in allowed:
                faults.append(f"{where}: {library} may not use {used}")


def cmake_files(root):
    for top in ("src", "cmake"):
        for rel in walk(root, top):
            if os.path.basename(rel) == "CMakeLists.txt" or rel.endswith(".cmake"):
                yield rel


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def target_name(word):
    """A target as CMake code names it; dc_model${suffix} is dc_model."""
    return re.sub(r"\$\{[^}]*\}", "", word)


def check_links(root, table, faults):
    # Which folder defines each target, and so which row it answers to.
    defined = {}
    texts = {}
    for rel in cmake_files(root):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            texts[rel] = strip_comments(f.read())
        for match in ADD_TARGET_RE.finditer(texts[rel]):
            defined[target_name(match.group(1))] = os.path.dirname(rel)
    for library in table.folder_of_library:
        if library not in defined and not table.folder_of_library[library].endswith(".cpp"):
            faults.append(f"CONTRIBUTING.md: {library} is defined by no CMakeLists.txt")
    package_of_target = {t: p for p, rules in PACKAGES.items() for t in rules["targets"]}
    for rel, text in texts.items():
        folder = os.path.dirname(rel)
        for match in LINK_RE.finditer(text):
            words = match.group(1).split()
            if not words:
                continue
            user = target_name(words[0])
            library = user if user in table.folder_of_library else table.owner(folder + "/CMakeLists.txt")
            if library is None:
                faults.append(f"{rel}: {user} is in no library's folder")
                continue
            allowed = table.allowed(library)
            for word in words[1:]:
                if word.upper() in LINK_KEYWORDS:
                    continue
                item = target_name(word)
                where = f"{rel}: {user} links {word}"
                if item in package_of_target:
                    if package_of_target[item] not in allowed:
                        faults.append(f"{where}: {library} may not use {package_of_target[item]}")
                elif item in table.folder_of_library:
                    if item != library and item not in allowed:
                        faults.append(f"{where}: {library} may not use {item}")
                elif item in defined:
                    # A folder's other targets (the reference, a generator) serve that folder alone.
                    if defined[item] != folder:
                        faults.append(f"{where}: only {defined[item]}, the tests and the benchmarks link it")
                else:
                    faults.append(f"{where}: no target that CONTRIBUTING.md's table knows")


def check_sources_built(root, faults):
    """Every source under src/ is named by the CMakeLists.txt of its folder."""
    for rel in walk(root, "src"):
        if not rel.endswith(".cpp"):
            continue
        cmake = os.path.join(root, os.path.dirname(rel), "CMakeLists.txt")
        text = ""
        if os.path.isfile(cmake):
            with open(cmake, encoding="utf-8") as f:
                text = strip_comments(f.read())
        if not re.search(r"(^|[\s/])" + re.escape(os.path.basename(rel)) + r"($|[\s)])", text, re.MULTILINE):
            faults.append(f"{rel}: no target builds it ({os.path.dirname(rel)}/CMakeLists.txt)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here), help="the project's top folder")
    parser.add_argument("--qt-include", default="/usr/include/x86_64-linux-gnu/qt6", help="Qt 6's include folder")
    args = parser.parse_args()
    qt_include = args.qt_include if os.path.isdir(args.qt_include) else None
    if qt_include is None:
        print(f"warning: no Qt include folder at {args.qt_include}: Qt headers cannot be told apart", file=sys.stderr)

    table = Table(os.path.join(args.root, "CONTRIBUTING.md"))
    faults = []
    table.check_order(faults)
    check_includes(args.root, table, qt_include, faults)
    check_links(args.root, table, faults)
    check_sources_built(args.root, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layers of CONTRIBUTING.md", file=sys.stderr)
        return 1
    print(f"layers: {len(table.rows)} libraries, includes and links as CONTRIBUTING.md's table allows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
