#!/usr/bin/env python3
"""scripts/check-includes on a small tree of its own: each case plants one
include into the clean tree and expects the check's status and the line it
names."""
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


def main():
    failures = 0
    for planted_file, planted_include, status, report in CASES:
        with tempfile.TemporaryDirectory() as root:
            build_tree(root, planted_file, planted_include)
            run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, check=False)
        if run.returncode != status or report not in run.stderr:
            failures += 1
            print(f"FAIL {planted_file} + {planted_include}: status {run.returncode}, want {status} "
                  f"with {report!r}\n{run.stderr}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
