#!/usr/bin/env python3
"""A setup killed at every moment loses nothing.

The native setup3 (three volumes, a preserved file, a file type, shortcuts in the program
group and on the desktop, a system file) installs a product over an earlier installation of
it in a sandbox of its own. The harness kills it at its Nth file-system or registry
operation (SETUP_KILL_AT, the platform layer's fault injection), for every N of the run, and
then checks, from the state the kill left:

  1. no file of the product or of the system folder holds anything but its earlier or its
     new bytes;
  2. starting the setup again with the same volumes gives exactly the machine of an
     uninterrupted installation: the same files with the same bytes, attributes and times
     (files the setup writes itself, the uninstall list and the shortcuts, carry the time of
     their writing, which differs between any two runs), the same registry, and nothing
     else (no staging, backup or journal left);
  3. starting it again with a damaged second volume instead leaves the installation folder
     exactly as before the first run (or as installed, where the killed run had committed).

The same for a run that fails on a damaged third volume, killed at every operation of its
run and its rollback. Folder times are not compared.

  kill_sweep.py SETUP3 WORK                 every operation of the small product
  SETUP_KILL_SWEEP=K kill_sweep.py ...      a product of a few hundred files, every Kth
"""
import concurrent.futures
import os
import shutil
import stat
import subprocess
import sys
import time

PASSWORD = "4718293047182930471829304718293047"
INSTALL_DIR = r"C:\Program Files\LM4"
LIST = "Program Files/LM4/UNINST/zidid1o1_0.log"
OLD_TIME = "2024-01-01 10:00:00"
NEW_TIME = "2024-03-01 10:00:00"


def product(big):
    """The new and the earlier product: {member path: (text, read_only)} per volume."""
    volumes = [
        {
            "ZIdid1O/readme.txt": "ZI did 1O: read me first",
            "ZIdid1O/ZIdid1O.chm": "the help file",
            "ZIdid1O/ZIdid1O.ini": "[Settings] new=1",  # preserved by setup3
            "ZIdid1O/Data/t1.txt": "task 1",
            "ZIdid1O/Data/t2.txt": "task 2",
            "_1C6/zidid1o.dll": "the 1C bridge, new",
            "LM4Res.exe": "a member named like a file of the base product",
        },
        {
            "_1C6/Tasks/Begin.txt": "begin, new",
            "_1C6/Tasks/If.txt": "if",
            "Docs/a.txt": "doc a, new",
            "ReadOnly.txt": "a read-only member",
            "SYSTEM/zidid1o.ocx": "system control, newer",
            "SYSTEM/sub/helper.dll": "system helper",
        },
        {
            "ZIdid1O/Data/t3.txt": "task 3",
            "Docs/b.txt": "doc b",
            "Docs/Sub/c.txt": "doc c",
            "_1C6/Tasks/Table.txt": "table",
        },
    ]
    if big:
        for i in range(300):
            volumes[i % 3][f"Bulk/F{i % 17}/file{i}.txt"] = f"bulk file {i}"
    earlier = [
        {
            "ZIdid1O/readme.txt": "readme of the earlier version",
            "ZIdid1O/ZIdid1O.ini": "[Settings] mine=1",
            "ZIdid1O/Data/t1.txt": "task 1, earlier",
            "_1C6/zidid1o.dll": "the 1C bridge, earlier",
        },
        {
            "_1C6/Tasks/Begin.txt": "begin, earlier",
            "Docs/a.txt": "doc a, earlier",
            "ReadOnly.txt": "a read-only member, earlier",
            "SYSTEM/zidid1o.ocx": "system control, earlier",
        },
        {"Docs/old.txt": "a file only the earlier version had"},
    ]
    return volumes, earlier


def make_volumes(folder, volumes, time, damage=None):
    os.makedirs(folder)
    for n, members in enumerate(volumes, 1):
        src = os.path.join(folder, f"src{n}")
        for path, text in members.items():
            host = os.path.join(src, path)
            os.makedirs(os.path.dirname(host), exist_ok=True)
            with open(host, "w") as f:
                f.write(text + "\n")
            if path == "ReadOnly.txt":
                os.chmod(host, 0o444)
            subprocess.run(["touch", "-d", time, host], check=True)
        name = "setup.dat" + ("" if n == 1 else str(n))
        subprocess.run(["zip", "-q", "-P", PASSWORD, os.path.join(folder, name)] + list(members),
                       cwd=src, check=True)
        shutil.rmtree(src)
        if damage == n:
            damage_member_data(os.path.join(folder, name))


