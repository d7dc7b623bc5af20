// Generated pole series inputs for the tests and the benchmark of the chain.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pole_test {

// One EOP record of 300 columns: the epoch, x, y and their uncertainties in their
// fields, the unused fields filled with plausible numbers and text with letters.
std::string eop_record(double epoch, double x, double y, double sx, double sy);

// The pole of the generated series at t days from the origin epoch.
double pole_x(double t_days);
double pole_y(double t_days);

// The days from the origin epoch of the 4443 generated EOP records: 47 before 4.0
// years, 3513 unevenly spaced strictly between 4.0 and 30.25 years, the rest after.
std::vector<double> eop_days();

// A whole generated 2009a.eops of 4443 records.
std::string generated_eops();

// One record of the dated pole file.
std::string dated_record(int n, int year, int month, int day, double ty, double x, double y,
                         double sx, double sy);

// A dated pole file of 3560 records: 47 at times before 4.0 years, then the 3513 given
// times (years) with the values fx(t) and fy(t).
std::string dated_file(const std::vector<double>& times, const std::function<double(double)>& fx,
                       const std::function<double(double)>& fy);

// The 3513 data times in years of the generated series (records 48 .. 3560).
std::vector<double> data_years();

}  // namespace pole_test
