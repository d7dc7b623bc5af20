"""rotation_suite.love_numbers against lovenum's table and closed forms."""
import dataclasses
import os
import subprocess

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BIN


def need_mode(flag, value):
    """Skips where this build's lovenum has no such mode (its help for the mode names it)."""
    usage = subprocess.run([os.path.join(BIN, "lovenum"), flag, value, "--help"], capture_output=True,
                           text=True).stdout
    if flag not in usage:
        pytest.skip("this build's lovenum has no %s" % flag)


def lovenum_table(*args):
    need_mode("--degrees", "2")
    run = subprocess.run([os.path.join(BIN, "lovenum")] + list(args), capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    columns = [line.split(":", 1)[1].split() for line in lines if line.startswith("# columns:")][0]
    rows = [line.split() for line in lines if not line.startswith("#")]
    return columns, rows, run.stdout


NAMES = {"h'": "hp", "k'": "kp", "l'": "lp", "h'_floor": "hp_floor", "l'_floor": "lp_floor"}


@pytest.mark.parametrize("model,kind,frame,flag,ocean", [
    ("prem-noocean", "both", "CE", "--both", "crust"),
    ("prem", "load", "CM", "--load", "float"),
    ("prem", "tidal", "CF", "--tidal", "float"),
    ("prem", "both", "CF", "--both", "crust"),
])
def test_the_table_of_lovenum_bit_for_bit(model, kind, frame, flag, ocean):
    degrees = [0, 1, 2, 3, 10, 100, 1000, 20000, 50000]
    columns, rows, text = lovenum_table("--degrees", ",".join(map(str, degrees)), flag, "--frame", frame, "--ocean",
                                        ocean, model)
    got = rs.love_numbers(model, degrees, kind=kind, frame=frame, ocean=ocean)
    assert isinstance(got, rs.LoveNumbers) and got.frame == frame and got.ocean == (model == "prem" and ocean == "float")
    assert list(got.fields) == [NAMES.get(c, c) for c in columns]
    assert [int(r[0]) for r in rows] == got["n"].tolist()
    for k, name in enumerate(got.fields[1:], 1):
        want = np.array([float(r[k]) for r in rows])  # 17 significant digits: every bit
        assert np.array_equal(got[name].view(np.uint64), want.view(np.uint64)), name
    assert got.to_table() == text


def test_results_are_frozen_and_keep_their_metadata_through_slicing():
    got = rs.love_numbers("prem", [2, 3, 10], threads=1)
    part = got[1:]
    assert isinstance(part, rs.LoveNumbers) and part["n"].tolist() == [3, 10]
    assert (part.G, part.radius, part.frame, part.ocean) == (got.G, got.radius, got.frame, got.ocean)
    assert got[np.array([False, True, False])]["n"].tolist() == [3] and len(got[0]) == 1
    assert got.units()["n"] == "" and got.meanings()["kp"] == "load k'"
    with pytest.raises(ValueError, match="part of a result"):
        part.to_table()
    with pytest.raises(dataclasses.FrozenInstanceError):
        got.G = 1.0
    with pytest.raises(ValueError, match="read-only"):
        got.values["k"][0] = 0.0


@pytest.mark.parametrize("model,period,anelastic,flags", [
    ("prem-noocean", "433d", 0.15, ["--period", "433d", "--anelastic", "0.15"]),
    ("prem", 12.42 * 3600, (0.15, "200s"), ["--period", "12.42h", "--anelastic", "0.15,200s"]),
    ("prem", "1d", None, ["--period", "1d"]),
])
def test_complex_numbers_at_a_period_are_the_table_of_lovenum_bit_for_bit(model, period, anelastic, flags):
    degrees = [0, 1, 2, 3, 10, 1000, 5000]
    columns, rows, text = lovenum_table("--degrees", ",".join(map(str, degrees)), *flags, model)
    got = rs.love_numbers(model, degrees, period=period, anelastic=anelastic)
    names = [NAMES.get(c[:-3], c[:-3]) for c in columns[1::2]]
    assert columns[1::2] == [c[:-3] + "_re" for c in columns[1::2]]
    assert list(got.fields) == ["n"] + names
    assert got.to_table() == text
    for k, name in enumerate(names):
        re = np.array([float(r[1 + 2 * k]) for r in rows])
        im = np.array([float(r[2 + 2 * k]) for r in rows])
        assert got[name].dtype == np.complex128
        assert np.array_equal(got[name].real.view(np.uint64), re.view(np.uint64)), name
        assert np.array_equal(got[name].imag.view(np.uint64), im.view(np.uint64)), name
    if anelastic is None:
        static = rs.love_numbers(model, degrees)
        assert all(np.array_equal(got[f].real, static[f]) and not got[f].imag.any() for f in names)
    else:
        assert (got["k"][2:].imag < 0).all()  # a lagging response


@pytest.mark.parametrize("kwargs,message", [
    (dict(anelastic=0.15), "anelastic needs a period"),
    (dict(period="12.42x"), "period takes a positive length of time, in s or with a unit"),
    (dict(period=-1.0), "period must be a positive number"),
    (dict(period=0.5), "the period must be from 1 s"),
    (dict(period="1d", anelastic=1.0), "anelastic must be alpha"),
    (dict(period="1d", anelastic=(0.1, 2, 3)), "anelastic must be alpha"),
])
def test_refused_periods(kwargs, message):
    with pytest.raises(ValueError, match=message):
        rs.love_numbers("prem", [2], **kwargs)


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
    assert again.values.tobytes() == got.values.tobytes()
    as_dict = rs.love_numbers(dict(zip(("radius", "density", "vp", "vs"), fluid_sphere())), n)
    assert as_dict.values.tobytes() == got.values.tobytes()
    # The table of arrays names them; past its first line, that of the file.
    assert got.to_table().split("\n", 1)[0] == "# lovenum: static elastic Love numbers of the model arrays"
    assert got.to_table().split("\n", 1)[1] == again.to_table().split("\n", 1)[1]


def test_model_arrays_reach_the_solver_as_a_file_of_them_would():
    # Rows that no short decimal writes: every bit of each must reach the solver.
    rows = rs.model_table("prem-noocean", step=37e3)
    rows["density"] *= 1 + 1e-13 * np.sin(np.arange(len(rows)))
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "rotation_suite_model_%d.txt" % os.getpid())
    with open(path, "w") as f:
        f.write("".join("%r %r %r %r\n" % tuple(r) for r in rows))
    try:
        for call in (lambda m: rs.love_numbers(m, [1, 2, 50, 3000], threads=2).values,
                     lambda m: rs.green(m, [0.5, 30.0], threads=2, last_degree=2000).values,
                     lambda m: rs.chandler(m, threads=2).values["value"]):
            assert call(rows).tobytes() == call(path).tobytes()
    finally:
        os.unlink(path)


