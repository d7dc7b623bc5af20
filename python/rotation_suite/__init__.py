"""The rotation suite's routines for numpy.

    read(path, layout=None)         any file of the suite as a numpy structured array
    svd(A, threads=None)            the fast complex singular value decomposition
    love_numbers(model, degrees)    the Love numbers of a layered Earth model
    green(model, thetas)            its load Green's functions
    load_response(load, lats, lons, stations)  displacement, gravity and tilt at
                                    stations from a gridded load
    chandler(model)                 the steps of its Chandler period
    polar_spectrum(source or t, x, y)  the spectrum of the pole, its peaks and wobbles
    excitation(source or t, x, y)   its excitation chi1 + i chi2 by Wilson's filter
    sweep(function, parameters)     a function of this package over many parameter sets,
                                    on a Dask cluster

The results are frozen dataclasses (LoveNumbers, GreenFunctions, ChandlerTable,
PolarSpectrum with its Spectrum, Peaks and Wobbles): numpy structured arrays in
``values``, their metadata as attributes, and to_table() the tool's table text. Errors
come by kind: FileNotFoundError, PermissionError, ... for a file that cannot be opened,
RecordError for a damaged record, ModelError for a model that the solver refuses;
SuiteWarning for what the routines warn of. __version__ is the suite's version, the one
of every tool's --version.

Everything runs the suite's own C++ in this process (no programs are started), so that
the values are those of the programs bit for bit; the C++ runs without holding the GIL.
The field names and units of every layout: docs/python.md, or layouts().
"""
from __future__ import annotations

import os
import warnings
from typing import Any, Dict, List, Optional, Tuple, Union

import numpy as np

from . import _core, _tables
from ._errors import ModelError, RecordError, SuiteWarning
from ._load import LoadResponse, load_response
from ._love import ChandlerTable, GreenFunctions, LoveNumbers, chandler, green, love_numbers, model_table
from ._excitation import excitation
from ._polar import Peaks, PolarSpectrum, SlidingWindow, Spectrum, Wobbles, polar_spectrum
from ._results import FileTable, Result, TableResult
from ._sweep import sweep

__version__: str = _core.__version__

__all__ = ["__version__", "read", "layouts", "layout_of", "svd", "love_numbers", "green", "chandler", "model_table",
           "load_response", "LoadResponse", "polar_spectrum", "excitation", "sweep", "RecordError", "ModelError", "SuiteWarning", "Result", "TableResult", "FileTable",
           "LoveNumbers", "GreenFunctions", "ChandlerTable", "PolarSpectrum", "Spectrum", "Peaks", "Wobbles",
           "SlidingWindow"]

Field = Tuple[str, str, str, str]


def layouts() -> Dict[str, Tuple[str, str, List[Field]]]:
    """The layouts that read() knows.

    Returns
    -------
    dict
        {name: (description, format text, fields)}, fields a list of (name, dtype,
        unit, meaning), as the C++ readers and writers of the suite hold them.

    Examples
    --------
    >>> import rotation_suite as rs
    >>> description, fmt, fields = rs.layouts()["sv"]
    >>> [f[0] for f in fields]
    ['value']
    """
    out = {}
    for name, description, fmt, fields in _core.layouts():
        out[name] = (description, fmt, [(f[0], _dtype(f), f[3], f[4]) for f in fields])
    out.update(_tables.table_layouts())
    return out


def layout_of(path: Union[str, "os.PathLike[str]"]) -> Optional[str]:
    """The layout of a file known from its name (its last component), or None; a table of
    lovenum's solver, which has no fixed name, is known by its first line.

    Examples
    --------
    >>> import rotation_suite as rs
    >>> rs.layout_of("results/green.dat"), rs.layout_of("notes.txt")
    ('green', None)
    """
    path = os.fspath(path)
    base = os.path.basename(path)
    return _core.layout_for_name(base) or _tables.table_of_name(base, path)


def _dtype(field: Tuple[Any, ...]) -> str:
    return _tables._dtype(field[1], field[2])


