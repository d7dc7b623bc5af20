"""The GIL is released while the C++ works: a Python thread keeps running beside each call."""
import threading
import time

import numpy as np
import pytest

import rotation_suite as rs
from conftest import DATA


def matrix(order):
    rng = np.random.default_rng(5)
    return rng.standard_normal((order, order)) + 1j * rng.standard_normal((order, order))


CALLS = [
    ("svd", lambda: rs.svd(matrix(700), threads=1)),
    ("love_numbers", lambda: rs.love_numbers("prem-noocean", range(1, 1501), threads=1)),
    ("green", lambda: rs.green("prem-noocean", [1.0, 10.0], threads=1)),
    ("polar_spectrum", lambda: rs.polar_spectrum(DATA + "/2009a.eops", bridge_gaps=True, pad=128)),
]


@pytest.mark.parametrize("name,call", CALLS, ids=[c[0] for c in CALLS])
def test_another_thread_runs_during_the_call(name, call):
    ticks, done = [], threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    t = threading.Thread(target=ticker)
    t.start()
    time.sleep(0.05)
    start = time.monotonic()
    call()
    end = time.monotonic()
    done.set()
    t.join()
    during = [x for x in ticks if start <= x <= end]
    gaps = np.diff([start] + during + [end])
    # Held, the GIL would stop the ticker for the whole call.
    assert end - start > 0.2, "the call is too short to tell"
    assert gaps.max() < 0.5 * (end - start), (name, gaps.max(), end - start)
