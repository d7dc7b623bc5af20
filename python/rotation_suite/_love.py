"""love_numbers: the Love numbers of a layered Earth model by the suite's solver."""
import os
import re
import tempfile

import numpy as np

from . import _core
from ._core import RecordError

FRAMES = ("CE", "CM", "CF")
KINDS = ("tidal", "load", "both")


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
        result = call(path)
        if isinstance(result, dict):
            for key, value in result.items():
                if isinstance(value, str):
                    result[key] = value.replace(path, "the model arrays")
        return result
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
    """The degrees as ints, refused beyond what lovenum --degrees takes."""
    d = np.atleast_1d(np.asarray(degrees))
    if d.ndim != 1 or d.dtype.kind not in "iu" or (d < 0).any():
        raise ValueError("degrees must be whole numbers of 0 or more (an int, a range or an array of them)")
    if (d > _core.MAX_DEGREE).any():
        raise ValueError("degree %d is beyond %d, the largest that the solver takes"
                         % (d[d > _core.MAX_DEGREE][0], _core.MAX_DEGREE))
    if len(d) > _core.MAX_DEGREES:
        raise ValueError("%d degrees are more than the %d that one call takes" % (len(d), _core.MAX_DEGREES))
    return [int(n) for n in d]


def _seconds(what, value):
    """A period in seconds: a number, or a text with a unit as lovenum's --period takes it."""
    if isinstance(value, str):
        try:
            return _core.duration_seconds(what, value)
        except RecordError as e:
            raise ValueError(str(e)) from None
    if isinstance(value, bool) or not np.isfinite(value) or not value > 0:
        raise ValueError("%s must be a positive number of seconds or a text such as \"433d\", not %r" % (what, value))
    return float(value)


def love_numbers(model, degrees, kind="both", frame="CE", G=None, threads=None, period=None, anelastic=None,
                 ocean="crust"):
    """The static elastic Love numbers of an Earth model, as lovenum --degrees computes them.

    model: a built-in name ("prem", "prem-noocean"), a model file (the suite's layered
    layout, or brindor's), or arrays (radius in m, density in kg/m^3, vp and vs in m/s,
    from the centre outwards; a radius given twice is a discontinuity, a layer with
    vs = 0 is fluid): a tuple of four arrays, or a dict or structured array with
    those names. degrees: an int, a range or an array of them, in the order wanted (as
    lovenum takes them: none beyond _core.MAX_DEGREE, at most _core.MAX_DEGREES in all).
    kind: "tidal", "load" or "both". frame: the frame of degree 1, "CE" (centre of
    mass of the solid Earth), "CM" or "CF". G: the gravitational constant (SI; None the
    suite's). threads: how many degrees are solved at once (None: every core this
    process may run on); the results are the same bits for any number.

    ocean: a model's ocean (prem's, or a fluid top layer) "crust", replaced by the crust
    below it (as published tables and lovenum have it by default), or "float", kept as a
    fluid layer (the numbers of a load floating on a global ocean).
    period: None for the static numbers; else the period (s, or a text as lovenum's
    --period takes it: "433d", "12.42h", "1s"; 1 s to 1e6 years) of complex numbers, as
    lovenum --period gives them. anelastic (with a period): None for the moduli of the
    model's reference period (elastic: the static numbers with imaginary parts 0), alpha,
    or (alpha, reference_period) as lovenum's --anelastic ALPHA[,REFERENCE_PERIOD]: the
    moduli at the period from the model's Q (docs/love-solver.md).

    Returns a structured array with the columns of lovenum's table: n, then h, k, l
    (tidal) and hp, kp, lp (load: h', k', l') as kind asks, and for a model with an
    ocean the sea floor's h_floor, l_floor (tidal) and hp_floor, lp_floor (load); with a
    period the numbers are complex (complex128, exp(i omega t): a lag is a phase
    -delta), bit for bit the re and im columns of lovenum's table.

    Raises RecordError for a model that cannot be read or is refused (naming the file,
    or the arrays, the row and the radius) and for a solve that fails, ValueError for a
    wrong argument.
    """
    if kind not in KINDS:
        raise ValueError("kind must be one of %s, not %r" % (", ".join(KINDS), kind))
    if frame not in FRAMES:
        raise ValueError("frame must be one of %s, not %r" % (", ".join(FRAMES), frame))
    g, t = _G(G), _threads(threads)
    degs = _degrees(degrees)
    if ocean not in ("crust", "float"):
        raise ValueError("ocean must be \"crust\" or \"float\", not %r" % (ocean,))
    if anelastic is not None and period is None:
        raise ValueError("anelastic needs a period")
    if period is None:
        r = _model_call(model, lambda m: _core.love_numbers(m, degs, frame, g, t, ocean))
    else:
        p = _seconds("period", period)
        alpha, reference = 0.0, 0.0
        if anelastic is not None:
            items = tuple(anelastic) if isinstance(anelastic, (tuple, list)) else (anelastic,)
            if len(items) not in (1, 2) or isinstance(items[0], bool) or not 0 <= items[0] < 1:
                raise ValueError("anelastic must be alpha (0 <= alpha < 1) or (alpha, reference_period), not %r"
                                 % (anelastic,))
            alpha = float(items[0])
            reference = _seconds("anelastic's reference period", items[1]) if len(items) == 2 else 0.0
        r = _model_call(model, lambda m: _core.love_numbers_at(m, degs, frame, g, t, p, anelastic is not None,
                                                              alpha, reference, ocean))
    fields = ["n"]
    if kind != "load":
        fields += ["h", "k", "l"]
    if kind != "tidal":
        fields += ["hp", "kp", "lp"]
    if r["ocean"] and kind != "load":
        fields += ["h_floor", "l_floor"]
    if r["ocean"] and kind != "tidal":
        fields += ["hp_floor", "lp_floor"]
    kind_of = "<f8" if period is None else "<c16"
    out = np.empty(len(degs), dtype=np.dtype([(f, "<i4" if f == "n" else kind_of) for f in fields],
                                            metadata={"G": r["G"], "radius": r["radius"], "frame": frame,
                                                      "ocean": r["ocean"]}))
    for f in fields:
        out[f] = r[f]
    return out


