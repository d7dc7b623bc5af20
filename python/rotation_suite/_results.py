"""The shapes of the package's results: frozen dataclasses.

Every kind of result is a frozen dataclass of its own. One that is a table of a tool
(one row per row of the tool's table) derives from TableResult:

- ``values``: a read-only numpy structured array, a field per column of the tool's
  table, named as read() names the columns of that table;
- the table's metadata (G, the radius, the model, ...) as fields of the dataclass, so
  that no numpy operation drops them;
- ``to_table()``: the text of the tool's table, bit for bit what the tool writes for
  the same model and settings (made by the tool's own C++ writer beside the numbers);
- item access as on the structured array, for the code written against it:
  ``r["k"]`` is a column (``r[["k", "h"]]`` several), ``r[2:5]`` (any index of rows) a
  result of the same kind with those rows and the same metadata; such a part has no
  tool table (to_table() refuses); iteration gives the rows, ``r.dtype`` the dtype;
- ``units()`` and ``meanings()``: {field: unit}, {field: meaning} of the table's layout
  (the class attribute ``layout``, a name of layouts()).

To add a kind of result: a ``@dataclass(frozen=True, eq=False)`` subclass of TableResult
(or of Result, for one that is not one table) with its metadata as fields, ``layout``
set to the name of its layout, and made by ``make(cls, table, values=..., **metadata)``,
where table is the text of the tool's writer (or None). Export it in __init__.py and
list it in docs/python.md.
"""
from __future__ import annotations

import dataclasses
from typing import Any, ClassVar, Dict, Iterator, Optional, Tuple, Type, TypeVar

import numpy as np

__all__ = ["Result", "TableResult", "FileTable", "make", "read_only"]

R = TypeVar("R", bound="Result")


def read_only(a: Any) -> np.ndarray:
    """A read-only view of a as an array (a result's arrays are as frozen as the result)."""
    a = np.asarray(a).view()
    a.flags.writeable = False
    return a


@dataclasses.dataclass(frozen=True, eq=False)
class Result:
    """The base of every result: a frozen dataclass; to_table() gives the tool's text."""

    def to_table(self) -> str:
        """The text of the tool's table for this result, bit for bit as the tool writes it.

        Raises ValueError for a part of a result (rows taken from it), which no tool wrote.
        """
        table = self.__dict__.get("_table")
        if table is None:
            raise ValueError("this %s is a part of a result: the tool's table is that of the whole result"
                             % type(self).__name__)
        return table

    def __setstate__(self, state: Dict[str, Any]) -> None:
        # Unpickled (a result from a worker of a sweep): its arrays read-only again.
        self.__dict__.update({k: read_only(v) if isinstance(v, np.ndarray) else v for k, v in state.items()})


@dataclasses.dataclass(frozen=True, eq=False)
class TableResult(Result):
    """A result that is one table of a tool: ``values`` (a structured array) and metadata."""

    values: np.ndarray
    layout: ClassVar[str] = ""

    def __post_init__(self) -> None:
        object.__setattr__(self, "values", read_only(self.values))

    def __getitem__(self, key: Any) -> Any:
        if isinstance(key, str) or (isinstance(key, list) and key and all(isinstance(k, str) for k in key)):
            return self.values[key]
        return dataclasses.replace(self, values=np.atleast_1d(self.values[key]))

    def __len__(self) -> int:
        return len(self.values)

    def __iter__(self) -> Iterator[Any]:
        """The rows, as numpy records."""
        return iter(self.values)

    @property
    def dtype(self) -> np.dtype:
        """The dtype of values."""
        return self.values.dtype

    @property
    def fields(self) -> Tuple[str, ...]:
        """The names of the columns, in the tool's order."""
        return tuple(self.values.dtype.names)

    @classmethod
    def _layout_fields(cls) -> Dict[str, Tuple[str, str]]:
        from . import layouts
        return {f[0]: (f[2], f[3]) for f in layouts()[cls.layout][2]}

    def units(self) -> Dict[str, str]:
        """{field: unit} of the columns ("" for a number without one)."""
        known = self._layout_fields()
        return {name: known[name][0] for name in self.fields}

    def meanings(self) -> Dict[str, str]:
        """{field: meaning} of the columns."""
        known = self._layout_fields()
        return {name: known[name][1] for name in self.fields}


def make(cls: Type[R], table: Optional[str], **fields: Any) -> R:
    """A result of kind cls with its fields (values and metadata) and the tool's table
    text (None: none)."""
    result = cls(**fields)
    object.__setattr__(result, "_table", table)
    return result


@dataclasses.dataclass(frozen=True, eq=False)
class FileTable(TableResult):
    """The records of a file of the suite, as read() gives them.

    ``values`` holds one row per record (the structured array, with the metadata also in
    its dtype.metadata, as read() gave it before); ``layout`` is the name of the file's
    layout (see layouts()), ``file`` the path as given, ``records`` the count of its
    records (of the rows held), ``metadata`` the scalars of the file ({"layout": ...}, and for a model file its
    "title", for fsolns.dat its "title", "degree", "period" (s) and "m"). Item access is
    that of the array: ``r["x"]`` a column, ``r[k]`` (an integer) one record, ``r[2:5]``
    a FileTable of those rows with the same metadata. A file has no tool table:
    to_table() refuses.
    """

    layout: str = ""  # type: ignore[misc]  # the layout of this file, not of a class of results
    file: str = ""
    metadata: Dict[str, Any] = dataclasses.field(default_factory=dict)

    def __getitem__(self, key: Any) -> Any:
        if isinstance(key, (int, np.integer)):
            return self.values[key]
        return super().__getitem__(key)

    def to_table(self) -> str:
        raise ValueError("the records of %s are a file read, not a tool's table" % self.file)

    @property
    def records(self) -> int:
        """The count of records held."""
        return len(self.values)

    @property
    def shape(self) -> Tuple[int, ...]:
        """The shape of values (one row per record)."""
        return self.values.shape

    def tobytes(self) -> bytes:
        """The bytes of values, as numpy.ndarray.tobytes."""
        return self.values.tobytes()

    def __array__(self, dtype: Any = None, copy: Any = None) -> np.ndarray:
        # numpy.asarray(r) is r.values (a copy where a dtype or copy=True asks for one).
        return np.array(self.values, dtype=dtype, copy=bool(copy)) if dtype is not None or copy else self.values

    def _layout_fields(self) -> Dict[str, Tuple[str, str]]:  # type: ignore[override]
        from . import layouts
        return {f[0]: (f[2], f[3]) for f in layouts()[self.layout][2]}
