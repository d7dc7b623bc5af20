"""love_numbers, green, chandler and model_table: the Love numbers of a layered Earth
model by the suite's solver, its load Green's functions and its Chandler period."""
from __future__ import annotations

import dataclasses
import os
from typing import Any, ClassVar, Dict, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core
from ._errors import RecordError
from ._results import TableResult, make

__all__ = ["LoveNumbers", "GreenFunctions", "ChandlerTable", "love_numbers", "green", "chandler", "model_table"]

FRAMES = ("CE", "CM", "CF")
KINDS = ("tidal", "load", "both")

# A model: a built-in name or a model file, or its rows as arrays.
Model = Union[str, "os.PathLike[str]", Sequence[Any], Dict[str, Any], np.ndarray]


def _model_arg(model: Model) -> Union[str, Tuple[Any, ...]]:
    """model as _core takes it: the name or path, or (radius, density, e1, e2,
    velocities), the arrays as float64 (vp, vs; or lambda, mu where given by those names)."""
    if isinstance(model, (str, os.PathLike)):
        return os.fspath(model)
    velocities = True
    if isinstance(model, dict) or (isinstance(model, np.ndarray) and model.dtype.names):
        names = model.keys() if isinstance(model, dict) else model.dtype.names
        velocities = not ("lambda" in names and "mu" in names)
        columns = [model[k] for k in (("radius", "density", "vp", "vs") if velocities
                                      else ("radius", "density", "lambda", "mu"))]
    else:
        columns = list(model)
        if len(columns) != 4:
            raise ValueError("a model as arrays is (radius, density, vp, vs): four arrays, not %d" % len(columns))
    columns = [np.ascontiguousarray(c, dtype=np.float64).ravel() for c in columns]
    if len({len(c) for c in columns}) != 1:
        raise ValueError("the model's arrays radius, density, vp and vs must be of one length")
    return tuple(columns) + (velocities,)


def _degrees(degrees: Any) -> list:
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


def _threads(threads: Optional[int]) -> int:
    if threads is not None and (isinstance(threads, bool) or int(threads) != threads or threads < 1):
        raise ValueError("threads must be a whole number of 1 or more, or None")
    return _core.default_threads() if threads is None else int(threads)


def _G(G: Optional[float]) -> float:
    if G is not None and not (np.isfinite(G) and G > 0):
        raise ValueError("G must be a positive number")
    return 0.0 if G is None else float(G)


def _columns(r: Dict[str, Any], fields: Sequence[str], n: int, dtype: Dict[str, str]) -> np.ndarray:
    out = np.empty(n, dtype=[(f, dtype.get(f, "<f8")) for f in fields])
    for f in fields:
        out[f] = r[f]
    return out


@dataclasses.dataclass(frozen=True, eq=False)
class LoveNumbers(TableResult):
    """The Love numbers of a model, as lovenum --degrees tabulates them.

    Attributes
    ----------
    values : numpy.ndarray
        Structured, one row per degree: n, then h, k, l (tidal) and hp, kp, lp (load:
        h', k', l') as asked, and for a model with an ocean the sea floor's h_floor,
        l_floor (tidal) and hp_floor, lp_floor (load).
    G : float
        The gravitational constant of the solve (SI).
    radius : float
        The model's surface radius (m).
    frame : str
        The frame of degree 1: "CE", "CM" or "CF".
    ocean : bool
        Whether the model has an ocean (a fluid top layer).
    """

    G: float
    radius: float
    frame: str
    ocean: bool
    layout: ClassVar[str] = "love_solver"


@dataclasses.dataclass(frozen=True, eq=False)
class GreenFunctions(TableResult):
    """The load Green's functions of a model per unit point mass, as lovenum --green
    tabulates them.

    Attributes
    ----------
    values : numpy.ndarray
        Structured, one row per angle: theta (degrees), u_norm = 1e12 a theta u, v_norm =
        1e12 a theta v, g_norm = 1e18 a theta g (theta in radians: the normalisation of
        the published tables), u, v (m/kg; up, and away from the load), g (m s^-2/kg, the
        outward component: negative is stronger) and tilt (rad/kg).
    G, radius, mass, gravity : float
        The gravitational constant, the radius a (m), the mass M_e (kg) and the surface
        gravity (m/s^2) of the model.
    model : str
        The model as the table's header names it.
    """

    G: float
    radius: float
    mass: float
    gravity: float
    model: str
    layout: ClassVar[str] = "green"


