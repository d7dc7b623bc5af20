/*
 * Turns a daily C04 series into two fixed-length record files, one of Earth orientation parameters
 * and one of nutation offsets. c04eops() drives the run: it registers the outputs, reads the days,
 * picks the days of each series, checks that their values fit the output fields, writes temporary
 * files and only then commits them. The chosen records are pointers into the one vector of days
 * that c04eops() holds, so that vector must stay unchanged until the last record is written.
 * Refusals are thrown as rec::Failure, with the C04 line and date where they are known.
 */
#include "c04eops.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "number_text.hpp"
#include "record_fields.hpp"
#include "replacement.hpp"
#include "sampling.hpp"

namespace fs = std::filesystem;

namespace {

std::string day_text(int mjd) { return iso_date(mjd) + " (MJD " + std::to_string(mjd) + ")"; }

// A time in years as the docs write it: 4.0, 30.25.
std::string years_text(double years) {
  // Two decimals are printed, then trailing zeros go until one digit is left after the point: 4.00
  // becomes 4.0, and 30.25 stays.
  std::string s = rec::printed("%.2f", years);
  while (s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

std::string line_text(const C04Day& d) { return "line " + std::to_string(d.line) + ", " + day_text(d.mjd); }

// Why the EOP series must cover fixed days, in dates.
std::string eops_span() {
  // m counts from 0 and records from 1, so m[NSKIP] is the day of record NSKIP + 1: with 47
  // skipped records, record 48.
  const std::vector<int> m = eops_days();
  return "the EOP series needs every one of its " + std::to_string(pole::EOP_RECORDS) + " days from " + iso_date(m.front()) +
         " to " + iso_date(m.back()) + ": the chain reads exactly " + std::to_string(pole::EOP_RECORDS) +
         " records and resamples records " + std::to_string(pole::NSKIP + 1) + " to " + std::to_string(pole::NSKIP + pole::NGRID) +
         ", which must lie between " + years_text(pole::GRID_FIRST_YEAR) + " and " + years_text(pole::GRID_LAST_YEAR) +
         " years after the origin epoch (" + iso_date(m[pole::NSKIP]) + " to " +
         iso_date(m[pole::NSKIP + pole::NGRID - 1]) + ")";
}

std::string nut_span() {
  return "the nutation series needs " + std::to_string(nutation::SERIES_RECORDS) +
         " days at a regular step of whole days, from the first day with celestial pole offsets on or after " +
         iso_date(eops_days().front()) + " to the last day of the C04 file";
}

// The day of a given MJD in the series (which holds each day once, in order).
const C04Day& day_of(const std::vector<C04Day>& days, int mjd, const std::string& what,
                     const std::string& span) {
  // The binary search finds the first day not before mjd. It relies on days being sorted by MJD
  // and not empty, since the reports below use front() and back().
  const auto it = std::lower_bound(days.begin(), days.end(), mjd,
                                   [](const C04Day& d, int m) { return d.mjd < m; });
  if (it != days.end() && it->mjd == mjd) return *it;
  const std::string needs = what + " needs the day " + day_text(mjd);
  // Nothing precedes the wanted day here, so this case must come before the gap report, which
  // reads the element before it.
  if (it == days.begin())
    throw rec::Failure("the C04 series begins too late, on " + line_text(days.front()) + "; " + needs + "; " +
                       span);
  if (it == days.end())
    throw rec::Failure("the C04 series ends too early, on " + line_text(days.back()) + "; " + needs + "; " + span);
  // The wanted day falls between two lines that exist. The report names both and leaves out the
  // span, because the series does reach far enough on either side.
  throw rec::Failure("the C04 series has a gap between " + line_text(*(it - 1)) + " and " + line_text(*it) +
                     "; " + needs);
}

// A text item of fixed length n: the text, cut or filled with blanks.
std::string chars(const std::string& text, std::size_t n) {
  std::string s = text.substr(0, n);
  s.resize(n, ' ');
  return s;
}

constexpr double MAS = 1000.0;  // milliarcseconds per arcsecond

// A C04 value that an output carries: the data element (from 1) of the output's format
// that holds it, and its scale.
struct Carried {
  // A pointer to member, so that one table can drive both the check of the value and the search
  // for its C04 columns.
  double C04Day::*value;
  double scale;
  // Counts the items of the list given to write_formatted from 1. If an item moves in write_eops
  // or write_nut, the number here must move too, or check_fields tests the value against another
  // field's width.
  int element;
};

// Those of write_eops and write_nut, in the order of their items.
const Carried EOP_CARRIED[] = {{&C04Day::x, 1.0, 2},    {&C04Day::y, 1.0, 3},     {&C04Day::ut1, 1.0, 4},
                               {&C04Day::dX, MAS, 5},    {&C04Day::dY, MAS, 6},    {&C04Day::ex, 1.0, 7},
                               {&C04Day::ey, 1.0, 8},    {&C04Day::eut1, 1.0, 9},  {&C04Day::edX, MAS, 10},
                               {&C04Day::edY, MAS, 11},  {&C04Day::lod, 1.0, 22},  {&C04Day::elod, 1.0, 27}};
const Carried NUT_CARRIED[] = {{&C04Day::dX, MAS, 3}, {&C04Day::edX, MAS, 4}, {&C04Day::dY, MAS, 5},
                               {&C04Day::edY, MAS, 6}};

// The k-th data element of a format (from 1) and its first column.
const rec::Element& data_element(const rec::Format& f, int k, int& first) {
  int col = 1, n = 0;
  for (const rec::Element& e : f.elements()) {
    const bool data = e.kind == rec::Element::I || e.kind == rec::Element::F || e.kind == rec::Element::D ||
                      e.kind == rec::Element::A;
    // Only elements that take an item are counted, while literal text and blanks still move the
    // column on. In the EOP format, element 2 (x) is found at column 14, after 13 columns of
    // earlier elements.
    if (data && ++n == k) {
      first = col;
      return e;
    }
    col += e.kind == rec::Element::Text ? static_cast<int>(e.text.size()) : e.width;
  }
  throw std::invalid_argument("format text \"" + f.text() + "\" has no data element " + std::to_string(k));
}

// Every value that a series carries must fit its field, which would otherwise hold
// asterisks (a C04 field of 1e300 is a number, but no pole coordinate): refused with
// the C04 line, its columns and the text there.
void check_fields(const std::vector<const C04Day*>& chosen, const rec::Format& format, const Carried* carried,
                  std::size_t count, const std::string& series, const std::string& name, const std::string& c04) {
  // The outer loop runs over the fields, so with several misfits the report names the first field
  // in table order, not the earliest line of the C04 file.
  for (std::size_t k = 0; k < count; ++k) {
    int first = 0;
    const rec::Element& e = data_element(format, carried[k].element, first);
    for (const C04Day* d : chosen) {
      std::string text;
      // The value is tried in scaled form, as it will be written: an uncertainty of 100.0
      // arcseconds becomes 100000.000 milliarcseconds, ten characters for an F8.3 field, and comes
      // back as asterisks.
      rec::fields::put_fixed(text, e.width, e.digits, d->*carried[k].value * carried[k].scale);
      if (text.find('*') == std::string::npos) continue;
      const C04Field* from = c04_field(*d, carried[k].value);
      // The report quotes the input line as it was read; columns count from 1, hence the col - 1
      // in substr.
      throw rec::Failure("line " + std::to_string(d->line) + " of C04 file " + rec::shown_text(c04) + ", columns " +
                         std::to_string(from->col) + "-" + std::to_string(from->col + from->width - 1) + " (" +
                         from->what + "): the value \"" + rec::fields::shown(d->text.substr(from->col - 1, from->width)) +
                         "\" does not fit its field in " + series + " " + rec::shown_text(name) + " (F" +
                         std::to_string(e.width) + "." + std::to_string(e.digits) + ", columns " +
                         std::to_string(first) + "-" + std::to_string(first + e.width - 1) +
                         (carried[k].scale == MAS ? ", in milliarcseconds" : "") + "); nothing was written");
    }
  }
}

}  // namespace

std::string c04eops_usage() {
  // The record days and counts are computed from the same constants as the conversion, so they
  // follow a change there; the 1984-01-01 below is fixed text.
  const std::vector<int> m = eops_days();
  std::ostringstream u;
  u << "usage: c04eops C04-FILE EOPS-FILE NUT-FILE\n"
       "       c04eops -h | --help | --version\n"
       "Makes the EOP series EOPS-FILE (e.g. 2009a.eops) and the nutation series NUT-FILE\n"
       "(e.g. nut.dat) of the suite from a daily IERS C04 file in the 14 C04 layout\n"
       "  "
    << C04_LAYOUT
    << "\n"
       "or in the 20 C04 layout (a header of lines beginning with #, then)\n"
       "  "
    << C04_20_LAYOUT
    << "\n"
       "The programs of the chain read fixed record counts, so the C04 file must hold:\n"
       "  for EOPS-FILE ("
    << pole::EOP_RECORDS << " records): the day of each record, from " << iso_date(m.front()) << " to "
    << iso_date(m.back()) << "\n    (days that no record samples may be missing);\n    its records " << pole::NSKIP + 1 << " to " << pole::NSKIP + pole::NGRID << ", " << iso_date(m[pole::NSKIP]) << " to "
    << iso_date(m[pole::NSKIP + pole::NGRID - 1])
    << ", are the ones that lie between\n"
    << "    " << years_text(pole::GRID_FIRST_YEAR) << " and " << years_text(pole::GRID_LAST_YEAR)
    << " years after the origin epoch of the chain;\n"
       "  for NUT-FILE ("
    << nutation::SERIES_RECORDS
    << " records at a regular step of whole days): the days from the first\n"
       "    one with celestial pole offsets (1984-01-01 in the C04 series) to its last day,\n"
       "    at least "
    << nutation::SERIES_RECORDS
    << " of them.\n"
       "Both files are replaced only when both are complete; on any failure every existing\n"
       "file stays as it was.\n"
       "Manual: man c04eops (installed) or docs/c04eops.md of the suite.\n";
  return u.str();
}

std::vector<const C04Day*> eops_records(const std::vector<C04Day>& days) {
  const std::vector<int> mjds = eops_days();
  const std::string span = eops_span();
  std::vector<const C04Day*> chosen;
  // chosen[k] is record k + 1. The first missing day ends the search with a report that names its
  // record.
  for (int k = 0; k < pole::EOP_RECORDS; ++k)
    chosen.push_back(&day_of(days, mjds[k], "record " + std::to_string(k + 1) + " of the EOP series", span));
  return chosen;
}

std::vector<const C04Day*> nut_records(const std::vector<C04Day>& days) {
  const C04Day* first = nullptr;
  for (const C04Day& d : days) {
    // One nonzero component is enough, and offsets dated before the origin epoch are passed over.
    // Only the start is sought this way: a later day with both offsets zero is still used.
    if (years_of(d.mjd) >= 0.0 && (d.dX != 0.0 || d.dY != 0.0)) {
      first = &d;
      break;
    }
  }
  if (!first)
    throw rec::Failure("the C04 series has no celestial pole offsets (dX, dY not both zero) on or after " +
                       iso_date(eops_days().front()) + "; " + nut_span());
  const int last = days.back().mjd;
  // The step is the largest whole number of days that fits all records. From MJD 45700 to 60000
  // there are 14300 days for 3342 steps, which gives 4; the last record is then MJD 59068 and the
  // later days go unused.
  const std::vector<int> mjds = nut_days(first->mjd, last);
  // Empty when even a step of one day does not fit. The count in the report is the span of dates
  // with both ends included, not the number of lines present.
  if (mjds.empty())
    throw rec::Failure("the C04 series has celestial pole offsets from " + line_text(*first) + " to " +
                       line_text(days.back()) + " only, " + std::to_string(last - first->mjd + 1) +
                       " days; " + nut_span());
  std::vector<const C04Day*> chosen;
  // Only sampled days are looked up, so with a step of 4 a missing day between two samples goes
  // unnoticed, while a missing sampled day is refused as a gap.
  for (int k = 0; k < nutation::SERIES_RECORDS; ++k)
    chosen.push_back(&day_of(days, mjds[k], "record " + std::to_string(k + 1) + " of the nutation series",
                             nut_span()));
  return chosen;
}

void write_eops(const std::vector<const C04Day*>& chosen, rec::Units& units, int unit) {
  const double zero = 0.0;
  const std::string source = chars("IERS 14 C04 daily series", 33);
  const std::string label = chars("C04", 7), lod = chars("LOD", 3), sec = chars("  s", 3),
                    err = chars("err", 3);
  for (const C04Day* d : chosen) {
    // The C04 date stands for 0h, where the MJD is whole; the record's epoch lies half a day
    // later, so MJD 44090 is written as 44090.5.
    const double epoch = d->mjd + 0.5;
    const double dX = d->dX * MAS, dY = d->dY * MAS, edX = d->edX * MAS, edY = d->edY * MAS;
    const std::int32_t mjd = d->mjd;
    const std::string when = chars(rec::iso_date(d->year, d->month, d->day) + " 0h UTC", 33);
    // The items must follow the order of the data elements in the format, 31 in all; the zeros
    // keep the places of fields that C04 has no value for.
    units.write_formatted(unit, pole::EOP_FORMAT,
                          {epoch, d->x, d->y, d->ut1, dX, dY, d->ex, d->ey, d->eut1, edX, edY, zero,
                           zero, zero, zero, zero, mjd, label, zero, zero, zero, d->lod, lod, sec, zero,
                           zero, d->elod, lod, err, source, when});
  }
}

void write_nut(const std::vector<const C04Day*>& chosen, rec::Units& units, int unit) {
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const C04Day* d = chosen[k];
    const std::int32_t n = static_cast<std::int32_t>(k + 1);
    // Days since the origin epoch, with the same half day added as in write_eops: MJD 45700 gives
    // 45700.5 - 44089.99375 = 1610.50625.
    const double tau = (d->mjd + 0.5) - suite::ORIGIN_EPOCH;
    const double u = d->dX * MAS, eu = d->edX * MAS, v = d->dY * MAS, ev = d->edY * MAS;
    units.write_formatted(unit, nutation::SERIES_FORMAT, {n, tau, u, eu, v, ev});
  }
}

void c04eops(rec::Units& units, const fs::path& dir, const std::string& c04, const std::string& eops,
             const std::string& nut, std::ostream& out) {
  const fs::path input = dir / c04;
  const std::string shown_eops = rec::shown_text(eops), shown_nut = rec::shown_text(nut);
  // Before anything is read: the outputs are none of the inputs nor each other, and
  // files that may be replaced (or devices, written to).
  rec::OutputSet outputs;
  outputs.input({"the C04 file", c04, input});
  rec::Replacement& e = outputs.add({"the EOP output", eops, dir / eops}, "the EOP series");
  rec::Replacement& n = outputs.add({"the nutation output", nut, dir / nut}, "the nutation series");

  // Reading, choosing and checking all finish before a unit is opened, so a fault in the C04 data
  // is reported before any record is written.
  const std::vector<C04Day> days = read_c04(input.string());
  const std::vector<const C04Day*> eops_days_chosen = eops_records(days);
  const std::vector<const C04Day*> nut_days_chosen = nut_records(days);
  check_fields(eops_days_chosen, pole::EOP_FORMAT, EOP_CARRIED, std::size(EOP_CARRIED), "the EOP series", eops, c04);
  check_fields(nut_days_chosen, nutation::SERIES_FORMAT, NUT_CARRIED, std::size(NUT_CARRIED), "the nutation series",
               nut, c04);

  // The records go to the temporary files (or a device), which the reports name as the
  // outputs they stand for.
  const rec::Replacement* writing = &e;
  try {
    units.open_unit(2, e.written().string(), rec::Status::UNKNOWN, eops);
    units.open_unit(3, n.written().string(), rec::Status::UNKNOWN, nut);
    write_eops(eops_days_chosen, units, 2);
    writing = &n;
    write_nut(nut_days_chosen, units, 3);
    // Closes the units before commit() moves the files into place, so that records still buffered
    // are not left out and a late write error is caught here.
    units.stop_run();
  } catch (const rec::Failure& f) {
    throw rec::Failure(outputs.failed_write(*writing, f.what()));
  }
  outputs.commit();

  // Printed after the commit, so these lines appear only for outputs that are in place. The step
  // is regular, so the first two nutation days give it: 45704 - 45700 = 4.
  const C04Day &n0 = *nut_days_chosen.front(), &n1 = *nut_days_chosen.back();
  out << shown_eops << ": " << eops_days_chosen.size() << " records, " << iso_date(eops_days_chosen.front()->mjd)
      << " to " << iso_date(eops_days_chosen.back()->mjd) << "\n"
      << shown_nut << ": " << nut_days_chosen.size() << " records, " << iso_date(n0.mjd) << " to " << iso_date(n1.mjd)
      << ", one every " << (nut_days_chosen[1]->mjd - n0.mjd) << " days\n";
}
