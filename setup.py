"""The build of the Python package: setuptools for the pure-Python modules, the suite's
CMake for the extension module rotation_suite._core (the same libraries as the programs,
built for the interpreter that runs this build). The version is the one of CMake's
project() in CMakeLists.txt. Metadata: pyproject.toml."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def suite_version():
    """The VERSION of project(rotation_suite ...) in the top CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(\s*rotation_suite\s+VERSION\s+([0-9][0-9.]*)", text, re.MULTILINE)
    if not found:
        raise RuntimeError("CMakeLists.txt: no project(rotation_suite VERSION ...) line")
    return found.group(1)


class CMakeExtension(Extension):
    """An extension that CMake builds: the name of its module and of its CMake target."""

    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    """Configures the suite without its tests for this interpreter, builds the module's
    target alone and copies the module to where setuptools packs it."""

    def build_extension(self, ext):
        folder = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(folder), "-DCMAKE_BUILD_TYPE=Release",
                     "-DBUILD_TESTING=OFF", "-DSUITE_PYTHON=ON", "-DPython_EXECUTABLE=" + sys.executable]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(self.parallel or os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(folder), "--target", ext.target, "-j", jobs], check=True)
        built = sorted((folder / "python" / "rotation_suite").glob("_core*.so"))
        if len(built) != 1:
            raise RuntimeError("the build left %d modules _core in %s" % (len(built), folder))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=suite_version(),
    ext_modules=[CMakeExtension("rotation_suite._core", "rotation_suite_core")],
    cmdclass={"build_ext": CMakeBuild},
)
