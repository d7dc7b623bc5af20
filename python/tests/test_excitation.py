"""rotation_suite.excitation against the tool polespec --excitation, and on a pole whose
excitation is known."""
import os
import subprocess

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BIN

C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"


@pytest.mark.skipif(not os.path.exists(C04), reason="the C04 file of python3-astropy is not installed")
def test_the_excitation_of_the_c04_series_as_polespec_writes_it(tmp_path):
    subprocess.run([os.path.join(BIN, "polespec"), "--no-plot", "--excitation", "--out", str(tmp_path), C04],
                   check=True, capture_output=True)
    tool = np.loadtxt(tmp_path / "excitation.txt", usecols=(1, 2, 3))
    r = rs.excitation(C04)
    assert r.measured and 425 < r.period < 440 and r.q > 0
    assert np.array_equal(tool[:, 0], np.round(r.t, 4))
    assert np.array_equal(tool[:, 1], np.round(r.chi1, 6)) and np.array_equal(tool[:, 2], np.round(r.chi2, 6))
    value, low, high, edge = r.fit["chandler_period"]
    assert low < value < high and not edge and value == r.period
    assert r.fit["chandler_q"][0] == r.q


def test_a_free_circle_has_no_excitation_and_a_short_span_needs_the_filter():
    # A free prograde circle at the filter's period: chi is its i / (2 Q) part alone.
    t = 50000.0 + np.arange(4000.0)
    phase = 2 * np.pi * (t - t[0]) / 433.0
    x, y = 150 * np.cos(phase), -150 * np.sin(phase)
    r = rs.excitation(t=t, x=x, y=y, chandler_period=433.0, chandler_q=100.0)
    assert not r.measured and len(r.t) == len(t) - 2 and r.t[0] == t[1]
    assert np.allclose(np.hypot(r.chi1, r.chi2), 150 / 200, rtol=1e-3)
    assert r.spectrum["frequency"].size == len(r.t)
    with pytest.raises(rs.RecordError, match="give chandler_period and chandler_q"):
        rs.excitation(t=t[:2000], x=x[:2000], y=y[:2000])
    with pytest.raises(ValueError, match="chandler_q must be"):
        rs.excitation(t=t, x=x, y=y, chandler_q=-1)
