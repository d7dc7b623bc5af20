/*
 * Selects days from a C04 series and writes them as two fixed-format record files, the EOP series
 * on unit 2 and the nutation series on unit 3. Each writer first gets its list of days from the
 * sampling functions and looks up all of them through day_of, and opens its unit only after that,
 * so a missing day leaves its file unopened. The EOP file is written before the nutation days are
 * checked. Pole offsets change from arcseconds to milliarcseconds on the way; the other values
 * pass through unscaled.
 */
#include "c04eops.hpp"

#include <cstdint>
#include <cstdio>

#include "sampling.hpp"

namespace {

// The day of a given MJD in the series (which holds each day once, in order).
const C04Day& day_of(const std::vector<C04Day>& days, int mjd, const char* what) {
  // Without gaps, a day's index is its distance from the first day: 37670 in a series from 37665
  // is at index 5. After a gap the day sits earlier, so for days 100, 101, 103 the guess for 103
  // is index 3, out of range, and the scan finds it. The series must not be empty, and the
  // reference returned points into it.
  const int k = mjd - days.front().mjd;
  if (k >= 0 && k < static_cast<int>(days.size()) && days[k].mjd == mjd) return days[k];
  // The series may have gaps: look for the day itself.
  for (const C04Day& d : days)
    if (d.mjd == mjd) return d;
  throw rec::Failure("the C04 series has no day MJD " + std::to_string(mjd) + ", needed for " + what +
                     " (it covers MJD " + std::to_string(days.front().mjd) + " to " +
                     std::to_string(days.back().mjd) + ")");
}

// A text item of fixed length n: the text, cut or filled with blanks.
std::string chars(const std::string& text, std::size_t n) {
  std::string s = text.substr(0, n);
  s.resize(n, ' ');
  return s;
}

constexpr double MAS = 1000.0;  // milliarcseconds per arcsecond

}  // namespace

// The descriptors take 31 values, and the list in write_eops must match them in number, order and
// type. The object is built on the first call and shared afterwards.
const rec::Format& eops_format() {
  static const rec::Format f(
      "(1X,F12.6,2F9.6,F11.7,2F9.3,2F9.6,F10.7,2F8.3,F8.2,4F7.4,I7,A7,F6.2,2F10.6,F11.7,2A3,2F10.6,"
      "F11.7,2A3,2A33)");
  return f;
}

const rec::Format& nut_format() {
  static const rec::Format f("(1X,I4,F15.6,4F10.3)");
  return f;
}

void write_eops(const std::vector<C04Day>& days, const std::string& eops, rec::Units& units) {
  const std::vector<int> mjds = eops_days();
  // Pointers into days, valid as long as the caller's vector is unchanged.
  std::vector<const C04Day*> chosen;
  for (int k = 0; k < NEOPS; ++k)
    chosen.push_back(&day_of(days, mjds[k], ("record " + std::to_string(k + 1) + " of " + eops).c_str()));

  units.open_unit(2, eops, rec::Status::UNKNOWN);
  const double zero = 0.0;
  // The widths 33, 7 and 3 are those of the A33, A7 and A3 items in eops_format.
  const std::string source = chars("IERS 14 C04 daily series", 33);
  const std::string label = chars("C04", 7), lod = chars("LOD", 3), sec = chars("  s", 3),
                    err = chars("err", 3);
  for (const C04Day* d : chosen) {
    // MJD + 0.5 is the Julian date at 0h less 2400000, so the day 37665 is written as 37665.5.
    const double epoch = d->mjd + 0.5;
    const double dX = d->dX * MAS, dY = d->dY * MAS, edX = d->edX * MAS, edY = d->edY * MAS;
    const std::int32_t mjd = d->mjd;
    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d 0h UTC", d->year, d->month, d->day);
    const std::string when = chars(date, 33);
    units.write_formatted(2, eops_format(),
                          {epoch, d->x, d->y, d->ut1, dX, dY, d->ex, d->ey, d->eut1, edX, edY, zero,
                           zero, zero, zero, zero, mjd, label, zero, zero, zero, d->lod, lod, sec, zero,
                           zero, d->elod, lod, err, source, when});
  }
}

void write_nut(const std::vector<C04Day>& days, const std::string& nut, rec::Units& units) {
  int first = 0;
  bool found = false;
  for (const C04Day& d : days) {
    // One nonzero offset is enough; a day counts as empty when both are exactly zero.
    if (years_of(d.mjd) >= 0.0 && (d.dX != 0.0 || d.dY != 0.0)) {
      first = d.mjd;
      found = true;
      break;
    }
  }
  if (!found) throw rec::Failure("the C04 series has no celestial pole offsets after the origin epoch");
  const int last = days.back().mjd;
  const std::vector<int> mjds = nut_days(first, last);
  // An empty list from nut_days means that the span cannot supply the NNUT days.
  if (mjds.empty())
    throw rec::Failure("the C04 series has celestial pole offsets on MJD " + std::to_string(first) + " to " +
                       std::to_string(last) + " only, fewer than " + std::to_string(NNUT) + " days");
  std::vector<const C04Day*> chosen;
  for (int k = 0; k < NNUT; ++k)
    chosen.push_back(&day_of(days, mjds[k], ("record " + std::to_string(k + 1) + " of " + nut).c_str()));

  units.open_unit(3, nut, rec::Status::UNKNOWN);
  for (int k = 0; k < NNUT; ++k) {
    const C04Day* d = chosen[k];
    const std::int32_t n = k + 1;
    // Days since EPOCH, which is on the same MJD + 0.5 scale: with 44089.99375, MJD 45700 gives
    // 1610.50625.
    const double tau = (d->mjd + 0.5) - EPOCH;
    const double u = d->dX * MAS, eu = d->edX * MAS, v = d->dY * MAS, ev = d->edY * MAS;
    // Each offset is followed by its own uncertainty, unlike the EOP record, where dX and dY stand
    // together.
    units.write_formatted(3, nut_format(), {n, tau, u, eu, v, ev});
  }
}

void c04eops(const std::string& c04, const std::string& eops, const std::string& nut,
             rec::Units& units) {
  const std::vector<C04Day> days = read_c04(c04);
  write_eops(days, eops, units);
  write_nut(days, nut, units);
  // Reached only when both series are written; an exception from either writer skips it.
  units.stop_run();
}