def damage_member_data(volume):
    """Changes a byte inside the last member's compressed data: the catalogue still reads,
    the member fails its check."""
    data = bytearray(open(volume, "rb").read())
    central = data.rfind(b"PK\x01\x02")
    offset = int.from_bytes(data[central + 42:central + 46], "little")
    size = int.from_bytes(data[central + 20:central + 24], "little")
    name_len = int.from_bytes(data[offset + 26:offset + 28], "little")
    extra_len = int.from_bytes(data[offset + 28:offset + 30], "little")
    start = offset + 30 + name_len + extra_len
    data[start + 12 + (size - 12) // 2] ^= 0x5A
    open(volume, "wb").write(bytes(data))


class Machine:
    """A sandbox: drive C: in `root`/c, the setup program and its volumes in `root`/setup."""

    def __init__(self, root):
        self.root = root
        self.c = os.path.join(root, "c")
        self.setup = os.path.join(root, "setup")

    def host(self, windows_path):
        return os.path.join(self.c, windows_path[3:].replace("\\", "/"))

    def run(self, volumes, kill_at=None, count_file=None):
        for name in os.listdir(volumes):
            shutil.copy(os.path.join(volumes, name), os.path.join(self.setup, name))
        env = dict(os.environ, SETUP_SANDBOX=self.c)
        env.pop("SETUP_KILL_AT", None)
        if kill_at is not None:
            env["SETUP_KILL_AT"] = str(kill_at)
        if count_file is not None:
            env["SETUP_COUNT_OPERATIONS"] = count_file
        for attempt in range(50):
            try:
                done = subprocess.run([os.path.join(self.setup, "setup")], env=env,
                                      cwd=self.setup, capture_output=True, text=True, timeout=120)
                return done.returncode, done.stdout + done.stderr
            except OSError as e:  # another thread's child still holds the copied program
                if e.errno != 26 or attempt == 49:
                    raise
                time.sleep(0.05)


def new_machine(root, setup3):
    m = Machine(root)
    os.makedirs(m.setup)
    shutil.copy(setup3, os.path.join(m.setup, "setup"))
    with open(os.path.join(m.setup, "setup.ini"), "w") as f:
        f.write(f"[Main]\r\nAutoRun=1\r\nFinalMessage=0\r\nInstallDir={INSTALL_DIR}\r\n"
                "[Setup]\r\nRun=0\r\n")
    base = m.host(INSTALL_DIR)
    os.makedirs(base)
    for name in ["results.dat", "VI4Diroz.exe", "LM4Demo.exe", "LM4Load.exe", "LM4Res.exe"]:
        with open(os.path.join(base, name), "w") as f:
            f.write(f"base product: {name}\n")
    system = m.host(r"C:\windows\system32")
    os.makedirs(system, exist_ok=True)
    with open(os.path.join(system, "delvora.exe"), "w") as f:
        f.write("the uninstaller\n")
    return m


def registry(path):
    """The sandbox registry as {key: {name: value}}, names in upper case."""
    keys = {}
    current = None
    if not os.path.exists(path):
        return keys
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("["):
            current = keys.setdefault(line[1:-1].upper(), {})
        elif current is not None and "=" in line and not line.startswith(";"):
            name, value = line.split("=", 1)
            current[name.upper()] = value
    return {k: v for k, v in keys.items() if v or not any(o.startswith(k + "\\") for o in keys)}


# Files whose time is the time of their writing (the setup makes them).
def written_by_the_setup(rel):
    return rel.lower().endswith(".lnk") or rel.lower().endswith("zidid1o1_0.log")


def snapshot(m, folder=None):
    top = m.c if folder is None else m.host(folder)
    tree = {}
    for dirpath, dirnames, filenames in os.walk(top):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, top)
            if folder is None and (rel == "windows/registry.reg" or rel.endswith(".lock")):
                continue
            st = os.lstat(full)
            if stat.S_ISLNK(st.st_mode):
                tree[rel] = ("link", os.readlink(full))
            elif stat.S_ISDIR(st.st_mode):
                tree[rel] = ("folder",)
            else:
                time = None if written_by_the_setup(rel) else int(st.st_mtime)
                tree[rel] = ("file", open(full, "rb").read(), not (st.st_mode & 0o200), time)
    if folder is None:
        tree["<registry>"] = registry(os.path.join(m.c, "windows", "registry.reg"))
    return tree


def differences(got, expected):
    lines = []
    for rel in sorted(set(got) | set(expected)):
        if got.get(rel) != expected.get(rel):
            lines.append(f"  {rel}: {describe(got.get(rel))} instead of {describe(expected.get(rel))}")
    return lines


def describe(entry):
    if entry is None:
        return "nothing"
    if isinstance(entry, dict) or entry[0] != "file":
        return repr(entry)[:200]
    return f"{entry[1][:60]!r} (read-only {entry[2]}, time {entry[3]})"


