/*
 * Builds the text of input files from fixed-width fields. Number fields come out in exactly the
 * asked width or throw, record writers join such fields, and series writers call a record writer
 * once per record and add the line feed. Values come from formulas in the record index or from the
 * arguments, so equal arguments give equal text. For the pole series, eop_days sets one time axis
 * that generated_eops and data_years both use, which keeps their records in step.
 */
#include "inputs.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "constants.hpp"
#include "pole_series.hpp"

namespace testing_support {

namespace {

// A number in exactly w columns.
std::string num(const char* format, int w, double v) {
  // The width in a printf format is only a minimum, so a longer value shows as n > w: integer(4,
  // 12345) gives n = 5 and throws.
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, format, w, v);
  if (n != w) throw std::logic_error(std::string("generated field too wide: ") + buf);
  return buf;
}
// Builds the format first: fixed(9, 6, 0.1) makes "%9.6f" and returns " 0.100000". With -10.5 the
// result needs 10 columns and throws.
std::string fixed(int w, int d, double v) {
  char format[16];
  std::snprintf(format, sizeof format, "%%%d.%df", w, d);
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, format, v);
  if (n != w) throw std::logic_error(std::string("generated field too wide: ") + buf);
  return buf;
}
// The int travels as a double, which holds it exactly, and prints without a decimal point.
std::string integer(int w, int v) { return num("%*.0f", w, v); }
// Unlike the number writers this never throws for length: longer text is cut at w, shorter text is
// padded with blanks on the right.
std::string text(int w, const std::string& s) {
  std::string t = s.substr(0, static_cast<std::size_t>(w));
  t.resize(static_cast<std::size_t>(w), ' ');
  return t;
}

}  // namespace

// ---- Records.

std::string eop_record(double epoch, double x, double y, double sx, double sy, int i) {
  const double s = std::sin(i * 0.1), c = std::cos(i * 0.1);
  // This blank is column 1, so the epoch starts in column 2.
  std::string r = " ";
  r += fixed(12, 6, epoch);                                   // 1 epoch, 2-13
  r += fixed(9, 6, x);                                        // 2 x, 14-22
  r += fixed(9, 6, y);                                        // 3 y, 23-31
  r += fixed(11, 7, 0.1234567 - 0.01 * s);                    // 4, 32-42
  r += fixed(9, 3, -0.125 * c) + fixed(9, 3, 0.25 * s);       // 5-6, 43-60
  r += fixed(9, 6, sx);                                       // 7 sx, 61-69
  r += fixed(9, 6, sy);                                       // 8 sy, 70-78
  r += fixed(10, 7, 0.0012345);                               // 9, 79-88
  r += fixed(8, 3, 12.5 * s) + fixed(8, 3, -3.25 * c);        // 10-11, 89-104
  r += fixed(8, 2, 1.25);                                     // 12, 105-112
  for (int k = 0; k < 4; ++k) r += fixed(7, 4, 0.0125 * k);   // 13-16, 113-140
  r += integer(7, i);                                         // 17, 141-147
  // The remainder keeps the text to at most 6 characters for i >= 0, so text() does not cut the
  // number.
  r += text(7, "C04 " + std::to_string(i % 100));             // 18, 148-154
  r += fixed(6, 2, 0.5);                                      // 19, 155-160
  r += fixed(10, 6, s) + fixed(10, 6, c);                     // 20-21, 161-180
  r += fixed(11, 7, -0.0001234);                              // 22, 181-191
  r += text(3, "abc") + text(3, "x1 ");                       // 23-24, 192-197
  r += fixed(10, 6, 2.0 * s) + fixed(10, 6, 2.0 * c);         // 25-26, 198-217
  r += fixed(11, 7, 0.25);                                    // 27, 218-228
  r += text(3, "P  ") + text(3, " Q");                        // 28-29, 229-234
  r += text(33, "combined series, rapid values") + text(33, "note " + std::to_string(i));  // 30-31
  // Each field has checked its own width already; this catches a field added, dropped or given
  // another width in the list above.
  if (r.size() != 300) throw std::logic_error("EOP record of " + std::to_string(r.size()) + " columns");
  return r;
}

std::string extracted_record(int n, double t, double x, double sx, double y, double sy) {
  return " " + integer(4, n) + fixed(16, 6, t) + fixed(10, 6, x) + fixed(10, 6, sx) + fixed(10, 6, y) +
         fixed(10, 6, sy);
}

