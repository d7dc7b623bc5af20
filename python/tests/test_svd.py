"""rotation_suite.svd against the C++ decomposition on the benchmark's normal matrices."""
import os
import subprocess

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BUILD


def cxx_svd(order, tmp_path):
    """A, S, U, VH as suite_dump writes them for the matrix of this order."""
    out = tmp_path / ("svd%d.bin" % order)
    subprocess.run([os.path.join(BUILD, "python", "suite_dump"), "svd", str(order), str(out)], check=True)
    raw = np.fromfile(out, dtype="<f8")
    mm = order * order
    a = raw[:2 * mm].view(np.complex128).reshape((order, order), order="F")
    s = raw[2 * mm:2 * mm + order]
    u = raw[2 * mm + order:4 * mm + order].view(np.complex128).reshape((order, order), order="F")
    vh = raw[4 * mm + order:].view(np.complex128).reshape((order, order), order="F")
    return a, s, u, vh


def bits(x):
    return np.ascontiguousarray(x).view(np.uint64)


# Orders around the decomposition's block of 16 columns, a prime, and one of a few
# hundred where the replay of the rotations runs in several records.
@pytest.mark.parametrize("order", [1, 2, 15, 16, 17, 97, 300])
def test_same_bits_as_the_cxx_decomposition(order, tmp_path):
    a, s, u, vh = cxx_svd(order, tmp_path)
    for given, threads in ((a, 1), (np.ascontiguousarray(a), 3)):  # either memory order, any threads
        kept = given.copy()
        S, U, VH = rs.svd(given, threads=threads)
        assert np.array_equal(given, kept)
        assert np.array_equal(bits(S), bits(s))
        assert np.array_equal(bits(U), bits(u)) and np.array_equal(bits(VH), bits(vh))
    assert np.allclose(U @ np.diag(S) @ VH, a, rtol=0, atol=1e-12 * S[0])


@pytest.mark.parametrize("matrix,threads,message", [
    (np.zeros((2, 3), complex), None, "square"),
    (np.zeros((0, 0), complex), None, "order 1"),
    (np.array([[1, np.nan], [0, 1]], complex), None, "finite"),
    (np.array([["a"]]), None, "numeric"),
    (np.eye(2), 0, "threads"),
    (np.eye(2), True, "threads"),
    (np.full((2, 2), 1e308), None, "beyond the largest double"),
])
def test_refused_arguments(matrix, threads, message):
    with pytest.raises(ValueError, match=message):
        rs.svd(matrix, threads=threads)


def test_real_input_and_threads_change_nothing():
    a = np.arange(16.0).reshape(4, 4) + np.eye(4)
    S1, U1, VH1 = rs.svd(a)
    S2, U2, VH2 = rs.svd(a.astype(complex), threads=4)
    assert np.array_equal(bits(S1), bits(S2)) and np.array_equal(bits(U1), bits(U2))
    assert np.array_equal(bits(VH1), bits(VH2))


def random_matrix(order=20, seed=5):
    rng = np.random.default_rng(seed)
    a = rng.standard_normal((order, order)) + 1j * rng.standard_normal((order, order))
    return a / np.abs(np.concatenate([a.real, a.imag])).max()  # largest part 1


@pytest.mark.parametrize("factor", [1e300, 1e-300, 1e150, 1e-150, 1e90, 1e-90])
def test_any_finite_scale(factor):
    # Beyond the range where the decomposition's sums keep their digits the matrix is
    # scaled by a power of two (once these overflowed, or underflowed into an iteration
    # without end).
    a = random_matrix() * factor
    S, U, VH = rs.svd(a)
    assert np.isfinite(S).all() and S[0] > 0
    assert np.allclose(S, np.linalg.svd(a, compute_uv=False), rtol=1e-12, atol=0)
    assert np.allclose(U @ np.diag(S) @ VH, a, rtol=0, atol=1e-13 * S[0])


@pytest.mark.parametrize("power", [1000, -1000, 600, -600, 300, -300])
def test_the_scaling_is_exact(power):
    # Scaled by a power of two, the matrix's decomposition is that of the unscaled one
    # bit for bit, S scaled back.
    a = random_matrix()
    S, U, VH = rs.svd(a)
    S2, U2, VH2 = rs.svd(a * 2.0 ** power)
    assert np.array_equal(bits(S2), bits(S * 2.0 ** power))
    assert np.array_equal(bits(U2), bits(U)) and np.array_equal(bits(VH2), bits(VH))
