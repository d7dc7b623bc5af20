#!/usr/bin/env python3
"""The scripts as a careless user and an attacker would call them.

    check_scripts.py --repo REPO [--bin-dir BIN] [--keep] GROUP

GROUP is one of:
  calls       --help, -h, --help into a full device, and wrong calls, of every script
  love-table  names and titles that would run as code, outputs that are not the
              script's, a full disk, signals during a long brindor run, two runs at once,
              the period and degree checks
  draw-all    the same for the plots, the plot folder's own files, WORK WORK, no gnuplot
  summary     damaged and missing files, a pipe that closes
  main-job    two jobs in one folder, a folder a program is writing, a signal mid-job
  deps        what scripts/deps.sh asks apt-get for, on a system that has a gnuplot of
              another flavour, none, or all it needs (apt-get and dpkg-query stand-ins)

Every case runs in a fresh folder of its own (TMPDIR too) and checks the exit status,
the one line of the report on standard error, and the state of every file of the folder
afterwards: what the case may change is named, everything else must be as it was, and
no temporary file may be left. Cases that need root (a device node made with mknod in
the case's folder, a small tmpfs for a full disk) are skipped otherwise, saying so.
"""
import argparse
import fcntl
import hashlib
import os
import re
from shlex import quote as shlex_quote
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

from checks import check, finish

ROOT = os.geteuid() == 0
# A name that closes a quoted gnuplot string and runs a shell command: the file PWN must
# never appear.
INJECT_PATH = "a'; system \"touch PWN\"; x='"
INJECT_TITLE = "T \\\"; system 'touch PWN'; # ends in \\"
ODD_NAME = "bob's \"run\" \\ $x \u00e9"


def snapshot(folder):
    """Every entry under folder: its kind and, for a file, its content's digest."""
    state = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(base, name)
            st = os.lstat(path)
            rel = os.path.relpath(path, folder)
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    state[rel] = "file " + hashlib.sha256(f.read()).hexdigest()[:16]
            elif stat.S_ISDIR(st.st_mode):
                state[rel] = "folder"
            elif stat.S_ISFIFO(st.st_mode):
                state[rel] = "fifo"
            elif stat.S_ISCHR(st.st_mode):
                state[rel] = f"device {os.major(st.st_rdev)},{os.minor(st.st_rdev)}"
            elif stat.S_ISLNK(st.st_mode):
                state[rel] = "link " + os.readlink(path)
            else:
                state[rel] = "other"
    return state


def changes(before, after):
    return {k for k in set(before) | set(after) if before.get(k) != after.get(k)}


def matches(name, patterns):
    return any(re.fullmatch(p, name) for p in patterns)


def finished(p, timeout):
    """The status and the outputs of a started command; one that hangs is killed with
    its whole group and has the status None."""
    try:
        out, err = p.communicate(timeout=timeout)
        code = p.returncode
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, err = p.communicate()
        code, err = None, err + b"\n(hung: killed after %d s)" % timeout
    return code, (out or b"").decode(errors="replace"), (err or b"").decode(errors="replace")


class Case:
    """A fresh folder for one case: box/ (what the script works on) and tmp/ (its TMPDIR)."""

    def __init__(self, base, name):
        self.name = name
        self.dir = tempfile.mkdtemp(prefix="case_", dir=base)
        self.box = os.path.join(self.dir, "box")
        self.tmp = os.path.join(self.dir, "tmp")
        os.makedirs(self.box)
        os.makedirs(self.tmp)
        self.env = dict(os.environ, TMPDIR=self.tmp, LC_ALL="C.UTF-8")
        self.mounted = None

    def path(self, *parts):
        return os.path.join(self.box, *parts)

    def write(self, rel, data):
        path = self.path(rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return path

    def start(self, command, **kw):
        return subprocess.Popen(command, cwd=kw.pop("cwd", self.box), env=kw.pop("env", self.env),
                                stdin=subprocess.DEVNULL, stdout=kw.pop("stdout", subprocess.PIPE),
                                stderr=kw.pop("stderr", subprocess.PIPE), start_new_session=True, **kw)

    def run(self, command, timeout=60, **kw):
        return finished(self.start(command, **kw), timeout)

    def processes_inside(self):
        """Processes whose working folder lies in this case's folder."""
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                cwd = os.readlink(f"/proc/{pid}/cwd")
            except OSError:
                continue
            if cwd == self.dir or cwd.startswith(self.dir + os.sep):
                found.append(int(pid))
        return found

    def wait_for_process(self, program, seconds=20):
        """Waits until a process whose program name starts with program works in this
        case's folder."""
        end = time.time() + seconds
        while time.time() < end:
            for pid in self.processes_inside():
                try:
                    if os.path.basename(os.readlink(f"/proc/{pid}/exe")).startswith(program):
                        return True
                except OSError:
                    pass
            time.sleep(0.05)
        return False

    def mount_small_disk(self, rel, kib):
        """A tmpfs of kib KiB at box/rel (root only); False when it cannot be made."""
        path = self.path(rel)
        os.makedirs(path, exist_ok=True)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={kib}k", "tmpfs", path], capture_output=True)
        if r.returncode == 0:
            self.mounted = path
        return r.returncode == 0

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.mounted])


