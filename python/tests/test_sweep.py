"""rotation_suite.sweep on local clusters of worker processes against the serial loop."""
import os
import signal
import threading
import time

import numpy as np
import pytest

distributed = pytest.importorskip("distributed")

import rotation_suite as rs


def matrices(count, order, seed=7):
    rng = np.random.default_rng(seed)
    return [dict(A=rng.standard_normal((order, order)) + 1j * rng.standard_normal((order, order)))
            for _ in range(count)]


def assert_same(results, serial):
    assert len(results) == len(serial)
    for got, want in zip(results, serial):
        for g, w in zip(got, want):
            assert np.array_equal(np.ascontiguousarray(g).view(np.uint64), np.ascontiguousarray(w).view(np.uint64))


@pytest.fixture(scope="module")
def cluster():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as c:
        yield c


def test_two_workers_by_client_and_by_address_equal_the_serial_loop(cluster):
    params = matrices(12, 40)
    params.append(dict(params[0]))  # an equal parameter set is still a task of its own
    serial = [rs.svd(**p) for p in params]
    with distributed.Client(cluster, set_as_default=False) as client:
        assert_same(rs.sweep(rs.svd, params, client=client), serial)
    assert_same(rs.sweep(rs.svd, params, client=cluster.scheduler_address), serial)


def test_default_cluster_of_the_default_thread_count(monkeypatch):
    # The default starts its own cluster of one worker per thread of the suite's default
    # count; two here, set as a user sets it, not to load the shared machine.
    monkeypatch.setenv("ROTATION_SUITE_THREADS", "2")
    params = matrices(3, 8)
    assert_same(rs.sweep(rs.svd, params), [rs.svd(**p) for p in params])
    assert rs.sweep(rs.svd, []) == []
    # Its workers' default is one thread, for what a function without threads= calls.
    assert rs.sweep(lambda: threads_of_a_decomposition(), [{}] * 2) == [(0, 1), (0, 1)]


def threads_of_a_decomposition(threads=None):
    """In a worker: the threads that this process runs beyond those it ran before, at most,
    while an svd runs on threads (counted in /proc by a sampling thread, itself not
    counted), and the thread count that the worker's default gives."""
    import os
    import threading

    import numpy as np
    import rotation_suite as rs

    def count():
        return len(os.listdir("/proc/self/task"))

    seen, done = [], threading.Event()

    def sample():
        while not done.is_set():
            seen.append(count())
            done.wait(0.0005)

    sampler = threading.Thread(target=sample)
    sampler.start()
    before = count()
    # Below order 256, where the decomposition takes the count it is given as it is (from
    # there on it follows the processors that a loaded machine leaves free).
    a = np.random.default_rng(5).standard_normal((240, 240)) + 0j
    try:
        rs.svd(a, threads=threads)
    finally:
        done.set()
        sampler.join()
    return max(seen) - before, rs._core.default_threads()


def test_each_task_on_one_thread_unless_told_so_no_more_threads_than_cores(cluster):
    cores = len(os.sched_getaffinity(0))
    with distributed.Client(cluster, set_as_default=False) as client:
        slots = sum(client.nthreads().values())  # tasks at once: workers times their threads
        one = rs.sweep(threads_of_a_decomposition, [{}] * 6, client=client)
        two = rs.sweep(threads_of_a_decomposition, [{}] * 2, client=client, threads=2)
        given = rs.sweep(threads_of_a_decomposition, [dict(threads=2)], client=client)
    assert [extra for extra, _ in one] == [0] * 6
    assert slots * (1 + max(extra for extra, _ in one)) <= cores
    # The count is seen: a second thread where a task is given two.
    assert [extra for extra, _ in two + given] == [1] * 3
    with pytest.raises(ValueError, match="threads"):
        rs.sweep(threads_of_a_decomposition, [{}], client=client, threads=0)


