"""load_response: the displacement, gravity and tilt at stations from a gridded load."""
import dataclasses

import numpy as np

from . import _core
from ._love import FRAMES, _G, _model_arg, _threads

PARTS = (None, "ocean", "land", "ocean-layer")
UNITS = {"up": "m", "north": "m", "east": "m", "gravity": "m/s^2", "tilt_north": "rad", "tilt_east": "rad"}


@dataclasses.dataclass(frozen=True)
class LoadResponse:
    """The response at the stations, each field an array (stations, epochs): up, north and
    east displacement (m), the change of gravity (m/s^2, the outward radial component:
    negative is stronger; at a station beneath the load), tilt_north and tilt_east (rad,
    the rise of the ground against the level surface). names, lats, lons: the stations;
    frame: the frame as lovenum's header states it; units: of each field."""
    names: tuple
    lats: np.ndarray
    lons: np.ndarray
    up: np.ndarray
    north: np.ndarray
    east: np.ndarray
    gravity: np.ndarray
    tilt_north: np.ndarray
    tilt_east: np.ndarray
    frame: str
    units: dict = dataclasses.field(default_factory=lambda: dict(UNITS))


def _stations(stations):
    """(names, lats, lons) of a list of (name, lat, lon[, height]), of a dict or structured
    array with lat and lon (and name), or of a (n, 2) array of lat, lon."""
    if isinstance(stations, dict) or (isinstance(stations, np.ndarray) and stations.dtype.names):
        lat = np.asarray(stations["lat"], dtype=np.float64).ravel()
        lon = np.asarray(stations["lon"], dtype=np.float64).ravel()
        names = stations["name"] if "name" in (stations.dtype.names if isinstance(stations, np.ndarray) else stations) \
            else ["%d" % k for k in range(len(lat))]
        return tuple(str(n) for n in names), lat, lon
    rows = list(stations)
    if rows and isinstance(rows[0], (tuple, list)) and isinstance(rows[0][0], str):
        return (tuple(r[0] for r in rows), np.array([float(r[1]) for r in rows]),
                np.array([float(r[2]) for r in rows]))
    a = np.asarray(rows, dtype=np.float64)
    if a.ndim != 2 or a.shape[1] != 2:
        raise ValueError("stations: (name, lat, lon) rows, a dict or structured array with lat and lon, "
                         "or an (n, 2) array of lat, lon")
    return tuple("%d" % k for k in range(len(a))), a[:, 0].copy(), a[:, 1].copy()


def _axis(x, name):
    a = np.asarray(x, dtype=np.float64).ravel()
    if len(a) < 2 or not np.all(np.isfinite(a)):
        raise ValueError("%s: at least two finite values" % name)
    step = (a[-1] - a[0]) / (len(a) - 1)
    if not step > 0 or np.max(np.abs(a - (a[0] + step * np.arange(len(a))))) > 1e-6 * step:
        raise ValueError("%s must be evenly spaced and increasing" % name)
    return a


def load_response(load, lats, lons, stations, model="prem-noocean", frame="CE", units="kg/m2", G=None,
                  threads=None, last_degree=100000, remove_mean=False, part=None):
    """The response at stations to a load on a regular latitude-longitude grid, as
    lovenum --convolve computes it (docs/loading.md).

    load: an array (lats, lons) or (epochs, lats, lons) of surface mass density (kg/m^2)
    or, with units="m", of water height (m; 1000 kg/m^3); NaNs are no load. An
    xarray.DataArray is taken with its lat/lon (or latitude/longitude) coordinates when
    lats and lons are None. lats, lons: the cell centres in degrees, evenly spaced and
    increasing. stations: (name, lat, lon[, height]) rows, a dict or structured array
    with lat and lon, or an (n, 2) array; heights are not used. model, G, threads: as
    for green. frame: CE, CM or CF. part: None (the whole load), "ocean" (the load on
    the ocean only: each cell times its ocean fraction, from the ocean function on a
    finer grid), "land" (times one less it) or "ocean-layer" (the land's load kept, the
    ocean's replaced by one uniform layer balancing it: the total mass is zero), as
    lovenum --convolve's --ocean-only, --land-only, --ocean-layer; refused by a build
    without GMT. remove_mean: each epoch's mean over the grid taken out (after part).
    Returns a LoadResponse.
    """
    if lats is None and lons is None and hasattr(load, "coords"):
        coords = load.coords
        lats = coords["lat"].values if "lat" in coords else coords["latitude"].values
        lons = coords["lon"].values if "lon" in coords else coords["longitude"].values
        load = load.values
    if frame not in FRAMES:
        raise ValueError("frame must be one of %s" % ", ".join(FRAMES))
    if part not in PARTS:
        raise ValueError("part must be None or one of %s" % ", ".join(p for p in PARTS if p))
    if units not in ("kg/m2", "m"):
        raise ValueError('units must be "kg/m2" or "m"')
    la, lo = _axis(lats, "lats"), _axis(lons, "lons")
    v = np.asarray(load, dtype=np.float64)
    if v.ndim == 2:
        v = v[np.newaxis]
    if v.ndim != 3 or v.shape[1:] != (len(la), len(lo)):
        raise ValueError("load must be (len(lats), len(lons)) or (epochs, len(lats), len(lons)), not %s" % (v.shape,))
    v = np.where(np.isnan(v), 0.0, v) * (1000.0 if units == "m" else 1.0)
    names, slat, slon = _stations(stations)
    if (isinstance(last_degree, bool) or int(last_degree) != last_degree or not
            2000 <= last_degree <= _core.MAX_DEGREE):
        raise ValueError("last_degree must be a whole number from 2000 to %d" % _core.MAX_DEGREE)
    g, t = _G(G), _threads(threads)
    r = _core.load_response(np.ascontiguousarray(v), list(la), list(lo), list(slat), list(slon), _model_arg(model),
                            frame, g, t, int(last_degree), bool(remove_mean), part or "")
    return LoadResponse(names, slat, slon, *(r[k] for k in UNITS), frame=r["frame"])
