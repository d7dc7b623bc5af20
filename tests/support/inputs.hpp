// The generators of valid input files for the tests and benchmarks: one writer of a
// record for each file layout of the suite, and the generated series built of them.
//
// Every field is written right-justified in exactly its width; a value that does not
// fit its field throws std::logic_error, so a generator never writes a record that
// the layout does not describe.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// ---- Records, each without its line end.

// An EOP record of 300 columns: the epoch, x, y and their uncertainties in fields 1,
// 2, 3, 7 and 8, the other fields (read by no program, but they must hold numbers or
// blanks) filled with plausible numbers and text that vary with i.
std::string eop_record(double epoch, double x, double y, double sx, double sy, int i = 1);
// An extracted pole record (oskarn.dat): n, t in days, x, its uncertainty, y, its
// uncertainty.
std::string extracted_record(int n, double t, double x, double sx, double y, double sy);
// A dated pole record (ppy2009a.dat): n, date, time in years, 100 x, -100 y and the
// two uncertainties.
std::string dated_record(int n, int year, int month, int day, double ty, double x, double y, double sx,
                         double sy);
// An interpolated pole record (veltrop.dat): n, date, grid time in years, the two
// pole values.
std::string interpolated_record(int n, int year, int month, int day, double tg, double x, double y);
// A nutation series record (nut.dat, zumfel.dat): label, time in days, four data
// columns.
std::string nutation_record(int label, double tau, double u, double f4, double v, double f6);

// An Earth model file: the title line as given, record 2 holding record2, record 3 the
// row count (count, or the number of rows when count < 0) and the seven integers of
// unused, then one record per row: radius km, density g/cm^3, lambda and mu kbar,
// gravity cm/s^2.
struct ModelRow {
  double radius, rho, lambda, mu, g;
};
std::string earth_model_file(const std::string& title, const std::vector<ModelRow>& rows, int count = -1,
                             int record2 = 1, const std::array<int, 7>& unused = {});

// ---- Series, each record ended by a line feed.

// n EOP records, record i at epoch 44000 + 2.5 i with smoothly varying pole values.
std::string eop_series(int n);
// The extracted pole file, n records.
std::string extracted_series(int n);
// The dated pole file: n records whose times from record 48 on lie strictly between
// 4.0 and 30.25 years, the first 47 before 4.0.
std::string dated_series(int n);
// A short dated pole file for quaskel: n records 0.05 years apart from 1.05.
std::string dated_segment(int n);
// The interpolated pole file, n records at the grid times of veltrop.
std::string interpolated_series(int n);
// The nutation series, n records.
std::string nutation_series(int n);
// A homogeneous sphere of `rows` rows up to 6371 km, with a short title.
std::string earth_model(int rows);

// ---- The generated pole series of the chain tests and the benchmark.

// The pole of the generated series at t days from the origin epoch.
double pole_x(double t_days);
double pole_y(double t_days);

// The days from the origin epoch of the 4443 generated EOP records: 47 before 4.0
// years, 3513 unevenly spaced strictly between 4.0 and 30.25 years, the rest after.
std::vector<double> eop_days();

// A whole generated 2009a.eops of 4443 records.
std::string generated_eops();

// A dated pole file of 3560 records: 47 at times before 4.0 years, then the 3513 given
// times (years) with the values fx(t) and fy(t).
std::string dated_file(const std::vector<double>& times, const std::function<double(double)>& fx,
                       const std::function<double(double)>& fy);

// The 3513 data times in years of the generated series (records 48 .. 3560).
std::vector<double> data_years();

}  // namespace testing_support