std::string dated_record(int n, int year, int month, int day, double ty, double x, double y, double sx,
                         double sy) {
  return " " + integer(5, n) + integer(5, year) + integer(5, month) + integer(5, day) + fixed(10, 6, ty) +
         fixed(11, 6, x) + fixed(11, 6, y) + fixed(11, 6, sx) + fixed(11, 6, sy);
}

std::string interpolated_record(int n, int year, int month, int day, double tg, double x, double y) {
  return " " + integer(5, n) + integer(5, year) + integer(5, month) + integer(5, day) + fixed(12, 7, tg) +
         fixed(12, 6, x) + fixed(12, 6, y);
}

std::string nutation_record(int label, double tau, double u, double f4, double v, double f6) {
  return " " + integer(4, label) + fixed(15, 6, tau) + fixed(10, 3, u) + fixed(10, 3, f4) + fixed(10, 3, v) +
         fixed(10, 3, f6);
}

std::string earth_model_file(const std::string& title, const std::vector<ModelRow>& rows, int count, int record2,
                             const std::array<int, 7>& unused) {
  // A count of 0 or more is written as given, even if it differs from the number of rows that
  // follow.
  std::string t = title + "\n" + integer(10, record2) + "\n" +
                  integer(10, count < 0 ? static_cast<int>(rows.size()) : count);
  // These stay on the line of the row count, which so becomes 8 fields of 10 columns.
  for (int k : unused) t += integer(10, k);
  t += "\n";
  for (const ModelRow& r : rows)
    t += " " + fixed(10, 1, r.radius) + fixed(10, 2, r.rho) + fixed(10, 1, r.lambda) + fixed(10, 1, r.mu) +
         fixed(10, 1, r.g) + "\n";
  return t;
}

// ---- Series.

std::string eop_series(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    const double s = std::sin(i * 0.1), c = std::cos(i * 0.1);
    // The remainders step the uncertainties in their fifth decimal, which the six decimals of the
    // field still show: sx runs from 0.000150 to 0.000210.
    t += eop_record(44000.0 + i * 2.5, 0.1 + 0.05 * s, 0.3 + 0.05 * c, 0.000150 + 0.00001 * (i % 7),
                    0.000250 + 0.00001 * (i % 5), i) +
         "\n";
  }
  return t;
}

std::string extracted_series(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    const double s = std::sin(i * 0.01);
    // Times start at -97.3 and change sign between record 37 (-0.1) and record 38 (2.6), so longer
    // series hold both signs.
    t += extracted_record(i, i * 2.7 - 100.0, 0.1 + 0.05 * s, 0.00015, 0.3 - 0.05 * s, 0.00025) + "\n";
  }
  return t;
}

namespace {

// Record k of the generated dated series at time ty: a yearly circle on a trend.
std::string series_dated_record(int k, double ty) {
  // One full turn of the angle per year of ty.
  const double a = 2.0 * suite::PI * ty;
  // Only the year follows ty (3.51 gives 1982). Month and day cycle with k, and a day of at most
  // 28 exists in every month.
  return dated_record(k, 1979 + static_cast<int>(ty), 1 + k % 12, 1 + k % 28, ty, 10.0 * std::cos(a) + 0.5 * ty,
                      -30.0 + 10.0 * std::sin(a), 0.015 + 0.001 * (k % 3), 0.025 + 0.001 * (k % 4));
}

}  // namespace

std::string dated_series(int n) {
  std::string t;
  for (int k = 1; k <= n; ++k) {
    // The lead records end at 3.5 + 0.47 = 3.97 for k = 47. After them, dividing by NGRID + 1
    // keeps NGRID records strictly inside the span; record NSKIP + NGRID + 1 would fall on its
    // end.
    const double ty = k <= pole::NSKIP ? 3.5 + 0.01 * k
                                       : pole::GRID_FIRST_YEAR + (k - pole::NSKIP) * (pole::GRID_SPAN / (pole::NGRID + 1));
    t += series_dated_record(k, ty) + "\n";
  }
  return t;
}

std::string dated_segment(int n) {
  std::string t;
  for (int k = 1; k <= n; ++k) t += series_dated_record(k, 1.0 + 0.05 * k) + "\n";
  return t;
}

