"""The text tables of the suite's newer tools: '#' header lines, then rows of numbers
separated by blanks (lovenum's solver, Green's function and Chandler tables, polespec's
outputs). Their numbers are written for numpy and gnuplot, not in fixed columns; the
17 significant digits of lovenum's give back every bit of the C++ value."""
from __future__ import annotations

import os
from typing import Any, Dict, List, Optional, Tuple

import numpy as np

from . import _core
from ._core import RecordError

F, I = "<f8", "<i4"


def _dtype(kind: str, width: int) -> str:
    return {"i": I, "f": F}.get(kind, "<U%d" % width)


def _field(f: Tuple[Any, ...]) -> Tuple[str, str, str, str]:
    return (f[0], _dtype(f[1], f[2]), f[3], f[4])


# The layouts of the tables as the C++ holds them (python/src/layouts.cpp): name:
# (description, the files' names, fields (name, dtype, unit, meaning), whether the last
# field takes the rest of the line); lovenum's solver table (love_solver) has its fields
# from its '# columns:' line.
TABLES: Dict[str, Tuple[str, Tuple[str, ...], List[Tuple[str, str, str, str]], bool]] = {
    name: (description, tuple(files), [_field(f) for f in fields], rest)
    for name, description, files, fields, rest in _core.table_layouts()}

# The columns of lovenum's solver table as it names them, and their fields.
LOVE_COLUMNS = {column: _field(f) for column, f in _core.love_columns()}


# How the first line of lovenum's Love number table begins.
LOVE_SOLVER_HEAD = b"# lovenum: static elastic Love numbers"


def table_layouts() -> Dict[str, Tuple[str, str, List[Tuple[str, str, str, str]]]]:
    return {name: (description, "'#' header lines, then numbers separated by blanks", fields)
            for name, (description, _, fields, _) in TABLES.items()}


def table_of_name(base: str, path: Optional[str] = None) -> Optional[str]:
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


def _value(text: str, dtype: str, where: str) -> Any:
    try:
        if dtype == I:
            return int(text)
        if dtype == F:
            return float("nan") if text == "none" else float(text)
    except ValueError:
        raise RecordError('%s: "%s" is not %s' % (where, text, "an integer" if dtype == I else "a number")) from None
    return text


def read_table(path: str, layout: str) -> np.ndarray:
    # Read by the record layer's line reader: its cap on a line's length, and lines
    # numbered as the programs number them (a line feed ends one).
    base = os.path.basename(path)
    lines = [line.decode("utf-8", "replace") for line in _core.text_lines(path, base)]
    _, _, fields, rest = TABLES[layout]
    if layout == "love_solver":
        columns = [line.split(":", 1)[1].split() for line in lines if line.startswith("# columns:")]
        if not columns or any(c not in LOVE_COLUMNS for c in columns[0]):
            raise RecordError("%s: no '# columns:' line of lovenum's Love number table" % base)
        fields = [LOVE_COLUMNS[c] for c in columns[0]]
    rows = []
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        tokens = line.split(None, len(fields) - 1) if rest else line.split()
        if len(tokens) < len(fields) - (1 if rest else 0) or (not rest and len(tokens) != len(fields)):
            raise RecordError("%s, line %d: %d fields where the table has %d" % (base, number, len(tokens),
                                                                                  len(fields)))
        tokens += [""] * (len(fields) - len(tokens))
        rows.append(tuple(_value(t, f[1], "%s, line %d, field %d" % (base, number, k + 1))
                          for k, (t, f) in enumerate(zip(tokens, fields))))
    return np.array(rows, dtype=np.dtype([(f[0], f[1]) for f in fields], metadata={"layout": layout}))