def run_into(case, command, stream, rel, **kw):
    """command with its standard output or error (stream) appended to the file rel of
    the case's folder; what it wrote there is returned as that stream's text, and the
    file must hold its old text followed by that."""
    path = case.path(rel)
    with open(path, "rb") as f:
        old = f.read()
    with open(path, "ab") as f:
        code, out, err = finished(case.start(command, **{stream: f}), 60)
    try:
        with open(path, "rb") as f:
            now = f.read()
    except OSError:
        now = b""
    check(now.startswith(old), f"{case.name}: {rel} lost its old text")
    written = now[len(old):].decode(errors="replace")
    return code, written if stream == "stdout" else out, written if stream == "stderr" else err


def expect(case, status, line, before, got, may_change=(), out_has=(), stderr_extra=None):
    """The exit status, the one report line on standard error (a regular expression,
    None for no report), the files (only those matching may_change changed, nothing left
    in TMPDIR) and texts standard output must hold."""
    code, out, err = got
    name = case.name
    check(code == status, f"{name}: exit status {code}, not {status}\n    stderr: {err.strip()!r}")
    lines = [l for l in err.splitlines() if l.strip() and not (stderr_extra and re.search(stderr_extra, l))]
    if line is None:
        check(not lines, f"{name}: reports {lines!r}, expected nothing on standard error")
    else:
        check(len(lines) == 1 and re.search(line, lines[0]) is not None,
              f"{name}: report {lines!r} is not one line matching {line!r}")
    after = snapshot(case.box)
    unexpected = sorted(k for k in changes(before, after) if not matches(k, may_change))
    check(not unexpected, f"{name}: changed {[(k, before.get(k), after.get(k)) for k in unexpected]}")
    left = os.listdir(case.tmp)
    check(not left, f"{name}: left temporary files {left}")
    for text in out_has:
        check(text in out, f"{name}: standard output lacks {text!r}:\n{out}")
    check("PWN" not in after, f"{name}: a name ran as a command (PWN was made)")


def skip(what, why):
    print(f"  skipped: {what} ({why})")


def make_device(case, rel):
    """A character device node with the numbers of /dev/null, in the case's own folder."""
    os.mknod(case.path(rel), 0o666 | stat.S_IFCHR, os.makedev(1, 3))


def make_fifo(case, rel):
    os.mkfifo(case.path(rel))


def make_folder(case, rel):
    os.makedirs(case.path(rel, "inside"))


PLACES = [("a folder", make_folder, True), ("a FIFO", make_fifo, True), ("a device node", make_device, ROOT)]


# --- the command lines of every script ------------------------------------------------

