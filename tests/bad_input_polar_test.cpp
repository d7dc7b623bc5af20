// Bad input to the pole series programs oskarn, marlune and veltrop (the tables and
// their runner are described in bad_input.hpp), and values too wide for their fields
// carried down the chain: written as asterisks, refused by the next reader.
#include <gtest/gtest.h>

#include "bad_input.hpp"
#include "marlune.hpp"
#include "oskarn.hpp"
#include "quaskel.hpp"
#include "veltrop.hpp"

namespace bad_input {
namespace {

namespace ts = testing_support;
// The C library's wording for ENOSPC. The full-disk rows expect it right after the file and unit
// in the report, so they depend on the library using exactly these words.
const std::string kFull = "No space left on device";

// ---- oskarn: 2009a.eops (4443 records read) to oskarn.dat, record by record.

Program oskarn() {
  // The setup writes a valid input of 4443 records, the number the program reads. A row's edit
  // then spoils one thing in it, so the outcome can be put down to that edit alone.
  return {"oskarn", run_oskarn, [](const fs::path& d) { ts::write_file(d / "2009a.eops", eop_series(4443)); }, "",
          {"oskarn.dat"}};
}

// Output grows while input is read, so a fault in record n must leave the n - 1 records before it:
// a bad x in record 17 leaves 16, and an input cut to 4000 records leaves 4000. Numeric fields are
// converted whether or not their values are used, so a letter in unused field 4 stops the run just
// as one in x does.
TEST(BadInput, Oskarn) {
  // Untouched and empty are different outcomes. A missing input is met before unit 2 is opened, so
  // an earlier oskarn.dat must survive; a fault in record 1 comes after the opening, which has
  // already emptied the file.
  const std::vector<Row> rows = {
      {"missing input", [](const fs::path& d) { fs::remove(d / "2009a.eops"); }, {}, 2,
       {"file 2009a.eops not found (unit 1)"}, {untouched("oskarn.dat")}},
      {"empty input", [](const fs::path& d) { ts::write_file(d / "2009a.eops", ""); }, {}, 2,
       {"end of file reading record 1 of 2009a.eops (unit 1)"}, {empty("oskarn.dat")}},
      {"short input", [](const fs::path& d) { keep_records(d / "2009a.eops", 4000); }, {}, 2,
       {"end of file reading record 4001 of 2009a.eops (unit 1)"}, {prefix("oskarn.dat", 4000)}},
      {"a header line before the records",
       [](const fs::path& d) {
         // MJD stands in columns 3-5 of the header, inside the first real field, columns 2-13. The
         // report quotes it without the blanks around it.
         auto l = lines_of(d / "2009a.eops");
         l.insert(l.begin(), "  MJD         x        y      UT1-UTC");
         // Dropping the last record keeps the count at 4443, so the header is the only thing wrong
         // with the file.
         l.pop_back();
         write_lines(d / "2009a.eops", l);
       },
       {}, 2, {"bad real value \"MJD\" in columns 2-13 of record 1 of 2009a.eops (unit 1)"}, {empty("oskarn.dat")}},
      {"two points in x (used F)", [](const fs::path& d) { set_columns(d / "2009a.eops", 17, 14, " 0.1.2345"); },
       {}, 2, {"bad real value \"0.1.2345\" in columns 14-22 of record 17 of 2009a.eops (unit 1)"},
       {prefix("oskarn.dat", 16)}},
      {"letter in an uncertainty (used F)", [](const fs::path& d) { set_columns(d / "2009a.eops", 18, 70, " 0.0OO25O"); },
       {}, 2, {"bad real value \"0.0OO25O\" in columns 70-78 of record 18 of 2009a.eops"},
       {prefix("oskarn.dat", 17)}},
      {"letter in field 4 (unused F)", [](const fs::path& d) { set_columns(d / "2009a.eops", 19, 32, "  0.12x4567"); },
       {}, 2, {"bad real value \"0.12x4567\" in columns 32-42 of record 19 of 2009a.eops"},
       {prefix("oskarn.dat", 18)}},
      {"exponent letter alone in field 27 (unused F)",
       [](const fs::path& d) { set_columns(d / "2009a.eops", 20, 218, "  0.2500E  "); }, {}, 2,
       {"bad real value \"0.2500E\" in columns 218-228 of record 20 of 2009a.eops"}, {prefix("oskarn.dat", 19)}},
      {"fraction in field 17 (unused I)", [](const fs::path& d) { set_columns(d / "2009a.eops", 100, 141, "   12.5"); },
       {}, 2, {"bad integer value \"12.5\" in columns 141-147 of record 100 of 2009a.eops"},
       {prefix("oskarn.dat", 99)}},
      {"text fields with any characters (A)",
       [](const fs::path& d) {
         // Column 148 comes directly after the integer field in columns 141-147, where 12.5 is
         // refused. Text fields are taken without conversion, so a string that would be a bad real
         // passes here.
         set_columns(d / "2009a.eops", 5, 148, "1.2.3x!");
         set_columns(d / "2009a.eops", 5, 192, kMicro + "?");
         // These bytes are not valid UTF-8 and include a control character, which a text field
         // must accept as well. The blank after \x01 is needed: a hex escape takes in all the hex
         // digits that follow it, so 12 written directly behind would become part of the escape.
         set_columns(d / "2009a.eops", 5, 235, "\xff\xfe" + kUnicodeMinus + "\x01 12,5 ");
       },
       {}, 0, {}, {whole("oskarn.dat")}},
      {"records cut after column 78", [](const fs::path& d) { cut_records(d / "2009a.eops", 78); }, {}, 0, {},
       {whole("oskarn.dat")}},
      {"last record cut and without its line feed",
       [](const fs::path& d) {
         // A record is 300 characters and a line feed. Taking off 1 + (300 - 78) = 223 bytes ends
         // the last record at column 78, where the last used field (70-78) ends. The output must
         // still be whole, so neither the columns cut off nor the final line feed may be required.
         std::string t = ts::read_file(d / "2009a.eops");
         ts::write_file(d / "2009a.eops", t.substr(0, t.size() - 1 - (300 - 78)));
       },
       {}, 0, {}, {whole("oskarn.dat")}},
      {"lines longer than the format", [](const fs::path& d) { lengthen_records(d / "2009a.eops", " 1.0 2.0 3.0 xyz"); },
       {}, 0, {}, {whole("oskarn.dat")}},
      {"garbage after the 4443rd record", [](const fs::path& d) { append_records(d / "2009a.eops", {kBinary}); }, {},
       0, {}, {whole("oskarn.dat")}},
      {"Windows line ends", [](const fs::path& d) { to_crlf(d / "2009a.eops"); }, {}, 0, {}, {whole("oskarn.dat")}},
      {"binary garbage as a record", [](const fs::path& d) { replace_record(d / "2009a.eops", 50, kBinary); }, {}, 2,
       {"bad real value \"\\x8B\\x08\\x00\\xC3\\xA9\\x00\\xFF\\xFE\\x7F\\x01\\x02\\x03\" in columns 2-13 of record 50"},
       {prefix("oskarn.dat", 49)}},
      {"a binary file as the input",
       [](const fs::path& d) { ts::write_file(d / "2009a.eops", kBinary + kBinary + kBinary); }, {}, 2,
       {"in columns 2-13 of record 1 of 2009a.eops"}, {empty("oskarn.dat")}},
      {"Unicode minus sign in y", [](const fs::path& d) { set_columns(d / "2009a.eops", 8, 23, kUnicodeMinus + "0.1234"); },
       {}, 2, {"bad real value \"\\xE2\\x88\\x920.1234\" in columns 23-31 of record 8"}, {prefix("oskarn.dat", 7)}},
      {"a folder in place of the output", [](const fs::path& d) { folder_in_place(d / "oskarn.dat"); }, {}, 2,
       {"cannot open oskarn.dat (unit 2): it is a folder, not a file"}, {folder("oskarn.dat")}},
      {"full disk", [](const fs::path& d) { link_to_full_disk(d / "oskarn.dat"); }, {}, 2,
       {"cannot write record", "of oskarn.dat (unit 2): " + kFull}, {}},
  };
  check_rows(oskarn(), rows);
}

// ---- marlune: oskarn.dat (first 3560 of 4443 records) to ppy2009a.dat, record by
// record. Every field of the records it reads is used; the records after the 3560th
// are never read.

Program marlune() {
  // More records are set up than the 3560 that marlune reads, so that a row can spoil the surplus
  // and still expect the whole output.
  return {"marlune", run_marlune, [](const fs::path& d) { ts::write_file(d / "oskarn.dat", extracted_series(4443)); },
          "", {"ppy2009a.dat"}};
}

// As with oskarn, a fault in record n leaves n - 1 records written. The short input stops at 3559
// records, one below the number needed, which pins the reading count exactly: the report must name
// record 3560.
TEST(BadInput, Marlune) {
  // The time 1.0E+12 is a well-formed real and passes the field conversion; it is refused only
  // when it is turned into a date. Its report therefore speaks of the Julian date and names no
  // columns, and the 14 records before it are already written.
  const std::vector<Row> rows = {
      {"missing input", [](const fs::path& d) { fs::remove(d / "oskarn.dat"); }, {}, 2,
       {"file oskarn.dat not found (unit 1)"}, {untouched("ppy2009a.dat")}},
      {"empty input", [](const fs::path& d) { ts::write_file(d / "oskarn.dat", ""); }, {}, 2,
       {"end of file reading record 1 of oskarn.dat (unit 1)"}, {empty("ppy2009a.dat")}},
      {"short input", [](const fs::path& d) { keep_records(d / "oskarn.dat", 3559); }, {}, 2,
       {"end of file reading record 3560 of oskarn.dat (unit 1)"}, {prefix("ppy2009a.dat", 3559)}},
      {"letter in the record number (I)", [](const fs::path& d) { set_columns(d / "oskarn.dat", 12, 2, "  1l"); }, {},
       2, {"bad integer value \"1l\" in columns 2-5 of record 12 of oskarn.dat (unit 1)"},
       {prefix("ppy2009a.dat", 11)}},
      {"two signs in t (F)", [](const fs::path& d) { set_columns(d / "oskarn.dat", 13, 6, "      --1.234567"); }, {},
       2, {"bad real value \"--1.234567\" in columns 6-21 of record 13 of oskarn.dat"},
       {prefix("ppy2009a.dat", 12)}},
      {"decimal comma in an uncertainty (F)",
       [](const fs::path& d) { set_columns(d / "oskarn.dat", 14, 32, "  0,000150"); }, {}, 2,
       {"bad real value \"0,000150\" in columns 32-41 of record 14 of oskarn.dat"}, {prefix("ppy2009a.dat", 13)}},
      {"a time beyond the calendar", [](const fs::path& d) { set_columns(d / "oskarn.dat", 15, 6, "     1.0E+12    "); },
       {}, 2, {"record 15 of oskarn.dat: the time gives the Julian date", "beyond the day numbers that can be dated"},
       {prefix("ppy2009a.dat", 14)}},
      {"garbage in records that are never read",
       [](const fs::path& d) {
         // Record 3561 is the first after the last one read, so a loop running one step too far
         // would fail on it at once.
         replace_record(d / "oskarn.dat", 3561, kBinary);
         // Letters in the record number of the very last record would stop a program that read on
         // to the end of the file.
         set_columns(d / "oskarn.dat", 4443, 2, "xxxx");
       },
       {}, 0, {}, {whole("ppy2009a.dat")}},
      {"Windows line ends", [](const fs::path& d) { to_crlf(d / "oskarn.dat"); }, {}, 0, {}, {whole("ppy2009a.dat")}},
      {"lines longer than the format", [](const fs::path& d) { lengthen_records(d / "oskarn.dat", "  0.000001 ??"); },
       {}, 0, {}, {whole("ppy2009a.dat")}},
      {"binary garbage as a record", [](const fs::path& d) { replace_record(d / "oskarn.dat", 200, kBinary); }, {}, 2,
       {"bad integer value", "in columns 2-5 of record 200 of oskarn.dat"}, {prefix("ppy2009a.dat", 199)}},
      {"micro sign in x", [](const fs::path& d) { set_columns(d / "oskarn.dat", 201, 22, "  0.1" + kMicro + "234"); },
       {}, 2, {"bad real value \"0.1\\xC2\\xB5234\" in columns 22-31 of record 201"},
       {prefix("ppy2009a.dat", 200)}},
      {"a folder in place of the output", [](const fs::path& d) { folder_in_place(d / "ppy2009a.dat"); }, {}, 2,
       {"cannot open ppy2009a.dat (unit 2): it is a folder, not a file"}, {folder("ppy2009a.dat")}},
      {"full disk", [](const fs::path& d) { link_to_full_disk(d / "ppy2009a.dat"); }, {}, 2,
       {"cannot write record", "of ppy2009a.dat (unit 2): " + kFull}, {}},
  };
  check_rows(marlune(), rows);
}

// ---- veltrop: ppy2009a.dat (3560 records, the first 47 discarded) to veltrop.dat,
// written only after every record has been read, so a failure leaves it empty.

Program veltrop() {
  // Exactly 3560 records, with no surplus: removing one makes the input short, and anything
  // appended lies just beyond the last record read.
  return {"veltrop", run_veltrop, [](const fs::path& d) { ts::write_file(d / "ppy2009a.dat", dated_series(3560)); },
          "", {"veltrop.dat"}};
}

// Unlike the two programs before it, veltrop leaves no partial output: a fault in record 3560, the
// last, empties the result just as one in record 1 does. Discarded records get no leniency either,
// since a letter in record 5 is refused although the first 47 records are thrown away.
TEST(BadInput, Veltrop) {
  // An integer field takes no decimal point, so 100.0 is refused although its value is whole. The
  // asterisks go into record 48, the first one kept after the 47 discarded.
  const std::vector<Row> rows = {
      {"missing input", [](const fs::path& d) { fs::remove(d / "ppy2009a.dat"); }, {}, 2,
       {"file ppy2009a.dat not found (unit 1)"}, {untouched("veltrop.dat")}},
      {"empty input", [](const fs::path& d) { ts::write_file(d / "ppy2009a.dat", ""); }, {}, 2,
       {"end of file reading record 1 of ppy2009a.dat (unit 1)"}, {empty("veltrop.dat")}},
      {"short input", [](const fs::path& d) { keep_records(d / "ppy2009a.dat", 3559); }, {}, 2,
       {"end of file reading record 3560 of ppy2009a.dat (unit 1)"}, {empty("veltrop.dat")}},
      {"letter in a discarded record (unused I)",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 5, 12, "   l2"); }, {}, 2,
       {"bad integer value \"l2\" in columns 12-16 of record 5 of ppy2009a.dat (unit 1)"}, {empty("veltrop.dat")}},
      {"fraction in a point number (unused I)",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 100, 2, "100.0"); }, {}, 2,
       {"bad integer value \"100.0\" in columns 2-6 of record 100 of ppy2009a.dat"}, {empty("veltrop.dat")}},
      {"letter in a time (used F)", [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 1000, 22, "  1O.12345"); },
       {}, 2, {"bad real value \"1O.12345\" in columns 22-31 of record 1000 of ppy2009a.dat"},
       {empty("veltrop.dat")}},
      {"letter in an uncertainty (unused F)",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 3560, 54, "   0.O15000"); }, {}, 2,
       {"bad real value \"0.O15000\" in columns 54-64 of record 3560 of ppy2009a.dat"}, {empty("veltrop.dat")}},
      {"asterisks of a value too wide for marlune's field",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 48, 22, "**********"); }, {}, 2,
       {"bad real value \"**********\" in columns 22-31 of record 48 of ppy2009a.dat"}, {empty("veltrop.dat")}},
      {"a record repeated: times that do not increase",
       [](const fs::path& d) {
         auto l = lines_of(d / "ppy2009a.dat");
         // Indices count from 0, so record 501 becomes a copy of record 500. The two times are
         // then equal, which a check for decreasing times alone would let through; the order must
         // be strict. The number of records stays 3560.
         l[500] = l[499];
         write_lines(d / "ppy2009a.dat", l);
       },
       {}, 2, {"ppy2009a.dat: the times must increase strictly: record 501", "does not come after record 500"},
       {empty("veltrop.dat")}},
      {"a record cut before its time, which reads as 0",
       [](const fs::path& d) {
         auto l = lines_of(d / "ppy2009a.dat");
         // Record 2000 now ends at column 21, just before the time in columns 22-31. Missing
         // columns count as blanks and a blank number reads as 0, so no field is reported as bad;
         // it is the order check that stops the run, because 0 lies before the time of record
         // 1999.
         l[1999].resize(21);
         write_lines(d / "ppy2009a.dat", l);
       },
       {}, 2, {"the times must increase strictly: record 2000 (0.000000 years) does not come after record 1999"},
       {empty("veltrop.dat")}},
      {"binary garbage as a record", [](const fs::path& d) { replace_record(d / "ppy2009a.dat", 30, kBinary); }, {}, 2,
       {"bad integer value", "in columns 2-6 of record 30 of ppy2009a.dat"}, {empty("veltrop.dat")}},
      {"Unicode minus sign in a pole value",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 60, 43, " " + kUnicodeMinus + "30.1234"); }, {}, 2,
       {"bad real value \"\\xE2\\x88\\x9230.1234\" in columns 43-53 of record 60"}, {empty("veltrop.dat")}},
      {"Windows line ends, longer lines and garbage after the 3560th record",
       [](const fs::path& d) {
         lengthen_records(d / "ppy2009a.dat", "   extra");
         append_records(d / "ppy2009a.dat", {kBinary});
         // The conversion comes last so that it also covers the lengthened lines and the appended
         // record.
         to_crlf(d / "ppy2009a.dat");
       },
       {}, 0, {}, {whole("veltrop.dat")}},
      {"a folder in place of the output", [](const fs::path& d) { folder_in_place(d / "veltrop.dat"); }, {}, 2,
       {"cannot open veltrop.dat (unit 2): it is a folder, not a file"}, {folder("veltrop.dat")}},
      {"full disk", [](const fs::path& d) { link_to_full_disk(d / "veltrop.dat"); }, {}, 2,
       {"cannot write record", "of veltrop.dat (unit 2): " + kFull}, {}},
  };
  check_rows(veltrop(), rows);
}

