"""The text tables of the suite's newer tools: '#' header lines, then rows of numbers
separated by blanks (lovenum's solver, Green's function and Chandler tables, polespec's
outputs). Their numbers are written for numpy and gnuplot, not in fixed columns; the
17 significant digits of lovenum's give back every bit of the C++ value."""
import os

import numpy as np

from . import _core
from ._core import RecordError

F, I = "<f8", "<i4"


def S(n):
    return "<U%d" % n


# name: (description, the files' names, fields (name, dtype, unit, meaning), columns
# taken into the last field with its blanks or None)
TABLES = {
    "love_solver": ("Love numbers of lovenum --degrees (its --out FILE, any name)", (), None, None),
    "green": ("load Green's functions of lovenum --green (green.dat of the main job)", ("green.dat",), [
        ("theta", F, "deg", "angular distance from the load"),
        ("u_norm", F, "m^2/kg", "1e12 a theta u"), ("v_norm", F, "m^2/kg", "1e12 a theta v"),
        ("g_norm", F, "m^2 s^-2/kg", "1e18 a theta g"), ("u", F, "m/kg", "radial displacement, up"),
        ("v", F, "m/kg", "horizontal displacement, away from the load"),
        ("g", F, "m s^-2/kg", "change of the outward radial component of gravity"),
        ("tilt", F, "rad/kg", "slope of the ground, positive rising away from the load")], None),
    "chandler": ("steps of the Chandler period of lovenum --chandler (chandler.dat of the main job)",
                 ("chandler.dat",), [
        ("quantity", S(24), "", "its key (mass, k2, period_fluid_core, ...)"),
        ("value", F, "", "its value (NaN for a period that does not exist)"),
        ("unit", S(8), "", "its unit"), ("what", S(160), "", "what it is")], 3),
    "polespec_spectrum": ("spectrum of polespec (spectrum.txt)", ("spectrum.txt",), [
        ("frequency", F, "1/yr", "frequency in cycles per year"), ("period", F, "d", "period (inf at 0)"),
        ("power", F, "mas^2 yr", "power spectral density of x - i y"),
        ("sense", I, "", "+1 prograde, -1 retrograde, 0 at frequency 0")], None),
    "polespec_peaks": ("peaks of polespec (peaks.txt)", ("peaks.txt",), [
        ("rank", I, "", "1 for the largest power"), ("frequency", F, "1/yr", "frequency"),
        ("period", F, "d", "period"), ("half_bin", F, "d", "half the resolution, as period"),
        ("sense", I, "", "+1 prograde, -1 retrograde"), ("power", F, "mas^2 yr", "power"),
        ("amplitude", F, "mas", "radius of the circle that gives this power"),
        ("name", S(24), "", "Chandler, annual-prograde, ... or -")], None),
    "polespec_wobbles": ("fitted wobbles of polespec (wobbles.txt)", ("wobbles.txt",), [
        ("quantity", S(40), "", "chandler_period_days, ..."), ("value", F, "", "its value")], None),
    "polespec_sliding_wobbles": ("wobbles of polespec's sliding windows (sliding_wobbles.txt)",
                                 ("sliding_wobbles.txt",), [
        ("first_date", S(10), "", "first grid date of the window"), ("last_date", S(10), "", "last grid date"),
        ("centre_date", S(10), "", "centre date"), ("centre_year", F, "yr", "centre as a decimal year"),
        ("chandler_period", F, "d", "fitted Chandler period"), ("half_bin", F, "d", "half the resolution"),
        ("chandler_amplitude", F, "mas", "Chandler amplitude"),
        ("annual_prograde", F, "mas", "prograde annual amplitude"),
        ("annual_retrograde", F, "mas", "retrograde annual amplitude")], None),
    "polespec_sliding_spectrum": ("spectrogram of polespec (sliding_spectrum.txt)", ("sliding_spectrum.txt",), [
        ("centre_date", S(10), "", "centre date of the window"), ("centre_year", F, "yr", "as a decimal year"),
        ("frequency", F, "1/yr", "frequency"), ("period", F, "d", "period"),
        ("power", F, "mas^2 yr", "power spectral density")], None),
}

# The columns of lovenum's solver table as it names them, and their fields.
LOVE_COLUMNS = {"n": ("n", I, "", "degree"), "h": ("h", F, "", "tidal h"), "k": ("k", F, "", "tidal k"),
                "l": ("l", F, "", "tidal l"), "h'": ("hp", F, "", "load h'"), "k'": ("kp", F, "", "load k'"),
                "l'": ("lp", F, "", "load l'"), "h_floor": ("h_floor", F, "", "sea floor's tidal h"),
                "l_floor": ("l_floor", F, "", "sea floor's tidal l"),
                "h'_floor": ("hp_floor", F, "", "sea floor's load h'"),
                "l'_floor": ("lp_floor", F, "", "sea floor's load l'")}


# How the first line of lovenum's Love number table begins.
LOVE_SOLVER_HEAD = b"# lovenum: static elastic Love numbers"


def table_layouts():
    out = {}
    for name, (description, _, fields, _) in TABLES.items():
        out[name] = (description, "'#' header lines, then numbers separated by blanks",
                     fields if fields is not None else list(LOVE_COLUMNS.values()))
    return out


def table_of_name(base, path=None):
    for name, (_, names, _, _) in TABLES.items():
        if base in names:
            return name
    if path is not None:
        # The first bytes only: the name may be that of anything (a link to /dev/zero).
        try:
            with open(path, "rb") as f:
                if f.read(len(LOVE_SOLVER_HEAD)) == LOVE_SOLVER_HEAD:
                    return "love_solver"
        except OSError:
            pass
    return None


def _value(text, dtype, where):
    try:
        if dtype == I:
            return int(text)
        if dtype == F:
            return float("nan") if text == "none" else float(text)
    except ValueError:
        raise RecordError('%s: "%s" is not %s' % (where, text, "an integer" if dtype == I else "a number")) from None
    return text


def read_table(path, layout):
    # Read by the record layer's line reader: its cap on a line's length, and lines
    # numbered as the programs number them (a line feed ends one).
    base = os.path.basename(path)
    lines = [line.decode("utf-8", "replace") for line in _core.text_lines(path, base)]
    _, _, fields, rest = TABLES[layout]
    if fields is None:
        columns = [line.split(":", 1)[1].split() for line in lines if line.startswith("# columns:")]
        if not columns or any(c not in LOVE_COLUMNS for c in columns[0]):
            raise RecordError("%s: no '# columns:' line of lovenum's Love number table" % base)
        fields = [LOVE_COLUMNS[c] for c in columns[0]]
    rows = []
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        tokens = line.split(None, rest) if rest else line.split()
        if len(tokens) < len(fields) - (1 if rest else 0) or (not rest and len(tokens) != len(fields)):
            raise RecordError("%s, line %d: %d fields where the table has %d" % (base, number, len(tokens),
                                                                                  len(fields)))
        tokens += [""] * (len(fields) - len(tokens))
        rows.append(tuple(_value(t, f[1], "%s, line %d, field %d" % (base, number, k + 1))
                          for k, (t, f) in enumerate(zip(tokens, fields))))
    return np.array(rows, dtype=np.dtype([(f[0], f[1]) for f in fields], metadata={"layout": layout}))
