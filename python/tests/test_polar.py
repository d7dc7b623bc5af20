"""rotation_suite.polar_spectrum against the tool polespec's tables."""
import os
import subprocess
import threading

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BIN, DATA

C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"


def polespec(tmp_path, *args):
    subprocess.run([os.path.join(BIN, "polespec"), "--no-plot", "--out", str(tmp_path)] + list(args), check=True,
                   capture_output=True)
    tables = {}
    for name in ("spectrum", "peaks", "wobbles", "sliding_wobbles", "sliding_spectrum"):
        path = tmp_path / (name + ".txt")
        if path.exists():
            tables[name] = path.read_text()
    return tables


def rows(text):
    return [line for line in text.splitlines() if not line.startswith("#")]


def e10(v):
    return "inf" if np.isinf(v) else "%.10e" % v


def spectrum_lines(s):
    return ["%s %s %s %d" % (e10(f), e10(p), e10(w), k) for f, p, w, k in s[["frequency", "period", "power", "sense"]]]


def peak_lines(peaks):
    return ["%d %.6f %.2f %.2f %d %.6e %.3f %s" % tuple(p) for p in peaks]


def wobble_lines(w):
    return ["chandler_period_days %.2f" % w["chandler_period"], "chandler_half_bin_days %.2f" % w["chandler_half_bin"],
            "chandler_amplitude_mas %.3f" % w["chandler_amplitude"],
            "annual_prograde_amplitude_mas %.3f" % w["annual_prograde"],
            "annual_retrograde_amplitude_mas %.3f" % w["annual_retrograde"],
            "chandler_period_at_band_edge %d" % w["chandler_at_edge"]]


def test_the_tables_of_polespec_with_its_options(tmp_path):
    eops = os.path.join(DATA, "2009a.eops")
    tool = polespec(tmp_path, "--pad", "2", "--detrend", "linear", "--from", "1985-01-01",
                    "--to", "2005-06-30", "--sliding", "6,2", "--peaks", "8", eops)
    r = rs.polar_spectrum(eops, pad=2, detrend="linear", start="1985-01-01", end="2005-06-30",
                          sliding=(6, 2), peaks=8)
    assert r.layout == "eops" and not r.gaps
    assert spectrum_lines(r.spectrum) == rows(tool["spectrum"])
    assert peak_lines(r.peaks) == rows(tool["peaks"])
    assert wobble_lines(r.wobbles) == rows(tool["wobbles"])
    # The tool's tables, bit for bit, from the result and from its parts.
    for name, text in tool.items():
        assert r.to_table(name) == text, name
    assert (r.spectrum.to_table(), r.peaks.to_table(), r.wobbles.to_table()) == (
        tool["spectrum"], tool["peaks"], tool["wobbles"])
    assert r.spectrum.units()["power"] == "mas^2 yr" and r.peaks[:2].values.tolist() == r.peaks.values[:2].tolist()
    # read() of the tool's tables gives the numbers as printed.
    printed = rs.read(tmp_path / "spectrum.txt")
    assert np.array_equal(printed["power"], [float(e10(p)) for p in r.spectrum["power"]])
    assert rs.read(tmp_path / "peaks.txt")["name"].tolist() == r.peaks["name"].tolist()
    assert rs.read(tmp_path / "wobbles.txt")["value"][0] == float("%.2f" % r.wobbles["chandler_period"])
    sliding = rs.read(tmp_path / "sliding_spectrum.txt")
    assert len(sliding) == sum(int((abs(w.spectrum["frequency"]) <= 3).sum()) for w in r.windows)
    # The sliding windows' wobbles: the columns after the three dates and the decimal year.
    assert len(r.windows) == len(rows(tool["sliding_wobbles"]))
    for w, line in zip(r.windows, rows(tool["sliding_wobbles"])):
        x = w.wobbles
        assert line.split()[4:] == ("%.2f %.2f %.3f %.3f %.3f" % (
            x["chandler_period"], x["chandler_half_bin"], x["chandler_amplitude"], x["annual_prograde"],
            x["annual_retrograde"])).split()