@pytest.mark.parametrize("args,error,message", [
    (("prem", [2], "all"), ValueError, "kind"),
    (("prem", [2], "both", "XY"), ValueError, "frame"),
    (("prem", [-1]), ValueError, "degrees"),
    (("prem", [2.5]), ValueError, "degrees"),
    (("prem", [2, rs._core.MAX_DEGREE + 1]), ValueError, "degree %d is beyond" % (rs._core.MAX_DEGREE + 1)),
    (("prem", np.zeros(rs._core.MAX_DEGREES + 1, int)), ValueError, "more than the"),
    (("prem", [2], "both", "CE", -1.0), ValueError, "G"),
    (((np.zeros(3), np.ones(3), np.ones(3)), [2]), ValueError, "four arrays"),
    (((np.zeros(3), np.ones(2), np.ones(3), np.ones(3)), [2]), ValueError, "one length"),
    (("no/such/model.txt", [2]), FileNotFoundError, "^model file 'no/such/model.txt' cannot be opened$"),
])
def test_refused_arguments(args, error, message):
    with pytest.raises(error, match=message):
        rs.love_numbers(*args)


def test_a_bad_model_given_as_arrays_is_reported_by_its_rows():
    r, rho, vp, vs = fluid_sphere()
    vs[3] = 100.0
    with pytest.raises(rs.ModelError) as caught:
        rs.love_numbers((r, rho, vp, vs), [2])
    text = str(caught.value)
    assert text.startswith("the model arrays, row 4 (radius ") and "zero shear at row 1" in text
    assert "rotation_suite_model_" not in text


def lovenum_lines(*args):
    need_mode(args[0], args[1])
    run = subprocess.run([os.path.join(BIN, "lovenum")] + list(args), capture_output=True, text=True, check=True)
    return [line.split() for line in run.stdout.splitlines() if line.strip() and not line.startswith("#")]


def test_green_equals_the_table_of_lovenum():
    got = rs.green("prem-noocean", "0.0001-180/3")
    rows = lovenum_lines("--green", "0.0001-180/3", "prem-noocean")
    want = np.array([[float(v) for v in row] for row in rows])
    assert want.shape == (len(got), len(rs._love.GREEN_FIELDS))
    for k, name in enumerate(rs._love.GREEN_FIELDS):
        assert np.array_equal(got[name].view(np.uint64), want[:, k].view(np.uint64)), name
    run = subprocess.run([os.path.join(BIN, "lovenum"), "--green", "0.0001-180/3", "prem-noocean"],
                         capture_output=True, text=True, check=True)
    assert got.to_table() == run.stdout and got.model == "prem-noocean"


