"""polar_spectrum: polespec's analysis of a pole series."""
from __future__ import annotations

import dataclasses
import os
from typing import Any, ClassVar, Dict, List, Optional, Tuple, Union

import numpy as np

from . import _core
from ._results import Result, TableResult, make, read_only

__all__ = ["Spectrum", "Peaks", "Wobbles", "SlidingWindow", "PolarSpectrum", "polar_spectrum"]

SPECTRUM_FIELDS = [("frequency", "<f8"), ("period", "<f8"), ("power", "<f8"), ("sense", "<i4")]
PEAK_FIELDS = [("rank", "<i4"), ("frequency", "<f8"), ("period", "<f8"), ("half_bin", "<f8"), ("sense", "<i4"),
               ("power", "<f8"), ("amplitude", "<f8"), ("name", "<U24")]


@dataclasses.dataclass(frozen=True, eq=False)
class Spectrum(TableResult):
    """The spectrum of the complex pole x - i y, as polespec's spectrum.txt.

    Attributes
    ----------
    values : numpy.ndarray
        Structured: frequency (cycles per year), period (days; inf at 0), power (mas^2
        per cycle per year), sense (+1 prograde, -1 retrograde, 0 at frequency 0).
    resolution : float
        The resolution in cycles per year (1 / the span of the window).
    """

    resolution: float
    layout: ClassVar[str] = "polespec_spectrum"


@dataclasses.dataclass(frozen=True, eq=False)
class Peaks(TableResult):
    """The largest maxima of a spectrum, as polespec's peaks.txt: values with rank,
    frequency, period, half_bin (days), sense, power, amplitude (mas) and name."""

    layout: ClassVar[str] = "polespec_peaks"


@dataclasses.dataclass(frozen=True, eq=False)
class Wobbles(Result):
    """The fitted wobbles, as polespec's wobbles.txt: chandler_period and
    chandler_half_bin (days), chandler_amplitude, annual_prograde and annual_retrograde
    (mas), and chandler_at_edge (the period is an end of its band of 400 to 470 days: no
    measurement). w["chandler_period"] is w.chandler_period."""

    chandler_period: float
    chandler_half_bin: float
    chandler_amplitude: float
    annual_prograde: float
    annual_retrograde: float
    chandler_at_edge: bool = False

    def __getitem__(self, key: str) -> float:
        return getattr(self, key)


@dataclasses.dataclass(frozen=True, eq=False)
class SlidingWindow(Result):
    """One sliding window: its start and end (days), its spectrum and its wobbles."""

    start: float
    end: float
    spectrum: Spectrum
    wobbles: Wobbles


@dataclasses.dataclass(frozen=True, eq=False)
class PolarSpectrum(Result):
    """polespec's analysis of a series.

    Attributes
    ----------
    spectrum : Spectrum
    peaks : Peaks
    wobbles : Wobbles
    grid : numpy.ndarray
        Structured: t (days), x, y (mas): the resampled pole.
    first, last : int
        The span's records, from 0.
    step : float
        The grid step (days).
    gaps : tuple
        (after, before, line_after, line_before) of each gap bridged.
    layout : str
        The layout of the input ("c04", "eops", "dated" or "arrays").
    resolution : float
        Cycles per year.
    windows : tuple of SlidingWindow
        With sliding, the sliding windows.

    to_table(name) gives polespec's file name.txt: "spectrum", "peaks", "wobbles", and
    with sliding "sliding_spectrum" and "sliding_wobbles".
    """

    spectrum: Spectrum
    peaks: Peaks
    wobbles: Wobbles
    grid: np.ndarray
    first: int
    last: int
    step: float
    gaps: Tuple[Tuple[float, float, int, int], ...]
    layout: str
    resolution: float
    windows: Tuple[SlidingWindow, ...]

    def to_table(self, name: str = "spectrum") -> str:  # type: ignore[override]
        """The text of polespec's file name.txt for this analysis, bit for bit."""
        tables: Dict[str, str] = self.__dict__["_table"]
        if name not in tables:
            raise ValueError("no table %r: this analysis has %s" % (name, ", ".join(sorted(tables))))
        return tables[name]