std::string interpolated_series(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    // The i - 0.5 puts each time in the middle of its grid step, so the first lies half a step
    // after the start of the span.
    const double tg = pole::GRID_FIRST_YEAR + (i - 0.5) * (pole::GRID_SPAN / pole::NGRID);
    // The angle turns once a year; a / 1.2 below turns once in 1.2 years, so the first pole value
    // mixes two periods.
    const double a = 2.0 * suite::PI * tg;
    t += interpolated_record(i, 1983 + static_cast<int>(tg - pole::GRID_FIRST_YEAR), 1 + i % 12, 1 + i % 28, tg,
                             10.0 * std::cos(a) + 3.0 * std::cos(a / 1.2), -30.0 + 10.0 * std::sin(a)) +
         "\n";
  }
  return t;
}

std::string nutation_series(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    const double s = std::sin(i * 0.02);
    // Times step by 5 days from -1995 and reach zero at record 400.
    t += nutation_record(i, i * 5.0 - 2000.0, 150.0 + s, 0.125, 29.0 - s, -0.25) + "\n";
  }
  return t;
}

std::string earth_model(int rows) {
  const double pi = suite::PI, G = suite::GCONST;
  std::vector<ModelRow> table;
  for (int i = 0; i < rows; ++i) {
    // The rows run from the centre to exactly 6371 km, which needs at least 2 rows: a single row
    // would divide zero by zero.
    const double r_km = 6371.0 * i / (rows - 1);
    // Gravity inside a uniform sphere, 4/3 pi G rho r, grows linearly from 0 at the centre. The
    // 5500 is the table's 5.5 g/cm^3 in kg/m^3, the 1000 turns km into m, and the 100 turns m/s^2
    // into cm/s^2.
    const double g = 4.0 / 3.0 * pi * G * 5500.0 * (r_km * 1000.0) * 100.0;
    table.push_back({r_km, 5.5, 146000.0, 1460.0, g});
  }
  return earth_model_file("Homogeneous sphere for the tables", table, rows);
}

// ---- The generated pole series of the chain.

double pole_x(double t_days) {
  const double pi = suite::PI;
  // The two amplitudes add up to 0.23, so x stays between -0.19 and 0.27 and fits its EOP field.
  return 0.04 + 0.15 * std::sin(2.0 * pi * t_days / 433.0) + 0.08 * std::cos(2.0 * pi * t_days / 365.25);
}

double pole_y(double t_days) {
  const double pi = suite::PI;
  // The same two periods as pole_x, a quarter turn apart; y stays between 0.12 and 0.54.
  return 0.33 + 0.14 * std::cos(2.0 * pi * t_days / 433.0) - 0.07 * std::sin(2.0 * pi * t_days / 365.25);
}

std::vector<double> eop_days() {
  std::vector<double> t;
  for (int k = 0; k < pole::NSKIP; ++k) t.push_back(30.0 * k);
  // The integer division makes the spacing uneven, in steps of 2 or 3 whole days, and every fifth
  // record is shifted by a quarter day. That shift is smaller than a step, so the days still rise:
  // 1461.75, 1463.5, 1466.5.
  for (int i = 0; i < pole::NGRID; ++i) t.push_back(1461.5 + (i * 30) / 11 + (i % 5 == 0 ? 0.25 : 0.0));
  while (static_cast<int>(t.size()) < pole::EOP_RECORDS) t.push_back(t.back() + 7.0);
  return t;
}

std::string generated_eops() {
  std::string text;
  int i = 0;
  for (double t : eop_days())
    text += eop_record(suite::ORIGIN_EPOCH + t, pole_x(t), pole_y(t), 0.0003, 0.0004, ++i) + "\n";
  return text;
}

std::string dated_file(const std::vector<double>& times, const std::function<double(double)>& fx,
                       const std::function<double(double)>& fy) {
  std::string text;
  // Lead records with constant values; the last of 47 is at 3.76 years.
  for (int k = 1; k <= pole::NSKIP; ++k) text += dated_record(k, 1980, 1, 1, 0.08 * k, 1.0, -2.0, 0.03, 0.04) + "\n";
  int n = pole::NSKIP;
  for (double t : times) {
    // Numbering goes on from the lead records, so the first given time becomes record NSKIP + 1.
    // The calendar date is the same for all of them; only the time field varies.
    ++n;
    text += dated_record(n, 1990, 6, 15, t, fx(t), fy(t), 0.03, 0.04) + "\n";
  }
  return text;
}

std::vector<double> data_years() {
  const std::vector<double> days = eop_days();
  std::vector<double> years;
  // Skips the lead days and the tail, so that element 0 belongs to EOP record NSKIP + 1.
  for (int i = pole::NSKIP; i < pole::NSKIP + pole::NGRID; ++i) years.push_back(days[i] / suite::YEAR_LENGTH);
  return years;
}

}  // namespace testing_support
