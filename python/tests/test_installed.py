"""The package as installed: by cmake --install into a prefix, and from the Debian
package, imported outside the checkout with the build folder out of reach."""
import glob
import os
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD, EXPECTED

# What the installed package must do: import from the prefix, read a file, decompose.
PROBE = """
import os, sys, numpy as np, rotation_suite as rs
print(os.path.dirname(rs.__file__))
print(rs.read(sys.argv[1])["value"][0])
print(rs.svd(np.eye(3) * 2)[0].tolist())
"""


def run_probe(pythonpath, cwd):
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "PYTHONNOUSERSITE": "1", "PYTHONDONTWRITEBYTECODE": "1"}
    if pythonpath:
        env["PYTHONPATH"] = pythonpath
    return subprocess.run([sys.executable, "-c", PROBE, os.path.join(EXPECTED, "sv.dat")], cwd=cwd, env=env,
                          capture_output=True, text=True)


def check_probe(run, root):
    assert run.returncode == 0, run.stderr
    where, value, s = run.stdout.splitlines()
    assert os.path.realpath(where).startswith(os.path.realpath(str(root)) + os.sep)
    assert float(value) == 0.286126605216185e8 and s == "[2.0, 2.0, 2.0]"


def test_cmake_install_into_a_prefix(tmp_path):
    prefix = tmp_path / "prefix"
    # The default component, which is everything, so that the manifest this writes in the
    # build folder is not the one the install test of the suite writes at the same time.
    subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix), "--component", "Unspecified"], check=True,
                   capture_output=True)
    version = "%d.%d" % sys.version_info[:2]
    site = prefix / "lib" / ("python" + version) / "dist-packages"
    core = "_core.cpython-%d%d-%s.so" % (sys.version_info[0], sys.version_info[1], sys.implementation._multiarch)
    modules = {os.path.basename(m) for m in glob.glob(os.path.join(BUILD, "python", "rotation_suite", "*.py"))}
    assert set(os.listdir(site / "rotation_suite")) == modules | {core, "py.typed"}
    work = tmp_path / "elsewhere"
    work.mkdir()
    check_probe(run_probe(str(site), work), prefix)
    # Without the prefix on its path the interpreter does not find the package: the
    # probe above did not import it from anywhere else.
    assert run_probe("", work).returncode != 0


@pytest.mark.skipif(not (shutil.which("cpack") and shutil.which("dpkg-deb")), reason="cpack or dpkg-deb missing")
def test_debian_package(tmp_path):
    subprocess.run(["cpack", "-G", "DEB", "-B", str(tmp_path / "deb"), "--config",
                    os.path.join(BUILD, "CPackConfig.cmake")], check=True, capture_output=True, cwd=BUILD)
    deb, = glob.glob(str(tmp_path / "deb" / "*.deb"))
    fields = subprocess.run(["dpkg-deb", "--field", deb, "Depends", "Recommends"], check=True,
                            capture_output=True, text=True).stdout
    assert "python3-numpy" in fields and "python3-distributed" in fields
    root = tmp_path / "root"
    subprocess.run(["dpkg-deb", "-x", deb, str(root)], check=True)
    work = tmp_path / "elsewhere"
    work.mkdir()
    check_probe(run_probe(str(root / "usr" / "lib" / "python3" / "dist-packages"), work), root)