def group_calls(repo, bin_dir, base):
    s = lambda *p: os.path.join(repo, "scripts", *p)
    scripts = {
        "run-main-job": [s("run-main-job")], "love-table": [s("love-table")], "draw-all": [s("plot", "draw-all")],
        "summary": [sys.executable, s("summary")], "package": [s("package")], "fuzz": [s("fuzz")],
        "run-tests": [s("run-tests")],
    }
    for name, command in scripts.items():
        for flag in ("--help", "-h"):
            case = Case(base, f"{name} {flag}")
            before = snapshot(case.box)
            code, out, err = case.run(command + [flag], timeout=30)
            check(code == 0 and out.startswith("usage: ") and err == "",
                  f"{case.name}: status {code}, stdout {out[:40]!r}, stderr {err.strip()!r}")
            check(not changes(before, snapshot(case.box)), f"{case.name}: touched the folder")
        case = Case(base, f"{name} --help > /dev/full")
        with open("/dev/full", "w") as full:
            r = subprocess.run(command + ["--help"], cwd=case.box, env=case.env, stdout=full, stderr=subprocess.PIPE,
                               text=True, timeout=30)
        expect(case, 2, rf"^{name}: cannot write to standard output: No space left on device$", {},
               (r.returncode, "", r.stderr))

    # Wrong calls: status 2 and one line that says what is wrong and points to --help.
    esc = "--bogus\x1b[31m"
    wrong = [
        ("run-main-job", [esc], r'unknown option "--bogus\\x1B\[31m"'),
        ("run-main-job", ["a", "b"], "more than one work folder"),
        ("run-main-job", ["--bin-dir"], "--bin-dir needs a folder"),
        ("love-table", [esc, "m"], r'unknown option "--bogus\\x1B\[31m"'),
        ("love-table", [], "no model file given"),
        ("love-table", ["--period"], "--period needs a value"),
        ("love-table", ["--period", "0", "m"], 'the period "0" is zero'),
        ("love-table", ["--period", "-0.00e7", "m"], 'the period "-0.00e7" is zero'),
        ("love-table", ["--period", "12,42", "m"], 'the period "12,42" is not a number'),
        ("love-table", ["--period", "1e", "m"], 'the period "1e" is not a number'),
        ("love-table", ["m", "1"], 'degree "1" is not a whole number of 2 or more'),
        ("love-table", ["m", "99999999999999999999999"], 'degree "9+" is too large'),
        ("love-table", ["m", "2x"], 'degree "2x" is not a whole number'),
        ("love-table", ["--m", "two", "m"], '--m "two" is not a whole number'),
        ("draw-all", [esc], r'unknown option "--bogus\\x1B\[31m"'),
        ("draw-all", [], "no work folder given"),
        ("draw-all", ["a", "b", "c"], "more than a work folder and a plot folder"),
        ("summary", [esc, "w"], r'unknown option "--bogus\\x1B\[31m"'),
        ("summary", [], "give one work folder"),
        ("summary", ["--peaks", "0", "w"], '--peaks takes a whole number'),
        ("summary", ["a", "b"], "more than one work folder"),
        ("package", [esc], r'unknown option "--bogus\\x1B\[31m"'),
        ("package", ["a", "b"], "too many arguments"),
        ("fuzz", [esc], r'unknown option "--bogus\\x1B\[31m"'),
        ("fuzz", ["0"], 'the time per target "0" is not a whole number'),
        ("fuzz", ["1", "2"], "too many arguments"),
        ("run-tests", [esc], r'unknown option "--bogus\\x1B\[31m"'),
        ("run-tests", ["-j", "x"], 'the number of jobs must be a whole number from 1, not "x"'),
        ("run-tests", ["-j"], "-j needs a number of jobs"),
    ]
    for name, args, what in wrong:
        case = Case(base, f"{name} {args!r}")
        before = snapshot(case.box)
        got = case.run(scripts[name] + args, timeout=30)
        expect(case, 2, rf"^{name}: .*{what}.*--help tells how to call it\)$", before, got)


# --- love-table ---------------------------------------------------------------------------

def model_text(repo, title=None):
    with open(os.path.join(repo, "data", "homogeneous.mod")) as f:
        lines = f.read().split("\n")
    if title is not None:
        lines[0] = title
    return "\n".join(lines)


