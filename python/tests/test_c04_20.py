"""The 20 C04 layout, read by the three readers (c04eops, polespec, rotation_suite.read) to
the same values as the 14 C04 file it was made from (tools/c04_to_20.py): the sample of
the checkout, and the whole series of python3-astropy where it is installed."""
import os
import subprocess
import sys

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BIN, REPO

C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"
SAMPLE = os.path.join(REPO, "tools", "c04_sample.txt")


def to_20(path, tmp_path):
    out = tmp_path / "eopc04_20.txt"
    subprocess.run([sys.executable, os.path.join(REPO, "tools", "c04_to_20.py"), path, str(out)], check=True)
    return str(out)


def test_the_stored_fixture_is_what_the_converter_makes(tmp_path):
    made = to_20(SAMPLE, tmp_path)
    assert open(made).read() == open(os.path.join(REPO, "readers", "c04_20_sample.txt")).read()


@pytest.mark.parametrize("path", [SAMPLE, C04], ids=["sample", "astropy"])
def test_read_gives_the_same_values(path, tmp_path):
    if not os.path.exists(path):
        pytest.skip("the C04 file of python3-astropy is not installed")
    a, b = rs.read(path, layout="c04"), rs.read(to_20(path, tmp_path), layout="c04")
    assert a.shape == b.shape
    for name in a.dtype.names:
        if name != "line":
            assert np.ascontiguousarray(a[name]).tobytes() == np.ascontiguousarray(b[name]).tobytes(), name


def test_polespec_and_c04eops_give_the_same_outputs(tmp_path):
    if not os.path.exists(C04):
        pytest.skip("the C04 file of python3-astropy is not installed")
    new = to_20(C04, tmp_path)
    outputs = {}
    for tag, path in (("14", C04), ("20", new)):
        out = tmp_path / ("out" + tag)
        out.mkdir()
        run = subprocess.run([os.path.join(BIN, "polespec"), "--no-plot", "--from", "1990-01-01", "--to",
                              "2009-12-31", "--out", str(out), path], capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
        run = subprocess.run([os.path.join(BIN, "c04eops"), path, "a.eops", "nut.dat"], cwd=out, capture_output=True,
                             text=True)
        assert run.returncode == 0, run.stderr
        # The tables without the header lines that name the input.
        outputs[tag] = {name: [line for line in (out / name).read_text().splitlines() if not line.startswith("#")]
                        for name in ("spectrum.txt", "peaks.txt", "wobbles.txt", "a.eops", "nut.dat")}
    assert outputs["14"] == outputs["20"]
