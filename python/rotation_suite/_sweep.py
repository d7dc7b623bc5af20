"""sweep: a function evaluated over many parameter sets on a Dask cluster."""
from __future__ import annotations

import inspect
import reprlib
import sys
import uuid
from typing import Any, Callable, Dict, Iterable, List, Optional

from . import _core

THREADS_VARIABLE = "ROTATION_SUITE_THREADS"


def _takes_threads(function: Callable[..., Any]) -> bool:
    try:
        return "threads" in inspect.signature(function).parameters
    except (TypeError, ValueError):
        return False


def _task(function: Callable[..., Any], threads: Optional[int], kwargs: Dict[str, Any]) -> Any:
    """function(**kwargs) in a worker, given threads=threads where it takes that argument
    and the parameter set does not give it."""
    if threads is not None and "threads" not in kwargs and _takes_threads(function):
        kwargs = dict(kwargs, threads=threads)
    return function(**kwargs)


def sweep(function: Callable[..., Any], parameters: Iterable[Dict[str, Any]], client: Any = None,
          threads: Optional[int] = 1) -> List[Any]:
    """[function(**p) for p in parameters], evaluated by dask.distributed, each task on
    one thread unless told otherwise.

    Parameters
    ----------
    function : callable
        A function of this package (love_numbers, green, svd, ...) or any function that
        the workers can import.
    parameters : iterable of dict
        The keyword arguments of each call.
    client : distributed.Client, str or None
        Where to run: None starts a LocalCluster of one single-threaded worker process per
        thread of the default count (ROTATION_SUITE_THREADS, else the cores this process
        may run on, at most 16) for this sweep and stops it afterwards, its workers with
        ROTATION_SUITE_THREADS set to threads; a distributed.Client runs on its cluster;
        a text is the address of a scheduler ("tcp://host:8786", see the docs for a
        cluster of several machines).
    threads : int or None
        The threads of each task: given as threads= to a function that takes that
        argument, where the parameter set does not give it. The default 1 keeps the
        threads of a sweep to those of the cluster (one per core with the default
        cluster), where every task on every core would otherwise start the default count
        of its own: cores squared. None leaves each task the suite's default count. The
        results are the same bits for any number.

    Returns
    -------
    list
        The results in the order of the parameters, each the same bit for bit as
        function(**p) run here.

    Every parameter set is one task of its own: a worker that dies is replaced (the
    nannies of the cluster restart it) and its tasks run again, each result kept once. A
    task that raises ends the sweep with its exception, to which a note adds the parameter
    set that raised it ("sweep: raised by parameters[3] = {...}", shown with the
    traceback; in exception.__notes__). On a terminal, standard error shows how many
    tasks are done.

    Examples
    --------
    >>> import rotation_suite as rs
    >>> rs.sweep(rs.svd, [])
    []
    """
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, int) or threads < 1):
        raise ValueError("threads must be a whole number of 1 or more, or None")
    parameters = list(parameters)
    for i, p in enumerate(parameters):
        if not isinstance(p, dict):
            raise TypeError("parameter set %d is a %s, not a dict of keyword arguments" % (i, type(p).__name__))
    if not callable(function):
        raise TypeError("sweep needs a function to evaluate")
    if not parameters:
        return []
    import distributed

    cluster = None
    own_client = None
    if client is None:
        env = {} if threads is None else {THREADS_VARIABLE: str(threads)}
        cluster = distributed.LocalCluster(n_workers=_core.default_threads(), threads_per_worker=1, processes=True,
                                           dashboard_address=":0", env=env)
        own_client = client = distributed.Client(cluster, set_as_default=False)
    elif isinstance(client, str):
        own_client = client = distributed.Client(client, set_as_default=False)
    try:
        # Keys of their own for every task, so that equal parameter sets are still
        # evaluated (and counted) once each.
        tag = uuid.uuid4().hex
        name = getattr(function, "__name__", "task")
        futures = [client.submit(_task, function, threads, p, key="sweep-%s-%s-%d" % (name, tag, i), pure=False)
                   for i, p in enumerate(parameters)]
        index = {f.key: i for i, f in enumerate(futures)}
        tty = sys.stderr.isatty()
        n = len(futures)
        for k, future in enumerate(distributed.as_completed(futures, loop=client.loop), 1):
            if future.status == "error":
                if tty and k > 1:
                    sys.stderr.write("\n")
                i = index[future.key]
                error = future.exception()
                error.add_note("sweep: raised by parameters[%d] = %s" % (i, reprlib.repr(parameters[i])))
                raise error.with_traceback(future.traceback())
            if tty:
                sys.stderr.write("\rsweep: %d of %d done" % (k, n))
                sys.stderr.flush()
        if tty:
            sys.stderr.write("\n")
        return client.gather(futures)
    finally:
        if own_client is not None:
            own_client.close()
        if cluster is not None:
            cluster.close()