def group_love_table(repo, bin_dir, base):
    lt = [os.path.join(repo, "scripts", "love-table"), "--bin-dir", bin_dir]
    outputs = [r"out/love_table\.dat", r"out/love_rounding\.dat", r"out/love\.png"]

    # Names and titles as data: a title that would close gnuplot's string and run a
    # command, a model and an output folder whose names hold quotes, blanks, '\', '$'
    # and a letter beyond ASCII.
    for what, title, folder in [("a title that runs a command", INJECT_TITLE, "out"),
                                ("a folder and model named oddly", None, ODD_NAME)]:
        case = Case(base, f"love-table: {what}")
        model = case.write(os.path.join(folder, (ODD_NAME if title is None else "m") + ".mod"),
                           model_text(repo, title))
        before = snapshot(case.box)
        got = case.run(lt + ["--out", case.path(folder), model, "2", "3"])
        names = [re.escape(folder) + n[3:] for n in outputs]
        expect(case, 0, None, before, got, names, ["Wrote "])
        check(os.path.isfile(case.path(folder, "love.png")), f"{case.name}: love.png not drawn")

    # Outputs that are not the script's to replace, and a model named like an output.
    for rel in ("love_table.dat", "love_rounding.dat", "love.png"):
        for what, make, possible in PLACES:
            case = Case(base, f"love-table: {rel} is {what}")
            if not possible:
                skip(case.name, "mknod needs root")
                continue
            case.write("m.mod", model_text(repo))
            os.makedirs(case.path("out"))
            make(case, os.path.join("out", rel))
            before = snapshot(case.box)
            got = case.run(lt + ["--out", "out", "m.mod", "2"])
            expect(case, 1, r"^love-table: output \".*/out/" + re.escape(rel) + r"\" is not a regular file", before, got)
    case = Case(base, "love-table: standard error is an output")
    case.write("m.mod", model_text(repo))
    case.write("love_table.dat", "old\n")
    before = snapshot(case.box)
    got = run_into(case, lt + ["m.mod", "2"], "stderr", "love_table.dat")
    expect(case, 1, r'^love-table: output ".*/love_table\.dat" is the standard error of love-table$', before, got,
           [r"love_table\.dat"])
    case = Case(base, "love-table: the model is named like an output")
    case.write("love_table.dat", model_text(repo))
    before = snapshot(case.box)
    got = case.run(lt + ["love_table.dat", "2"])
    expect(case, 1, r"^love-table: output \".*/love_table\.dat\" is the model file", before, got)

    # A negative period, which brindor takes, is taken; zero is refused by the call check.
    case = Case(base, "love-table: a negative period")
    case.write("m.mod", model_text(repo))
    before = snapshot(case.box)
    got = case.run(lt + ["--period", "-12.4206012", "--out", ".", "m.mod", "2"])
    expect(case, 0, None, before, got, [o[4:] for o in outputs])

    # brindor's report, as the one line of love-table's, and nothing written: a damaged
    # model, a period that brindor's field cannot hold, an azimuthal number beyond the
    # degree.
    for what, args, damaged, line in [
            ("a damaged model", [], True, r"bad integer value .*m\.mod"),
            ("a period too long for its field", ["--period", "1e30"], False, r"the period typed .* is 1e\+30 h"),
            ("an azimuthal number beyond the degree", ["--m", "5"], False, "the azimuthal number 5 typed")]:
        case = Case(base, f"love-table: {what}")
        text = model_text(repo)
        case.write("m.mod", text.replace("        20", "      20.x", 1) if damaged else text)
        case.write("love_table.dat", "old\n")
        before = snapshot(case.box)
        got = case.run(lt + args + ["m.mod", "2"])
        expect(case, 1, r"^love-table: brindor failed at degree 2: brindor: " + line, before, got)

    # A full disk: the old files stay, no copy is left, the report is love-table's own.
    case = Case(base, "love-table: a full disk")
    if not ROOT or not case.mount_small_disk("out", 96):
        skip(case.name, "a tmpfs needs root")
    else:
        try:
            case.write("m.mod", model_text(repo))
            case.write("out/love_table.dat", "old table\n")
            case.write("out/fill", b"\0" * (60 * 1024))
            before = snapshot(case.box)
            got = case.run(lt + ["--out", "out", "m.mod", "2", "3"])
            expect(case, 1, r"^love-table: cannot write \".*/out/love[_a-z.]*\": No space left on device; "
                            r"the output folder is left as it was$", before, got)
        finally:
            case.close()

    # Signals during a long brindor run: brindor stopped with the script, nothing left.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        case = Case(base, f"love-table: {sig.name} during brindor")
        case.write("m.mod", model_text(repo))
        case.write("love_table.dat", "old\n")
        before = snapshot(case.box)
        p = case.start(lt + ["m.mod", "900000"])
        if check(case.wait_for_process("brindor"), f"{case.name}: brindor did not start"):
            if sig == signal.SIGTERM:
                # A second run into the same folder meanwhile is refused.
                second = Case(base, "love-table: a second run into the same folder")
                got = second.run(lt + ["--out", case.box, case.path("m.mod"), "2"])
                expect(second, 1, r"^love-table: another love-table is writing into \".*/box\"", {}, got)
            p.send_signal(sig)
        got = finished(p, 60)
        time.sleep(0.1)
        expect(case, 128 + sig, rf"^love-table: stopped by {sig.name}$", before, got)
        check(not case.processes_inside(), f"{case.name}: processes left running: {case.processes_inside()}")


# --- draw-all -----------------------------------------------------------------------------

def main_job_files(repo, folder):
    """A main job's outputs without running it: the stored ones and the inputs they need."""
    os.makedirs(folder, exist_ok=True)
    expected = os.path.join(repo, "e2e", "expected")
    for name in os.listdir(expected):
        shutil.copy(os.path.join(expected, name), folder)
    for name in ("nut.dat", "quaskel.answers"):
        shutil.copy(os.path.join(repo, "data", name), folder)


PNG = b"\x89PNG\r\n\x1a\n"


def is_png(path):
    try:
        with open(path, "rb") as f:
            return f.read(8) == PNG
    except OSError:
        return False