def _spectrum(d: Dict[str, Any], table: Optional[str]) -> Spectrum:
    out = np.empty(len(d["frequency"]), dtype=SPECTRUM_FIELDS)
    for name, _ in SPECTRUM_FIELDS:
        out[name] = d[name]
    return make(Spectrum, table, values=out, resolution=1.0 / d["tl"])


def polar_spectrum(source: Union[str, "os.PathLike[str]", None] = None, t: Any = None, x: Any = None,
                   y: Any = None, *, layout: str = "auto", start: Union[str, float, None] = None,
                   end: Union[str, float, None] = None, step: Optional[float] = None, detrend: str = "mean",
                   window: str = "parzen", pad: int = 1, bridge_gaps: bool = False, peaks: int = 12,
                   sliding: Optional[Tuple[float, float]] = None) -> PolarSpectrum:
    """The spectrum of the complex pole x - i y of a series, its peaks and its wobbles, as
    the tool polespec computes them (the same routines, the same bits).

    Parameters
    ----------
    source : str or path, optional
        A file: a daily C04 file, an EOP series in the layout of 2009a.eops or a dated
        pole file.
    t, x, y : array of float, optional
        In place of a file: days (Julian date - 2400000, increasing) and the pole in
        milliarcseconds.
    layout : {"auto", "c04", "eops", "dated"}
        The layout of the file.
    start, end : str or float, optional
        The span, as dates "YYYY-MM-DD" (both days included, as polespec's --from and
        --to) or as times in days; the whole series by default.
    step : float, optional
        The grid step in days (default the series' own).
    detrend : {"mean", "linear"}
    window : {"parzen", "none"}
    pad : int
        The transform has pad times the samples.
    bridge_gaps : bool
        Resample across gaps instead of refusing them.
    peaks : int
        How many of the largest maxima to list.
    sliding : (float, float), optional
        (length, shift) in years: adds the analysis of sliding windows.

    Returns
    -------
    PolarSpectrum

    Raises
    ------
    FileNotFoundError, PermissionError
        A file that cannot be opened.
    RecordError
        A file that cannot be read, and the refusals of polespec (a span outside the
        series, too few records, gaps unless bridged, values that are not finite).
    ValueError
        A wrong argument.

    Examples
    --------
    >>> import numpy as np, rotation_suite as rs
    >>> t = 50000.0 + np.arange(4000.0)
    >>> x = 100 * np.cos(2 * np.pi * t / 433.0)
    >>> y = -100 * np.sin(2 * np.pi * t / 433.0)
    >>> p = rs.polar_spectrum(t=t, x=x, y=y, peaks=1)
    >>> int(p.peaks["sense"][0]), 420 < p.peaks["period"][0] < 450, p.layout
    (1, True, 'arrays')
    >>> p.to_table("peaks").splitlines()[0].startswith("#")
    True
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
    tables = dict(r["tables"])
    windows = tuple(SlidingWindow(start=w["start"], end=w["end"], spectrum=_spectrum(w["spectrum"], None),
                                  wobbles=Wobbles(**w["wobbles"])) for w in r["windows"])
    wobbles = make(Wobbles, tables["wobbles"], **r["wobbles"])
    spectrum = _spectrum(r["spectrum"], tables["spectrum"])
    result = make(PolarSpectrum, None, spectrum=spectrum, peaks=make(Peaks, tables["peaks"],
                                                         values=np.array(r["peaks"], dtype=PEAK_FIELDS)),
                           wobbles=wobbles, grid=read_only(grid), first=r["first"], last=r["last"], step=r["step"],
                           gaps=tuple(tuple(g) for g in r["gaps"]), layout=r["layout"],
                           resolution=spectrum.resolution, windows=windows)
    object.__setattr__(result, "_table", tables)  # to_table(name) picks one
    return result
