# Sourced by the scripts of this folder: installs the Debian packages that are missing,
# and never removes one.
#
#   installed PKG        whether the Debian package PKG is installed
#   need_packages PKG... installs those of PKG that are not installed yet; apt-get is told
#                        to stop rather than remove a package (a package that conflicts
#                        with one of the system's is not installed: the call fails and says so)
#   need_gnuplot         installs gnuplot-nox when no gnuplot of any flavour is there
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
need_packages() {
  local missing=()
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-remove "${missing[@]}" && return 0
  echo "Could not install ${missing[*]} (see apt-get's message above; it was told to remove no package of the" \
       "system to make room for them)" >&2
  return 1
}

# The flavours of gnuplot (and the package gnuplot, which depends on one of them): each
# gives /usr/bin/gnuplot, and each conflicts with the others, so that installing one
# removes the one the system has. Any of them draws the plots.
GNUPLOT_FLAVOURS=(gnuplot gnuplot-nox gnuplot-qt gnuplot-x11)
need_gnuplot() {
  command -v gnuplot >/dev/null 2>&1 && return 0
  for p in "${GNUPLOT_FLAVOURS[@]}"; do
    installed "$p" && return 0
  done
  need_packages gnuplot-nox
}

# The Python package rotation_suite: its module (pybind11, the interpreter's headers,
# numpy), its tests (pytest, Dask's distributed scheduler; xarray, whose arrays
# load_response takes), and its build as a Python user makes it (pip into a virtual
# environment, a wheel by python3 -m build).
PYTHON_PACKAGES=(python3-dev pybind11-dev python3-numpy python3-pytest python3-dask python3-distributed
                 python3-setuptools python3-wheel python3-pybind11 python3-venv python3-pip python3-build
                 python3-xarray)

# The ocean library (ocean/): the coastlines of the GSHHG shorelines at low resolution,
# GMT's C library that makes the ocean function from them, and FFTW for the harmonic
# transforms. The suite builds without them (lovenum --chandler then leaves the real
# ocean's pole tide out and says why); the stored outputs of the main job hold it.
OCEAN_PACKAGES=(gmt gmt-gshhg-low libgmt-dev libfftw3-dev)

# The packages the build and the tests need (python3 runs the end-to-end checks; pandoc
# makes the manual pages, groff and man check them; util-linux's flock locks a folder for
# the scripts; pkgconf and libnetcdf-dev let lovenum --convolve read netCDF grids, which a
# build without them refuses). The checks of the scripts also look at plots: need_gnuplot
# gets a gnuplot.
BUILD_PACKAGES=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev libblas-dev python3
                pandoc groff-base man-db util-linux pkgconf libnetcdf-dev "${PYTHON_PACKAGES[@]}" "${OCEAN_PACKAGES[@]}")

# The main job runs polespec on the daily C04 series that python3-astropy ships
# (eopc04_IAU2000.62-now, 1962 to 2022); the job goes on without it.
C04_PACKAGES=(python3-astropy)

# The Debian package (scripts/package): dpkg-shlibdeps finds its dependencies.
PACKAGE_PACKAGES=(dpkg-dev)

# The second compiler: scripts/run-tests builds the suite with clang too and compares the
# main job's outputs with those of gcc; scripts/fuzz adds clang's sanitizer runtime.
CLANG_PACKAGES=(clang)

# The benchmark of the decomposition (build/bin/svd_fast_bench) loads OpenBLAS for its
# zgesdd and zgesvd. Installing OpenBLAS makes it the system's BLAS and LAPACK through the
# alternatives system; need_bench_packages selects the reference ones again, so that the
# tests keep the reference LAPACK as their oracle.
BENCH_PACKAGES=(libopenblas0-pthread)
need_bench_packages() {
  need_packages "${BENCH_PACKAGES[@]}" || return 1
  local arch sudo=""
  arch=$(gcc -print-multiarch 2>/dev/null || dpkg-architecture -qDEB_HOST_MULTIARCH)
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  for lib in blas lapack; do
    local ref="/usr/lib/$arch/$lib/lib$lib.so.3"
    [ -e "$ref" ] && $sudo update-alternatives --set "lib$lib.so.3-$arch" "$ref" >/dev/null
  done
  return 0
}
