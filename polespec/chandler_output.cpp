/*
 * Turns finished fits and excitations into text and estimates nothing itself. The table writers
 * return a whole file as one string, a header of # lines followed by rows, while the summaries
 * return short lines for the run's account. A fit arrives in one of three states, refused, fitted
 * without an oscillator, or fitted in full, and the text branches on the reason strings that tell
 * these apart.
 */
#include "chandler_output.hpp"

#include <cmath>
#include <cstdio>

#include "dates.hpp"

namespace polespec {

namespace {

// The format is pasted three times into one pattern, so "%.2f" becomes "%.2f (%.2f to %.2f)"; it
// must therefore consume exactly one double. An estimate on the edge still prints its bounds, with
// the warning after them.
std::string interval(const Estimate& e, const char* format) {
  char text[160];
  const std::string f = std::string(format) + " (" + format + " to " + format + ")";
  std::snprintf(text, sizeof text, f.c_str(), e.value, e.low, e.high);
  return std::string(text) + (e.edge ? " ON THE EDGE OF ITS SEARCH" : "");
}

}  // namespace

std::string chandler_text(const Analysis& a, const ChandlerFit& fit, const std::string& refused, const Provenance& p) {
  std::string s =
      "# polespec Chandler fit (docs/chandler-measured.md), 95 % confidence intervals [low, high]:\n"
      "# - least squares on the resampled pole of the mean, a drift, the annual and semi-annual circles\n"
      "#   (prograde and retrograde, at the tropical year) and a prograde Chandler circle at the period\n"
      "#   between 400 and 470 days that the fit explains best; the intervals from the power density of\n"
      "#   the residual about each frequency (its colour); phases at the centre of the span, degrees, of\n"
      "#   the circle's coefficient in x - i y;\n"
      "# - chandler_period_days and chandler_q: a damped oscillator driven by a broadband excitation,\n"
      "#   its spectrum fitted by the Whittle likelihood to the periodogram of the pole without the\n"
      "#   Chandler circle, 0.55 to 1.25 cycles per year (the annual line left out); the period's interval\n"
      "#   from the Fisher matrix, Q's from the profile likelihood (inf: not bounded above by the span);\n"
      "# - edge: the value lies on a bound of its search, and its interval does not hold\n" +
      settings_text(a, p);
  // Refusal is tested before anything is read from fit, so a default ChandlerFit will do here. The
  // header and settings are still written, which keeps a record of what was tried.
  if (!refused.empty()) return s + "# no fit: " + refused + "\n";
  char line[200];
  std::snprintf(line, sizeof line, "# likelihood on %d ordinates of the periodogram, %d iterations\n", fit.bins,
                fit.iterations);
  // Without an oscillator the likelihood line just formatted is dropped and the reason stands in
  // its place. The least-squares rows still follow, since chandler_rows leaves out only the
  // oscillator's two.
  if (!fit.no_oscillator.empty()) return s + "# no oscillator: " + fit.no_oscillator + "\n# quantity value low high edge\n" + chandler_rows(fit);
  return s + line + "# quantity value low high edge\n" + chandler_rows(fit);
}

std::string excitation_text(const Analysis& a, const Excitation& e, const Provenance& p) {
  char line[320];
  std::snprintf(line, sizeof line,
                "# polespec excitation chi = chi1 + i chi2 of the pole p = x - i y, by Wilson's (1985) filter\n"
                "# chi(t) = i exp(-i s D/2) / (s D) (p(t + D/2) - exp(i s D) p(t - D/2)), D two grid steps,\n"
                "# s = (2 pi / T) (1 + i / (2 Q)), T = %.3f days and Q = %.2f (%s);\n",
                e.period, e.q, e.measured ? "measured by the fit of chandler.txt" : "as asked");
  // The header must be copied out here because the loop below reuses the same buffer for its rows.
  std::string s = line;
  s += "# chi1 along the Greenwich meridian (as x), chi2 along 90 degrees east (as -y), mas\n" + settings_text(a, p) +
       "# date t_days chi1_mas chi2_mas\n";
  // The count comes from t alone, so chi must be at least as long; excitation_of gives both the
  // same length.
  for (std::size_t j = 0; j < e.t.size(); ++j) {
    std::snprintf(line, sizeof line, "%s %.4f %.6f %.6f\n", date_text(e.t[j]).c_str(), e.t[j], e.chi[j].real(),
                  e.chi[j].imag());
    s += line;
  }
  return s;
}

std::string excitation_spectrum_text(const Analysis& a, const Excitation& e, const Provenance& p) {
  // spectrum_text is handed an Analysis, so a copy carries the excitation's spectrum in place of
  // the pole's and the caller's stays unchanged.
  Analysis of = a;
  of.spectrum = e.spectrum;
  std::string s = spectrum_text(of, p);
  const std::size_t first = s.find('\n');
  char line[200];
  std::snprintf(line, sizeof line,
                "# polespec power spectral density of the excitation chi1 + i chi2 (excitation.txt: %zu dates)",
                e.t.size());
  // Only the title line is exchanged. The kept part starts at the newline itself, which is why the
  // new title is formatted without one.
  return line + s.substr(first);
}

std::string chandler_summary(const ChandlerFit& fit) {
  std::string s = fit.no_oscillator.empty() ? "Chandler (oscillator, 95 % intervals): period " +
                                                  interval(fit.period, "%.2f") + " days, Q " + interval(fit.q, "%.0f") + "\n"
                                            : "Chandler (oscillator): not fitted: " + fit.no_oscillator + "\n";
  // The Chandler circle is terms[0], so the fit must hold its terms: this is not to be called for
  // a refused fit, whose list may be empty.
  s += "Chandler (least squares): circle " + interval(fit.circle_period, "%.2f") + " days, amplitude " +
       interval(fit.terms[0].amplitude, "%.1f") + " mas, phase " + interval(fit.terms[0].phase, "%.1f") + " deg\n";
  return s;
}

std::string excitation_summary(const Excitation& e) {
  char line[200];
  std::snprintf(line, sizeof line, "excitation: %zu dates by Wilson's filter, period %.2f days and Q %.1f (%s)\n",
                e.t.size(), e.period, e.q, e.measured ? "measured" : "as asked");
  return line;
}

}  // namespace polespec
