"""The exceptions and the warning of the package, by kind.

A file that cannot be opened raises the OSError of its cause (FileNotFoundError,
PermissionError, IsADirectoryError, ...), its text the report of the programs and its
errno set. The others:

- RecordError (a ValueError): a damaged record of a file, the report naming the file,
  the record and the columns as the programs name them.
- ModelError (a ValueError): an Earth model that cannot be read or that the solver
  refuses, the report naming the file or "the model arrays", the row and the radius.
- SuiteWarning (a RuntimeWarning): what the suite's routines warn of and go on.
"""
from ._core import ModelError, RecordError

__all__ = ["RecordError", "ModelError", "SuiteWarning"]

RecordError.__doc__ = """A damaged record of a file of the suite: the report of the record layer, naming the
file, the record and the columns as the programs do (a ValueError).

Examples
--------
>>> import rotation_suite as rs
>>> issubclass(rs.RecordError, ValueError)
True
"""
RecordError.__module__ = "rotation_suite"

ModelError.__doc__ = """An Earth model that cannot be read or that the solver refuses: lovenum's report,
naming the model file (or "the model arrays"), the row and the radius (a ValueError).

Examples
--------
>>> import rotation_suite as rs
>>> try:
...     rs.love_numbers(([0.0, 1e6], [3000.0, -1.0], [5000.0, 5000.0], [3000.0, 3000.0]), [2])
... except rs.ModelError as e:
...     print(e)
the model arrays, row 2 (radius 1000.0000 km): the density -1 is not positive
"""
ModelError.__module__ = "rotation_suite"


class SuiteWarning(RuntimeWarning):
    """What a routine of the suite warns of and goes on past (a RuntimeWarning): svd's
    iteration that did not settle within its sweeps, for one.

    Examples
    --------
    >>> import warnings, rotation_suite as rs
    >>> with warnings.catch_warnings():
    ...     warnings.simplefilter("error", rs.SuiteWarning)  # make them errors
    """
