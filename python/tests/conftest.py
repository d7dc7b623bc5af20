"""Where the tests find the checkout, the build and its programs (set by CTest; the
defaults fit a build in build/ of the checkout)."""
import os

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.environ.get("SUITE_REPO", os.path.abspath(os.path.join(HERE, "..", "..")))
BUILD = os.environ.get("SUITE_BUILD", os.path.join(REPO, "build"))
BIN = os.environ.get("SUITE_BIN", os.path.join(BUILD, "bin"))
EXPECTED = os.path.join(REPO, "e2e", "expected")
DATA = os.path.join(REPO, "data")


@pytest.fixture(scope="session")
def paths():
    return {"repo": REPO, "build": BUILD, "bin": BIN, "expected": EXPECTED, "data": DATA}

# Against a package installed by pip (check_pip_install.py), the check of the build's own
# install rules has nothing to test.
collect_ignore = ["test_installed.py"] if os.environ.get("SUITE_INSTALLED") else []
