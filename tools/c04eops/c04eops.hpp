// c04eops: makes the EOP input series 2009a.eops and the nutation series nut.dat of
// the suite from a daily C04 series of Earth orientation parameters.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "c04.hpp"
#include "record.hpp"

// The records are written in the layouts of the programs that read them:
// pole::EOP_FORMAT (pole_series.hpp) and nutation::SERIES_FORMAT (nutation_series.hpp).

// The tool's usage text: the call, what it makes, and the span of days that the
// chain's fixed record counts ask for, in dates.
std::string c04eops_usage();

// eops_records: the days of the 4443 records of the EOP series, those that
// eops_days() names, in record order. nut_records: the days of the 3343 nutation
// records, nut_days() from the first day on or after the origin epoch whose offsets
// are not both zero (the C04 series holds zeros before 1984) to the last day of the
// series. The pointers point into days.
//
// Watch for: a needed day that the series lacks throws rec::Failure: a day before its
// first or after its last line with the span needed in dates, a day inside it as a gap
// between two named lines.
std::vector<const C04Day*> eops_records(const std::vector<C04Day>& days);
std::vector<const C04Day*> nut_records(const std::vector<C04Day>& days);

// write_eops: writes the EOP records of the chosen days to a unit opened UNKNOWN:
// field 1 MJD + 0.5, x, y, UT1-UTC, dX and dY in milliarcseconds, the uncertainties of
// x and y, of UT1-UTC and of dX and dY (mas), zeros in the fields without a
// counterpart, the MJD in the integer field, LOD and its uncertainty (s) in the two
// F11.7 fields, short labels and the C04 date in the text fields.
void write_eops(const std::vector<const C04Day*>& chosen, rec::Units& units, int unit);

// write_nut: writes the nutation records of the chosen days to a unit opened UNKNOWN:
// label 1 .. 3343, tau = (MJD + 0.5) - 44089.99375 days, dX, its uncertainty, dY, its
// uncertainty, all in milliarcseconds.
void write_nut(const std::vector<const C04Day*>& chosen, rec::Units& units, int unit);

// c04eops: the tool's run in folder dir, the working folder of the unit table units
// (relative names are taken from there; an empty dir is the current folder, and
// reports show the names as given): reads
// the C04 file, writes both series, and prints one line per output on out (records
// written, first and last dates, the step of the nutation series).
//
// Watch for: nothing existing is changed unless both series are complete. The outputs
// go through one rec::OutputSet (replacement.hpp): before anything is read, an output
// that is the input or the other output (the same name, another path, a hard or a
// symbolic link), a folder, a FIFO, a socket or the file of a standard stream is
// refused, and the temporary files are made in the targets' folders; both are moved
// into place only after both are written and flushed to disk; any failure removes the
// temporary files and leaves every existing file as it was; so does an interrupt, a
// termination, a hang-up or the file size limit, whose signal removes the temporary
// files before it ends the process (signals that the caller ignores stay ignored). A
// symbolic link as output is written through: the file it points at is replaced; a
// device is written to, never replaced. Failures throw rec::Failure. The series are
// written through units 2 and 3, which are closed at the end.
void c04eops(rec::Units& units, const std::filesystem::path& dir, const std::string& c04,
             const std::string& eops, const std::string& nut, std::ostream& out);