@dataclasses.dataclass(frozen=True, eq=False)
class ChandlerTable(TableResult):
    """The steps of the Chandler period of a model, as lovenum --chandler tabulates them.

    Attributes
    ----------
    values : numpy.ndarray
        Structured, one row per quantity, as read() gives chandler.dat: quantity (its
        key: mass, radius, C/(Ma^2), core_radius, core_share, A_m/A, H, m, k_s, k2,
        k2_ocean with an ocean, euler_sidereal, period_rigid, period_elastic,
        period_fluid_core, period_global_ocean with an ocean), value (NaN for a period
        that does not exist), unit and what (what it is).
    model, solid_model, ocean_model : str
        The model given, the one of the solid Earth's steps, the one with a global ocean
        ("" for none).
    G : float
        The gravitational constant (SI).
    why_not : dict
        {quantity: reason} for each period that does not exist (k2 at or above k_s).

    r[key] for a quantity's key is its value (None for a period that does not exist),
    and for model, solid_model, ocean_model, G and why_not that attribute (the keys of
    the dict that chandler gave before).
    """

    model: str
    solid_model: str
    ocean_model: str
    G: float
    why_not: Dict[str, str]
    layout: ClassVar[str] = "chandler"

    def __getitem__(self, key: Any) -> Any:
        if key in ("model", "solid_model", "ocean_model", "G", "why_not"):
            return getattr(self, key)
        if isinstance(key, str) and key not in self.fields:
            row = np.nonzero(self.values["quantity"] == key)[0]
            if len(row) == 0:
                raise KeyError(key)
            value = float(self.values["value"][row[0]])
            return None if key in self.why_not else value
        return super().__getitem__(key)

    def keys(self) -> list:
        """The quantities' keys, in the table's order."""
        return self.values["quantity"].tolist()

    def __contains__(self, key: object) -> bool:
        return key in self.keys() or key in ("model", "solid_model", "ocean_model", "G", "why_not")


def _seconds(what: str, value: Any) -> float:
    """A period in seconds: a number, or a text with a unit as lovenum's --period takes it."""
    if isinstance(value, str):
        try:
            return _core.duration_seconds(what, value)
        except RecordError as e:
            raise ValueError(str(e)) from None
    if isinstance(value, bool) or not np.isfinite(value) or not value > 0:
        raise ValueError("%s must be a positive number of seconds or a text such as \"433d\", not %r" % (what, value))
    return float(value)


