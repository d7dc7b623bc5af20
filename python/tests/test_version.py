"""One version: CMake's project() version, seen as rotation_suite.__version__, in every
tool's --version and in the package's metadata."""
import os
import re
import subprocess
import sys

import rotation_suite as rs
from conftest import BIN, REPO

TOOLS = ("c04eops", "lovenum", "polespec")


def test_the_version_of_the_package_is_that_of_the_tools_and_of_setup():
    assert re.fullmatch(r"\d+\.\d+\.\d+", rs.__version__)
    for tool in TOOLS:
        run = subprocess.run([os.path.join(BIN, tool), "--version"], capture_output=True, text=True, check=True)
        assert run.stdout == "%s %s\n" % (tool, rs.__version__), tool
    # What setup.py reports (its version is that of CMakeLists.txt's project()).
    run = subprocess.run([sys.executable, os.path.join(REPO, "setup.py"), "--version"], cwd=REPO,
                         capture_output=True, text=True, check=True)
    assert run.stdout.strip().splitlines()[-1] == rs.__version__
    if os.environ.get("SUITE_INSTALLED"):
        # Installed by pip: the distribution's metadata says the same.
        from importlib.metadata import version
        assert version("rotation_suite") == rs.__version__