def group_draw_all(repo, bin_dir, base):
    da = [os.path.join(repo, "scripts", "plot", "draw-all")]
    if not shutil.which("gnuplot"):
        skip("draw-all", "gnuplot is not installed")
        return
    expected = os.path.join(repo, "e2e", "expected")

    # A work folder whose name would close gnuplot's string and run a command.
    case = Case(base, "draw-all: a folder name that runs a command")
    os.makedirs(case.path(INJECT_PATH))
    shutil.copy(os.path.join(expected, "err.dat"), case.path(INJECT_PATH))
    before = snapshot(case.box)
    got = case.run(da + [INJECT_PATH])
    expect(case, 0, None, before, got, [re.escape(INJECT_PATH) + r"/plots(/errors\.png)?"])
    check(is_png(case.path(INJECT_PATH, "plots", "errors.png")), f"{case.name}: errors.png not drawn")

    # Every plot of a whole job, in a folder named oddly; the plot folder's own files
    # (and names draw-all once used for its own) are left as they are; love.png of the
    # work folder is copied, not moved.
    case = Case(base, "draw-all: a whole job in an oddly named folder")
    work = case.path(ODD_NAME)
    main_job_files(repo, work)
    shutil.copy(os.path.join(repo, "docs", "spectrum.png"), os.path.join(work, "love.png"))
    for mine in ("notes.txt", "peaks.txt", "spectrum.log", ".errors.png.draw-all.1"):
        case.write(os.path.join(ODD_NAME, "plots", mine), "mine\n")
    before = snapshot(case.box)
    got = case.run(da + [ODD_NAME])
    pngs = ["spectrum", "singular_values", "errors", "segment_dft", "nutation", "fundamental", "green", "chandler",
            "prem_love", "love"]
    expect(case, 0, None, before, got, [re.escape(ODD_NAME) + rf"/plots/{p}\.png" for p in pngs])
    for p in pngs:
        check(is_png(os.path.join(work, "plots", p + ".png")), f"{case.name}: {p}.png not drawn")

    # SIGTERM while gnuplot draws: gnuplot stopped with draw-all, its temporary folder
    # and any picture on its way into the plot folder removed, the old pictures kept.
    case = Case(base, "draw-all: SIGTERM while gnuplot draws")
    main_job_files(repo, case.box)
    case.write("plots/spectrum.png", "old\n")
    before = snapshot(case.box)
    p = case.start(da + ["."])
    if check(case.wait_for_process("gnuplot"), f"{case.name}: gnuplot did not start"):
        p.send_signal(signal.SIGTERM)
    got = finished(p, 60)
    time.sleep(0.1)
    expect(case, 143, r"^draw-all: stopped by SIGTERM$", before, got, [r"plots/[a-z_]+\.png"])
    check(snapshot(case.box).get("plots/spectrum.png") in (before["plots/spectrum.png"], None) or
          is_png(case.path("plots", "spectrum.png")), f"{case.name}: spectrum.png is half written")
    check(not case.processes_inside(), f"{case.name}: processes left running: {case.processes_inside()}")

    # WORK WORK: the pictures beside the data; a DFT file named like a picture is an
    # input and is not drawn over.
    for what, dft, status, line in [("the plot folder is the work folder", "dft2009a.dat", 0, None),
                                    ("the DFT file is named like a picture", "errors.png", 1,
                                     r'^draw-all: errors\.png: ".*/errors\.png" is the input file errors\.png$')]:
        case = Case(base, f"draw-all: {what}")
        for name in ("err.dat", "rec.dat"):
            shutil.copy(os.path.join(expected, name), case.box)
        shutil.copy(os.path.join(expected, "dft2009a.dat"), case.path(dft))
        case.write("quaskel.answers", f"ppy2009a.dat\n{dft}\n6.003265 14.120237\n")
        before = snapshot(case.box)
        got = case.run(da + [".", "."])
        drawn = ["singular_values", "segment_dft"] + (["errors"] if status == 0 else [])
        expect(case, status, line, before, got, [rf"{p}\.png" for p in drawn])
        check(is_png(case.path("segment_dft.png")), f"{case.name}: segment_dft.png not drawn")

    # A picture's place that holds no regular file, and a plot folder that is a file.
    for what, make, possible in PLACES:
        case = Case(base, f"draw-all: errors.png is {what}")
        if not possible:
            skip(case.name, "mknod needs root")
            continue
        shutil.copy(os.path.join(expected, "err.dat"), case.box)
        os.makedirs(case.path("plots"))
        make(case, os.path.join("plots", "errors.png"))
        before = snapshot(case.box)
        got = case.run(da + ["."])
        expect(case, 1, r'^draw-all: errors\.png: ".*/plots/errors\.png" is not a regular file', before, got)
    case = Case(base, "draw-all: standard output is a picture")
    shutil.copy(os.path.join(expected, "err.dat"), case.box)
    case.write("plots/errors.png", "old\n")
    before = snapshot(case.box)
    got = run_into(case, da + ["."], "stdout", "plots/errors.png")
    expect(case, 1, r'^draw-all: errors\.png: ".*/plots/errors\.png" is the standard output or error of draw-all$',
           before, got, [r"plots/errors\.png"])
    case = Case(base, "draw-all: the plot folder is a file")
    shutil.copy(os.path.join(expected, "err.dat"), case.box)
    case.write("plots", "mine\n")
    before = snapshot(case.box)
    expect(case, 1, r'^draw-all: the plot folder ".*/plots" is not a folder$', before, case.run(da + ["."]))

    # A full disk under the plot folder: the old picture stays, no copy is left.
    case = Case(base, "draw-all: a full disk")
    if not ROOT or not case.mount_small_disk("plots", 96):
        skip(case.name, "a tmpfs needs root")
    else:
        try:
            shutil.copy(os.path.join(expected, "err.dat"), case.box)
            case.write("plots/errors.png", "old picture\n")
            case.write("plots/fill", b"\0" * (60 * 1024))
            before = snapshot(case.box)
            got = case.run(da + ["."])
            expect(case, 1, r'^draw-all: errors\.png: cannot write ".*/plots/errors\.png": No space left on device$',
                   before, got)
        finally:
            case.close()

    # Without gnuplot: refused before the plot folder is made.
    case = Case(base, "draw-all: no gnuplot")
    shutil.copy(os.path.join(expected, "err.dat"), case.box)
    bin_only = os.path.join(case.dir, "bin")
    os.makedirs(bin_only)
    for tool in ("bash", "dirname"):
        os.symlink(shutil.which(tool), os.path.join(bin_only, tool))
    before = snapshot(case.box)
    got = case.run(["bash"] + da + ["."], env=dict(case.env, PATH=bin_only))
    expect(case, 1, r"^draw-all: gnuplot is not installed", before, got)

    # The segment plot without quaskel.answers: drawn from rec.dat and err.dat.
    case = Case(base, "draw-all: no quaskel.answers")
    for name in ("err.dat", "rec.dat"):
        shutil.copy(os.path.join(expected, name), case.box)
    before = snapshot(case.box)
    got = case.run(da + [".", "pictures"])
    expect(case, 0, None, before, got, [r"pictures(/[a-z_]+\.png)?"],
           ["segment_dft.png: drawn without the amplitudes"])
    check(is_png(case.path("pictures", "segment_dft.png")), f"{case.name}: segment_dft.png not drawn")