def test_a_worker_killed_in_the_middle(cluster):
    params = matrices(40, 260, seed=3)
    serial = [rs.svd(**p) for p in params]
    with distributed.Client(cluster, set_as_default=False) as client:
        pids = client.run(os.getpid)
        killed = {}

        def kill_one_when_some_are_done():
            # Once a few results are in memory on the workers, the first worker dies.
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                done = sum(len(v) for v in client.has_what().values())
                if done >= 3:
                    victim = sorted(pids.values())[0]
                    os.kill(victim, signal.SIGKILL)
                    killed["pid"], killed["done"] = victim, done
                    return
                time.sleep(0.01)

        killer = threading.Thread(target=kill_one_when_some_are_done)
        killer.start()
        results = rs.sweep(rs.svd, params, client=client)
        killer.join()
        assert killed and killed["done"] < len(params), "the worker was not killed in the middle of the sweep"
        assert_same(results, serial)
        # The nanny replaced the worker: two again, the killed one not among them.
        client.wait_for_workers(2, timeout=60)
        assert killed["pid"] not in client.run(os.getpid).values()


@pytest.mark.parametrize("function,params,error", [
    (rs.svd, [[1, 2]], TypeError),
    ("svd", [{}], TypeError),
])
def test_refused_arguments(function, params, error):
    with pytest.raises(error):
        rs.sweep(function, params, client="tcp://127.0.0.1:1")


def test_a_failing_task_ends_the_sweep_with_its_exception_and_its_parameters(cluster):
    params = [dict(A=np.eye(2)), dict(A=np.zeros((2, 3)), threads=1), dict(A=np.eye(3))]
    with pytest.raises(ValueError, match="square") as caught:
        rs.sweep(rs.svd, params, client=cluster.scheduler_address)
    # The note names the set, its values shown short.
    (note,) = caught.value.__notes__
    assert note.startswith("sweep: raised by parameters[1] = {'A': array(") and note.endswith(", 'threads': 1}")


PROGRESS_CHILD = """
import sys, numpy as np, rotation_suite as rs
rs.sweep(rs.svd, [dict(A=np.eye(3) * k) for k in range(1, 4)], client=sys.argv[1])
"""


def test_progress_only_on_a_terminal(cluster):
    import pty
    import subprocess
    import sys
    master, slave = pty.openpty()
    with open(os.devnull, "rb") as devnull:
        on_tty = subprocess.run([sys.executable, "-c", PROGRESS_CHILD, cluster.scheduler_address], stdin=devnull,
                                stdout=subprocess.PIPE, stderr=slave, timeout=120)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    assert on_tty.returncode == 0 and b"sweep: 3 of 3 done" in shown, shown.decode(errors="replace")[-2000:]
    piped = subprocess.run([sys.executable, "-c", PROGRESS_CHILD, cluster.scheduler_address],
                           capture_output=True, timeout=120)
    assert piped.returncode == 0 and b"sweep:" not in piped.stderr


def test_load_response_over_frames_and_epochs_equals_the_serial_loop(cluster):
    # A 10-degree grid, two loads (each its own set of epochs) in two frames: the same
    # bits from two workers as from the loop.
    lats, lons = np.arange(-85.0, 90, 10.0), np.arange(5.0, 360, 10.0)
    cap = np.where(lats[:, None] > 60, 0.1, 0.0) * np.ones(len(lons))
    loads = [cap, np.stack([cap, 0.5 * cap + 0.01 * np.cos(np.radians(lons))])]
    stations = [("N", 75.0, 20.0), ("S", -30.0, 140.0)]
    params = [dict(load=v, lats=lats, lons=lons, stations=stations, frame=f, units="m", last_degree=2000)
              for v in loads for f in ("CE", "CF")]
    serial = [rs.load_response(**p) for p in params]
    with distributed.Client(cluster, set_as_default=False) as client:
        got = rs.sweep(rs.load_response, params, client=client)
    fields = ("up", "north", "east", "gravity", "tilt_north", "tilt_east")
    assert_same([[getattr(r, k) for k in fields] for r in got], [[getattr(r, k) for k in fields] for r in serial])
    assert [r.frame for r in got] == [r.frame for r in serial]
