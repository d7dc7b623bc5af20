"""love_numbers: the Love numbers of a layered Earth model by the suite's solver."""
import os
import re
import tempfile

import numpy as np

from . import _core
from ._core import RecordError

FRAMES = ("CE", "CM", "CF")
KINDS = ("tidal", "load", "both")


def _cores():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def _rows_file(model):
    """A model given as arrays, written as a model file in the layered layout at full
    precision (17 significant digits give back every bit)."""
    if isinstance(model, dict) or (isinstance(model, np.ndarray) and model.dtype.names):
        columns = [model[k] for k in ("radius", "density", "vp", "vs")]
    else:
        columns = list(model)
        if len(columns) != 4:
            raise ValueError("a model as arrays is (radius, density, vp, vs): four arrays, not %d" % len(columns))
    columns = [np.asarray(c, dtype=np.float64).ravel() for c in columns]
    if len({len(c) for c in columns}) != 1:
        raise ValueError("the model's arrays radius, density, vp and vs must be of one length")
    f = tempfile.NamedTemporaryFile("w", prefix="rotation_suite_model_", suffix=".txt", delete=False)
    with f:
        f.write("# columns: radius density vp vs\n")
        for row in zip(*columns):
            f.write("%.17g %.17g %.17g %.17g\n" % row)
    return f.name


def _model_call(model, call):
    """call(name) with model as a built-in name or a file, or with the arrays written to
    a file of their own; reports about that file name the arrays and their row."""
    if isinstance(model, (str, os.PathLike)):
        return call(os.fspath(model))
    path = _rows_file(model)
    try:
        return call(path)
    except RecordError as e:
        # The file's line k + 1 holds row k (its first line names the columns).
        def rows(m):
            first = "row%s %d" % ("s" if m.group(1) else "", int(m.group(2)) - 1)
            return first + ("-%d" % (int(m.group(3)) - 1) if m.group(3) else "")
        text = str(e).replace("model file '%s'" % path, "the model arrays")
        raise RecordError(re.sub(r"\bline(s?) (\d+)(?:-(\d+))?", rows, text.replace(path, "the model arrays"))) from None
    finally:
        os.unlink(path)


def _degrees(degrees):
    d = np.atleast_1d(np.asarray(degrees))
    if d.ndim != 1 or d.dtype.kind not in "iu" or (d < 0).any() or (d > 2**31 - 1).any():
        raise ValueError("degrees must be whole numbers of 0 or more (an int, a range or an array of them)")
    return [int(n) for n in d]


def love_numbers(model, degrees, kind="both", frame="CE", G=None, threads=None):
    """The static elastic Love numbers of an Earth model, as lovenum --degrees computes them.

    model: a built-in name ("prem", "prem-noocean"), a model file (the suite's layered
    layout, or brindor's), or arrays (radius in m, density in kg/m^3, vp and vs in m/s,
    from the centre outwards; a radius given twice is a discontinuity, a layer with
    vs = 0 is fluid): a tuple of four arrays, or a dict or structured array with
    those names. degrees: an int, a range or an array of them, in the order wanted.
    kind: "tidal", "load" or "both". frame: the frame of degree 1, "CE" (centre of
    mass of the solid Earth), "CM" or "CF". G: the gravitational constant (SI; None the
    suite's). threads: how many degrees are solved at once (None: every core this
    process may run on); the results are the same bits for any number.

    Returns a structured array with the columns of lovenum's table: n, then h, k, l
    (tidal) and hp, kp, lp (load: h', k', l') as kind asks, and for a model with an
    ocean the sea floor's h_floor, l_floor (tidal) and hp_floor, lp_floor (load).

    Raises RecordError for a model that cannot be read or is refused (naming the file,
    or the arrays, the row and the radius) and for a solve that fails, ValueError for a
    wrong argument.
    """
    if kind not in KINDS:
        raise ValueError("kind must be one of %s, not %r" % (", ".join(KINDS), kind))
    if frame not in FRAMES:
        raise ValueError("frame must be one of %s, not %r" % (", ".join(FRAMES), frame))
    if G is not None and not (np.isfinite(G) and G > 0):
        raise ValueError("G must be a positive number")
    if threads is not None and (isinstance(threads, bool) or int(threads) != threads or threads < 1):
        raise ValueError("threads must be a whole number of 1 or more, or None")
    degs = _degrees(degrees)
    r = _model_call(model, lambda m: _core.love_numbers(m, degs, frame, 0.0 if G is None else float(G),
                                                       _cores() if threads is None else int(threads)))
    fields = ["n"]
    if kind != "load":
        fields += ["h", "k", "l"]
    if kind != "tidal":
        fields += ["hp", "kp", "lp"]
    if r["ocean"] and kind != "load":
        fields += ["h_floor", "l_floor"]
    if r["ocean"] and kind != "tidal":
        fields += ["hp_floor", "lp_floor"]
    out = np.empty(len(degs), dtype=np.dtype([(f, "<i4" if f == "n" else "<f8") for f in fields],
                                            metadata={"G": r["G"], "radius": r["radius"], "frame": frame,
                                                      "ocean": r["ocean"]}))
    for f in fields:
        out[f] = r[f]
    return out
