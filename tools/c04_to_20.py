#!/usr/bin/env python3
"""Rewrites a daily C04 file of the 14 layout in the 20 C04 layout, for the tests of the
readers: c04_to_20.py C04-14-FILE C04-20-FILE.

Every value of the 14 file is written with its own digits into its 20 field (so a reader
gives the same numbers from both files), the hour is 0, the MJD that of the day, and the
pole's rates (which the 14 layout lacks) are the central differences of x and y over the
neighbouring days (one-sided at the ends), their uncertainties 0."""
import sys

# The 14 layout's columns (from 0): year, month, day, MJD, then twelve values.
C14 = [(0, 4), (4, 8), (8, 12), (12, 19), (19, 30), (30, 41), (41, 53), (53, 65), (65, 76), (76, 87),
       (87, 98), (98, 109), (109, 120), (120, 131), (131, 143), (143, 155)]


def fixed(text, width, digits):
    """A value given as decimal text in an F field of the width and digits, its digits
    unchanged where they fit."""
    v = float(text)
    out = "%*.*f" % (width, digits, v)
    if len(out) > width:
        raise ValueError("%s does not fit F%d.%d" % (text, width, digits))
    return out


def convert(lines, source):
    days = []
    for line in lines:
        line = line.rstrip("\n")
        if not line.strip():
            continue
        try:
            int(line[0:4])
        except ValueError:
            if days:
                raise
            continue  # the 14 header
        f = [line[a:b] for a, b in C14]
        days.append(f)
    out = ["# EARTH ORIENTATION PARAMETERS (EOP) 20 C04, daily at 0h UTC",
           "# written by tools/c04_to_20.py from %s: its values, with the pole's rates from central differences" % source,
           "# year month day hour MJD x y UT1-UTC dX dY xrate yrate LOD, then their formal errors",
           "#  units: arcsec, s, arcsec/day"]
    x = [float(d[4]) for d in days]
    y = [float(d[5]) for d in days]
    n = len(days)
    for k, d in enumerate(days):
        a, b = max(k - 1, 0), min(k + 1, n - 1)
        span = b - a if b > a else 1
        xrate, yrate = (x[b] - x[a]) / span, (y[b] - y[a]) / span
        yr, mo, dy, mjd = (int(d[i]) for i in range(4))
        ut1, lod, dX, dY = d[6], d[7], d[8], d[9]
        ex, ey, eut1, elod, edX, edY = d[10:16]
        out.append("%4d%4d%4d%4d%10.2f" % (yr, mo, dy, 0, mjd) +
                   fixed(d[4], 12, 6) + fixed(d[5], 12, 6) + fixed(ut1, 12, 7) + fixed(dX, 12, 6) + fixed(dY, 12, 6) +
                   "%12.6f%12.6f" % (xrate, yrate) + fixed(lod, 12, 7) +
                   fixed(ex, 12, 6) + fixed(ey, 12, 6) + fixed(eut1, 12, 7) + fixed(edX, 12, 6) + fixed(edY, 12, 6) +
                   "%12.6f%12.6f" % (0.0, 0.0) + fixed(elod, 12, 7))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 3 or argv[1] in ("-h", "--help"):
        print(__doc__, file=sys.stderr if len(argv) != 2 else sys.stdout)
        return 0 if len(argv) == 2 else 2
    with open(argv[1]) as f:
        text = convert(f, argv[1].rsplit("/", 1)[-1])
    with open(argv[2], "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
