#!/usr/bin/env python3
"""scripts/check-includes on a small tree of its own: each case plants one
include into the clean tree, or gives the build's links of its libraries, and
expects the check's status and the line it names."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes")

ARROWS = """# Architecture map

```arrows
units/files   ──► units/text
contest       ──► units/files
logger        ──► contest
evaluator     ──► contest
exporter      ──► contest,
                  exporter/map
exporter/map  ──► contest
tests/support ──► units/text
tests/support/fixture.h ──► tests/support, logger
```
"""

# The clean tree: each file and what it includes.
TREE = {
    "units/text/cp437.h": [],
    "units/files/file_io.h": ["units/text/cp437.h"],
    "contest/station_file.h": ["units/files/file_io.h"],
    "contest/station_file.cpp": ["station_file.h"],
    "logger/logger_state.h": ["contest/station_file.h", "units/text/cp437.h"],
    "evaluator/report.h": ["contest/station_file.h"],
    "exporter/edi_writer.h": ["exporter/map/svg_writer.h"],
    "exporter/map/svg_writer.h": ["contest/station_file.h"],
    "tests/support/golden.h": ["units/text/cp437.h"],
    "tests/support/fixture.h": ["logger/logger_state.h", "golden.h"],
}

# (file, include planted into it, status, what the report says)
CASES = [
    ("contest/station_file.h", None, 0, ""),
    ("contest/station_file.h", "logger/logger_state.h", 1,
     'contest/station_file.h:3: "logger/logger_state.h" runs against the arrows: contest does not reach logger'),
    ("units/text/cp437.h", "units/files/file_io.h", 1, "units/text does not reach units/files"),
    ("logger/logger_state.h", "evaluator/report.h", 1, "logger does not reach evaluator"),
    ("evaluator/report.h", "logger/logger_state.h", 1, "evaluator does not reach logger"),
    ("exporter/map/svg_writer.h", "exporter/edi_writer.h", 1, "exporter/map does not reach exporter"),
    ("logger/logger_state.h", "units/files/file_io.h", 0, ""),
    ("tests/support/golden.h", "logger/logger_state.h", 1, "tests/support does not reach logger"),
    ("contest/station_file.h", "contest/missing.h", 1, '"contest/missing.h" is no file of the tree'),
    ("tools/extra.cpp", "units/text/cp437.h", 1, "tools/extra.cpp: its folder has no arrows"),
]


# The links of the clean tree's libraries as the build lists them.
LINKS = """units/text:
units/files: units/text
contest: units/files
logger: contest
exporter: contest exporter/map
exporter/map: contest
"""

# (links the build lists, status, what the report says)
LINK_CASES = [
    (LINKS, 0, ""),
    (LINKS.replace("logger: contest", "logger: contest units/files"), 1,
     "logger links units/files, but no arrow logger ──► units/files is drawn"),
    (LINKS.replace("exporter: contest exporter/map", "exporter: contest"), 1,
     "the arrow exporter ──► exporter/map is no link of the build"),
]


def build_tree(root, planted_file, planted_include):
    os.makedirs(os.path.join(root, "docs"))
    with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w", encoding="utf-8") as doc:
        doc.write(ARROWS)
    files = {path: list(includes) for path, includes in TREE.items()}
    if planted_include:
        files.setdefault(planted_file, []).append(planted_include)
    for path, includes in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as source:
            source.write("#pragma once\n" + "".join(f'#include "{name}"\n' for name in includes))


def run_check(planted_file, planted_include, links=None):
    with tempfile.TemporaryDirectory() as root:
        build_tree(root, planted_file, planted_include)
        command = [sys.executable, CHECK, root]
        if links is not None:
            with open(os.path.join(root, "links.txt"), "w", encoding="utf-8") as listing:
                listing.write(links)
            command.append(os.path.join(root, "links.txt"))
        return subprocess.run(command, capture_output=True, text=True, check=False)


def main():
    runs = [(f"{f} + {i}", run_check(f, i), status, report) for f, i, status, report in CASES]
    runs += [(f"links {n}", run_check(None, None, links), status, report)
             for n, (links, status, report) in enumerate(LINK_CASES)]
    failures = 0
    for name, run, status, report in runs:
        if run.returncode != status or report not in run.stderr:
            failures += 1
            print(f"FAIL {name}: status {run.returncode}, want {status} with {report!r}\n{run.stderr}")
    print(f"{len(runs) - failures} of {len(runs)} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
