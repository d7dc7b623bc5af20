// c04eops: makes the EOP input series 2009a.eops and the nutation series nut.dat of
// the suite from a daily C04 series of Earth orientation parameters.
#pragma once

#include <string>
#include <vector>

#include "c04.hpp"
#include "record.hpp"

// The record format of the EOP input series and that of the nutation series.
const rec::Format& eops_format();
const rec::Format& nut_format();

// write_eops: given the series and an unconnected unit table, writes the 4443 records
// of the days that eops_days() names to the file eops (unit 2): field 1 MJD + 0.5, x, y,
// UT1-UTC, dX and dY in milliarcseconds, the uncertainties of x and y, of UT1-UTC and
// of dX and dY (mas), zeros in the fields without a counterpart, the MJD in the
// integer field, LOD and its uncertainty (s) in the two F11.7 fields, short labels
// and the C04 date in the text fields.
//
// Watch for: a needed day missing from the series throws rec::Failure before the file
// is created.
void write_eops(const std::vector<C04Day>& days, const std::string& eops, rec::Units& units);

// write_nut: writes the 3343 nutation records to the file nut (unit 3): label 1 ..
// 3343, tau = (MJD + 0.5) - 44089.99375 days, dX, its uncertainty, dY, its
// uncertainty, all in milliarcseconds. The days are nut_days() from the first day on
// or after the origin epoch whose offsets are not both zero (the C04 series holds
// zeros before 1984) to the last day of the series.
//
// Watch for: too short a span or a missing day throws rec::Failure before the file is
// created.
void write_nut(const std::vector<C04Day>& days, const std::string& nut, rec::Units& units);

// c04eops: the tool's run: reads the C04 file, writes both series, closes them.
void c04eops(const std::string& c04, const std::string& eops, const std::string& nut,
             rec::Units& units);