# --- summary ------------------------------------------------------------------------------

def group_summary(repo, bin_dir, base):
    sm = [sys.executable, os.path.join(repo, "scripts", "summary")]

    def torn(text):
        return text[:-30]

    def field(text):
        lines = text.split("\n")
        lines[1] = lines[1][:12] + "nonsense" + lines[1][20:]
        return "\n".join(lines)

    def binary(text):
        return text + "\x01\xff\n"

    damaged = [("gannix.dat", torn, r'"[^"]*/gannix\.dat", record 3513, columns 2-16: the record is cut short',
                "Segment DFT"),
               ("err.dat", field, r'"[^"]*/err\.dat", record 2, columns 12-26: "[^"]*nonsense[^"]*" is not a number',
                "Largest peaks"),
               ("love.dat", binary, r'"[^"]*/love\.dat", record 2, columns 1-6: the record is cut short',
                "over degree"),
               ("love_rounding.dat", field, r'"[^"]*/love_rounding\.dat", record 2: 6 fields', "Love numbers of"),
               ("love_table.dat", binary, r'"[^"]*/love_table\.dat", record 8, columns 1-6: the record is cut short',
                "Largest peaks")]
    for name, damage, line, still in damaged:
        case = Case(base, f"summary: {name} damaged")
        main_job_files(repo, case.box)
        with open(case.path(name), encoding="latin-1") as f:
            text = f.read()
        case.write(name, damage(text).encode("latin-1"))
        before = snapshot(case.box)
        got = case.run(sm + [case.box])
        expect(case, 1, "^summary: " + line + ".*; its part of the summary is left out$", before, got,
               out_has=["Outputs of the main job", still])
    case = Case(base, "summary: a missing file")
    main_job_files(repo, case.box)
    os.remove(case.path("err.dat"))
    before = snapshot(case.box)
    got = case.run(sm + [case.box])
    expect(case, 1, None, before, got, out_has=["err.dat              MISSING", "Largest peaks"])
    case = Case(base, "summary --peaks: damaged gannix.dat")
    main_job_files(repo, case.box)
    case.write("gannix.dat", "  x\n")
    before = snapshot(case.box)
    expect(case, 1, r'^summary: "[^"]*/gannix\.dat", record 1, columns 2-16: the record is cut short',
           before, case.run(sm + ["--peaks", "8", case.box]))

    # A full device on standard output: said, with status 2.
    case = Case(base, "summary > /dev/full")
    main_job_files(repo, case.box)
    before = snapshot(case.box)
    with open("/dev/full", "w") as full:
        got = finished(case.start(sm + [case.box], stdout=full), 60)
    expect(case, 2, "^summary: cannot write to standard output: No space left on device$", before, got)

    # A pipe that closes after the first line: quiet.
    case = Case(base, "summary: a pipe that closes")
    main_job_files(repo, case.box)
    r = subprocess.run(["bash", "-c", '"$@" | head -n 1', "sh"] + sm + [case.box], capture_output=True, text=True)
    check(r.stderr == "" and r.stdout.startswith("Outputs of the main job"),
          f"{case.name}: stderr {r.stderr!r}, stdout {r.stdout!r}")


