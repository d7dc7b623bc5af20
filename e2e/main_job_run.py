#!/usr/bin/env python3
"""Runs the main job once for the end-to-end checks that read its outputs.

    main_job_run.py --repo REPO --bin-dir BIN --job JOB

Runs REPO/scripts/run-main-job with the programs of BIN in JOB/work (JOB is emptied
first) and keeps its standard output, its standard error and its exit status beside
it (JOB/stdout, JOB/stderr, JOB/status), so that the checks of the outputs
(check_main_job.py and check_expected.py, given --job JOB) read one run between them
instead of each running the job again. Exits with the job's status, showing its
output when it failed.
"""
import argparse
import os
import shutil
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser(description="Runs the main job once for the end-to-end checks.")
    parser.add_argument("--repo", required=True)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--job", required=True, help="the folder for the run (emptied first)")
    args = parser.parse_args()
    if os.path.isdir(args.job):
        shutil.rmtree(args.job)
    os.makedirs(args.job)
    run = subprocess.run(["bash", os.path.join(args.repo, "scripts", "run-main-job"), "--bin-dir", args.bin_dir,
                          os.path.join(args.job, "work")], capture_output=True, text=True)
    for name, text in (("stdout", run.stdout), ("stderr", run.stderr), ("status", f"{run.returncode}\n")):
        with open(os.path.join(args.job, name), "w") as f:
            f.write(text)
    if run.returncode != 0:
        sys.stdout.write(run.stdout)
        sys.stderr.write(run.stderr)
        print(f"run-main-job ended with exit status {run.returncode}; its folder is {args.job}/work")
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
