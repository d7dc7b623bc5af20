"""The package as a Python user installs it, from a copy of the checkout that holds only
its tracked (and untracked, not ignored) files, offline:

1. pip install --no-build-isolation into a fresh virtual environment with the system's
   site packages, then the package's pytest suite run from outside the checkout against
   the installed package (the build folder only for the programs and helpers that the
   tests compare with);
2. python3 -m build --no-isolation --wheel, and the wheel installed the same way into a
   second environment, where the package imports, reads a file and decomposes.

Usage: check_pip_install.py REPO BUILD (CTest passes both)."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

PROBE = """
import os, sys, numpy as np, rotation_suite as rs
print(os.path.realpath(rs.__file__))
print(rs.read(sys.argv[1])["value"][0])
print(rs.svd(np.eye(3) * 2)[0].tolist())
"""


def run(cmd, **kw):
    print("+", " ".join(cmd), flush=True)
    subprocess.run(cmd, check=True, **kw)


def copy_checkout(repo, to):
    """The files a clean clone has, and the untracked ones git does not ignore."""
    if os.path.isdir(os.path.join(repo, ".git")) or os.path.isfile(os.path.join(repo, ".git")):
        names = subprocess.run(["git", "-C", repo, "ls-files", "-z", "-co", "--exclude-standard"], check=True,
                               capture_output=True).stdout.decode().split("\0")
    else:
        names = [os.path.relpath(os.path.join(d, f), repo) for d, _, fs in os.walk(repo) for f in fs
                 if not os.path.relpath(d, repo).startswith("build")]
    for name in filter(None, names):
        src = os.path.join(repo, name)
        if not os.path.isfile(src):
            continue  # removed from the work tree, not yet from the index
        os.makedirs(os.path.dirname(os.path.join(to, name)), exist_ok=True)
        shutil.copy2(src, os.path.join(to, name), follow_symlinks=False)


def venv(where):
    # Debian's interpreter: its setuptools, wheel and pybind11 build the package offline.
    run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", where])
    return os.path.join(where, "bin", "python")


def probe(python, root, cwd, repo):
    out = subprocess.run([python, "-c", PROBE, os.path.join(repo, "e2e", "expected", "sv.dat")], cwd=cwd,
                         env=clean_env(), capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    where, value, s = out.stdout.splitlines()
    assert where.startswith(os.path.realpath(root) + os.sep), where
    assert float(value) == 0.286126605216185e8 and s == "[2.0, 2.0, 2.0]", out.stdout
    return os.path.dirname(where)


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env.update(PYTHONNOUSERSITE="1", PYTHONDONTWRITEBYTECODE="1", PIP_NO_INDEX="1", **extra)
    return env


def main(repo, build):
    with tempfile.TemporaryDirectory(prefix="pip-install-") as tmp:
        src = os.path.join(tmp, "src")
        copy_checkout(repo, src)
        outside = os.path.join(tmp, "elsewhere")
        os.mkdir(outside)

        env1 = os.path.join(tmp, "venv")
        python = venv(env1)
        run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "-q", src], env=clean_env())
        installed = probe(python, env1, outside, repo)
        # The tests of the package against the installed one, from outside the checkout,
        # with the examples of its docstrings and of its docs.
        run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", "--doctest-modules", "--doctest-glob=python.md",
             installed, os.path.join(src, "docs", "python.md"), os.path.join(src, "python", "tests")],
            cwd=outside, env=clean_env(SUITE_REPO=repo, SUITE_BUILD=build, SUITE_BIN=os.path.join(build, "bin"),
                                       SUITE_INSTALLED="1"))

        dist = os.path.join(tmp, "dist")
        run(["/usr/bin/python3", "-m", "build", "--no-isolation", "--wheel", "--outdir", dist, src], env=clean_env())
        wheels = glob.glob(os.path.join(dist, "rotation_suite-*.whl"))
        assert len(wheels) == 1, wheels
        env2 = os.path.join(tmp, "venv-wheel")
        python = venv(env2)
        run([python, "-m", "pip", "install", "--no-index", "-q", wheels[0]], env=clean_env())
        probe(python, env2, outside, repo)
    print("pip install, the tests against the installed package, and the wheel: passed")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check_pip_install.py REPO BUILD")
    main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
