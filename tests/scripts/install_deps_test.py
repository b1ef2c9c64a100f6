#!/usr/bin/env python3
"""Which packages each make target asks scripts/install-deps for, on a machine
where none is installed (dpkg-query, id and sudo stand-ins on the PATH: not
root, no sudo, so the script names what is missing and stops before apt):
`make deb` the programs' set and Debian's packaging tools, never a package
of the tests; `make run` and `make install` the programs' set; `make build`
everything. Where every package is there, the deb set does not fetch the
tests' npm reader, the test set does."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(SOURCE, "scripts", "install-deps")

# What the issue of a too large `make deb` was made of: a test framework, the
# CUPS server, the package checks and the npm reader's runtime.
TEST_ONLY = {"libgtest-dev", "libvterm-dev", "cups", "lintian", "debootstrap", "nodejs", "tmux", "clang"}

failures = []


def check(what, condition, detail=""):
    if not condition:
        failures.append(f"{what}: {detail}")


def stand_in(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def environment(fakes):
    # Nothing of a make this test runs under: its SKIP_DEPS would skip the step looked at.
    env = {k: v for k, v in os.environ.items()
           if k not in ("MAKEFLAGS", "MAKELEVEL", "MFLAGS", "SKIP_DEPS", "DEPS_SET")}
    env["PATH"] = fakes + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    return env


def listed(set_name):
    out = subprocess.run(["sh", SCRIPT, "--list", set_name], capture_output=True, text=True, check=True).stdout
    return out.split()


def asked_for(target, fakes, scratch):
    """The packages `make TARGET` names as missing. Its build folders are the
    scratch folder's, should a target ever go on past its packages."""
    folders = [f"{name}={os.path.join(scratch, name.lower())}" for name in ("BUILD", "BUILD_DEB", "BUILD_INSTALL")]
    result = subprocess.run(["make", "-C", SOURCE, "--no-print-directory", target, "SKIP_DEPS=", *folders],
                            capture_output=True, text=True, env=environment(fakes), timeout=120)
    check(f"make {target}: stops", result.returncode != 0, result.stdout + result.stderr)
    for line in result.stderr.splitlines():
        if "apt-get install" in line:
            return line.split("--no-install-recommends", 1)[1].split()
    failures.append(f"make {target}: no apt-get line in {result.stderr!r}")
    return []


def main():
    with tempfile.TemporaryDirectory(prefix="tarvik-install-deps-") as scratch:
        fakes = os.path.join(scratch, "bin")
        os.makedirs(fakes)
        stand_in(fakes, "dpkg-query", "exit 1")
        stand_in(fakes, "id", 'echo 1000')
        stand_in(fakes, "sudo", "exit 1")

        run_set, deb_set, test_set = listed("run"), listed("deb"), listed("test")
        deb = asked_for("deb", fakes, scratch)
        check("make deb: the deb set", sorted(deb) == sorted(deb_set), f"{deb} against {deb_set}")
        check("make deb: no package of the tests", not set(deb) & TEST_ONLY, set(deb) & TEST_ONLY)
        check("make deb: the programs' set", set(run_set) <= set(deb), set(run_set) - set(deb))
        check("make deb: the packaging tools", {"dpkg-dev", "file"} <= set(deb), deb)
        for target in ("run", "install"):
            asked = asked_for(target, fakes, scratch)
            check(f"make {target}: the programs' set", sorted(asked) == sorted(run_set), f"{asked} against {run_set}")
        asked = asked_for("build", fakes, scratch)
        check("make build: every set", sorted(asked) == sorted(test_set) and set(deb_set) <= set(asked), asked)
        check("the test set: the tests' packages", TEST_ONLY <= set(test_set), TEST_ONLY - set(test_set))

        # Every package there: only the test set fetches the npm reader (a
        # copy of the script in a tree without the reader's node_modules).
        tree = os.path.join(scratch, "tree")
        os.makedirs(os.path.join(tree, "scripts"))
        os.makedirs(os.path.join(tree, "tests", "exporter", "adif_reader"))
        shutil.copy(SCRIPT, os.path.join(tree, "scripts", "install-deps"))
        stand_in(fakes, "dpkg-query", "echo 'install ok installed'")
        record = os.path.join(scratch, "python3-called")
        stand_in(fakes, "python3", f'echo "$@" >> "{record}"')
        for set_name, fetches in (("run", False), ("deb", False), ("test", True)):
            if os.path.exists(record):
                os.remove(record)
            result = subprocess.run(["sh", os.path.join(tree, "scripts", "install-deps"), set_name],
                                    capture_output=True, text=True, env=environment(fakes), timeout=60)
            check(f"{set_name}, all there: status", result.returncode == 0, result.stderr)
            check(f"{set_name}, all there: the npm reader", os.path.exists(record) == fetches,
                  f"fetched: {os.path.exists(record)}")

    for failure in failures:
        print("FAIL", failure)
    print(f"install-deps: {'failed' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
