#!/usr/bin/env python3
"""End-to-end check of the main job.

    check_main_job.py --repo REPO --bin-dir BIN [--job JOB] [--keep]

Runs REPO/scripts/run-main-job with the programs of BIN in a fresh temporary folder
(or, with --job, reads the run that main_job_run.py left in JOB) and checks that every program ran, that every output has the records it should, that
the Chandler wobble (prograde, period near 433 days) and the annual wobble (prograde
stronger than retrograde) stand out in the spectrum and in the printed summary, that
the Love numbers of the Earth model run are those of the bundled sphere, and
that the plots were drawn (or, without gnuplot, that the summary says how to get it).
The folder is removed when every check passes and kept for inspection otherwise.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from checks import check, failures, finish

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "scripts"))
from suite_facts import RECORD_COUNTS, YEAR_DAYS  # noqa: E402


def number(field):
    text = field.strip().replace("D", "E")
    if "E" not in text:
        text = re.sub(r"(?<=[0-9.])([+-][0-9]+)$", r"E\1", text)
    return float(text)


def read_text(path):
    with open(path) as f:
        return f.read()


def lines_of(path):
    with open(path) as f:
        return f.read().splitlines()


def spectrum(work):
    rows = [(number(l[1:16]), number(l[16:42])) for l in lines_of(os.path.join(work, "gannix.dat"))]
    return [r[0] for r in rows], [r[1] for r in rows]


def strongest_in_band(freq, power, positive, low, high):
    best = None
    for j, f in enumerate(freq):
        if f != 0 and (f > 0) == positive and low <= YEAR_DAYS / abs(f) <= high:
            if best is None or power[j] > power[best]:
                best = j
    return best


def check_records(work):
    for name, n in RECORD_COUNTS.items():
        path = os.path.join(work, name)
        if check(os.path.isfile(path), f"{name} is missing"):
            check(len(lines_of(path)) == n, f"{name} has {len(lines_of(path))} records, not {n}")

    # quaskel: the names and the segment come from its answer file.
    qa = lines_of(os.path.join(work, "quaskel.answers"))
    dft = qa[1][:20].rstrip()
    n1, n2 = (int(v) for v in re.split(r"[,\s]+", qa[3].strip())[:2])
    npts = n2 - n1 + 1
    m = npts if npts % 2 else npts - 1
    for name in ("sv.dat", "rec.dat", "err.dat", dft):
        check(os.path.isfile(os.path.join(work, name)), f"quaskel output {name} is missing")
    if not failures:
        sv = lines_of(os.path.join(work, "sv.dat"))
        check(sv[0].strip() == "Singular values are:" and len(sv) == m + 1,
              f"sv.dat has {len(sv)} records, not the header and {m} values")
        values = [number(l) for l in sv[1:]]
        check(all(a >= b for a, b in zip(values, values[1:])), "sv.dat is not in descending order")
        passes = len(lines_of(os.path.join(work, "err.dat")))
        check(passes >= 1, "err.dat is empty")
        check(len(lines_of(os.path.join(work, "rec.dat"))) == passes * npts,
              f"rec.dat does not hold {passes} passes of {npts} samples")
        check(len(lines_of(os.path.join(work, dft))) == m, f"{dft} does not hold {m} records")
        log = open(os.path.join(work, "quaskel.log")).read()
        check(log.count(lines_of(os.path.join(work, "err.dat"))[0].strip()) >= 1,
              "quaskel did not echo its error measures on the console")

    # brindor: three solution tables from 1.2 km to the surface of the model.
    ba = lines_of(os.path.join(work, "brindor.answers"))
    model = lines_of(os.path.join(work, ba[0][:20].rstrip()))
    nknot = int(model[2][:10])
    surface_km = float(model[2 + nknot][1:11])
    tables = []
    for name in ("fsolns.dat", "fs1.dat", "fs2.dat", "fs3.dat"):
        check(os.path.isfile(os.path.join(work, name)), f"brindor output {name} is missing")
    if not failures:
        for name in ("fs1.dat", "fs2.dat", "fs3.dat"):
            rows = lines_of(os.path.join(work, name))
            tables.append(len(rows))
            check(len(rows) >= 2 and rows[0][:7] == "   1.20", f"{name} does not start at 1.20 km")
            check(abs(float(rows[-1][:7]) - surface_km) < 0.006,
                  f"{name} ends at {rows[-1][:7]} km, not at the surface {surface_km} km")
        check(len(set(tables)) == 1, f"the three solution tables differ in length: {tables}")


def check_spectrum(work, summary):
    freq, power = spectrum(work)
    chandler = strongest_in_band(freq, power, True, 400.0, 470.0)
    chandler_retro = strongest_in_band(freq, power, False, 400.0, 470.0)
    annual = strongest_in_band(freq, power, True, 340.0, 390.0)
    annual_retro = strongest_in_band(freq, power, False, 340.0, 390.0)
    check(power[chandler] > 10 * power[chandler_retro],
          "the Chandler band is not much stronger prograde than retrograde")
    check(power[annual] > power[annual_retro], "the annual wobble is not stronger prograde than retrograde")
    ordered = sorted(power)
    median = ordered[len(ordered) // 2]
    check(power[chandler] > 1e4 * median and power[annual] > 1e3 * median,
          "the Chandler and annual wobbles do not stand out above the spectrum's median")

    # The summary's table of peaks.
    table = re.findall(r"^\s+(\d+)\s+(-?\d+\.\d+)\s+([\d.]+|-)\s+(?:\+/-\s+[\d.]+\s+)?(prograde|retrograde|-)\s+(\S+)(.*)$",
                       summary, re.M)
    check(len(table) >= 5, "the summary lists fewer than five peaks")
    peaks = [(int(r), float(f), None if d == "-" else float(d), s, float(p)) for r, f, d, s, p, _ in table]
    top = [p for p in peaks if p[0] <= 3]
    check(any(s == "prograde" and d and 400 <= d <= 470 for _, _, d, s, _ in top),
          "the Chandler wobble (prograde, 400-470 days) is not among the three largest peaks of the summary")
    pro = [p for p in peaks if p[3] == "prograde" and p[2] and 340 <= p[2] <= 390]
    retro = [p for p in peaks if p[3] == "retrograde" and p[2] and 340 <= p[2] <= 390]
    if check(pro and pro[0][0] <= 5, "the prograde annual wobble is not among the five largest peaks of the summary"):
        check(not retro or retro[0][4] < pro[0][4], "the summary shows the annual wobble stronger retrograde")
    check("Chandler wobble" in summary, "the summary does not name the Chandler wobble")
    # The predicted period and Q beside the measured ones with their intervals, where
    # polespec's fit ran.
    if os.path.isfile(os.path.join(work, "chandler.dat")) and \
            os.path.isfile(os.path.join(work, "polespec", "chandler.txt")):
        check(re.search(r"^  measured \(polespec, C04 .*, 95 %\) +\d+\.\d d \[\d+\.\d, \d+\.\d\], prograde; Q \d+ \[",
                        summary, re.M),
              "the summary does not give the measured Chandler period and Q with their intervals")
        check(re.search(r"^  and the real ocean's pole tide +\d+\.\d d, Q \d+$", summary, re.M) and
              re.search(r"^  predicted \d+\.\d d: ", summary, re.M),
              "the summary does not put the predicted Chandler period and Q beside the measured ones")


def check_plots(work, out):
    names = ["spectrum.png", "singular_values.png", "errors.png", "segment_dft.png", "nutation.png", "fundamental.png",
             "love.png"]
    if shutil.which("gnuplot"):
        for name in names:
            path = os.path.join(work, "plots", name)
            if check(os.path.isfile(path), f"plot {name} is missing"):
                with open(path, "rb") as f:
                    check(f.read(8) == b"\x89PNG\r\n\x1a\n", f"plot {name} is not a PNG picture")
        # The job's list of plots is that of the pictures it drew.
        listed = re.search(r"^Plots:\n((?:  .*\n)*)", out, re.M)
        if check(listed, "the job prints no list of plots"):
            shown = sorted(os.path.basename(l.strip()) for l in listed.group(1).splitlines())
            drawn = sorted(n for n in os.listdir(os.path.join(work, "plots")) if n.endswith(".png"))
            check(shown == drawn, f"the job lists the plots {shown}, but drew {drawn}")
    else:
        check("apt-get install gnuplot-nox" in out, "without gnuplot the job does not say how to get it")


def love_records(path):
    return [(int(l[0:6]), number(l[6:20]), int(l[20:25]), [number(l[25 + 23 * i:48 + 23 * i]) for i in range(6)])
            for l in lines_of(path)]


def check_love(work, summary):
    """lovenum on brindor's run and the degree table of the same model: the bundled
    homogeneous sphere at the semidiurnal period, m = 2. Its static incompressible closed
    form gives h2 = 0.4960, k2 = 0.2976, l2 = 0.1488; compressibility (lambda = 100 mu)
    and rotation move them by 0.2 % at most. The load numbers of degree 2 are h'2 =
    -0.3377, k'2 = -0.1991, l'2 = -0.0968 (2 % from the incompressible -2/3 of the tidal
    ones, through the compressibility)."""
    path = os.path.join(work, "love.dat")
    if not check(os.path.isfile(path), "lovenum wrote no love.dat"):
        return
    rows = love_records(path)
    if not check(len(rows) == 1, f"love.dat has {len(rows)} records, not 1"):
        return
    n, period, m, v = rows[0]
    check((n, m) == (2, 2) and abs(period - 44714.2) < 0.05, f"love.dat is of degree {n}, m {m}, period {period}")
    for name, got, want, tol in (("h2", v[0], 0.4960, 0.005), ("k2", v[1], 0.2976, 0.005), ("l2", v[2], 0.1488, 0.005),
                                 ("h'2", v[3], -0.3377, 0.001), ("k'2", v[4], -0.1991, 0.001),
                                 ("l'2", v[5], -0.0968, 0.001)):
        check(abs(got / want - 1.0) < tol, f"{name} = {got} in love.dat, expected {want} within {tol:.1%}")
        check(f"{name} = {got:.6f}" in summary, f"the summary does not print {name} = {got:.6f}")
    table = os.path.join(work, "love_table.dat")
    if check(os.path.isfile(table), "the degree table love_table.dat is missing"):
        rows = love_records(table)
        degrees = [r[0] for r in rows]
        check(degrees == [2, 3, 5, 10, 30, 100, 300], f"love_table.dat holds the degrees {degrees}")
        check(rows and rows[0][3] == v, "the degree-2 record of love_table.dat is not that of love.dat")
        # h'_n falls towards the half-space limit -0.7914 of the sphere's surface.
        hp = [r[3][3] for r in rows]
        check(all(a > b for a, b in zip(hp, hp[1:])) and -0.7914 < hp[-1] < -0.77,
              f"h'_n over degree {hp} does not fall towards -0.7914")


def check_plot_beyond_degree_field(repo, bin_dir, base):
    """A brindor run of degree 1000, whose degree fsolns.dat writes as asterisks, gets
    its plot of the fundamental solutions; the plots of the other programs' outputs are
    left out with a note."""
    if not shutil.which("gnuplot"):
        return
    folder = os.path.join(base, "degree1000")
    os.makedirs(folder)
    shutil.copy(os.path.join(repo, "data", "homogeneous.mod"), folder)
    run = subprocess.run([os.path.abspath(os.path.join(bin_dir, "brindor"))], cwd=folder, capture_output=True, text=True,
                         input="homogeneous.mod\n12.4206012 2 1 1\n1000\n")
    if not check(run.returncode == 0, f"brindor at degree 1000 ended with exit status {run.returncode}"):
        return
    with open(os.path.join(folder, "fsolns.dat")) as f:
        check("solutions =***" in f.read(), "fsolns.dat no longer writes degree 1000 as asterisks")
    r = subprocess.run([os.path.join(repo, "scripts", "plot", "draw-all"), folder], capture_output=True, text=True)
    png = os.path.join(folder, "plots", "fundamental.png")
    check(r.returncode == 0 and os.path.isfile(png) and "spectrum.png: left out" in r.stdout,
          f"draw-all on a brindor run of degree 1000 (status {r.returncode}):\n{r.stdout}{r.stderr}")


def check_refuses_foreign_folder(repo, bin_dir, base):
    """A folder that holds files of its own is never emptied."""
    folder = os.path.join(base, "foreign")
    os.makedirs(folder)
    keep = os.path.join(folder, "notes.txt")
    with open(keep, "w") as f:
        f.write("mine\n")
    r = subprocess.run(["bash", os.path.join(repo, "scripts", "run-main-job"), "--bin-dir", bin_dir, folder],
                       capture_output=True, text=True)
    check(r.returncode != 0 and os.path.isfile(keep), "run-main-job emptied a folder that it had not made")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--job", help="the folder of a run by main_job_run.py, read instead of a fresh run")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    base = tempfile.mkdtemp(prefix="main_job_")
    if args.job:
        work = os.path.join(args.job, "work")
        run = subprocess.CompletedProcess([], int(read_text(os.path.join(args.job, "status"))),
                                          read_text(os.path.join(args.job, "stdout")),
                                          read_text(os.path.join(args.job, "stderr")))
    else:
        work = os.path.join(base, "work")
        run = subprocess.run(["bash", os.path.join(args.repo, "scripts", "run-main-job"), "--bin-dir",
                              args.bin_dir, work], capture_output=True, text=True)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if check(run.returncode == 0, f"run-main-job ended with exit status {run.returncode}"):
        check_records(work)
        if not failures:
            check_spectrum(work, run.stdout)
        check_love(work, run.stdout)
        check_plots(work, run.stdout)
    check_plot_beyond_degree_field(args.repo, args.bin_dir, base)
    check_refuses_foreign_folder(args.repo, args.bin_dir, base)

    return finish("main job check", base, args.keep)


if __name__ == "__main__":
    sys.exit(main())