def love_numbers(model: Model, degrees: Any, kind: str = "both", frame: str = "CE", G: Optional[float] = None,
                 threads: Optional[int] = None, period: Union[float, str, None] = None,
                 anelastic: Union[float, Tuple[float, Union[float, str]], None] = None,
                 ocean: str = "crust") -> LoveNumbers:
    """The static elastic Love numbers of an Earth model, as lovenum --degrees computes them.

    Parameters
    ----------
    model : str, path or arrays
        A built-in name ("prem", "prem-noocean"), a model file (the suite's layered
        layout, or brindor's), or its rows as arrays from the centre outwards, passed to
        the solver as they are (the same bits as a file of these rows): radius in m,
        density in kg/m^3, vp and vs in m/s (a radius given twice is a discontinuity, a
        layer with vs = 0 is fluid), as a tuple of four arrays, or a dict or structured
        array with those names (or with lambda and mu in Pa in place of vp and vs).
    degrees : int, range or array of int
        The degrees, in the order wanted (none beyond _core.MAX_DEGREE, at most
        _core.MAX_DEGREES in all).
    kind : {"both", "tidal", "load"}
        Which numbers.
    frame : {"CE", "CM", "CF"}
        The frame of degree 1: CE the centre of mass of the solid Earth.
    G : float, optional
        The gravitational constant (SI); None the suite's.
    threads : int, optional
        How many degrees are solved at once (None: the suite's default count); the
        results are the same bits for any number.

    ocean : {"crust", "float"}
        A model's ocean (prem's, or a fluid top layer): "crust", replaced by the crust
        below it (as published tables and lovenum have it by default), or "float", kept
        as a fluid layer (the numbers of a load floating on a global ocean).
    period : float or str, optional
        None for the static numbers; else the period (s, or a text as lovenum's
        --period takes it: "433d", "12.42h", "1s"; 1 s to 1e6 years) of complex
        numbers, as lovenum --period gives them.
    anelastic : float or (float, float or str), optional
        With a period: None for the moduli of the model's reference period (elastic:
        the static numbers with imaginary parts 0), alpha, or (alpha,
        reference_period) as lovenum's --anelastic ALPHA[,REFERENCE_PERIOD]: the moduli
        at the period from the model's Q (docs/love-solver.md).

    Returns
    -------
    LoveNumbers
        Its values the columns of lovenum's table (with a period complex128 columns,
        exp(i omega t): a lag is a phase -delta, bit for bit the re and im columns of
        lovenum's table); to_table() that table.

    Raises
    ------
    FileNotFoundError, PermissionError
        A model file that cannot be opened.
    ModelError
        A model that cannot be read or that the solver refuses (naming the file, or
        "the model arrays", the row and the radius).
    ValueError
        A wrong argument.

    Examples
    --------
    >>> import rotation_suite as rs
    >>> L = rs.love_numbers("prem-noocean", [2, 3], kind="tidal", threads=1)
    >>> L.fields
    ('n', 'h', 'k', 'l')
    >>> round(float(L["k"][0]), 4), L.frame, L[1:]["n"].tolist()
    (0.2983, 'CE', [3])
    >>> print(L.to_table().splitlines()[0])
    # lovenum: static elastic Love numbers of the model 'prem-noocean' (PREM, Dziewonski and Anderson 1981, isotropic, 1 s, ocean replaced by crust)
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
        r = _core.love_numbers(_model_arg(model), degs, frame, g, t, kind != "load", kind != "tidal", ocean)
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
        r = _core.love_numbers_at(_model_arg(model), degs, frame, g, t, kind != "load", kind != "tidal", p,
                                  anelastic is not None, alpha, reference, ocean)
    fields = ["n"]
    if kind != "load":
        fields += ["h", "k", "l"]
    if kind != "tidal":
        fields += ["hp", "kp", "lp"]
    if r["ocean"] and kind != "load":
        fields += ["h_floor", "l_floor"]
    if r["ocean"] and kind != "tidal":
        fields += ["hp_floor", "lp_floor"]
    dtype = {"n": "<i4"} if period is None else dict({"n": "<i4"}, **{f: "<c16" for f in fields if f != "n"})
    return make(LoveNumbers, r["table"], values=_columns(r, fields, len(degs), dtype), G=r["G"],
                radius=r["radius"], frame=frame, ocean=bool(r["ocean"]))


GREEN_FIELDS = ["theta", "u_norm", "v_norm", "g_norm", "u", "v", "g", "tilt"]


def green(model: Model, thetas: Any, G: Optional[float] = None, threads: Optional[int] = None,
          last_degree: int = 100000) -> GreenFunctions:
    """The load Green's functions of a model per unit point mass, as lovenum --green
    computes them (CE frame, the load Love numbers solved on lovenum's ladder of
    degrees, the sums to last_degree with their asymptotes in closed form).

    Parameters
    ----------
    model : str, path or arrays
        As for love_numbers.
    thetas : array of float or str
        Angular distances in degrees (0 < theta <= 180), or a text in lovenum's list
        syntax ("0.0001-180", "1,10,90", "1-10:1").
    G : float, optional
        The gravitational constant (SI); None the suite's.
    threads : int, optional
        As for love_numbers.
    last_degree : int
        The last degree of the sums, 2000 to _core.MAX_DEGREE.

    Returns
    -------
    GreenFunctions
        Its values the columns of lovenum's table; to_table() that table.

    Raises
    ------
    FileNotFoundError, PermissionError, ModelError, ValueError
        As love_numbers (ValueError also for a wrong list of angles).

    Examples
    --------
    >>> import rotation_suite as rs
    >>> g = rs.green("prem-noocean", [1.0, 10.0], threads=1, last_degree=2000)
    >>> g.fields[:4], g.units()["u"]
    (('theta', 'u_norm', 'v_norm', 'g_norm'), 'm/kg')
    >>> g.values["u_norm"].round(1).tolist(), round(g.radius)
    ([-12.9, -3.6], 6371000)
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
    r = _core.green(_model_arg(model), angles, g, t, int(last_degree), 2000, 40)
    return make(GreenFunctions, r["table"], values=_columns(r, GREEN_FIELDS, len(angles), {}),
                **{k: r[k] for k in ("G", "radius", "mass", "gravity", "model")})


