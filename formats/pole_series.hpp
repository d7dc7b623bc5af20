// The pole series files that pass between the programs of the polar motion chain, and
// the constants of the chain. Each file has one record format, for writing and reading
// alike; the columns below count the blank first column.
//
//   2009a.eops    EOP input series (from outside the suite), read by oskarn
//   oskarn.dat    extracted pole file, written by oskarn, read by marlune
//   ppy2009a.dat  dated pole file, written by marlune, read by veltrop and quaskel
//   veltrop.dat   interpolated pole file, written by veltrop, read by gannix
//   gannix.dat    spectrum file, written by gannix
//
// Times count from the origin epoch suite::ORIGIN_EPOCH in days or in years of
// suite::YEAR_LENGTH days (constants.hpp).
#pragma once

#include "constants.hpp"
#include "field.hpp"
#include "record.hpp"

namespace pole {

inline constexpr const char* EOP_FILE = "2009a.eops";
inline constexpr const char* EXTRACTED_FILE = "oskarn.dat";
inline constexpr const char* DATED_FILE = "ppy2009a.dat";
inline constexpr const char* INTERPOLATED_FILE = "veltrop.dat";
inline constexpr const char* SPECTRUM_FILE = "gannix.dat";

// EOP input series, 31 fields: 1 epoch in days (2-13), 2 x (14-22), 3 y (23-31),
// 4-6 not used (32-60), 7 uncertainty of x (61-69), 8 uncertainty of y (70-78), 9-31
// not used (79-300; field 17 is I7, fields 18, 23, 24, 28-31 text). Every numeric field
// must hold a number or blanks, also those that are not used.
inline const rec::Format EOP_FORMAT(
    "(1X,F12.6,2F9.6,F11.7,2F9.3,2F9.6,F10.7,2F8.3,F8.2,4F7.4,I7,A7,F6.2,2F10.6,F11.7,"
    "2A3,2F10.6,F11.7,2A3,2A33)");
// Its fields; those that oskarn does not use are named by their number.
inline constexpr formats::Field EOP_FIELDS[] = {
    formats::real_field("epoch", "d", "epoch (Modified Julian Date)"),
    formats::real_field("x", "arcsec", "pole x"),
    formats::real_field("y", "arcsec", "pole y"),
    {"field4", 'f', 0, "", "not used by oskarn"},
    {"field5", 'f', 0, "", "not used by oskarn"},
    {"field6", 'f', 0, "", "not used by oskarn"},
    formats::real_field("sigma_x", "arcsec", "uncertainty of x"),
    formats::real_field("sigma_y", "arcsec", "uncertainty of y"),
    {"field9", 'f', 0, "", "not used by oskarn"},
    {"field10", 'f', 0, "", "not used by oskarn"},
    {"field11", 'f', 0, "", "not used by oskarn"},
    {"field12", 'f', 0, "", "not used by oskarn"},
    {"field13", 'f', 0, "", "not used by oskarn"},
    {"field14", 'f', 0, "", "not used by oskarn"},
    {"field15", 'f', 0, "", "not used by oskarn"},
    {"field16", 'f', 0, "", "not used by oskarn"},
    {"field17", 'i', 0, "", "not used by oskarn"},
    {"field18", 's', 7, "", "not used by oskarn"},
    {"field19", 'f', 0, "", "not used by oskarn"},
    {"field20", 'f', 0, "", "not used by oskarn"},
    {"field21", 'f', 0, "", "not used by oskarn"},
    {"field22", 'f', 0, "", "not used by oskarn"},
    {"field23", 's', 3, "", "not used by oskarn"},
    {"field24", 's', 3, "", "not used by oskarn"},
    {"field25", 'f', 0, "", "not used by oskarn"},
    {"field26", 'f', 0, "", "not used by oskarn"},
    {"field27", 'f', 0, "", "not used by oskarn"},
    {"field28", 's', 3, "", "not used by oskarn"},
    {"field29", 's', 3, "", "not used by oskarn"},
    {"field30", 's', 33, "", "not used by oskarn"},
    {"field31", 's', 33, "", "not used by oskarn"},
};

// Extracted pole file, 61 columns: record number from 1 (2-5), t = epoch minus the
// origin epoch in days (6-21), x (22-31), uncertainty of x (32-41), y (42-51),
// uncertainty of y (52-61).
inline const rec::Format EXTRACTED_FORMAT("(1X,I4,F16.6,4F10.6)");
inline constexpr formats::Field EXTRACTED_FIELDS[] = {
    formats::int_field("n", "", "record number from 1"),
    formats::real_field("t", "d", "epoch minus the origin epoch 44089.99375"),
    formats::real_field("x", "arcsec", "pole x"),
    formats::real_field("sigma_x", "arcsec", "uncertainty of x"),
    formats::real_field("y", "arcsec", "pole y"),
    formats::real_field("sigma_y", "arcsec", "uncertainty of y"),
};

// Dated pole file, 75 columns: record number copied from the extracted pole file
// (2-6), year (7-11), month (12-16), day (17-21), time in years from the origin epoch
// (22-31), 100 x (32-42), -100 y (43-53), 100 times the uncertainty of x (54-64) and
// of y (65-75). Columns 32-53 are one Complex pole value, real part first.
inline const rec::Format DATED_FORMAT("(1X,4I5,F10.6,4F11.6)");
inline constexpr formats::Field DATED_FIELDS[] = {
    formats::int_field("n", "", "record number copied from oskarn.dat"),
    formats::int_field("year", "", "calendar year"),
    formats::int_field("month", "", "month"),
    formats::int_field("day", "", "day of the month"),
    formats::real_field("t", "yr", "time from the origin epoch in years of 365.25636 days"),
    formats::real_field("x", "0.01 arcsec", "100 x"),
    formats::real_field("y", "0.01 arcsec", "-100 y"),
    formats::real_field("sigma_x", "0.01 arcsec", "100 times the uncertainty of x"),
    formats::real_field("sigma_y", "0.01 arcsec", "100 times the uncertainty of y"),
};

// Interpolated pole file, 57 columns: grid point number from 1 (2-6), year (7-11),
// month (12-16), day (17-21), grid time in years from the origin epoch (22-33), the
// spline of 100 x (34-45) and of -100 y (46-57) at that time; columns 34-57 are one
// Complex value, real part first.
inline const rec::Format INTERPOLATED_FORMAT("(1X,4I5,F12.7,2F12.6)");
inline constexpr formats::Field INTERPOLATED_FIELDS[] = {
    formats::int_field("n", "", "grid point number from 1"),
    formats::int_field("year", "", "calendar year"),
    formats::int_field("month", "", "month"),
    formats::int_field("day", "", "day of the month"),
    formats::real_field("t", "yr", "grid time from the origin epoch in years"),
    formats::real_field("x", "0.01 arcsec", "spline of 100 x"),
    formats::real_field("y", "0.01 arcsec", "spline of -100 y"),
};

// Spectrum file, 42 columns: frequency in cycles per year (2-16), power spectral
// density (17-42).
inline const rec::Format SPECTRUM_FORMAT("(1X,D15.5,D26.15)");
inline constexpr formats::Field SPECTRUM_FIELDS[] = {
    formats::real_field("frequency", "1/yr", "frequency in cycles per year (prograde positive)"),
    formats::real_field("power", "(0.01 arcsec)^2 yr", "power spectral density of x - i y"),
};

// Record counts of the chain: oskarn reads and writes 4443 records; marlune reads the
// first 3560 of oskarn.dat and writes 3560; veltrop reads those 3560, discards the first
// 47 and writes 3513 grid points, which gannix reads.
inline constexpr int EOP_RECORDS = 4443;
inline constexpr int DATED_RECORDS = 3560;
inline constexpr int NSKIP = 47;
inline constexpr int NGRID = 3513;

// The span of the interpolated grid, in years from the origin epoch: veltrop pads the
// spline with knots at its two ends and lays NGRID points of step GRID_SPAN / NGRID
// over it; the records that it resamples lie strictly between the two ends. The
// difference 30.25 - 4.0 is exact in double precision.
inline constexpr double GRID_FIRST_YEAR = 4.0;
inline constexpr double GRID_LAST_YEAR = 30.25;
inline constexpr double GRID_SPAN = GRID_LAST_YEAR - GRID_FIRST_YEAR;

}  // namespace pole
