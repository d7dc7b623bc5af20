#!/usr/bin/env python3
"""Every example of every docs page, run as printed.

    check_docs.py --repo REPO --bin-dir BIN --job JOB --commands NAME=SCRIPT,... [--keep]
                  [PAGE...]

Runs the transcripts of every page docs/*.md (or of the pages named, e.g. polespec.md)
with the programs and tools of BIN on the path and the scripts under the names of their
installed commands (NAME runs REPO/scripts/SCRIPT; a script that takes --bin-dir is given
BIN), compares what each command prints with what the page shows (transcripts.py tells
how a transcript is read and run, and how one that cannot be run is marked), and checks
that the examples leave the main job's files in work/ as it wrote them.

The examples of a page start in a fresh temporary folder that holds what they name:
work/, a copy of the folder JOB/work of the main job that main_job_run.py ran, as
docs/README.md makes it; and, as in a checkout after its main job, data/ (the bundled
data) and run/ (another copy of the main job's folder). Pages whose transcripts use the
C04 file of python3-astropy are passed over, saying so, where that package is not
installed.
"""
import argparse
import glob
import os
import shutil
import sys
import tempfile

from checks import check, finish
from transcripts import have_c04, needs_c04, run_transcripts, transcripts


def files_under(root):
    for top, _, names in os.walk(root):
        for n in names:
            yield os.path.relpath(os.path.join(top, n), root)


def same_bytes(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def commands_folder(repo, bin_dir, commands, scratch):
    """A folder of the script commands: NAME runs REPO/scripts/SCRIPT."""
    folder = os.path.join(scratch, "commands")
    os.makedirs(folder)
    for pair in commands:
        name, script = pair.split("=", 1)
        path = os.path.join(repo, "scripts", script)
        with open(path) as f:
            takes_bin_dir = "--bin-dir" in f.read()
        extra = f" --bin-dir '{bin_dir}'" if takes_bin_dir else ""
        wrapper = os.path.join(folder, name)
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{path}'{extra} \"$@\"\n")
        os.chmod(wrapper, 0o755)
    return folder


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repo", required=True)
    ap.add_argument("--bin-dir", required=True)
    ap.add_argument("--job", required=True)
    ap.add_argument("--commands", required=True, help="NAME=SCRIPT,...: the script commands")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("pages", nargs="*")
    args = ap.parse_args()
    repo, bin_dir = os.path.abspath(args.repo), os.path.abspath(args.bin_dir)
    job = os.path.join(os.path.abspath(args.job), "work")
    pages = [os.path.join(repo, "docs", p) for p in args.pages] or sorted(glob.glob(os.path.join(repo, "docs", "*.md")))

    scratch = tempfile.mkdtemp(prefix="suite-docs-")
    commands = commands_folder(repo, bin_dir, [c for c in args.commands.split(",") if c], scratch)
    env = {"PATH": f"{commands}:{bin_dir}:/usr/bin:/bin", "LC_ALL": "C", "HOME": os.environ.get("HOME", "/"),
           "TMPDIR": os.path.join(scratch, "tmp")}
    os.makedirs(env["TMPDIR"])
    ran = 0
    for page in pages:
        name = os.path.basename(page)
        blocks = transcripts(page)
        for b in blocks:
            if b.not_run:
                print(f"{name}, line {b.line}: not run ({b.not_run})")
        blocks = [b for b in blocks if not b.not_run]
        if not blocks:
            continue
        if needs_c04(blocks) and not have_c04():
            print(f"{name}: python3-astropy is not installed, so its examples are not run")
            continue
        start = os.path.join(scratch, "pages", name[:-3])
        shutil.copytree(job, os.path.join(start, "work"), symlinks=True)
        shutil.copytree(job, os.path.join(start, "run"), symlinks=True)
        shutil.copytree(os.path.join(repo, "data"), os.path.join(start, "data"), symlinks=True)
        ran += run_transcripts(name, blocks, start, env, job)
        # The examples leave the main job's files in work/ as it wrote them (docs/README.md).
        for rel in sorted(files_under(job)):
            copy = os.path.join(start, "work", rel)
            check(os.path.isfile(copy) and same_bytes(os.path.join(job, rel), copy),
                  f"{name}: the examples left work/{rel} changed or removed")
    check(ran > 0, "no example of any page ran")
    print(f"{ran} commands of the examples run")
    return finish("check of the docs pages' examples", scratch, args.keep)


if __name__ == "__main__":
    sys.exit(main())