# --- the main job -------------------------------------------------------------------------

def group_main_job(repo, bin_dir, base):
    mj = [os.path.join(repo, "scripts", "run-main-job"), "--bin-dir", bin_dir]

    # Two jobs in one (oddly named) folder: the second is refused while the first runs,
    # and the first ends with its whole output.
    case = Case(base, "main job: two at once")
    work = case.path(ODD_NAME)
    first = case.start(mj + [work])
    if check(case.wait_for_process("quaskel"), f"{case.name}: the first job did not reach quaskel"):
        second = case.run(mj + [work])
        code, out, err = finished(first, 120)
        check(code == 0, f"{case.name}: the first job ended with {code}: {err}")
        check("Chandler wobble" in out and os.path.isfile(os.path.join(work, "plots", "love.png")),
              f"{case.name}: the first job's output is not whole")
        report = second[2].strip().splitlines()
        check(second[0] == 1 and len(report) == 1 and re.fullmatch(
            r'run-main-job: another main job is running in ".*bob\'s \\"run\\" \\\\ \$x \\xC3\\xA9"; '
            r"wait for it to end or give another folder", report[0]) is not None,
              f"{case.name}: second job: status {second[0]}, report {report!r}")
    else:
        finished(first, 0.1)

    # A folder where a program is writing (it holds its output locked), and one where
    # another job holds the folder's lock: refused, nothing removed.
    for what, locked, line in [("a program is writing in the folder", "oskarn.dat", "a program is writing"),
                               ("another job holds the folder", ".main-job", "another main job is running")]:
        case = Case(base, f"main job: {what}")
        case.write(".main-job", "Made by scripts/run-main-job\n")
        path = case.write(locked, "records\n")
        before = snapshot(case.box)
        with open(path, "r+") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            got = case.run(mj + [case.box])
        expect(case, 1, "^run-main-job: " + line, before, got)

    case = Case(base, "main job: its standard error is in the folder")
    case.write(".main-job", "Made by scripts/run-main-job\n")
    case.write("job.log", "old\n")
    before = snapshot(case.box)
    got = run_into(case, mj + [case.box], "stderr", "job.log")
    expect(case, 1, r'^run-main-job: ".*/job\.log" is the standard output or error of the job', before, got,
           [r"job\.log"])

    case = Case(base, "main job: the work folder is a file")
    case.write("work", "mine\n")
    before = snapshot(case.box)
    expect(case, 1, r'^run-main-job: ".*/work" is not a folder$', before, case.run(mj + [case.path("work")]))

    # SIGTERM while quaskel runs: quaskel is stopped with the job, which says so.
    case = Case(base, "main job: SIGTERM during quaskel")
    p = case.start(mj + [case.path("work")])
    if check(case.wait_for_process("quaskel"), f"{case.name}: quaskel did not start"):
        p.send_signal(signal.SIGTERM)
    code, out, err = finished(p, 60)
    time.sleep(0.1)
    lines = err.strip().splitlines()
    check(code == 143 and len(lines) == 1 and re.fullmatch(
        r"run-main-job: stopped by SIGTERM; the files written so far are in .*/work", lines[0]) is not None,
          f"{case.name}: status {code}, report {lines!r}")
    check(not case.processes_inside(), f"{case.name}: processes left running: {case.processes_inside()}")


# --- the set-up: what deps.sh asks of apt-get ----------------------------------------

