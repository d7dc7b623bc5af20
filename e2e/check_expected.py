#!/usr/bin/env python3
"""The main job's outputs against the stored ones, byte for byte.

    check_expected.py --repo REPO --bin-dir BIN [--job JOB | --refresh]

Runs REPO/scripts/run-main-job with the programs of BIN in a fresh temporary folder (or,
with --job, reads the run that main_job_run.py left in JOB) and compares every file that the job wrote (its output files and the console dialogues of
the programs) with the stored copy of the same name in REPO/e2e/expected/. The bundled
inputs that the job copies in, its plots and the programs' standard error are left out.
A file that differs is reported with its first differing record, both versions shown;
a file written but not stored, or stored but not written, is a failure too. Files are
taken in the order the job wrote them, so the first file named is where a difference
begins.

With --refresh the stored outputs are replaced by those of the fresh run, and every file
that changed is listed with its first differing record: run it only when a change of the
outputs is intended, and commit the new files with the change that explains them. A failed
run leaves the stored files as they were.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def outputs_of(work, repo):
    """The files the job wrote, in the order it wrote them."""
    inputs = set(os.listdir(os.path.join(repo, "data")))
    names = [n for n in os.listdir(work)
             if os.path.isfile(os.path.join(work, n)) and not n.startswith(".")
             and n not in inputs and not n.endswith(".err")]
    return sorted(names, key=lambda n: (os.stat(os.path.join(work, n)).st_mtime_ns, n))


def records(path):
    with open(path, "rb") as f:
        return f.read().split(b"\n")


def first_difference(expected, got):
    """None when the files are equal byte for byte, else the first differing record."""
    a, b = records(expected), records(got)
    if a == b:
        return None
    def shown(recs, i):
        return "(end of file)" if i == len(recs) - 1 and recs[i] == b"" else repr(recs[i])
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"record {i + 1}:\n    stored: {shown(a, i)}\n    fresh:  {shown(b, i)}"
    # The records they share are equal: one file goes on after the other ends.
    n = min(len(a), len(b))
    longer, rest = ("stored", a) if len(a) > len(b) else ("fresh", b)
    if rest[n:] == [b""]:
        return f"record {n}: only the {longer} file ends it with a newline"
    return f"record {n + 1}: the other file ends before it; the {longer} file has {rest[n]!r}"


def compare(expected_dir, work, names):
    """The differences between the stored files and the fresh ones, as report lines."""
    stored = sorted(os.listdir(expected_dir)) if os.path.isdir(expected_dir) else []
    problems = []
    for name in names:
        if name not in stored:
            problems.append(f"{name}: written by the main job but not stored in {expected_dir}")
            continue
        diff = first_difference(os.path.join(expected_dir, name), os.path.join(work, name))
        if diff:
            problems.append(f"{name} differs from the stored file, first at {diff}")
    for name in stored:
        if name not in names:
            problems.append(f"{name}: stored but not written by the main job")
    return problems


def refresh(expected_dir, work, names):
    """Puts the fresh outputs in place of the stored ones, all at once."""
    parent = os.path.dirname(expected_dir)
    staged = tempfile.mkdtemp(prefix=".expected-new-", dir=parent)
    os.chmod(staged, 0o755)
    for name in names:
        shutil.copyfile(os.path.join(work, name), os.path.join(staged, name))
    old = None
    if os.path.isdir(expected_dir):
        old = tempfile.mkdtemp(prefix=".expected-old-", dir=parent)
        os.rename(expected_dir, os.path.join(old, "expected"))
    os.rename(staged, expected_dir)
    if old:
        shutil.rmtree(old)


def main():
    parser = argparse.ArgumentParser(description="Compares the main job's outputs with the stored ones.")
    parser.add_argument("--repo", required=True, help="the checkout")
    parser.add_argument("--bin-dir", required=True, help="the folder of the programs to run")
    parser.add_argument("--refresh", action="store_true",
                        help="replace the stored outputs by those of this run (only for an intended change)")
    parser.add_argument("--job", help="the folder of a run by main_job_run.py, read instead of a fresh run")
    args = parser.parse_args()
    if args.job and args.refresh:
        parser.error("--refresh stores the outputs of a fresh run: give it without --job")
    repo = os.path.abspath(args.repo)
    expected_dir = os.path.join(repo, "e2e", "expected")

    if args.job:
        base = None
        work = os.path.join(args.job, "work")
        with open(os.path.join(args.job, "status")) as f:
            status = int(f.read())
        if status != 0:
            print(f"the main job in {args.job} ended with exit status {status}")
            return 1
        run = None
    else:
        base = tempfile.mkdtemp(prefix="main_job_expected_")
        work = os.path.join(base, "work")
        run = subprocess.run(["bash", os.path.join(repo, "scripts", "run-main-job"), "--bin-dir", args.bin_dir, work],
                             capture_output=True, text=True)
    if run is not None and run.returncode != 0:
        sys.stdout.write(run.stdout)
        sys.stderr.write(run.stderr)
        print(f"run-main-job ended with exit status {run.returncode}; the files are kept in {work}")
        return 1
    names = outputs_of(work, repo)
    problems = compare(expected_dir, work, names)

    if args.refresh:
        refresh(expected_dir, work, names)
        shutil.rmtree(base)
        for p in problems:
            print("  " + p)
        print(f"stored {len(names)} files in {expected_dir}" +
              (f"; {len(problems)} of them changed, new or gone (above)" if problems else "; none changed"))
        return 0
    if problems:
        print("the main job's outputs differ from the stored ones:")
        for p in problems:
            print("  " + p)
        print(f"The fresh outputs are kept in {work}. If the change is intended, store them with\n"
              f"  python3 e2e/check_expected.py --repo . --bin-dir {args.bin_dir} --refresh")
        return 1
    if base:
        shutil.rmtree(base)
    print(f"the main job's {len(names)} output files are byte for byte the stored ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
