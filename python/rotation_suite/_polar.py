"""polar_spectrum: polespec's analysis of a pole series."""
import os
import types

import numpy as np

from . import _core

SPECTRUM_FIELDS = [("frequency", "<f8"), ("period", "<f8"), ("power", "<f8"), ("sense", "<i4")]
PEAK_FIELDS = [("rank", "<i4"), ("frequency", "<f8"), ("period", "<f8"), ("half_bin", "<f8"), ("sense", "<i4"),
               ("power", "<f8"), ("amplitude", "<f8"), ("name", "<U24")]


def _spectrum(d):
    out = np.empty(len(d["frequency"]), dtype=SPECTRUM_FIELDS)
    for name, _ in SPECTRUM_FIELDS:
        out[name] = d[name]
    return out


def polar_spectrum(source=None, t=None, x=None, y=None, *, layout="auto", start=None, end=None, step=None,
                   detrend="mean", window="parzen", pad=1, bridge_gaps=False, peaks=12, sliding=None):
    """The spectrum of the complex pole x - i y of a series, its peaks and its wobbles, as
    the tool polespec computes them (the same routines, the same bits).

    The series: source, a file (a daily C04 file, an EOP series in the layout of
    2009a.eops or a dated pole file; layout "auto", "c04", "eops" or "dated"), or the
    arrays t (days, Julian date - 2400000, increasing), x and y (milliarcseconds).
    start, end: the span, as dates "YYYY-MM-DD" (both days included, as polespec's --from
    and --to) or as times in days; the whole series by default. step: the grid step in
    days (default the series' own). detrend "mean" or "linear"; window "parzen" or
    "none"; pad: the transform K times the samples; bridge_gaps: resample across gaps
    instead of refusing them; peaks: how many of the largest maxima to list;
    sliding=(length, shift) in years adds the analysis of sliding windows.

    Returns a namespace with: spectrum (structured: frequency in cycles per year,
    period in days, power in mas^2 per cycle per year, sense +1 prograde, -1 retrograde,
    0 at frequency 0), peaks (structured: rank, frequency, period, half_bin in days,
    sense, power, amplitude in mas, name), wobbles (dict: chandler_period,
    chandler_half_bin in days, chandler_amplitude, annual_prograde, annual_retrograde in
    mas), grid (structured: t in days, x, y in mas: the resampled pole), first and last
    (the span's records, from 0), gaps [(after, before, line_after, line_before)],
    layout, resolution (cycles per year), and windows (with sliding: a list of
    namespaces with start, end, spectrum, wobbles).

    Raises RecordError for a file that cannot be read and for the refusals of polespec
    (a span outside the series, too few records, gaps unless bridged, values that are
    not finite), ValueError for a wrong argument.
    """
    if (source is None) == (t is None):
        raise ValueError("give either a file or the arrays t, x and y")
    if source is not None:
        path = os.fspath(source)
        t = x = y = None
    else:
        path = ""
        if x is None or y is None:
            raise ValueError("give the arrays t, x and y together")
        t, x, y = (np.ascontiguousarray(v, dtype=np.float64).ravel() for v in (t, x, y))
    length, shift = (0.0, 0.0) if sliding is None else (float(sliding[0]), float(sliding[1]))
    if sliding is not None and not (length > 0 and shift > 0):
        raise ValueError("sliding needs a window length and a shift of more than 0 years")
    if step is not None and not step > 0:
        raise ValueError("step must be more than 0 days")
    r = _core.polar_spectrum(path, layout, t, x, y, start, end, 0.0 if step is None else float(step), detrend,
                             window, int(pad), bool(bridge_gaps), int(peaks), length, shift)
    grid = np.empty(len(r["gx"]), dtype=[("t", "<f8"), ("x", "<f8"), ("y", "<f8")])
    grid["t"] = r["t0"] + np.arange(len(grid)) * r["step"]
    grid["x"], grid["y"] = r["gx"], r["gy"]
    windows = [types.SimpleNamespace(start=w["start"], end=w["end"], spectrum=_spectrum(w["spectrum"]),
                                     wobbles=w["wobbles"]) for w in r["windows"]]
    return types.SimpleNamespace(spectrum=_spectrum(r["spectrum"]), peaks=np.array(r["peaks"], dtype=PEAK_FIELDS),
                                 wobbles=r["wobbles"], grid=grid, first=r["first"], last=r["last"],
                                 step=r["step"], gaps=r["gaps"], layout=r["layout"],
                                 resolution=1.0 / r["spectrum"]["tl"], windows=windows)
