/*
 * Builds pole series inputs as text, with nothing random, so that repeated calls agree. eop_days
 * sets the time of each record; generated_eops evaluates the pole at those times and formats it
 * with eop_record. data_years turns the middle part of the same days into years, to be passed to
 * dated_file.
 */
#include "pole_test_data.hpp"

#include <cmath>
#include <cstdio>

#include "constants.hpp"
#include "pole_series.hpp"

namespace pole_test {

std::string eop_record(double epoch, double x, double y, double sx, double sy) {
  char line[400];
  // The widths put x in columns 14-22, y in 23-31, sx in 61-69 and sy in 70-78; a value wider than
  // its field would shift all that follow.
  std::snprintf(line, sizeof line,
                " %12.6f%9.6f%9.6f%11.7f%9.3f%9.3f%9.6f%9.6f%10.7f%8.3f%8.3f%8.2f%7.4f%7.4f%7.4f%7.4f"
                "%7d%7s%6.2f%10.6f%10.6f%11.7f%3s%3s%10.6f%10.6f%11.7f%3s%3s%33s%33s",
                epoch, x, y, 0.1234567, -0.123, 0.456, sx, sy, 0.0001234, 1.5, -2.25, 10.5, 0.0123,
                -0.0456, 0.1, 0.2, 42, "IERS C", 1.25, 0.001, -0.002, 0.0000321, "AbC", " x1", 0.5,
                -0.5, 0.25, "Z9z", "q q", "final values, combined series", "Rapid-Service/2009a");
  return line;
}

double pole_x(double t_days) {
  const double pi = suite::PI;
  return 0.04 + 0.15 * std::sin(2.0 * pi * t_days / 433.0) + 0.08 * std::cos(2.0 * pi * t_days / 365.25);
}

double pole_y(double t_days) {
  const double pi = suite::PI;
  return 0.33 + 0.14 * std::cos(2.0 * pi * t_days / 433.0) - 0.07 * std::sin(2.0 * pi * t_days / 365.25);
}

std::vector<double> eop_days() {
  std::vector<double> t;
  // The last of these is 30 * 46 = 1380 days, about 3.78 years, still below 4.0.
  for (int k = 0; k < pole::NSKIP; ++k) t.push_back(30.0 * k);
  // Integer division makes steps of 2 or 3 days, and every fifth time is 0.25 later: 1461.75,
  // 1463.5, 1466.5. The last, 11039.5 days, is about 30.224 years, inside the closing pad.
  for (int i = 0; i < pole::NGRID; ++i) t.push_back(1461.5 + (i * 30) / 11 + (i % 5 == 0 ? 0.25 : 0.0));
  while (static_cast<int>(t.size()) < pole::EOP_RECORDS) t.push_back(t.back() + 7.0);
  return t;
}

std::string generated_eops() {
  std::string text;
  for (double t : eop_days())
    text += eop_record(suite::ORIGIN_EPOCH + t, pole_x(t), pole_y(t), 0.0003, 0.0004) + "\n";
  return text;
}

std::string dated_record(int n, int year, int month, int day, double ty, double x, double y,
                         double sx, double sy) {
  char line[120];
  std::snprintf(line, sizeof line, " %5d%5d%5d%5d%10.6f%11.6f%11.6f%11.6f%11.6f", n, year, month,
                day, ty, x, y, sx, sy);
  return line;
}

std::string dated_file(const std::vector<double>& times, const std::function<double(double)>& fx,
                       const std::function<double(double)>& fy) {
  std::string text;
  for (int k = 1; k <= pole::NSKIP; ++k)
    text += dated_record(k, 1980, 1, 1, 0.08 * k, 1.0, -2.0, 0.03, 0.04) + "\n";
  // Numbering runs on from the leading records, so the first given time becomes record 48.
  int n = pole::NSKIP;
  for (double t : times) {
    ++n;
    text += dated_record(n, 1990, 6, 15, t, fx(t), fy(t), 0.03, 0.04) + "\n";
  }
  return text;
}

std::vector<double> data_years() {
  const std::vector<double> days = eop_days();
  std::vector<double> years;
  for (int i = pole::NSKIP; i < pole::NSKIP + pole::NGRID; ++i) years.push_back(days[i] / suite::YEAR_LENGTH);
  return years;
}

}  // namespace pole_test
