"""The ensemble example of the docs: printed there as it is in python/examples, and run."""
import os
import subprocess
import sys

import pytest

from conftest import REPO

distributed = pytest.importorskip("distributed")
pytest.importorskip("matplotlib")

EXAMPLE = os.path.join(REPO, "python", "examples", "ensemble.py")


def test_the_docs_print_the_example_as_it_is():
    with open(os.path.join(REPO, "docs", "python.md")) as f:
        docs = f.read()
    with open(EXAMPLE) as f:
        code = f.read()
    assert "\n".join("    " + line if line else "" for line in code.splitlines()) + "\n" in docs


def test_a_small_ensemble_on_a_cluster_of_two_workers(tmp_path):
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=":0") as cluster:
        run = subprocess.run([sys.executable, EXAMPLE, "--models", "4", "--scheduler", cluster.scheduler_address,
                              "--out", str(tmp_path / "spread.png")], cwd=tmp_path, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[0].startswith("u: widest spread ") and lines[1].startswith("g: widest spread ")
    assert (tmp_path / "spread.png").stat().st_size > 10000