def chandler(model: Model, H: Optional[float] = None, G: Optional[float] = None,
             threads: Optional[int] = None) -> ChandlerTable:
    """The steps of the Chandler period of a model, as lovenum --chandler gives them.

    Parameters
    ----------
    model : str, path or arrays
        As for love_numbers.
    H : float, optional
        The dynamical flattening (None: the published value of the IAU 2006 precession).
    G : float, optional
        The gravitational constant (SI); None the suite's.
    threads : int, optional
        As for love_numbers.

    Returns
    -------
    ChandlerTable
        The quantities of lovenum's table (periods in solar days; a period that does
        not exist is None by its key, NaN in values, with its reason in why_not);
        to_table() that table.

    Raises
    ------
    FileNotFoundError, PermissionError, ModelError, ValueError
        As love_numbers.

    Examples
    --------
    >>> import rotation_suite as rs
    >>> c = rs.chandler("prem-noocean", threads=1)
    >>> round(c["period_fluid_core"], 1), c.ocean_model
    (393.8, 'prem')
    >>> c.values[c.values["quantity"] == "k2"]["unit"].tolist()
    ['1']
    """
    if H is not None and not (np.isfinite(H) and 0 < H < 1):
        raise ValueError("H must lie between 0 and 1")
    g, t = _G(G), _threads(threads)
    r = _core.chandler(_model_arg(model), 0.0 if H is None else float(H), g, t)
    # The quantities in the table's order, with the unit and the meaning its writer
    # gives them; the values exact, from the C++.
    rows = []
    for line in r["table"].splitlines():
        if line.strip() and not line.startswith("#"):
            key, _, unit, what = line.split(None, 3)
            value = r[key]
            rows.append((key, np.nan if value is None else value, unit, what))
    from ._tables import TABLES
    dtype = [(f[0], f[1]) for f in TABLES["chandler"][2]]
    return make(ChandlerTable, r["table"], values=np.array(rows, dtype=dtype), model=r["model"],
                solid_model=r["solid_model"], ocean_model=r["ocean_model"], G=r["G"], why_not=dict(r["why_not"]))


def model_table(model: Union[str, "os.PathLike[str]"], step: float = 10e3) -> np.ndarray:
    """The rows of a layered model (a built-in name or a model file in the suite's
    layered layout): a structured array of radius (m), density (kg/m^3), vp and vs (m/s;
    lambda and mu in Pa for a file that gives those), at every layer boundary (twice
    where it is a discontinuity, the lower layer's value first) and at most step metres
    apart within each layer, from the model's own polynomials. Given back to
    love_numbers, green or chandler as arrays it is the same model where each layer is one
    cubic, and the spline of these rows elsewhere; change a column to perturb the model.

    Parameters
    ----------
    model : str or path
        A built-in name or a model file in the suite's layered layout.
    step : float
        The largest distance between rows within a layer (m).

    Returns
    -------
    numpy.ndarray
        Structured: radius, density, vp, vs (or lambda, mu); a writable array (an input).

    Examples
    --------
    >>> import rotation_suite as rs
    >>> rows = rs.model_table("prem-noocean", step=100e3)
    >>> rows.dtype.names, rows["radius"][-1]
    (('radius', 'density', 'vp', 'vs'), 6371000.0)
    """
    if not step > 0:
        raise ValueError("step must be more than 0 m")
    r = _core.model_table(os.fspath(model), float(step))
    names = ("vp", "vs") if r["velocities"] else ("lambda", "mu")
    out = np.empty(len(r["radius"]), dtype=[("radius", "<f8"), ("density", "<f8"), (names[0], "<f8"),
                                            (names[1], "<f8")])
    out["radius"], out["density"], out[names[0]], out[names[1]] = r["radius"], r["density"], r["e1"], r["e2"]
    return out