TEST(BadInput, PoleErrorStreamAtAnOutput) {
  // The rows are built from the same description that is then run, so one loop serves the three
  // programs and a changed output list needs no change here.
  for (const Program& p : {oskarn(), marlune(), veltrop()}) check_rows(p, error_stream_rows(p));
}

// A few rows from the tables above, repeated with the last argument of check_rows set to true,
// which the other calls leave at its default. The expected reports and file contents are the same
// as there, so a changed message has to be changed in both places.
TEST(BadInput, PoleExecutables) {
  check_rows(oskarn(),
             {{"missing input", [](const fs::path& d) { fs::remove(d / "2009a.eops"); }, {}, 2,
               {"file 2009a.eops not found (unit 1)"}, {untouched("oskarn.dat")}},
              {"full disk", [](const fs::path& d) { link_to_full_disk(d / "oskarn.dat"); }, {}, 2,
               {"cannot write record", "of oskarn.dat (unit 2): " + kFull}, {}}},
             true);
  check_rows(marlune(),
             {{"letter in the record number", [](const fs::path& d) { set_columns(d / "oskarn.dat", 12, 2, "  1l"); },
               {}, 2, {"bad integer value \"1l\" in columns 2-5 of record 12 of oskarn.dat (unit 1)"},
               {prefix("ppy2009a.dat", 11)}}},
             true);
  check_rows(veltrop(),
             {{"a folder in place of the output", [](const fs::path& d) { folder_in_place(d / "veltrop.dat"); }, {}, 2,
               {"cannot open veltrop.dat (unit 2): it is a folder, not a file"}, {folder("veltrop.dat")}}},
             true);
}

