"""rotation_suite.load_response against lovenum --convolve, and its refusals."""
import os
import subprocess

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BIN


def test_load_response_equals_the_table_of_lovenum(tmp_path):
    lats, lons = np.arange(-87.5, 90, 5.0), np.arange(2.5, 360, 5.0)
    cap = np.where(lats[:, None] > 80, 0.1, 0.0) * np.ones(len(lons))
    load = np.stack([cap, 2 * cap + 0.01 * np.cos(np.radians(lons))])  # m of water, two epochs
    grid = tmp_path / "grid.txt"
    with open(grid, "w") as f:
        for i, la in enumerate(lats):
            for j, lo in enumerate(lons):
                f.write("%.17g %.17g %.17g %.17g\n" % (la, lo, load[0, i, j], load[1, i, j]))
    stations = [("NEAR", 87.0, 10.0), ("FAR", 45.0, 200.0), ("EDGE", 80.0, 10.0)]
    (tmp_path / "st.txt").write_text("".join("%s %r %r\n" % s for s in stations))
    run = subprocess.run([os.path.join(BIN, "lovenum"), "--convolve", str(grid), "--stations", str(tmp_path / "st.txt"),
                          "--units", "m", "--frame", "CF", "--max-degree", "20000", "prem-noocean"],
                         capture_output=True, text=True, check=True)
    rows = [line.split() for line in run.stdout.splitlines() if not line.startswith("#")]
    r = rs.load_response(load, lats, lons, stations, units="m", frame="CF", last_degree=20000, threads=3)
    assert r.names == ("NEAR", "FAR", "EDGE") and r.up.shape == (3, 2)
    assert r.frame.startswith("CF (the centre of figure")
    fields = ["up", "north", "east", "gravity", "tilt_north", "tilt_east"]
    for k, row in enumerate(rows):
        s, e = k // 2, k % 2
        assert row[0] == stations[s][0]
        for c, name in enumerate(fields):
            assert getattr(r, name)[s, e] == float(row[4 + c]), (name, row)
    with pytest.raises(dataclasses_error()):
        r.up = None


def dataclasses_error():
    import dataclasses
    return dataclasses.FrozenInstanceError


@pytest.mark.parametrize("call, message", [
    (dict(lats=[0, 1, 3]), "evenly spaced"),
    (dict(frame="XY"), "frame must be"),
    (dict(units="inch"), "units must be"),
    (dict(load=np.zeros((2, 3, 4))), "load must be"),
    (dict(stations=[[1, 2, 3]]), "stations:"),
    (dict(part="sea"), "part must be"),
])
def test_refused_arguments(call, message):
    args = dict(load=np.zeros((2, 3)), lats=[0, 1], lons=[0, 1, 2], stations=[("A", 0.0, 0.0)])
    args.update(call)
    with pytest.raises(ValueError, match=message):
        rs.load_response(args.pop("load"), args.pop("lats"), args.pop("lons"), args.pop("stations"), **args)


def test_parts_of_the_load_as_lovenum_gives_them(tmp_path):
    """part="ocean" is lovenum --convolve --ocean-only, bit for bit; ocean + land is the
    whole (the convolution is linear); without GMT the part is refused in one line."""
    lats, lons = np.arange(-87.5, 90, 5.0), np.arange(2.5, 360, 5.0)
    load = 0.1 + 0.05 * np.sin(np.radians(lats))[:, None] * np.ones(len(lons))  # m of water
    stations = [("BREST", 48.38, -4.5), ("TAHI", -17.58, -149.6)]
    args = dict(units="m", last_degree=20000)
    grid = tmp_path / "grid.txt"
    grid.write_text("".join("%.17g %.17g %.17g\n" % (la, lo, load[i, j])
                            for i, la in enumerate(lats) for j, lo in enumerate(lons)))
    (tmp_path / "st.txt").write_text("".join("%s %r %r\n" % s for s in stations))
    run = subprocess.run([os.path.join(BIN, "lovenum"), "--convolve", str(grid), "--stations", str(tmp_path / "st.txt"),
                          "--units", "m", "--max-degree", "20000", "--ocean-only", "prem-noocean"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        assert "--ocean-only needs the ocean function" in run.stderr and len(run.stderr.splitlines()) == 1
        with pytest.raises(Exception, match="needs the ocean function"):
            rs.load_response(load, lats, lons, stations, part="ocean", **args)
        pytest.skip(run.stderr)
    rows = [line.split() for line in run.stdout.splitlines() if not line.startswith("#")]
    whole = rs.load_response(load, lats, lons, stations, **args)
    sea = rs.load_response(load, lats, lons, stations, part="ocean", **args)
    land = rs.load_response(load, lats, lons, stations, part="land", **args)
    for s, row in enumerate(rows):
        assert sea.up[s, 0] == float(row[4]) and sea.gravity[s, 0] == float(row[7])
    for name in ("up", "north", "east", "gravity"):
        a, b = getattr(sea, name) + getattr(land, name), getattr(whole, name)
        assert np.allclose(a, b, rtol=1e-11, atol=1e-12 * np.abs(whole.up).max()), name


def test_an_xarray_load_is_taken_with_its_coordinates():
    xarray = pytest.importorskip("xarray")
    lats, lons = np.arange(-87.5, 90, 5.0), np.arange(2.5, 360, 5.0)
    load = np.stack([np.where(lats[:, None] > 80, 0.1, 0.0) * np.ones(len(lons)),
                     0.01 * np.cos(np.radians(lons)) * np.ones((len(lats), 1))])
    stations = [("NEAR", 87.0, 10.0), ("FAR", 45.0, 200.0)]
    plain = rs.load_response(load, lats, lons, stations, units="m", last_degree=2000, threads=2)
    for names in (("lat", "lon"), ("latitude", "longitude")):
        da = xarray.DataArray(load, dims=("time",) + names, coords={names[0]: lats, names[1]: lons})
        got = rs.load_response(da, None, None, stations, units="m", last_degree=2000, threads=2)
        for field in ("up", "north", "east", "gravity", "tilt_north", "tilt_east"):
            assert getattr(got, field).tobytes() == getattr(plain, field).tobytes(), (names, field)
