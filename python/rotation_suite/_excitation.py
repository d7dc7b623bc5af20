"""excitation: the excitation of the polar motion by Wilson's filter, as polespec
--excitation computes it."""
import types

import numpy as np

from . import _core
from ._polar import _spectrum, polar_spectrum


def excitation(source=None, t=None, x=None, y=None, *, layout="auto", start=None, end=None, step=None,
               detrend="mean", window="parzen", pad=1, bridge_gaps=False, chandler_period=None, chandler_q=None):
    """The excitation chi = chi1 + i chi2 (mas) of the pole p = x - i y of a series, by
    inverting the Liouville equation (i / sigma) dp/dt + p = chi with Wilson's (1985)
    discrete filter, sigma = (2 pi / T) (1 + i / (2 Q)), on the series resampled as
    polar_spectrum resamples it (the same arguments: source or t, x, y, layout, start,
    end, step, bridge_gaps; detrend, window and pad for the spectrum of chi).

    chandler_period (days) and chandler_q: the filter's period and Q; by default those
    that polespec's Chandler fit measures in the span (then a span of about 12 years or
    more is needed).

    Returns a namespace with: t (days, Julian date - 2400000: every grid date but the
    two ends), chi1, chi2 (mas; chi1 along the Greenwich meridian as x, chi2 along 90
    degrees east as -y), period, q (those the filter took), measured (both from the
    fit), spectrum (structured as polar_spectrum's), and fit (dict: for each quantity of
    polespec's chandler.txt, a tuple (value, low, high, edge) with its 95 % interval;
    "refused" saying why the oscillator was not fitted, when it was not).

    Raises RecordError for the refusals of polar_spectrum and for a span that measures
    no period and Q when none is given, ValueError for a wrong argument.
    """
    for name, v in (("chandler_period", chandler_period), ("chandler_q", chandler_q)):
        if v is not None and not (np.isfinite(v) and v > 0):
            raise ValueError("%s must be a finite number above 0" % name)
    r = polar_spectrum(source, t, x, y, layout=layout, start=start, end=end, step=step, detrend=detrend,
                       window=window, pad=pad, bridge_gaps=bridge_gaps, peaks=1)
    e = _core.excitation(float(r.grid["t"][0]), float(r.step), r.grid["x"], r.grid["y"], detrend, window, int(pad),
                         0.0 if chandler_period is None else float(chandler_period),
                         0.0 if chandler_q is None else float(chandler_q))
    return types.SimpleNamespace(t=e["t"], chi1=e["chi1"], chi2=e["chi2"], period=e["period"], q=e["q"],
                                 measured=e["measured"], spectrum=_spectrum(e["spectrum"], None), fit=e["fit"])
