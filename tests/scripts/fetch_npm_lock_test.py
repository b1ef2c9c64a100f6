#!/usr/bin/env python3
"""scripts/fetch-npm-lock against a registry of its own (a file:// folder):
tarballs built here, a lock file naming them with their checksums. A good
tree is installed as packed; a tarball whose checksum differs, or with a
member that would land outside its folder, is refused with nothing
installed; an unreachable registry is a German message, not a trace."""
import base64
import hashlib
import io
import json
import os
import socket
import subprocess
import sys
import tarfile
import tempfile

FETCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "fetch-npm-lock")

failures = []


def check(what, condition, detail=""):
    if not condition:
        failures.append(f"{what}: {detail}")


def tarball(members):
    """members: (name, kind, content) with kind file, exec, dir, symlink or hardlink."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:gz") as archive:
        for name, kind, content in members:
            info = tarfile.TarInfo(name)
            if kind in ("file", "exec"):
                data = content.encode()
                info.size = len(data)
                info.mode = 0o755 if kind == "exec" else 0o644
                archive.addfile(info, io.BytesIO(data))
                continue
            info.type = {"dir": tarfile.DIRTYPE, "symlink": tarfile.SYMTYPE, "hardlink": tarfile.LNKTYPE}[kind]
            info.mode = 0o755
            info.linkname = content or ""
            archive.addfile(info)
    return buffer.getvalue()


def sri(data):
    return "sha512-" + base64.b64encode(hashlib.sha512(data).digest()).decode()


def publish(registry, name, version, data):
    folder = os.path.join(registry, name, "-")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"{name.rsplit('/', 1)[-1]}-{version}.tgz"), "wb") as f:
        f.write(data)


def write_lock(project, packages):
    """packages: lock file key -> (version, integrity)."""
    lock = {"name": "probe", "lockfileVersion": 3, "requires": True,
            "packages": {"": {"name": "probe"}}}
    for key, (version, integrity) in packages.items():
        lock["packages"][key] = {"version": version, "integrity": integrity}
    with open(os.path.join(project, "package-lock.json"), "w", encoding="utf-8") as f:
        json.dump(lock, f)


def run(project, registry_url):
    env = dict(os.environ, npm_config_registry=registry_url)
    return subprocess.run([sys.executable, FETCH, project], capture_output=True, text=True, env=env, check=False)


def tree(folder):
    """Every file below folder with its content and whether it is executable."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                found[os.path.relpath(path, folder)] = (f.read(), os.access(path, os.X_OK))
    return found


GOOD = [
    ("package", "dir", None),
    ("package/package.json", "file", '{"name": "good"}'),
    ("package/dist/index.js", "file", "module.exports = 1;\n"),
    ("package/bin/run", "exec", "#!/bin/sh\n"),
]
SCOPED = [("package/package.json", "file", '{"name": "@probe/scoped"}')]

# (case, members of the one package's tarball, what the refusal says)
ESCAPES = [
    ("dot dot", [("package/../../outside.txt", "file", "x")], "führt aus seinem Ordner"),
    ("absolute", [("/tmp/fetch-npm-lock-outside.txt", "file", "x")], "absoluten Pfad"),
    ("symlink out", [("package/out", "symlink", "../../../etc")], "Verweis"),
    ("symlink absolute", [("package/out", "symlink", "/etc/passwd")], "Verweis"),
    ("hardlink", [("package/out", "hardlink", "/etc/passwd")], "Verweis"),
]


def main():
    with tempfile.TemporaryDirectory() as scratch:
        registry = os.path.join(scratch, "registry")
        registry_url = "file://" + registry + "/"
        project = os.path.join(scratch, "project")
        os.makedirs(project)
        modules = os.path.join(project, "node_modules")

        # A good tree, with a scoped and a nested package, replaces what was there.
        good, scoped = tarball(GOOD), tarball(SCOPED)
        publish(registry, "good", "1.2.3", good)
        publish(registry, "@probe/scoped", "0.1.0", scoped)
        write_lock(project, {"node_modules/good": ("1.2.3", sri(good)),
                             "node_modules/good/node_modules/@probe/scoped": ("0.1.0", sri(scoped))})
        os.makedirs(os.path.join(modules, "stale"))
        result = run(project, registry_url)
        check("good: status", result.returncode == 0, result.stderr)
        expected = {
            "good/package.json": ('{"name": "good"}', False),
            "good/dist/index.js": ("module.exports = 1;\n", False),
            "good/bin/run": ("#!/bin/sh\n", True),
            "good/node_modules/@probe/scoped/package.json": ('{"name": "@probe/scoped"}', False),
        }
        check("good: tree", tree(modules) == expected, tree(modules))
        check("good: nothing beside", sorted(os.listdir(project)) == ["node_modules", "package-lock.json"],
              os.listdir(project))

        # A tarball that is not the locked one: refused before it is opened, the
        # tree installed before stays as it was.
        other = tarball([("package/package.json", "file", '{"name": "good", "changed": true}')])
        publish(registry, "good", "1.2.3", other)
        write_lock(project, {"node_modules/good": ("1.2.3", sri(good))})
        result = run(project, registry_url)
        check("mismatch: status", result.returncode == 1, result.stderr)
        check("mismatch: message", "Prüfsumme" in result.stderr, result.stderr)
        check("mismatch: tree kept", tree(modules) == expected, tree(modules))
        check("mismatch: nothing beside", sorted(os.listdir(project)) == ["node_modules", "package-lock.json"],
              os.listdir(project))

        # Members that would land outside their folder: refused, nothing installed.
        for case, members, message in ESCAPES:
            fresh = os.path.join(scratch, "escape-" + case.replace(" ", "-"))
            os.makedirs(fresh)
            data = tarball([("package/package.json", "file", "{}")] + members)
            publish(registry, "escape", "1.0.0", data)
            write_lock(fresh, {"node_modules/escape": ("1.0.0", sri(data))})
            result = run(fresh, registry_url)
            check(f"{case}: status", result.returncode == 1, result.stderr)
            check(f"{case}: message", message in result.stderr and "Traceback" not in result.stderr, result.stderr)
            check(f"{case}: nothing installed", os.listdir(fresh) == ["package-lock.json"], os.listdir(fresh))
            check(f"{case}: nothing outside", not os.path.exists(os.path.join(scratch, "outside.txt"))
                  and not os.path.exists("/tmp/fetch-npm-lock-outside.txt"), case)

        # A registry nobody answers at: one German message and status 1.
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        offline = os.path.join(scratch, "offline")
        os.makedirs(offline)
        write_lock(offline, {"node_modules/good": ("1.2.3", sri(good))})
        result = run(offline, f"http://127.0.0.1:{port}/")
        check("offline: status", result.returncode == 1, result.stderr)
        check("offline: message", "konnte nicht geladen werden" in result.stderr
              and "Traceback" not in result.stderr, result.stderr)
        check("offline: nothing installed", os.listdir(offline) == ["package-lock.json"], os.listdir(offline))

    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
