#!/usr/bin/env python3
"""Check of the installed suite.

    check_install.py --repo REPO --build BUILD --programs P1,P2,... --doc-dir DIR
                     --man-pages yes|no [--mode-pages PAGE=NAME,...] [--keep]

Installs BUILD with `cmake --install` into a temporary prefix and checks that it holds
exactly the programs, the scripts and their commands, manual pages, docs pages, the
licence and the bundled data (nothing else: no tests, benchmarks or fuzz targets), that
the installed programs do not look for libraries in the build folder, that installed
programs given the installed copy of the bundled data write the same files byte for
byte as the built programs given the data of the source tree, that every installed
program prints its usage for --help, and that every manual page renders without a
warning, has the sections of a manual page, is found by `man` by its name, and refers
only to pages that are installed. The docs pages of a tool's modes (--mode-pages, e.g.
green=lovenum-green) have manual pages of their own under those names.

Then, as a user of the install does, outside the checkout and with only the prefix's
bin/ before /usr/bin and /bin on the path: runs the installed main job, whose outputs
must be the stored ones of e2e/expected/ byte for byte, and the example of every
manual page in a copy of its folder, each command as printed, its output as printed
(transcripts.py tells how a transcript is read and run). The prefix is removed when every check passes and kept for
inspection otherwise.
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

from checks import check, failures, finish
from check_expected import compare, outputs_of
from transcripts import have_c04, needs_c04, run_transcripts, transcripts

SUITE = "rotation-suite"

# The scripts installed under share/rotation-suite/scripts/ (the plot scripts *.gp come
# from scripts/plot/), and the commands in bin/ that run them.
SCRIPTS_DIR = os.path.join("share", SUITE, "scripts")
SCRIPTS = ["run-main-job", "love-table", "loading-example", "summary", "lib.sh", "locations.sh", "suite_facts.py",
           "installed-paths.sh", "plot/draw-all", "plot/dexp"]
COMMANDS = ["run-main-job", "love-table", "draw-all", "main-job-summary"]

# The runs compared: program, inputs from the bundled data (the first of them on
# standard input when the program asks), outputs (standard output is compared too).
RUNS = [
    ("oskarn", ["2009a.eops"], None, ["oskarn.dat"]),
    ("zumfel", ["nut.dat"], None, ["zumfel.dat"]),
    ("brindor", ["brindor.answers", "homogeneous.mod"], "brindor.answers",
     ["fsolns.dat", "fs1.dat", "fs2.dat", "fs3.dat"]),
]

SECTIONS = {
    "1": ["NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"],
    "7": ["NAME", "DESCRIPTION", "SEE ALSO"],
}


def files_under(root):
    found = set()
    for top, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(top, name), root))
    return found


def expected_files(repo, programs, doc_dir, man_pages, mode_pages):
    expected = {os.path.join("bin", p) for p in programs + COMMANDS}
    expected |= {os.path.join(SCRIPTS_DIR, s) for s in SCRIPTS}
    for name in os.listdir(os.path.join(repo, "scripts", "plot")):
        if name.endswith(".gp"):
            expected.add(os.path.join(SCRIPTS_DIR, "plot", name))
    expected |= {os.path.join(doc_dir, "LICENSE"), os.path.join(doc_dir, "copyright")}
    docs = os.path.join(repo, "docs")
    for name in os.listdir(docs):
        if name.endswith((".md", ".png")) and os.path.isfile(os.path.join(docs, name)):
            expected.add(os.path.join(doc_dir, name))
    data = os.path.join(repo, "data")
    for rel in files_under(data):
        expected.add(os.path.join(doc_dir, "data", rel))
    if man_pages:
        for p in programs:
            if os.path.exists(os.path.join(docs, p + ".md")):
                expected.add(os.path.join("share", "man", "man1", p + ".1.gz"))
        for name in mode_pages.values():
            expected.add(os.path.join("share", "man", "man1", name + ".1.gz"))
        expected.add(os.path.join("share", "man", "man7", SUITE + ".7.gz"))
    return expected


def check_tree(prefix, repo, programs, doc_dir, man_pages, mode_pages):
    # The Python package has a test of its own (python/tests/test_installed.py).
    found = {f for f in files_under(prefix)
             if not re.match(r"lib/python3[.0-9]*/dist-packages/rotation_suite/", f)}
    expected = expected_files(repo, programs, doc_dir, man_pages, mode_pages)
    for extra in sorted(found - expected):
        check(False, f"installed but not expected: {extra}")
    for missing in sorted(expected - found):
        check(False, f"not installed: {missing}")
    for p in programs + COMMANDS:
        path = os.path.join(prefix, "bin", p)
        if os.path.exists(path):
            check(os.access(path, os.X_OK), f"{path} is not executable")
    data = os.path.join(repo, "data")
    for rel in files_under(data):
        installed = os.path.join(prefix, doc_dir, "data", rel)
        if os.path.exists(installed):
            with open(os.path.join(data, rel), "rb") as a, open(installed, "rb") as b:
                check(a.read() == b.read(), f"{installed} differs from data/{rel}")


def check_no_build_paths(prefix, build, programs):
    if not shutil.which("readelf"):
        print("check_install: readelf not found, the library search paths are not checked")
        return
    build = os.path.realpath(build)
    for p in programs:
        path = os.path.join(prefix, "bin", p)
        if not os.path.exists(path):
            continue
        out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "RPATH" in line or "RUNPATH" in line:
                check(build not in line, f"{p} keeps a library path into the build folder: {line.strip()}")


def run_in(work, program, inputs, answers, source_dir):
    os.makedirs(work)
    for name in inputs:
        shutil.copy(os.path.join(source_dir, name), work)
    with open(os.path.join(work, answers) if answers else os.devnull, "rb") as stdin:
        return subprocess.run([program], cwd=work, stdin=stdin, capture_output=True,
                              env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"})


def check_runs(prefix, build, repo, doc_dir, scratch):
    for program, inputs, answers, outputs in RUNS:
        built = run_in(os.path.join(scratch, "built-" + program), os.path.join(build, "bin", program),
                       inputs, answers, os.path.join(repo, "data"))
        inst = run_in(os.path.join(scratch, "installed-" + program), os.path.join(prefix, "bin", program),
                      inputs, answers, os.path.join(prefix, doc_dir, "data"))
        if not check(built.returncode == 0 and inst.returncode == 0,
                     f"{program}: exit status {built.returncode} built, {inst.returncode} installed; "
                     f"stderr {inst.stderr.decode(errors='replace').strip()!r}"):
            continue
        check(built.stdout == inst.stdout and built.stderr == inst.stderr,
              f"{program}: the installed program prints other text than the built one")
        for name in outputs:
            with open(os.path.join(scratch, "built-" + program, name), "rb") as a, \
                 open(os.path.join(scratch, "installed-" + program, name), "rb") as b:
                ours, theirs = a.read(), b.read()
            check(len(ours) > 0, f"{program}: the built program wrote an empty {name}")
            check(ours == theirs, f"{program}: {name} of the installed program differs from the built one's")


def check_help(prefix, build, programs, scratch):
    """Every installed program runs: --help prints the built program's usage, status 0."""
    for p in programs:
        shown = []
        for program in (os.path.join(build, "bin", p), os.path.join(prefix, "bin", p)):
            shown.append(subprocess.run([program, "--help"], cwd=scratch, stdin=subprocess.DEVNULL,
                                        capture_output=True, env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"}))
        built, inst = shown
        check(inst.returncode == 0 and inst.stdout.startswith(b"usage: " + p.encode()),
              f"{p} --help: status {inst.returncode}, output {inst.stdout[:60]!r}")
        check(inst.stdout == built.stdout, f"{p} --help: the installed program prints other text than the built one")


def user_env(prefix):
    """The environment of a user of the install: its bin/ first on the path."""
    return {"PATH": os.path.join(prefix, "bin") + ":/usr/bin:/bin", "LC_ALL": "C", "HOME": os.environ.get("HOME", "/")}


def check_main_job(prefix, repo, scratch):
    """The installed main job, run outside the checkout, writes the stored outputs. Returns
    its work folder, or None when it failed."""
    work = os.path.join(scratch, "job", "work")
    os.makedirs(os.path.dirname(work))
    run = subprocess.run(["run-main-job", "work"], cwd=os.path.dirname(work), capture_output=True, text=True,
                         env=user_env(prefix), stdin=subprocess.DEVNULL)
    if not check(run.returncode == 0, f"the installed run-main-job ended with exit status {run.returncode}:\n"
                                      f"{run.stdout[-2000:]}{run.stderr[-2000:]}"):
        return None
    check("Chandler wobble" in run.stdout, "the installed main job printed no summary of the spectrum")
    for problem in compare(os.path.join(repo, "e2e", "expected"), work, outputs_of(work, repo)):
        check(False, f"installed main job: {problem}")
    return work


def run_examples(name, page, prefix, job, scratch):
    """The examples of one page, in a copy of the main job's folder, in one shell."""
    folder = os.path.join(scratch, "examples", name)
    shutil.copytree(job, os.path.join(folder, "work"), symlinks=True)
    blocks = transcripts(page, example_sections_only=True)
    for b in blocks:
        if b.not_run:
            print(f"check_install: {name}, the example of line {b.line} is not run: {b.not_run}")
    blocks = [b for b in blocks if not b.not_run]
    if not check(blocks, f"{name}: the manual page has no example to run"):
        return
    if needs_c04(blocks) and not have_c04():
        print(f"check_install: python3-astropy is not installed, so the example of {name} is not run")
        return
    # Each transcript starts in the folder that holds work/.
    run_transcripts(name, blocks, folder, user_env(prefix), job, timeout=600)


def check_examples(prefix, repo, programs, mode_pages, job, scratch):
    for name in programs + list(mode_pages):
        page = os.path.join(repo, "docs", name + ".md")
        if os.path.exists(page):
            run_examples(name, page, prefix, job, scratch)


def man_sources(prefix):
    for section in SECTIONS:
        folder = os.path.join(prefix, "share", "man", "man" + section)
        if os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                yield section, os.path.join(folder, name)


def check_man_page(section, path, prefix, repo, mode_pages):
    name = os.path.basename(path)[: -len("." + section + ".gz")]
    doc_name = {v: k for k, v in mode_pages.items()}.get(name, name)
    with gzip.open(path, "rt", encoding="utf-8") as f:
        source = f.read()
    lint = subprocess.run(["groff", "-ww", "-z", "-t", "-man", "-Tutf8"], input=source,
                          capture_output=True, text=True)
    check(lint.returncode == 0 and lint.stderr == "",
          f"{name}({section}): groff -ww warns: {lint.stderr.strip()}")
    heads = [h.strip('"') for h in re.findall(r"^\.SH (.*)$", source, re.M)]
    wanted = SECTIONS[section]
    hint = ""
    if section == "1" and not os.path.exists(os.path.join(repo, "docs", "man", name + ".md")):
        hint = f" (docs/man/{name}.md gives SYNOPSIS, FILES and EXIT STATUS)"
    check([h for h in heads if h in wanted] == wanted,
          f"{name}({section}): sections {heads}, expected {wanted} in this order{hint}")
    first = source.split(".SH NAME\n", 1)[-1].split("\n", 1)[0]
    check(re.match(re.escape(name) + r" \\- \S", first) is not None,
          f"{name}({section}): the NAME line {first!r} is not 'name \\- summary'")
    # Every file the page header names is one that the docs page names too.
    head = os.path.join(repo, "docs", "man", name + ".md")
    page = os.path.join(repo, "docs", doc_name + ".md")
    if section == "1" and os.path.exists(head) and os.path.exists(page):
        with open(head) as f:
            text = f.read()
        with open(page) as f:
            page_text = f.read()
        files = text.split("# FILES", 1)[-1].split("\n# ", 1)[0]
        for code in re.findall(r"`([^`]+)`", files):
            check(code in page_text, f"{name}(1): the file {code} of docs/man/{name}.md is not on docs/{doc_name}.md")
    # Every page it refers to (name(N) in bold) is installed.
    for ref, sec in re.findall(r"\\f\[B\]([\w.-]+)\\f\[R\]\((\d)\)", source):
        check(os.path.exists(os.path.join(prefix, "share", "man", "man" + sec, f"{ref}.{sec}.gz")),
              f"{name}({section}) refers to {ref}({sec}), which is not installed")
    if shutil.which("man"):
        env = dict(os.environ, MANWIDTH="80", MANPATH=os.path.join(prefix, "share", "man"), LC_ALL="C.UTF-8")
        shown = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True, env=env)
        check(shown.returncode == 0 and shown.stderr == "",
              f"{name}({section}): man -l warns: {shown.stderr.strip()}")
        found = subprocess.run(["man", "-w", section, name], capture_output=True, text=True, env=env)
        check(os.path.realpath(found.stdout.strip()) == os.path.realpath(path),
              f"{name}({section}): man -w finds {found.stdout.strip()!r}, not the installed page")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repo", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--programs", required=True)
    ap.add_argument("--doc-dir", required=True)
    ap.add_argument("--man-pages", choices=["yes", "no"], required=True)
    ap.add_argument("--mode-pages", default="", help="PAGE=NAME,...: manual pages of the docs pages of modes")
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    programs = args.programs.split(",")
    man_pages = args.man_pages == "yes"
    mode_pages = dict(pair.split("=", 1) for pair in args.mode_pages.split(",") if pair)

    scratch = tempfile.mkdtemp(prefix="suite-install-")
    prefix = os.path.join(scratch, "prefix")
    done = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], capture_output=True, text=True)
    if check(done.returncode == 0, f"cmake --install failed: {done.stdout}{done.stderr}"):
        check_tree(prefix, args.repo, programs, args.doc_dir, man_pages, mode_pages)
        check_no_build_paths(prefix, args.build, programs)
        check_runs(prefix, args.build, args.repo, args.doc_dir, scratch)
        check_help(prefix, args.build, programs, scratch)
        job = check_main_job(prefix, args.repo, scratch)
        if job:
            check_examples(prefix, args.repo, programs, mode_pages, job, scratch)
        if man_pages:
            pages = list(man_sources(prefix))
            check(len(pages) > 0, "no manual pages installed")
            for section, path in pages:
                check_man_page(section, path, prefix, args.repo, mode_pages)
        else:
            print("check_install: the manual pages are not built (pandoc missing), so not checked")

    return finish("install check", scratch, args.keep)


if __name__ == "__main__":
    sys.exit(main())