@pytest.mark.skipif(not os.path.exists(C04), reason="the C04 file of python3-astropy is not installed")
def test_whole_c04_series_from_the_file_and_as_arrays(tmp_path):
    tool = polespec(tmp_path, "--window", "none", C04)
    r = rs.polar_spectrum(C04, window="none")
    assert r.layout == "c04" and spectrum_lines(r.spectrum) == rows(tool["spectrum"])
    assert r.peaks["name"][0] == "Chandler" and 425 < r.peaks["period"][0] < 445
    # The same series as arrays: MJD + 0.5 (0h UTC) and the pole in mas.
    records = [line.split() for line in open(C04) if line[:4].strip().isdigit()]
    t = np.array([float(row[3]) for row in records]) + 0.5
    x = np.array([float(row[4]) for row in records]) * 1000.0
    y = np.array([float(row[5]) for row in records]) * 1000.0
    a = rs.polar_spectrum(t=t, x=x, y=y, window="none")
    assert np.array_equal(a.spectrum.values.view(np.uint8), r.spectrum.values.view(np.uint8))


def test_series_from_a_fifo_read_once(tmp_path):
    eops = os.path.join(DATA, "2009a.eops")
    fifo = tmp_path / "series"
    os.mkfifo(fifo)

    done = threading.Event()

    def feed():
        with open(fifo, "wb") as w, open(eops, "rb") as r:
            w.write(r.read())
        # A second reader of the FIFO gets an empty text, and a clear failure, not a hang.
        while not done.wait(0.05):
            try:
                os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass

    writer = threading.Thread(target=feed)
    writer.start()
    try:
        piped = rs.polar_spectrum(fifo, start="1985-01-01", end="2005-06-30")
    finally:
        done.set()
        writer.join()
    whole = rs.polar_spectrum(eops, start="1985-01-01", end="2005-06-30")
    assert piped.layout == "eops"
    assert piped.spectrum.values.tobytes() == whole.spectrum.values.tobytes()


def test_circles_of_known_period_sense_and_size():
    t = 50000.0 + np.arange(0.0, 20 * 365.25, 1.0)
    w_c, w_a = 2 * np.pi / 433.0, 2 * np.pi / 365.2422
    # z = x - i y: the prograde circle z = A e^{i w t}, the retrograde one B e^{-i w t}.
    z = 150.0 * np.exp(1j * w_c * t) + 20.0 * np.exp(-1j * w_a * t)
    r = rs.polar_spectrum(t=t, x=z.real, y=-z.imag)
    named = {p["name"]: p for p in r.peaks}
    c, a = named["Chandler"], named["annual-retrograde"]
    assert c["sense"] == 1 and abs(c["period"] - 433.0) <= c["half_bin"]
    assert a["sense"] == -1 and abs(a["period"] - 365.2422) <= a["half_bin"]
    assert abs(r.wobbles["chandler_amplitude"] - 150.0) < 0.5 and abs(r.wobbles["annual_retrograde"] - 20.0) < 0.5
    assert np.array_equal(r.grid["t"], t[:len(r.grid)])


@pytest.mark.parametrize("kwargs,error,message", [
    (dict(source=os.path.join(DATA, "2009a.eops"), t=[1.0]), ValueError, "either"),
    (dict(t=[1.0, 2.0], x=[1.0, 2.0]), ValueError, "together"),
    (dict(t=[1.0, 2.0], x=[1.0], y=[1.0, 2.0]), ValueError, "one length"),
    (dict(source=os.path.join(DATA, "2009a.eops")), rs.RecordError, "2009a.eops: the span has a gap"),
    (dict(t=[1.0, 2.0, 40.0, 41.0, 42.0], x=[0.0] * 5, y=[0.0] * 5), rs.RecordError, "the arrays: "),
    (dict(source=os.path.join(DATA, "2009a.eops"), detrend="cubic"), ValueError, "detrend"),
    (dict(source=os.path.join(DATA, "2009a.eops"), start="1985-02-30"), ValueError, "not a date"),
])
def test_refusals(kwargs, error, message):
    with pytest.raises(error, match=message):
        rs.polar_spectrum(**kwargs)
