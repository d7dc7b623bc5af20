#!/usr/bin/python3
"""The Love numbers of prem-noocean at high precision: the reference of the solver's tidal numbers.

    make_tidal_reference.py [--digits D] [--epsilon E] [--tolerance T] [DEGREE ...] > tidal_prem_noocean.dat

Prints, for each degree (default: 2 to 100000 at the degrees of love_solver_test), the tidal
h, k, l and the load h', k', l' of the built-in model prem-noocean with the default constant
G = 6.67428e-11, with 20 significant digits.

The method shares nothing with the C++ solver but the equations (docs/love-solver.md) and
the model's published polynomials:
- the total solution: the potential of the tide enters only through the surface condition
  y6 + (n+1)/a y5 = (2n+1)/a, and k = y5(a) - 1, h = g y1(a), l = g y3(a), the tidal part
  being what is left after that cancellation; D = 45 significant digits (mpmath) carry it;
- the physical variables (no scaling, no growth taken out), in the units a = 1, density
  1 g/cm^3, G = 1; gravity from the density polynomials integrated in closed form;
- a start from three (in a fluid one) arbitrary independent vectors at r_s = a E^(1/(2n+1)),
  E = 1e-45, whose parts along the solutions irregular at the centre are left behind by
  the factor E on the way up (no series of a homogeneous sphere);
- Gragg-Bulirsch-Stoer extrapolation of order 24 with adaptive steps, local tolerance
  T = 1e-32 against each column's largest component, the columns orthonormalised after
  every step (their span is what counts).
A run with D, E and T changed to 40 digits, 1e-40 and 1e-28 gives every stored value
again to all 20 digits, and the load numbers agree with the C++ solver's to 2e-10.
tidal_prem_noocean.dat beside this script is the output of a run with the defaults
(some ten minutes on one core with Debian's /usr/bin/python3, python3-mpmath and
python3-gmpy2, which mpmath uses when it is there).
"""
import argparse
import sys

import mpmath
from mpmath import mp, mpf

DEGREES = [2, 3, 4, 5, 7, 10, 15, 20, 30, 50, 70, 100, 150, 200, 300, 500, 700, 1000, 1500, 2000, 3000,
           5000, 7000, 10000, 15000, 20000, 30000, 50000, 70000, 100000]

# PREM (Dziewonski and Anderson 1981, Table I), isotropic, 1 s: region top (km), density
# (g/cm^3) and vp, vs (km/s) as cubics in x = r / 6371 km; the ocean replaced by the
# upper crust up to 6371 km (prem-noocean).
PREM = [
    (1221.5, (13.0885, 0, -8.8381, 0), (11.2622, 0, -6.3640, 0), (3.6678, 0, -4.4475, 0)),
    (3480.0, (12.5815, -1.2638, -3.6426, -5.5281), (11.0487, -4.0362, 4.8023, -13.5732), (0, 0, 0, 0)),
    (3630.0, (7.9565, -6.4761, 5.5283, -3.0807), (15.3891, -5.3181, 5.5242, -2.5514), (6.9254, 1.4672, -2.0834, 0.9783)),
    (5600.0, (7.9565, -6.4761, 5.5283, -3.0807), (24.9520, -40.4673, 51.4832, -26.6419),
     (11.1671, -13.7818, 17.4575, -9.2777)),
    (5701.0, (7.9565, -6.4761, 5.5283, -3.0807), (29.2766, -23.6027, 5.5242, -2.5514), (22.3459, -17.2473, -2.0834, 0.9783)),
    (5771.0, (5.3197, -1.4836, 0, 0), (19.0957, -9.8672, 0, 0), (9.9839, -4.9324, 0, 0)),
    (5971.0, (11.2494, -8.0298, 0, 0), (39.7027, -32.6166, 0, 0), (22.3512, -18.5856, 0, 0)),
    (6151.0, (7.1089, -3.8045, 0, 0), (20.3926, -12.2569, 0, 0), (8.9496, -4.4597, 0, 0)),
    (6346.6, (2.6910, 0.6924, 0, 0), (4.1875, 3.9382, 0, 0), (2.1519, 2.3481, 0, 0)),
    (6356.0, (2.900, 0, 0, 0), (6.800, 0, 0, 0), (3.900, 0, 0, 0)),
    (6371.0, (2.600, 0, 0, 0), (5.800, 0, 0, 0), (3.200, 0, 0, 0)),
]
A_KM = 6371.0
G_SI = "6.67428e-11"


def poly(c, x):
    return c[0] + x * (c[1] + x * (c[2] + x * c[3]))


