#!/usr/bin/env python3
"""Checks of the main job's helpers on small made-up files: the number forms that the
summary and the plot filter read, and the peak picking of the summary.

    check_summary.py --repo REPO
"""
import argparse
import importlib.machinery
import importlib.util
import os
import re
import subprocess
import sys
import tempfile

from checks import check, finish


def load_summary(repo):
    path = os.path.join(repo, "scripts", "summary")
    loader = importlib.machinery.SourceFileLoader("summary", path)
    spec = importlib.util.spec_from_loader("summary", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def d_field(value, width, digits):
    """A value written the way the programs write Dw.d fields, for the made-up spectra."""
    if value == 0:
        return ("0." + "0" * digits + "D+00").rjust(width)
    mantissa, exponent = f"{abs(value):.{digits - 1}E}".split("E")
    sign = "-" if value < 0 else ""
    e = int(exponent) + 1
    return f"{sign}0.{mantissa.replace('.', '')}D{'+' if e >= 0 else '-'}{abs(e):02d}".rjust(width)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    repo = parser.parse_args().repo
    summary = load_summary(repo)

    # The facts the scripts share are those of the C++ headers.
    sys.path.insert(0, os.path.join(repo, "scripts"))
    import suite_facts
    headers = ""
    for name in ("common/constants.hpp", "formats/pole_series.hpp", "formats/nutation_series.hpp"):
        with open(os.path.join(repo, name)) as f:
            headers += f.read()
    for fact, constant in [("YEAR_DAYS", "YEAR_LENGTH"), ("GCONST", "GCONST"), ("EOP_RECORDS", "EOP_RECORDS"),
                           ("DATED_RECORDS", "DATED_RECORDS"), ("NGRID", "NGRID"),
                           ("SERIES_RECORDS", "SERIES_RECORDS"), ("GRID_FIRST_YEAR", "GRID_FIRST_YEAR"),
                           ("GRID_LAST_YEAR", "GRID_LAST_YEAR")]:
        found = re.findall(rf"\b{constant} = ([0-9.e+-]+);", headers)
        check(len(found) == 1 and float(found[0]) == getattr(suite_facts, fact),
              f"scripts/suite_facts.py has {fact} = {getattr(suite_facts, fact)}, the headers {constant} = {found}")

    # Number forms: D and E exponents, the bare-sign exponent beyond 99, asterisks.
    for text, value in [("    0.12345D+02", 12.345), ("-.500D+00", -0.5), (" 0.100+151", 1e150),
                        ("0.25-120", 0.25e-120), ("  1.5E3", 1500.0), ("   -7", -7.0), ("   0.000000", 0.0)]:
        check(summary.number(text) == value, f"summary reads {text!r} as {summary.number(text)!r}, not {value!r}")
    check(summary.number("*******") is None, "summary does not read asterisks as a missing value")
    inf = summary.number("  Infinity")
    check(inf == float("inf"), "summary does not read Infinity")

    # The plot filter turns the same forms into E exponents and leaves other text alone.
    dexp = os.path.join(repo, "scripts", "plot", "dexp")
    r = subprocess.run([dexp], input=" 0.12345D+02 -.5D-03 0.123+105  1200.00\n Singular values are:\n",
                       capture_output=True, text=True)
    check(r.stdout == " 0.12345E+02 -.5E-03 0.123E+105  1200.00\n Singular values are:\n",
          f"dexp gave {r.stdout!r}")

    # Peaks: a spectrum with a strong prograde line at +0.84, a weaker one at +1.0 with a
    # ripple two steps from it, and a weak retrograde line at -1.0.
    n, tl = 3513, 26.25
    nh = (n - 1) // 2
    freq = [(j - nh - 1) / tl for j in range(1, n + 1)]
    power = [1e-3] * n
    for f0, p0 in [(22 / tl, 4000.0), (26 / tl, 700.0), (-26 / tl, 2.0)]:
        power[nh + round(f0 * tl)] = p0
    power[nh + 28] = 5.0   # two steps from the annual line: merged into it
    power[nh + 27] = 1.0
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "gannix.dat"), "w") as f:
            for fr, p in zip(freq, power):
                f.write(" " + d_field(fr, 15, 5) + d_field(p, 26, 15) + "\n")
        fr, pw = summary.read_spectrum(os.path.join(work, "gannix.dat"))
        found = summary.peaks(fr, pw)
        ranked = [round(fr[j] * tl) for j in found[:3]]
        check(ranked == [22, 26, -26], f"the three largest peaks are at steps {ranked}, not 22, 26, -26")
        check(all(abs(round(fr[j] * tl) - 28) > 0 for j in found), "the ripple next to a stronger peak was not merged")
        named = summary.names(fr, pw, found)
        check(named[found[0]] == "Chandler wobble", "the peak at 436 days is not named the Chandler wobble")
        check(named[found[1]] == "annual wobble", "the peak at 369 days is not named the annual wobble")
        check(named[found[2]] == "annual wobble", "the peak at -369 days is not named the annual wobble")
        out = subprocess.run([sys.executable, os.path.join(repo, "scripts", "summary"), "--peaks", "2", work],
                             capture_output=True, text=True).stdout.splitlines()
        check(len(out) == 3 and out[2].startswith("-0.990480 ") and ' R "R" "R: -0.9905 c/yr, 369 +/- 7 d '
              'retrograde, annual wobble (rank 3)"' in out[2],
              f"the peak list for the plot lacks the retrograde annual wobble, marked R: {out}")
        check([line.split()[2] for line in out[:2]] == ["1", "2"], f"the marks are not the ranks 1, 2: {out}")

    # Names go to the strongest peak of a band and sense only: a weaker maximum in the
    # Chandler band (a side lobe) is not another Chandler wobble; the first bin beside
    # zero is the leakage of the drift.
    power = [1e-3] * n
    for steps, p0 in [(22, 4000.0), (19, 50.0), (1, 20.0), (26, 700.0)]:
        power[nh + steps] = p0
    freq_power = summary.names(freq, power, summary.peaks(freq, power))
    by_step = {round(freq[j] * tl): name for j, name in freq_power.items()}
    check(by_step == {22: "Chandler wobble", 26: "annual wobble", 19: "", 1: "leakage of the long-term drift"},
          f"the peaks are named {by_step}")

    return finish("summary check")


if __name__ == "__main__":
    sys.exit(main())