// Values too wide for their output fields, through the chain: oskarn writes an x of
// 1234.5 as ten asterisks and ends normally; marlune stops at that record with a report
// naming the field. marlune writes a time of 1095 years as asterisks; veltrop and
// quaskel, readers of the same layout, stop at it.
TEST(BadInput, AsterisksStopTheNextReader) {
  // The steps share one folder, and each program reads what the one before it wrote, so their
  // order cannot be changed.
  ts::TempDir dir;
  ts::write_file(dir / "2009a.eops", eop_series(4443));
  // The nine characters fill the x field of record 10, columns 14-22. The number is valid input
  // for oskarn; it is only too wide for the ten columns it is written into.
  set_columns(dir / "2009a.eops", 10, 14, "   1234.5");
  ts::RunResult r = ts::run_in("oskarn", run_oskarn, dir.path());
  // An overflowing field is not an error for the writer: the run ends with status 0 and the record
  // count stays complete, so only the asterisks show what happened.
  ASSERT_EQ(r.status, 0) << r.err;
  const auto extracted = lines_of(dir / "oskarn.dat");
  ASSERT_EQ(extracted.size(), 4443u);
  // Index 9 is record 10, and offset 21 with length 10 is columns 22-31, the same columns that
  // marlune's report must name below.
  EXPECT_EQ(extracted[9].substr(21, 10), "**********");

  r = ts::run_in("marlune", run_marlune, dir.path());
  EXPECT_EQ(r.status, 2);
  // The whole error stream is compared here, where the tables look for fragments, so any
  // additional message would also fail the test.
  EXPECT_EQ(r.err, "marlune: bad real value \"**********\" in columns 22-31 of record 10 of oskarn.dat (unit 1)\n");
  // Records 1 to 9 were written before record 10 was read, and they stay.
  EXPECT_EQ(lines_of(dir / "ppy2009a.dat").size(), 9u);

  // A time of 400000 days is 1095 years: 11 columns under F10.6 (the year, 3074, fits).
  ts::write_file(dir / "oskarn.dat", extracted_series(4443));
  // The input was rewritten first because the asterisks in record 10 would have stopped marlune
  // long before record 3000. The sixteen characters cover the time field, columns 6-21,
  // completely. Unlike the 1.0E+12 of the table, this time can still be dated, so it gets as far
  // as the output field.
  set_columns(dir / "oskarn.dat", 3000, 6, "     400000.0   ");
  r = ts::run_in("marlune", run_marlune, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dated = lines_of(dir / "ppy2009a.dat");
  ASSERT_EQ(dated.size(), 3560u);
  // Record 3000 is among the 3560 that marlune reads, and the records after it are written as
  // usual.
  EXPECT_EQ(dated[2999].substr(21, 10), "**********");
  r = ts::run_in("veltrop", run_veltrop, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "veltrop: bad real value \"**********\" in columns 22-31 of record 3000 of ppy2009a.dat (unit 1)\n");
  // The 2999 good records before the asterisks leave no trace, since veltrop writes only after
  // reading everything.
  EXPECT_EQ(ts::read_file(dir / "veltrop.dat"), "");
  // The answers name the file marlune has just written, and the pair 2990 3010 encloses record
  // 3000, the one with the asterisks.
  r = ts::run_in("quaskel", run_quaskel, dir.path(), "ppy2009a.dat\nout.dft\n0.1 12.0\n2990 3010\n0\n0\n");
  EXPECT_EQ(r.status, 2);
  // Apart from the program's name this is veltrop's report word for word: same columns, same
  // record, same unit. A change to the shared layout has to keep both in step.
  EXPECT_EQ(r.err,
            "quaskel: bad real value \"**********\" in columns 22-31 of record 3000 of ppy2009a.dat (unit 1)\n");
}

}  // namespace
}  // namespace bad_input