def group_deps(repo, bin_dir, base):
    """scripts/deps.sh against stand-ins of dpkg-query (the packages of INSTALLED) and
    apt-get (which logs its calls): only missing packages are asked for, always with
    --no-remove, and any flavour of gnuplot is taken as a gnuplot."""
    stubs = os.path.join(base, "stubs")
    os.makedirs(stubs)
    for tool in ("grep", "id", "cat"):
        os.symlink(shutil.which(tool), os.path.join(stubs, tool))
    def stub(name, text):
        with open(os.path.join(stubs, name), "w") as f:
            f.write("#!/bin/sh\n" + text)
        os.chmod(os.path.join(stubs, name), 0o755)
    # dpkg-query -W -f='${Status}' PKG
    stub("dpkg-query", 'for p in $INSTALLED; do [ "$p" = "$3" ] && { echo "install ok installed"; exit 0; }; done\n'
                       'exit 1\n')
    stub("apt-get", 'echo "$*" >> "$APT_LOG"\n[ "$1" = update ] || exit "${APT_STATUS:-0}"\n')
    stub("sudo", 'exec "$@"\n')
    deps = os.path.join(repo, "scripts", "deps.sh")
    # (case, installed packages, a gnuplot on the path, the call, apt-get's status,
    #  the status of the call, the install asked for or None)
    cases = [
        ("gnuplot-qt installed", "gnuplot-qt", False, "need_gnuplot", 0, 0, None),
        ("gnuplot-x11 installed", "gnuplot-x11", False, "need_gnuplot", 0, 0, None),
        ("a gnuplot of its own on the path", "", True, "need_gnuplot", 0, 0, None),
        ("no gnuplot", "", False, "need_gnuplot", 0, 0, "gnuplot-nox"),
        ("all installed", "cmake make", False, "need_packages cmake make", 0, 0, None),
        ("one missing", "cmake", False, "need_packages cmake make", 0, 0, "make"),
        ("apt-get refuses", "", False, "need_packages clang", 100, 1, "clang"),
    ]
    for name, installed, own_gnuplot, call, apt_status, status, asked in cases:
        log = os.path.join(base, "apt.log")
        if os.path.exists(log):
            os.remove(log)
        path = stubs
        if own_gnuplot:
            own = os.path.join(base, "own-bin")
            os.makedirs(own, exist_ok=True)
            with open(os.path.join(own, "gnuplot"), "w") as f:
                f.write("#!/bin/sh\n")
            os.chmod(os.path.join(own, "gnuplot"), 0o755)
            path = own + ":" + stubs
        env = {"PATH": path, "INSTALLED": installed, "APT_LOG": log, "APT_STATUS": str(apt_status)}
        run = subprocess.run(["/bin/bash", "-c", f". {shlex_quote(deps)} && {call}"], env=env,
                             capture_output=True, text=True, timeout=60)
        check(run.returncode == status, f"deps, {name}: status {run.returncode}, not {status}: {run.stderr.strip()!r}")
        calls = open(log).read().splitlines() if os.path.exists(log) else []
        installs = [c for c in calls if c.split()[:1] == ["install"]]
        if asked is None:
            check(not calls, f"deps, {name}: apt-get was called: {calls}")
            continue
        check(len(installs) == 1 and installs[0].split()[-1] == asked and "--no-remove" in installs[0].split(),
              f"deps, {name}: apt-get was called {calls}, not once to install {asked} with --no-remove")
        check(all(c.split()[:1] in (["install"], ["update"]) for c in calls),
              f"deps, {name}: apt-get was asked for more than an update and an install: {calls}")
        if status:
            check(asked in run.stderr and "told to remove no package" in run.stderr,
                  f"deps, {name}: the failure does not say what was not installed: {run.stderr.strip()!r}")
    # The package lists ask for no gnuplot of their own, which would replace the system's.
    log = os.path.join(base, "apt.log")
    if os.path.exists(log):
        os.remove(log)
    lists = '"${BUILD_PACKAGES[@]}" "${C04_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"'
    subprocess.run(["/bin/bash", "-c", f". {shlex_quote(deps)} && need_packages {lists}"], capture_output=True,
                   env={"PATH": stubs, "INSTALLED": "gnuplot-qt", "APT_LOG": log}, timeout=60)
    asked = open(log).read() if os.path.exists(log) else ""
    check("install" in asked and "gnuplot" not in asked, f"deps: the package lists ask apt-get for {asked!r}")


GROUPS = {"calls": group_calls, "love-table": group_love_table, "draw-all": group_draw_all,
          "summary": group_summary, "main-job": group_main_job, "deps": group_deps}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--bin-dir")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin_dir) if args.bin_dir else None
    base = tempfile.mkdtemp(prefix=f"scripts_{args.group}_")
    GROUPS[args.group](os.path.abspath(args.repo), bin_dir, base)
    return finish(f"check of the scripts ({args.group})", base, args.keep)


if __name__ == "__main__":
    sys.exit(main())
