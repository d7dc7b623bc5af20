#!/usr/bin/env python3
"""Writes the two bundled Earth model files of brindor.

usage: tools/make_models.py OUTPUT_FOLDER

homogeneous.mod: a homogeneous sphere of radius 6371 km, density 5.5 g/cm3, shear
modulus 1460 kbar and lambda = 100 mu (nearly incompressible), gravity (4/3) pi G rho r,
20 rows at equal radius steps rounded to 0.1 km.

prem_ic.mod: the inner core (0 .. 1221.5 km) of the Preliminary Reference Earth Model
of Dziewonski and Anderson (1981), from its polynomials in x = r / 6371 km:
rho = 13.0885 - 8.8381 x^2 (g/cm3), vp = 11.2622 - 6.3640 x^2, vs = 3.6678 - 4.4475 x^2
(km/s); mu = rho vs^2, lambda = rho vp^2 - 2 mu (1 g/cm3 (km/s)^2 = 10 kbar); gravity
g(r) = 4 pi G / r^2 * integral of rho r'^2 dr' from 0 to r, done in closed form:
4 pi G (a r / 3 - b r^3 / (5 R^2)) for rho = a - b (r/R)^2. 36 rows every 34.9 km.

Layout of both: title (10A7, 70 columns), one integer (I10, not used), NKNOT and seven
integers (8I10), then NKNOT rows "(1X,F10.1,F10.2,F10.1,F10.1,F10.1)": radius km,
density g/cm3, lambda kbar, mu kbar, gravity cm/s2.
"""
import math
import os
import sys

G = 6.67428e-8  # gravitational constant, cm3 g-1 s-2 (6.67428e-11 SI)
R_EARTH = 6371.0  # km, the scale of the model's polynomials


def field(value, width, decimals):
    text = f"{value:{width}.{decimals}f}"
    if len(text) > width:
        raise ValueError(f"{value} does not fit F{width}.{decimals}")
    return text


def model_text(title, rows):
    if len(title) > 70:
        raise ValueError("title longer than 70 characters")
    lines = [title.ljust(70), f"{1:10d}", f"{len(rows):10d}" + f"{0:10d}" * 7]
    for r, rho, lam, mu, g in rows:
        lines.append(" " + field(r, 10, 1) + field(rho, 10, 2) + field(lam, 10, 1) +
                     field(mu, 10, 1) + field(g, 10, 1))
    return "\n".join(lines) + "\n"


def homogeneous(nknot=20, radius=6371.0, rho=5.5, mu=1460.0):
    lam = 100.0 * mu
    rows = []
    for i in range(nknot):
        r = round(radius * i / (nknot - 1), 1)
        g = (4.0 / 3.0) * math.pi * G * rho * (r * 1.0e5)
        rows.append((r, rho, lam, mu, g))
    return model_text(f"Homogeneous sphere, {rho} g/cm3, mu {mu:g} kbar, lambda 100 mu", rows)


def prem_inner_core(nknot=36, icb=1221.5):
    a, b = 13.0885, 8.8381
    rows = []
    for i in range(nknot):
        r = round(icb * i / (nknot - 1), 1)
        x = r / R_EARTH
        rho = a - b * x * x
        vp = 11.2622 - 6.3640 * x * x
        vs = 3.6678 - 4.4475 * x * x
        mu = 10.0 * rho * vs * vs
        lam = 10.0 * rho * vp * vp - 2.0 * mu
        rc = r * 1.0e5
        rr = R_EARTH * 1.0e5
        g = 4.0 * math.pi * G * (a * rc / 3.0 - b * rc ** 3 / (5.0 * rr * rr))
        rows.append((r, rho, lam, mu, g))
    return model_text("PREM inner core (Dziewonski and Anderson 1981), from its polynomials", rows)


def main(argv):
    if len(argv) != 2:
        print("usage: tools/make_models.py OUTPUT_FOLDER", file=sys.stderr)
        return 1
    for name, text in (("homogeneous.mod", homogeneous()), ("prem_ic.mod", prem_inner_core())):
        with open(os.path.join(argv[1], name), "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