class Region:
    """One region of the model in the units of the solve (a = 1, 1 g/cm^3, G = 1)."""

    def __init__(self, bottom, top, rho, vp, vs, mass_below):
        self.x0, self.x1 = bottom, top
        self.rho = [mpf(str(c)) for c in rho]
        self.vp = [mpf(str(c)) for c in vp]
        self.vs = [mpf(str(c)) for c in vs]
        self.fluid = all(c == 0 for c in vs)
        self.m0 = mass_below  # the integral of rho x^2 below x0
        # the integral of rho x^2 from x0 to x, a polynomial in x
        self.mc = [self.rho[i] / (i + 3) for i in range(4)]
        # moduli: (km/s)^2 g/cm^3 = 1e9 Pa, over the unit of stress G (1 g/cm^3)^2 a^2
        a = mpf(A_KM) * 1000
        self.stress = mpf(10) ** 9 / (mpf(G_SI) * mpf(10) ** 6 * a * a)

    def mass_integral(self, x):
        def prim(t):
            return t ** 3 * (self.mc[0] + t * (self.mc[1] + t * (self.mc[2] + t * self.mc[3])))
        return self.m0 + prim(x) - prim(self.x0)

    def at(self, x):
        rho = poly(self.rho, x)
        vp = poly(self.vp, x)
        vs = poly(self.vs, x)
        mu = rho * vs * vs * self.stress
        lam = rho * (vp * vp - 2 * vs * vs) * self.stress
        g = 4 * mp.pi * self.mass_integral(x) / (x * x)
        return rho, lam, mu, g


def model():
    regions, bottom, m = [], mpf(0), mpf(0)
    for top_km, rho, vp, vs in PREM:
        top = mpf(str(top_km)) / mpf(A_KM)
        r = Region(bottom, top, rho, vp, vs, m)
        m = r.mass_integral(top)
        regions.append(r)
        bottom = top
    return regions


def solid_rhs(reg, n, x, Y):
    """dY/dx for the solid columns Y (lists of six)."""
    rho, lam, mu, g = reg.at(x)
    L = mpf(n) * (n + 1)
    beta = lam + 2 * mu
    kap = 3 * lam + 2 * mu
    GR = 4 * mp.pi * rho
    xb = x * beta
    a11, a12, a13 = -2 * lam / xb, 1 / beta, L * lam / xb
    a21 = 4 * (mu * kap / xb - rho * g) / x
    a22 = -4 * mu / xb
    a23 = L * (rho * g - 2 * mu * kap / xb) / x
    a24, a26 = L / x, -rho
    a41 = (rho * g - 2 * mu * kap / xb) / x
    a42 = -lam / xb
    a43 = 2 * mu * ((2 * L - 1) * lam + (2 * L - 2) * mu) / (xb * x)
    out = []
    for y in Y:
        out.append([a11 * y[0] + a12 * y[1] + a13 * y[2],
                    a21 * y[0] + a22 * y[1] + a23 * y[2] + a24 * y[3] + a26 * y[5],
                    -y[0] / x + y[2] / x + y[3] / mu,
                    a41 * y[0] + a42 * y[1] + a43 * y[2] - 3 * y[3] / x - rho * y[4] / x,
                    GR * y[0] + y[5],
                    -GR * L / x * y[2] + L / (x * x) * y[4] - 2 * y[5] / x])
    return out


def fluid_rhs(reg, n, x, Y):
    rho, lam, mu, g = reg.at(x)
    L = mpf(n) * (n + 1)
    q = 4 * mp.pi * rho / g
    return [[q * y[0] + y[1], (L / (x * x) - 4 * q / x) * y[0] - (2 / x + q) * y[1]] for y in Y]


def lincomb(a, A, b, B):
    return [[a * u + b * v for u, v in zip(ca, cb)] for ca, cb in zip(A, B)]


def gbs_step(f, x, H, Y, k):
    """One step of order 2k: T_kk and its error against T_k,k-1 (per column, relative)."""
    T = []
    f0 = f(x, Y)
    for j in range(k):
        m = 2 * (j + 1)
        h = H / m
        zm = Y
        zc = lincomb(1, Y, h, f0)
        for i in range(1, m):
            d = f(x + i * h, zc)
            zm, zc = zc, lincomb(1, zm, 2 * h, d)
        d = f(x + H, zc)
        T.append([[(u + v + h * w) / 2 for u, v, w in zip(a, b, c)] for a, b, c in zip(zm, zc, d)])
        for l in range(1, j + 1):
            ratio = mpf(m) / (2 * (j - l + 1))
            den = ratio * ratio - 1
            T[j - l] = [[u + (u - v) / den for u, v in zip(a, b)] for a, b in zip(T[j - l + 1], T[j - l])]
    err = mpf(0)
    for c0, c1, y in zip(T[0], T[1], Y):
        scale = max(abs(v) for v in y)
        err = max(err, max(abs(u - v) for u, v in zip(c0, c1)) / scale)
    return T[0], err


