"""The thread count of threads=None (the suite's default: ROTATION_SUITE_THREADS, else the
processors this process may run on, at most 16), and a thread that the system refuses:
a RuntimeError that names the count, never a crash."""
import os
import re
import subprocess
import sys

import numpy as np
import pytest

import rotation_suite as rs
from rotation_suite import _core


def matrix(order):
    rng = np.random.default_rng(7)
    return rng.standard_normal((order, order)) + 1j * rng.standard_normal((order, order))


def test_the_variable_else_the_affinity_at_most_16(monkeypatch):
    monkeypatch.delenv("ROTATION_SUITE_THREADS", raising=False)
    assert _core.default_threads() == min(len(os.sched_getaffinity(0)), 16)
    monkeypatch.setenv("ROTATION_SUITE_THREADS", "3")
    assert _core.default_threads() == 3
    # The count changes no bit.
    a = matrix(40)
    for x, y in zip(rs.svd(a), rs.svd(a, threads=1)):
        assert x.tobytes() == y.tobytes()
    n = list(range(1, 30))
    got, one = rs.love_numbers("prem", n), rs.love_numbers("prem", n, threads=1)
    assert got.values.tobytes() == one.values.tobytes()


CALLS = {
    "svd": lambda threads: rs.svd(matrix(200), threads=threads),
    "love_numbers": lambda threads: rs.love_numbers("prem", range(1, 301), threads=threads),
    "green": lambda threads: rs.green("prem-noocean", [1.0, 10.0], threads=threads),
    "chandler": lambda threads: rs.chandler("prem", threads=threads),
}


@pytest.mark.parametrize("value", ["", "0", "-1", "1025", " 2", "two", "2\x1b[2J"])
def test_a_bad_variable_is_refused_where_it_is_read(monkeypatch, value):
    monkeypatch.setenv("ROTATION_SUITE_THREADS", value)
    for name, call in CALLS.items():
        with pytest.raises(ValueError, match=r'^ROTATION_SUITE_THREADS="[^\x00-\x1f]*" is not a thread count'):
            call(None)
    # Not read where the count is given.
    CALLS["chandler"](2)


SCRIPT = r"""
import os, resource, sys
import numpy as np
import rotation_suite as rs
limit, name = sys.argv[1], sys.argv[2]
if limit == "processes":
    if os.geteuid() == 0:  # root is not bound by the limit: run as nobody
        import pwd
        nobody = pwd.getpwnam("nobody")
        os.setgroups([])
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)
    resource.setrlimit(resource.RLIMIT_NPROC, (1, 1))
else:  # room for fewer stacks of threads than asked for
    with open("/proc/self/statm") as f:
        room = int(f.read().split()[0]) * os.sysconf("SC_PAGE_SIZE") + (64 << 20)
    resource.setrlimit(resource.RLIMIT_AS, (room, room))
a = np.random.default_rng(7).standard_normal((200, 200)) + 0j
calls = {"svd": lambda: rs.svd(a, threads=64),
         "love_numbers": lambda: rs.love_numbers("prem", range(1, 301), threads=200),
         "green": lambda: rs.green("prem-noocean", [1.0, 10.0], threads=64),
         "chandler": lambda: rs.chandler("prem", threads=64)}
try:
    calls[name]()
    print("ran")
except RuntimeError as e:
    print("RuntimeError:", e)
"""


@pytest.mark.parametrize("limit", ["processes", "address space"])
@pytest.mark.parametrize("name", list(CALLS))
def test_a_refused_thread_is_a_runtime_error(tmp_path, limit, name):
    if limit == "processes" and os.geteuid() == 0:
        try:
            import pwd
            pwd.getpwnam("nobody")
        except KeyError:
            pytest.skip("root is not bound by a process limit, and there is no user nobody")
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1")
    env.pop("ROTATION_SUITE_THREADS", None)
    r = subprocess.run([sys.executable, "-c", SCRIPT, limit, name], cwd=tmp_path, env=env,
                       capture_output=True, text=True, timeout=300)
    assert r.returncode == 0, r.stderr
    assert re.match(r"RuntimeError: cannot start \d+ threads: the system refused thread \d+ \(.*\); "
                    r"ask for fewer threads\n$", r.stdout), r.stdout
