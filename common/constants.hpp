// The constants of the suite that more than one program, tool or test uses.
//
// Each is written here once; the values are those of the published series and of the
// programs' results, so changing one changes output files in their last digits.
#pragma once

namespace suite {

// The origin epoch, in days on the time scale of the EOP input series (Julian date
// minus JULIAN_OFFSET): times in the extracted pole file count days from it, those of
// the dated and interpolated pole files years, and the nutation series' tau days.
inline constexpr double ORIGIN_EPOCH = 44089.99375;

// The year length in days, by which days are turned into years and back.
inline constexpr double YEAR_LENGTH = 365.25636;

// A time on the scale of the EOP input series plus this offset, cut toward zero, is the
// Julian day number of its calendar date.
inline constexpr double JULIAN_OFFSET = 2400000.0;

// The tropical year in days (the period of the seasons, which drive the annual wobble of
// the pole): polespec fits the annual wobble at this period.
inline constexpr double TROPICAL_YEAR = 365.242190;

// Two values of pi are in use, and which one a computation takes is part of its
// result in the last bits:
// - PI, the double nearest to pi: gannix (its phases), quaskel (the normal equations
//   and the reconstruction), brindor (its run constant) and every test reference of
//   those;
// - PI_SHORT, pi to fifteen significant digits (some 3.1e-15 below PI): the FFT
//   routines fft2n and fftn, and the nutation model that zumfel removes.
inline constexpr double PI = 3.141592653589793;
inline constexpr double PI_SHORT = 3.14159265358979;

// The gravitational constant (SI units) and the rotation rate of the Earth (rad/s) of
// the Earth model: brindor integrates with them, lovenum forms the weight of a surface
// load with GCONST, and the tests' closed forms take both.
inline constexpr double GCONST = 6.67428e-11;
inline constexpr double OMEGA = 7.292115e-05;

// Published constants of the Earth (IERS Conventions 2010, Table 1.1; the dynamical
// flattening of the IAU 2006 precession), which the Chandler period of an Earth model
// takes beside the model's own moments and Love number k2.
inline constexpr double J2 = 1.0826359e-3;               // dynamical form factor
inline constexpr double GM = 3.986004418e14;             // m^3 s^-2, geocentric
inline constexpr double EQUATORIAL_RADIUS = 6378136.6;   // m
inline constexpr double DYNAMICAL_FLATTENING = 0.003273795;  // H = (C - A) / C

}  // namespace suite