def test_green_of_prem_beside_the_published_table():
    # Farrell (1972), Gutenberg-Bullen Earth: 1e12 a theta u at 1, 10 and 90 degrees. Far
    # from the load the two models differ by a few per cent.
    g = rs.green("prem-noocean", [1.0, 10.0, 90.0])
    assert np.allclose(g["u_norm"], [-13.01, -3.640, 1.643], rtol=0.03)
    assert np.array_equal(g["theta"], [1.0, 10.0, 90.0])
    assert np.array_equal(rs.green("prem-noocean", "1,10,90").values.view(np.uint8), g.values.view(np.uint8))
    with pytest.raises(ValueError, match="0 < theta"):
        rs.green("prem-noocean", [0.0])
    with pytest.raises(ValueError, match="last_degree"):
        rs.green("prem-noocean", [1.0], last_degree=rs._core.MAX_DEGREE + 1)
    with pytest.raises(ValueError):
        rs.green("prem-noocean", "10-1")


def test_chandler_equals_the_table_of_lovenum():
    got = rs.chandler("prem-noocean")
    rows = {row[0]: row[1] for row in lovenum_lines("--chandler", "prem-noocean")}
    assert list(rows) == got.keys()
    for key, text in rows.items():
        if text == "none":
            assert got[key] is None and got["why_not"][key], key
            continue
        assert np.float64(got[key]).view(np.uint64) == np.float64(float(text)).view(np.uint64), key
    run = subprocess.run([os.path.join(BIN, "lovenum"), "--chandler", "prem-noocean"], capture_output=True, text=True,
                         check=True)
    assert got.to_table() == run.stdout
    assert got.units()["value"] == "" and got.values[got.values["quantity"] == "mass"]["unit"] == "kg"
    assert "k2_ocean" in got and "period_global_ocean" in got and "nonesuch" not in got


def test_chandler_steps_of_simple_models():
    c = rs.chandler("prem-noocean")
    assert c["k2"] == rs.love_numbers("prem-noocean", [2], kind="tidal")["k"][0]
    assert 400 < c["period_anelastic"] < c["period_real_ocean"] == c["period_predicted"] and 0 < c["Q"] < c["Q_anelastic"]
    assert c["k2_anelastic_im"] < 0 < c["k2_anelastic_re"] - c["k2"]
    assert 390 < c["period_fluid_core"] < 400 and c["period_rigid"] < c["period_fluid_core"] < c["period_elastic"]
    r = np.linspace(0.0, 6371e3, 4)
    # A nearly rigid sphere: k2 -> 0 and every step the Euler period.
    stiff = rs.chandler((r, np.full(4, 5500.0), np.full(4, 1e7), np.full(4, 5e6)))
    assert stiff["k2"] < 1e-6 and abs(stiff["period_elastic"] / stiff["period_rigid"] - 1) < 1e-6
    assert abs(stiff["C/(Ma^2)"] - 0.4) < 1e-12 and stiff["model"] == "the model arrays"
    # A fluid sphere yields wholly (k2 = 3/2 above k_s): no free wobble, said why.
    fluid = rs.chandler(fluid_sphere(4))
    assert fluid["period_elastic"] is None and "k_s" in fluid["why_not"]["period_elastic"]


def test_model_table_gives_the_model_back():
    t = rs.model_table("prem-noocean", step=20e3)
    assert t.dtype.names == ("radius", "density", "vp", "vs") and t["radius"][0] == 0 and t["radius"][-1] == 6371e3
    # Twice at each discontinuity: the crust's base, 6346.6 km, lower layer first.
    twice = np.nonzero(t["radius"] == 6346.6e3)[0]
    assert len(twice) == 2 and t["vs"][twice[1]] == 3900.0
    degrees = [2, 10, 1000]
    a = rs.love_numbers("prem-noocean", degrees, kind="load")
    b = rs.love_numbers(t, degrees, kind="load")
    for name in ("hp", "kp", "lp"):
        assert np.allclose(a[name], b[name], rtol=1e-6, atol=0), name


@pytest.mark.parametrize("text,error", [
    ("0 5500 8000 0\n3e6 -1 8000 0\n6371e3 5500 8000 0\n", rs.ModelError),  # a density that is not positive
    ("0 5500 8000\n", rs.ModelError),  # a row of three numbers
    (None, FileNotFoundError),  # no file
])
def test_a_refused_model_file_is_reported_as_lovenum_reports_it(tmp_path, text, error):
    path = tmp_path / "model.txt"
    if text is not None:
        path.write_text(text)
    run = subprocess.run([os.path.join(BIN, "lovenum"), "--degrees", "2", str(path)], capture_output=True, text=True)
    with pytest.raises(error) as caught:
        rs.love_numbers(str(path), [2])
    assert run.returncode == 2 and run.stderr.strip().splitlines()[-1] == "lovenum: %s" % caught.value