def orthonormal(Y):
    out = []
    for y in Y:
        v = list(y)
        for q in out:
            d = mp.fsum(a * b for a, b in zip(q, v))
            v = [a - d * b for a, b in zip(v, q)]
        nv = mp.sqrt(mp.fsum(a * a for a in v))
        out.append([a / nv for a in v])
    return out


def integrate(f, x, x1, Y, h, tol, k, solid):
    while x < x1:
        H = min(h, x1 - x)
        while True:
            Z, err = gbs_step(f, x, H, Y, k)
            if err <= tol:
                break
            H = H * max(mpf("0.2"), min(mpf("0.5"), mpf("0.9") * (tol / err) ** (mpf(1) / (2 * k - 1))))
        last = H == x1 - x
        x = x1 if last else x + H
        fac = mpf(4) if err == 0 else min(mpf(4), mpf("0.9") * (tol / err) ** (mpf(1) / (2 * k - 1)))
        h = max(h if last else mpf(0), H * fac)
        Y = orthonormal(Z) if solid else [[v / max(abs(u) for u in Z[0]) for v in Z[0]]]
    return Y, h


def solve3(M, b):
    return list(mp.lu_solve(mp.matrix(M), mp.matrix(b)))


def love(n, eps, tol, k=12):
    regs = model()
    xs = eps ** (mpf(1) / (2 * n + 1))
    i = 0
    while not xs < regs[i].x1:
        i += 1
    x = max(xs, regs[i].x0)
    fluid = regs[i].fluid
    # Arbitrary independent starting vectors, roughly of the size of the regular
    # solutions; what they hold of the irregular ones fades by eps.
    if fluid:
        Y = [[mpf(1), mpf(n) / x]]
    else:
        Y = [[mpf(1), 0, 0, 0, 0, 0], [0, 0, mpf(1), 0, 0, 0], [0, 0, 0, 0, x, mpf(n)]]
        Y = [[mpf(v) for v in y] for y in Y]
    h = x / n
    for j in range(i, len(regs)):
        reg = regs[j]
        if reg.fluid != fluid:
            xb = reg.x0
            if reg.fluid:
                rho, lam, mu, g = reg.at(xb)
                ra = [y[3] for y in Y]
                rb = [y[1] - rho * (g * y[0] - y[4]) for y in Y]
                c = [ra[1] * rb[2] - ra[2] * rb[1], ra[2] * rb[0] - ra[0] * rb[2], ra[0] * rb[1] - ra[1] * rb[0]]
                y = [c[0] * Y[0][i] + c[1] * Y[1][i] + c[2] * Y[2][i] for i in range(6)]
                Y = [[y[4], y[5] + 4 * mp.pi * y[1] / g]]
            else:
                rho, lam, mu, g = regs[j - 1].at(xb)
                y5, y7 = Y[0]
                Y = orthonormal([[0, -rho * y5, 0, 0, y5, y7 + 4 * mp.pi * rho * y5 / g],
                                 [1, rho * g, 0, 0, 0, -4 * mp.pi * rho], [0, 0, 1, 0, 0, 0]])
                Y = [[mpf(v) for v in y] for y in Y]
            fluid = reg.fluid
        rhs = (lambda xx, YY, r=reg: fluid_rhs(r, n, xx, YY)) if fluid else (lambda xx, YY, r=reg: solid_rhs(r, n, xx, YY))
        Y, h = integrate(rhs, x, reg.x1, Y, h, tol, k, not fluid)
        x = reg.x1
    rho, lam, mu, g = regs[-1].at(mpf(1))
    out = []
    for P in (mpf(0), -(2 * n + 1) * g / (4 * mp.pi)):
        M = [[y[1] for y in Y], [y[3] for y in Y], [y[5] + (n + 1) * y[4] for y in Y]]
        c = solve3(M, [P, 0, 2 * n + 1])
        y1, y3, y5 = (mp.fsum(c[j] * Y[j][i] for j in range(3)) for i in (0, 2, 4))
        out += [g * y1, y5 - 1, g * y3]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--digits", type=int, default=45)
    ap.add_argument("--epsilon", default="1e-45")
    ap.add_argument("--tolerance", default="1e-32")
    ap.add_argument("degrees", nargs="*", type=int)
    args = ap.parse_args()
    mp.dps = args.digits
    degrees = args.degrees or DEGREES
    print("# tidal and load Love numbers of prem-noocean, G = 6.67428e-11, from make_tidal_reference.py")
    print(f"# {args.digits} digits, epsilon {args.epsilon}, tolerance {args.tolerance}, mpmath {mpmath.__version__}")
    print("# columns: n h k l h' k' l'")
    for n in degrees:
        v = love(n, mpf(args.epsilon), mpf(args.tolerance))
        print(f"{n:7d} " + " ".join(mpmath.nstr(t, 20, min_fixed=1, max_fixed=0) for t in v), flush=True)


if __name__ == "__main__":
    sys.exit(main())