def _threads(threads):
    if threads is not None and (isinstance(threads, bool) or int(threads) != threads or threads < 1):
        raise ValueError("threads must be a whole number of 1 or more, or None")
    return _core.default_threads() if threads is None else int(threads)


def _G(G):
    if G is not None and not (np.isfinite(G) and G > 0):
        raise ValueError("G must be a positive number")
    return 0.0 if G is None else float(G)


GREEN_FIELDS = ["theta", "u_norm", "v_norm", "g_norm", "u", "v", "g", "tilt"]


def green(model, thetas, G=None, threads=None, last_degree=100000):
    """The load Green's functions of a model per unit point mass, as lovenum --green
    computes them (CE frame, the load Love numbers solved on lovenum's ladder of
    degrees, the sums to last_degree with their asymptotes in closed form).

    model: as for love_numbers. thetas: angular distances in degrees (0 < theta <= 180),
    an array, or a text in lovenum's list syntax ("0.0001-180", "1,10,90", "1-10:1").
    Returns a structured array with the columns of lovenum's table: theta (degrees),
    u_norm = 1e12 a theta u, v_norm = 1e12 a theta v, g_norm = 1e18 a theta g (theta in
    radians: the normalisation of the published tables), then u, v (m/kg; up, and away
    from the load), g (m s^-2 /kg, the outward component: negative is stronger) and
    tilt (rad/kg); dtype.metadata holds G, the radius a, the mass M_e and gravity.
    """
    if isinstance(thetas, str):
        angles = _core.angle_list(thetas)
    else:
        a = np.atleast_1d(np.asarray(thetas, dtype=np.float64))
        if a.ndim != 1 or not np.all((a > 0) & (a <= 180)):
            raise ValueError("thetas must be angles in degrees, 0 < theta <= 180")
        angles = [float(v) for v in a]
    if (isinstance(last_degree, bool) or int(last_degree) != last_degree or not
            2000 <= last_degree <= _core.MAX_DEGREE):
        raise ValueError("last_degree must be a whole number from 2000 to %d" % _core.MAX_DEGREE)
    g, t = _G(G), _threads(threads)
    r = _model_call(model, lambda m: _core.green(m, angles, g, t, int(last_degree), 2000, 40))
    out = np.empty(len(angles), dtype=np.dtype([(f, "<f8") for f in GREEN_FIELDS],
                                              metadata={k: r[k] for k in ("G", "radius", "mass", "gravity")}))
    for f in GREEN_FIELDS:
        out[f] = r[f]
    return out


def chandler(model, H=None, G=None, threads=None):
    """The steps of the Chandler period of a model, as lovenum --chandler gives them.

    model: as for love_numbers. H: the dynamical flattening (None: the published value
    of the IAU 2006 precession). Returns a dict keyed as lovenum's table: mass (kg),
    radius (m), "C/(Ma^2)", core_radius (m), core_share, "A_m/A", H, m, k_s, k2,
    k2_ocean (models with an ocean), euler_sidereal (sidereal days), and the periods in
    solar days period_rigid, period_elastic, period_fluid_core and period_global_ocean
    (models with an ocean; an upper bound); a period that does not exist (k2 at or
    above k_s) is None, with the reason in "why_not". Also "model", "solid_model",
    "ocean_model" and G.
    """
    if H is not None and not (np.isfinite(H) and 0 < H < 1):
        raise ValueError("H must lie between 0 and 1")
    g, t = _G(G), _threads(threads)
    return _model_call(model, lambda m: _core.chandler(m, 0.0 if H is None else float(H), g, t))


def model_table(model, step=10e3):
    """The rows of a layered model (a built-in name or a model file in the suite's
    layered layout): a structured array of radius (m), density (kg/m^3), vp and vs (m/s;
    lambda and mu in Pa for a file that gives those), at every layer boundary (twice
    where it is a discontinuity, the lower layer's value first) and at most step metres
    apart within each layer, from the model's own polynomials. Given back to
    love_numbers, green or chandler as arrays it is the same model where each layer is one
    cubic, and the spline of these rows elsewhere; change a column to perturb the model.
    """
    if not step > 0:
        raise ValueError("step must be more than 0 m")
    r = _core.model_table(os.fspath(model), float(step))
    names = ("vp", "vs") if r["velocities"] else ("lambda", "mu")
    out = np.empty(len(r["radius"]), dtype=[("radius", "<f8"), ("density", "<f8"), (names[0], "<f8"),
                                            (names[1], "<f8")])
    out["radius"], out["density"], out[names[0]], out[names[1]] = r["radius"], r["density"], r["e1"], r["e2"]
    return out
