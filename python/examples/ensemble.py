"""The spread of the load Green's functions of PREM when its crustal shear modulus is
uncertain by 5 %: an ensemble of perturbed models, solved on a Dask cluster.

    /usr/bin/python3 ensemble.py [--models 200] [--scheduler ADDRESS] [--out green_spread.png]
"""
import argparse

import numpy as np

import rotation_suite as rs

MOHO = 6346.6e3  # m, the base of PREM's crust


def perturbed(table, factor):
    """The model with the shear modulus of its crust times factor, its density and
    lambda kept: vs scales by the square root of factor, vp follows lambda + 2 mu."""
    t = table.copy()
    crust = np.arange(len(t)) >= np.nonzero(t["radius"] == MOHO)[0][-1]  # the crust's rows
    rho, vp, vs = t["density"][crust], t["vp"][crust], t["vs"][crust]
    mu = rho * vs**2
    lam = rho * vp**2 - 2 * mu
    t["vs"][crust] = np.sqrt(factor * mu / rho)
    t["vp"][crust] = np.sqrt((lam + 2 * factor * mu) / rho)
    return t


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--models", type=int, default=200)
    ap.add_argument("--scheduler", help="a Dask scheduler's address (default: a cluster of this machine's cores)")
    ap.add_argument("--out", default="green_spread.png")
    args = ap.parse_args()

    prem = rs.model_table("prem-noocean", step=10e3)
    factors = 1 + np.random.default_rng(1981).uniform(-0.05, 0.05, args.models)
    thetas = np.logspace(-4, np.log10(180), 61)  # degrees
    # One task per model; sweep runs each on one thread (the cluster's workers run in parallel).
    tasks = [dict(model=perturbed(prem, f), thetas=thetas) for f in factors]
    results = rs.sweep(rs.green, tasks, client=args.scheduler)
    reference = rs.green(prem, thetas)

    u = np.array([r["u_norm"] for r in results])  # 1e12 a theta u
    g = np.array([r["g_norm"] for r in results])  # 1e18 a theta g
    for name, x, ref in (("u", u, reference["u_norm"]), ("g", g, reference["g_norm"])):
        spread = (x.max(axis=0) - x.min(axis=0)) / np.abs(ref)
        k = int(np.argmax(spread))
        print("%s: widest spread %.2f %% of PREM's at %.4g degrees; %.2f %% at 1 degree, %.3f %% at 90 degrees"
              % (name, 100 * spread[k], thetas[k], 100 * np.interp(0, np.log10(thetas), spread),
                 100 * np.interp(np.log10(90), np.log10(thetas), spread)))

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 2, figsize=(11, 7), sharex=True)
    for col, (x, ref, label) in enumerate(((u, reference["u_norm"], r"$10^{12}\,a\theta\,u$"),
                                           (g, reference["g_norm"], r"$10^{18}\,a\theta\,g$"))):
        top, bottom = axes[0, col], axes[1, col]
        top.plot(thetas, x.T, color="tab:blue", alpha=0.05, lw=0.8)
        top.plot(thetas, ref, color="k", lw=1.2, label="PREM")
        top.set_ylabel(label)
        top.legend()
        rel = 100 * (x - ref) / np.abs(ref)
        bottom.fill_between(thetas, rel.min(axis=0), rel.max(axis=0), color="tab:blue", alpha=0.3,
                            label="all %d models" % len(x))
        lo, hi = np.percentile(rel, [5, 95], axis=0)
        bottom.fill_between(thetas, lo, hi, color="tab:blue", alpha=0.6, label="5 to 95 %")
        bottom.axhline(0, color="k", lw=0.8)
        bottom.set_ylabel("difference from PREM (%)")
        bottom.set_xlabel("angular distance from the load (degrees)")
        bottom.set_xscale("log")
        bottom.legend()
    fig.suptitle("Load Green's functions of %d PREM models, crustal shear modulus within 5 %%" % len(u))
    fig.tight_layout()
    fig.savefig(args.out, dpi=110)
    print("wrote", args.out)


if __name__ == "__main__":
    main()