def read(path: Union[str, "os.PathLike[str]"], layout: Optional[str] = None) -> FileTable:
    """Every record of a file of the suite: a FileTable over a numpy structured array.

    Parameters
    ----------
    path : str or path
        The file.
    layout : str, optional
        The name of its layout (see layouts()); by default the one its name shows:
        2009a.eops and any *.eops, oskarn.dat, ppy2009a.dat, veltrop.dat, gannix.dat,
        sv.dat, rec.dat, err.dat, dft*.dat, nut.dat, zumfel.dat, *.mod, fsolns.dat,
        fs1.dat to fs3.dat, love.dat, love_table.dat, love_rounding.dat, eopc04* (a
        daily C04 file); the '#'-headed tables green.dat, chandler.dat, polespec's
        spectrum.txt, peaks.txt, wobbles.txt, sliding_spectrum.txt,
        sliding_wobbles.txt, and lovenum's Love number tables.

    The records are read by the suite's record layer under the layout's format, so that
    every value is the one the programs read (D exponents, an exponent without its letter
    as in 0.123+105, fields run together in their fixed columns). For a model file the
    title is in metadata["title"]; for fsolns.dat the title, "degree", "period" (s) and
    "m" too (also in values.dtype.metadata, with "layout").

    Returns
    -------
    FileTable
        values: structured, one row per record; layout, file, records, metadata as
        attributes; r["x"] a column, r[k] a record, r[2:5] a FileTable of those rows.

    Raises
    ------
    FileNotFoundError, PermissionError, IsADirectoryError
        A file that cannot be opened, with the report of the programs ("file sv.dat not
        found").
    RecordError
        A damaged record, with the record layer's report naming the file, the record and
        the columns as the programs do (records and lines numbered as the programs number
        them, from 1 with the header lines; one longer than the programs take, 1 MiB,
        refused as they refuse it, having read no more of it).
    ValueError
        A layout that is unknown or cannot be told from the name.

    Examples
    --------
    >>> import os, tempfile, rotation_suite as rs
    >>> path = os.path.join(tempfile.mkdtemp(), "sv.dat")
    >>> with open(path, "w") as f:
    ...     _ = f.write("1\\n 2.5D+00\\n")
    >>> r = rs.read(path)
    >>> r["value"].tolist(), r.layout, r.records
    ([2.5], 'sv', 1)
    >>> rs.read(path + ".gone", layout="sv")
    Traceback (most recent call last):
    FileNotFoundError: file sv.dat.gone not found (unit 4)
    """
    path = os.fspath(path)
    if layout is None:
        layout = layout_of(path)
        if layout is None:
            raise ValueError("no layout is known for the name %r: give one of %s"
                             % (os.path.basename(path), ", ".join(sorted(layouts()))))
    if layout in _tables.TABLES:
        out = _tables.read_table(path, layout)
        return FileTable(values=out, layout=layout, file=path, metadata=dict(out.dtype.metadata))
    table = _core.read_table(path, layout)
    metadata = {"layout": layout}
    for key in ("title", "degree", "period", "m"):
        if key in table:
            metadata[key] = table[key]
    dtype = np.dtype([(f[0], _dtype(f)) for f in table["fields"]], metadata=metadata)
    out = np.empty(table["records"], dtype=dtype)
    for f, column in zip(table["fields"], table["columns"]):
        out[f[0]] = column
    return FileTable(values=out, layout=layout, file=path, metadata=metadata)


def svd(A: Any, threads: Optional[int] = None) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
    """The singular value decomposition A = U @ diag(S) @ VH of a square complex matrix.

    Returns (S, U, VH): S the singular values, largest first; U with the left singular
    vectors as columns; VH with the conjugated right singular vectors as rows. These are
    the results of the suite's fast decomposition (the one quaskel runs), bit for bit.
    A is not changed. threads: the number of threads the decomposition runs on (None: every
    core this process may run on); the results are the same bits for any number.

    Any finite matrix is taken: one so small or so large that the decomposition's sums
    would underflow or overflow (largest element below 2^-200, or order times it above
    2^250) is scaled by a power of two, exactly, and S scaled back; others are decomposed
    as they are. Refused (ValueError): a matrix that is not square or not finite, and one
    whose largest singular value is beyond the largest double.

    When the iteration does not settle within 50 sweeps on a block (the programs pause
    there), it goes on and a SuiteWarning (a RuntimeWarning) says so.

    Parameters
    ----------
    A : array_like
        A square matrix of finite numbers.
    threads : int, optional
        As above.

    Returns
    -------
    (S, U, VH) : tuple of numpy.ndarray

    Examples
    --------
    >>> import numpy as np, rotation_suite as rs
    >>> S, U, VH = rs.svd(np.diag([1.0, 3.0, 2.0]), threads=1)
    >>> S.tolist()
    [3.0, 2.0, 1.0]
    """
    if threads is not None and (not isinstance(threads, (int, np.integer)) or isinstance(threads, bool)
                                or threads < 1):
        raise ValueError("threads must be a whole number of 1 or more, or None")
    a = np.asarray(A)
    if a.dtype.kind not in "biufc":
        raise ValueError("svd needs a numeric matrix, not one of dtype %s" % a.dtype)
    if threads is None:
        threads = _core.default_threads()
    S, U, VH, pauses = _core.svd(a, int(threads))
    if pauses:
        warnings.warn("the decomposition reached its maximum of iterations %d time(s) and went on" % pauses,
                      SuiteWarning, stacklevel=2)
    return S, U, VH
