"""rotation_suite.love_numbers against lovenum's table and closed forms."""
import os
import subprocess

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BIN


def lovenum_table(*args):
    usage = subprocess.run([os.path.join(BIN, "lovenum"), "--help"], capture_output=True, text=True).stdout
    if "--degrees" not in usage:
        pytest.skip("this build's lovenum has no --degrees")
    run = subprocess.run([os.path.join(BIN, "lovenum")] + list(args), capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    columns = [line.split(":", 1)[1].split() for line in lines if line.startswith("# columns:")][0]
    rows = [line.split() for line in lines if not line.startswith("#")]
    return columns, rows


NAMES = {"h'": "hp", "k'": "kp", "l'": "lp", "h'_floor": "hp_floor", "l'_floor": "lp_floor"}


@pytest.mark.parametrize("model,kind,frame,flag", [
    ("prem-noocean", "both", "CE", "--both"),
    ("prem", "load", "CM", "--load"),
    ("prem", "tidal", "CF", "--tidal"),
])
def test_the_table_of_lovenum_bit_for_bit(model, kind, frame, flag):
    degrees = [0, 1, 2, 3, 10, 100, 1000, 20000]
    columns, rows = lovenum_table("--degrees", ",".join(map(str, degrees)), flag, "--frame", frame, model)
    got = rs.love_numbers(model, degrees, kind=kind, frame=frame)
    assert list(got.dtype.names) == [NAMES.get(c, c) for c in columns]
    assert [int(r[0]) for r in rows] == got["n"].tolist()
    for k, name in enumerate(got.dtype.names[1:], 1):
        want = np.array([float(r[k]) for r in rows])  # 17 significant digits: every bit
        assert np.array_equal(got[name].view(np.uint64), want.view(np.uint64)), name


def fluid_sphere(rows=6):
    r = np.linspace(0.0, 6371e3, rows)
    return r, np.full(rows, 5500.0), np.full(rows, 8000.0), np.zeros(rows)


def test_homogeneous_fluid_sphere_and_arrays_as_a_file(tmp_path):
    n = np.arange(2, 40)
    got = rs.love_numbers(fluid_sphere(), n, threads=3)
    for name, want in (("h", (2 * n + 1) / (2 * (n - 1))), ("k", 3 / (2 * (n - 1))), ("kp", -np.ones(len(n)))):
        assert np.allclose(got[name], want, rtol=1e-10, atol=0), name
    # The same rows as a model file, and on one thread: the same bits.
    path = tmp_path / "fluid.txt"
    path.write_text("".join("%r %r %r %r\n" % row for row in zip(*fluid_sphere())))
    again = rs.love_numbers(str(path), n, threads=1)
    assert again.tobytes() == got.tobytes()
    assert rs.love_numbers(dict(zip(("radius", "density", "vp", "vs"), fluid_sphere())), n).tobytes() == got.tobytes()


@pytest.mark.parametrize("args,error,message", [
    (("prem", [2], "all"), ValueError, "kind"),
    (("prem", [2], "both", "XY"), ValueError, "frame"),
    (("prem", [-1]), ValueError, "degrees"),
    (("prem", [2.5]), ValueError, "degrees"),
    (("prem", [2], "both", "CE", -1.0), ValueError, "G"),
    (((np.zeros(3), np.ones(3), np.ones(3)), [2]), ValueError, "four arrays"),
    (((np.zeros(3), np.ones(2), np.ones(3), np.ones(3)), [2]), ValueError, "one length"),
    (("no/such/model.txt", [2]), rs.RecordError, "no/such/model.txt"),
])
def test_refused_arguments(args, error, message):
    with pytest.raises(error, match=message):
        rs.love_numbers(*args)


def test_a_bad_model_given_as_arrays_is_reported_by_its_rows():
    r, rho, vp, vs = fluid_sphere()
    vs[3] = 100.0
    with pytest.raises(rs.RecordError) as caught:
        rs.love_numbers((r, rho, vp, vs), [2])
    text = str(caught.value)
    assert text.startswith("the model arrays, row 4 (radius ") and "zero shear at row 1" in text
    assert "rotation_suite_model_" not in text