class Sweep:
    def __init__(self, setup3, work, big):
        self.work = work
        self.setup3 = setup3
        volumes, earlier = product(big)
        self.new = os.path.join(work, "new")
        self.old = os.path.join(work, "old")
        self.bad2 = os.path.join(work, "bad2")
        self.bad3 = os.path.join(work, "bad3")
        make_volumes(self.new, volumes, NEW_TIME)
        make_volumes(self.old, earlier, OLD_TIME)
        make_volumes(self.bad2, volumes, NEW_TIME, damage=2)
        make_volumes(self.bad3, volumes, NEW_TIME, damage=3)

        self.earlier = new_machine(os.path.join(work, "earlier"), setup3)
        code, out = self.earlier.run(self.old)
        assert code == 0, f"the earlier installation ended with {code}:\n{out}"
        self.before = snapshot(self.earlier)
        self.before_folder = snapshot(self.earlier, INSTALL_DIR)

        reference = self.copy("reference")
        code, out = reference.run(self.new)
        assert code == 0, f"the uninterrupted installation ended with {code}:\n{out}"
        self.reference = snapshot(reference)
        self.reference_folder = snapshot(reference, INSTALL_DIR)
        self.operations = {}
        for name, volumes in (("run", self.new), ("rollback", self.bad3)):
            counted = self.copy("count-" + name)
            count_file = os.path.join(work, "count-" + name + ".txt")
            code, out = counted.run(volumes, count_file=count_file)
            assert code == (0 if name == "run" else 2), f"the {name} ended with {code}:\n{out}"
            self.operations[name] = int(open(count_file).read())

    def copy(self, name):
        target = os.path.join(self.work, name)
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(self.earlier.root, target, symlinks=True)
        return Machine(target)

    def check(self, kind, n):
        """Kills the `kind` run at operation n and checks what follows; the problems found."""
        volumes = self.new if kind == "run" else self.bad3
        problems = []
        killed = self.copy(f"{kind}-{n}")
        code, out = killed.run(volumes, kill_at=n)
        if code != -9:
            return [f"the {kind} was not killed at operation {n} (exit code {code}):\n{out}"]

        # 1. Every file of the product and the system folder: its earlier or its new bytes.
        now = snapshot(killed)
        for rel, entry in now.items():
            if rel == "<registry>" or entry[0] != "file":
                continue
            allowed = {e[1] for e in (self.before.get(rel), self.reference.get(rel)) if e and e[0] == "file"}
            if allowed and entry[1] not in allowed:
                problems.append(f"  {rel} holds {entry[1][:60]!r} after the kill")

        # 3. Again with a damaged second volume (from a copy of the killed state): the folder
        # as before, or as installed where the run had committed (its list in place).
        committed = now.get(LIST) == self.reference.get(LIST) != self.before.get(LIST)
        damaged = Machine(killed.root + "-damaged")
        shutil.copytree(killed.root, damaged.root, symlinks=True)
        code, out = damaged.run(self.bad2)
        expected = self.reference_folder if committed else self.before_folder
        if code not in (2, 4):
            problems.append(f"  with a damaged volume the setup ended with {code}:\n{out}")
        diff = differences(snapshot(damaged, INSTALL_DIR), expected)
        if diff:
            problems.append("  with a damaged volume afterwards, the installation folder differs:\n" + "\n".join(diff))

        # 2. Again with the same volumes.
        code, out = killed.run(self.new)
        if code != 0:
            problems.append(f"  started again, the setup ended with {code}:\n{out}")
        diff = differences(snapshot(killed), self.reference)
        if diff:
            problems.append("  started again, the machine differs from an uninterrupted installation:\n" + "\n".join(diff))
        if not problems:
            shutil.rmtree(killed.root)
            shutil.rmtree(damaged.root)
        return problems


def main():
    setup3, work = sys.argv[1], sys.argv[2]
    step = int(os.environ.get("SETUP_KILL_SWEEP", "0"))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sweep = Sweep(setup3, work, big=step > 0)
    jobs = [(kind, n) for kind in ("run", "rollback")
            for n in range(1, sweep.operations[kind] + 1, max(step, 1))]
    print(f"kill_sweep: {sweep.operations['run']} operations in the run, "
          f"{sweep.operations['rollback']} in the failing run and its rollback; "
          f"{len(jobs)} kills", flush=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for (kind, n), problems in zip(jobs, pool.map(lambda job: sweep.check(*job), jobs)):
            if problems:
                failed += 1
                print(f"FAILED: the {kind} killed at operation {n}:")
                print("\n".join(problems), flush=True)
    print(f"kill_sweep: {len(jobs) - failed} of {len(jobs)} kills recovered")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
