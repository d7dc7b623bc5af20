// The record layer on files: opening, the layouts that pass between the programs read
// back column for column, and the ends of a run (normal, and after each failure).
#include <gtest/gtest.h>

#include <new>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>

#include "model_files.hpp"
#include "nutation_series.hpp"
#include "pole_series.hpp"
#include "quaskel_files.hpp"
#include "record.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using rec::Format;
using rec::Status;
using rec::Units;
using testing_support::read_file;
using testing_support::read_lines;
using testing_support::run_in;
using testing_support::TempDir;
using testing_support::write_file;

// A scratch folder, in-memory console streams and a Units working in that folder. Members are
// built in the order declared, so dir, in and out must stand before units, whose initializer takes
// all three; units is also destroyed first, while they still exist.
struct Files {
  TempDir dir;
  std::istringstream in;
  std::ostringstream out;
  Units units{in, out, dir.path()};
};

// The formats by which the programs hand records to one another or to the user, from
// the headers of their layouts.
const rec::Format* const kLayouts[] = {
    &pole::EXTRACTED_FORMAT,
    &pole::DATED_FORMAT,
    &pole::INTERPOLATED_FORMAT,
    &pole::SPECTRUM_FORMAT,
    &quaskel::DFT_RECORD,
    &quaskel::REC_RECORD,
    &quaskel::ERR_RECORD,
    &earth::SOLUTION_RECORD,
    &earth::SOLUTIONS_TERMS,
    &quaskel::SV_RECORD,
    &nutation::SERIES_FORMAT,
    &earth::MODEL_ROW,
    &earth::MODEL_RECORD3,
    &earth::MODEL_RECORD2,
};

// A value of a size that fits field e, drawn at random.
double fitting_value(const rec::Element& e, std::mt19937_64& gen) {
  // A D field carries its own exponent, so its value may have any power of ten from -40 to 40. An
  // F field limits the magnitude, which the lines after the D case work out from its width.
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  if (e.kind == rec::Element::D) return u(gen) * std::pow(10.0, std::uniform_int_distribution<int>(-40, 40)(gen));
  // For F9.6 room is 9 - 6 - 2 = 1, so the largest magnitude is 10 * 0.999 = 9.99, and -9.990000
  // fills the 9 columns. The factor 0.999 keeps rounding from carrying into a digit the field has
  // no column for.
  const int room = e.width - e.digits - 2;  // sign and point
  return u(gen) * std::pow(10.0, std::max(0, room)) * 0.999;
}

// Writing records under a format, reading them back under the same format and writing
// what was read gives the same text again, with every record as wide as the format.
TEST(Layouts, ReadBackColumnForColumn) {
  // The fixed seed draws the same values at each run, so a failure can be repeated.
  std::mt19937_64 gen(20090101);
  for (const rec::Format* layout : kLayouts) {
    const Format& f = *layout;
    const std::string& text = f.text();
    Files t;
    t.units.open_unit(1, "layout.dat", Status::UNKNOWN);
    // The widths of the elements are added up here, and each line written must later have exactly
    // this length.
    std::size_t width = 0;
    std::vector<std::int32_t> ints;
    std::vector<double> reals;
    for (const rec::Element& e : f.elements()) width += static_cast<std::size_t>(e.width);
    const int n = 200;
    std::vector<std::vector<std::int32_t>> all_ints;
    std::vector<std::vector<double>> all_reals;
    for (int r = 0; r < n; ++r) {
      ints.clear();
      reals.clear();
      for (const rec::Element& e : f.elements()) {
        // The remainder keeps the sign of the number drawn and has at most width - 1 digits, which
        // leaves a column for the minus sign: width 3 takes it modulo 100, giving -99 to 99. The
        // cap at 9 keeps the power of ten within an int32.
        if (e.kind == rec::Element::I)
          ints.push_back(std::uniform_int_distribution<std::int32_t>(-999, 9999)(gen) %
                         static_cast<std::int32_t>(std::pow(10, std::min(e.width - 1, 9))));
        if (e.kind == rec::Element::F || e.kind == rec::Element::D) reals.push_back(fitting_value(e, gen));
      }
      // The elements of each layout are integers first, then Reals.
      t.units.write_formatted(1, f, {ints, reals});
      all_ints.push_back(ints);
      all_reals.push_back(reals);
    }
    // The run is ended before the file is looked at, so that the records are in it and not still
    // in a buffer. The same Units then opens further units for reading back.
    t.units.stop_run();
    const auto lines = read_lines(t.dir / "layout.dat");
    // ASSERT and not EXPECT: the reading loop below counts on n records being there and would
    // otherwise end in an exception.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n)) << text;
    for (const std::string& line : lines) {
      ASSERT_EQ(line.size(), width) << text << ": " << line;
      // An asterisk would mean that a value did not fit its field, and such a field cannot be read
      // back.
      ASSERT_EQ(line.find('*'), std::string::npos) << text << ": " << line;
    }
    t.units.open_unit(2, "layout.dat", Status::OLD);
    t.units.open_unit(3, "again.dat", Status::UNKNOWN);
    // Each record is read from the first file and written at once to the second from the values
    // just read, not from the values first drawn.
    for (int r = 0; r < n; ++r) {
      std::vector<std::int32_t> i2(all_ints[r].size());
      std::vector<double> x2(all_reals[r].size());
      t.units.read_formatted(2, f, {i2, x2});
      EXPECT_EQ(i2, all_ints[r]) << text;
      // The written text holds rounded values, so reals are compared loosely. The absolute 0.06
      // admits rounding to one decimal, which is off by at most 0.05; the relative part serves the
      // large values of D fields. The strict check is the comparison of the two files at the end.
      for (std::size_t k = 0; k < x2.size(); ++k)
        EXPECT_NEAR(x2[k], all_reals[r][k], std::fabs(all_reals[r][k]) * 1e-4 + 0.06) << text;
      t.units.write_formatted(3, f, {i2, x2});
    }
    t.units.stop_run();
    // A value already rounded to its field must print as the same characters when written again,
    // so the files have to agree byte for byte.
    EXPECT_EQ(read_file(t.dir / "again.dat"), read_file(t.dir / "layout.dat")) << text;
  }
}

// Pins the exact columns of three layouts against literal records. A round trip alone would not
// notice a changed width or number of decimals, since writing and reading would change together.
TEST(Layouts, PoleFileRecords) {
  const Format& extracted = pole::EXTRACTED_FORMAT;
  const Format& dated = pole::DATED_FORMAT;
  const Format& gridded = pole::INTERPOLATED_FORMAT;
  Files t;
  t.units.open_unit(2, "poles.dat", Status::UNKNOWN);
  t.units.write_formatted(2, extracted, {1, 0.0, 0.1, 0.000135, 0.2, 0.0002});
  const std::vector<std::int32_t> date = {1, 1979, 8, 3};
  // A Complex fills two consecutive fields, real part first: 10.0 and -20.0 stand side by side in
  // the second and third records.
  const rec::Complex pole(10.0, -20.0);
  t.units.write_formatted(2, dated, {date, 0.0, pole, 0.0135, 0.02});
  t.units.write_formatted(2, gridded, {date, 4.0, pole});
  t.units.stop_run();
  EXPECT_EQ(read_lines(t.dir / "poles.dat"),
            (std::vector<std::string>{
                "    1        0.000000  0.100000  0.000135  0.200000  0.000200",
                "     1 1979    8    3  0.000000  10.000000 -20.000000   0.013500   0.020000",
                "     1 1979    8    3   4.0000000   10.000000  -20.000000"}));
}

// An EOP record holding letters in its text fields reads without error; a record that
// ends early reads its missing fields as blanks.
TEST(Layouts, EopRecordWithTextAndShortRecords) {
  // The record is built by columns: 78 columns of numbers, 62 blanks, then an integer and the text
  // fields with blank stretches between them. A change in the length of one piece shifts the
  // fields after it.
  const Format& eop = pole::EOP_FORMAT;
  Files t;
  std::string full = " 44089.993750 0.100000 0.200000  0.1234567    1.000    2.000 0.000135 0.000200";
  ASSERT_EQ(full.size(), 78u);
  full += std::string(62, ' ') + "     12" + "text7  " + std::string(37, ' ') + "ab c  " + std::string(31, ' ') +
          "x y z ";
  // The second record is the first cut after column 78, so the integer, the texts and the numbers
  // among them lie beyond its end.
  write_file(t.dir / "2009a.eops", full + "\n" + full.substr(0, 78) + "\n");
  t.units.open_unit(1, "2009a.eops", Status::OLD);
  for (int r = 0; r < 2; ++r) {
    // The starting values -1 and '?' occur in none of the expected results, so an item that the
    // read leaves untouched shows up in the checks.
    std::vector<double> f(19, -1.0), g(6, -1.0);
    std::int32_t n = -1;
    std::vector<std::string> a(8, std::string(8, '?'));
    double e = -1, x = -1, y = -1, r4 = -1;
    std::vector<double> r56(2), sig(2), rest(8);
    // The items must stand in the order of the fields in the record. A vector takes as many
    // consecutive fields as it has elements, so its size is part of the layout.
    t.units.read_formatted(1, eop, {e, x, y, r4, r56, sig, rest, n, a[0], f[0], f[1], f[2], f[3], a[1], a[2],
                                    f[4], f[5], f[6], a[3], a[4], a[5], a[6]});
    EXPECT_EQ(e, 44089.99375);
    EXPECT_EQ(x, 0.1);
    EXPECT_EQ(y, 0.2);
    EXPECT_EQ(sig, (std::vector<double>{0.000135, 0.0002}));
    EXPECT_EQ(r4, 0.1234567);
    if (r == 0) {
      // Texts are stored left-aligned and filled with blanks to 8 characters. The six columns "ab
      // c  " are shared by two fields, "ab " and "c  ", which is why a[1] and a[2] each get a
      // part.
      EXPECT_EQ(n, 12);
      EXPECT_EQ(a[0], "text7   ");
      EXPECT_EQ(a[1], "ab      ");
      EXPECT_EQ(a[2], "c       ");
      EXPECT_EQ(a[4], " z      ");
      EXPECT_EQ(r56, (std::vector<double>{1.0, 2.0}));
    } else {
      // Missing columns count as blanks, and blanks read as 0 in a numeric field and as blanks in
      // a character item.
      EXPECT_EQ(n, 0);
      EXPECT_EQ(a[0], "        ");
      EXPECT_EQ(f[0], 0.0);
    }
  }
}

// A title held in ten 7-character fields of 8-character items: read under "(10A7)",
// written under "(5X,10A7)".
TEST(Layouts, ModelTitle) {
  // Each 7-column field goes into an 8-character item and gains one blank, as in "Test mo ".
  // Writing with A7 takes the leftmost 7 characters, so that blank drops out again and the title
  // comes back unbroken after the 5 blanks of 5X. The word "extra" lies past column 70 and is not
  // read.
  Files t;
  const std::string title = "Test model, isotropic, no ocean; 1 s reference period      rows 1-94  ";
  ASSERT_EQ(title.size(), 70u);
  write_file(t.dir / "model.dat", title + "extra\n");
  t.units.open_unit(1, "model.dat", Status::OLD);
  t.units.open_unit(2, "fsolns.dat", Status::UNKNOWN);
  std::vector<std::string> words(10, std::string(8, '?'));
  t.units.read_formatted(1, earth::MODEL_TITLE, {words});
  EXPECT_EQ(words[0], "Test mo ");
  EXPECT_EQ(words[9], " 1-94   ");
  t.units.write_formatted(2, earth::MODEL_TITLE_OUT, {words});
  t.units.stop_run();
  EXPECT_EQ(read_file(t.dir / "fsolns.dat"), "     " + title + "\n");
}

// Opening: status OLD and UNKNOWN, and the files the layer refuses to connect.
TEST(Open, UnknownEmptiesALongerFile) {
  Files t;
  // The old content is longer than the one record written, so any part of it left in place would
  // show after the new line.
  write_file(t.dir / "out.dat", "old 1\nold 2\nold 3\nold 4\n");
  t.units.open_unit(7, "out.dat            ", Status::UNKNOWN);  // trailing blanks of an A20 name
  t.units.write_formatted(7, Format("(1X,I3)"), {5});
  t.units.stop_run();
  EXPECT_EQ(read_file(t.dir / "out.dat"), "   5\n");
}

// Tries to open a unit and returns the text of the report, or "opened" if no failure came, so a
// wrongly accepted file fails the comparison of texts. Only rec::Failure is caught; a
// std::invalid_argument for a misused unit goes on to the test framework.
std::string open_failure(Files& t, int unit, const std::string& name, Status status) {
  try {
    t.units.open_unit(unit, name, status);
  } catch (const rec::Failure& e) {
    return e.what();
  }
  return "opened";
}

// Files are compared by identity and not by name: a dot path, a detour through a folder, an
// absolute path, a hard link and a symbolic link all lead to in.dat.
TEST(Open, TheSameFileIsNotConnectedTwice) {
  Files t;
  write_file(t.dir / "in.dat", "precious\n");
  fs::create_directory(t.dir / "sub");
  fs::create_hard_link(t.dir / "in.dat", t.dir / "hard.dat");
  fs::create_symlink(t.dir / "in.dat", t.dir / "soft.dat");
  t.units.open_unit(1, "in.dat", Status::OLD);
  const std::string tail = ": it is the file already connected to unit 1 as in.dat";
  EXPECT_EQ(open_failure(t, 2, "in.dat", Status::UNKNOWN), "cannot connect in.dat (unit 2)" + tail);
  EXPECT_EQ(open_failure(t, 2, "./in.dat", Status::UNKNOWN), "cannot connect ./in.dat (unit 2)" + tail);
  EXPECT_EQ(open_failure(t, 2, "sub/../in.dat", Status::UNKNOWN), "cannot connect sub/../in.dat (unit 2)" + tail);
  EXPECT_EQ(open_failure(t, 2, (t.dir / "in.dat").string(), Status::UNKNOWN),
            "cannot connect " + (t.dir / "in.dat").string() + " (unit 2)" + tail);
  EXPECT_EQ(open_failure(t, 2, "hard.dat", Status::UNKNOWN), "cannot connect hard.dat (unit 2)" + tail);
  EXPECT_EQ(open_failure(t, 3, "soft.dat", Status::OLD), "cannot connect soft.dat (unit 3)" + tail);
  // Opening as UNKNOWN empties a file, so the refusal must come before that step or the input
  // already connected would be lost.
  EXPECT_EQ(read_file(t.dir / "in.dat"), "precious\n");
  // Two outputs to one new file.
  t.units.open_unit(2, "new.dat", Status::UNKNOWN);
  EXPECT_EQ(open_failure(t, 3, "./new.dat", Status::UNKNOWN),
            "cannot connect ./new.dat (unit 3): it is the file already connected to unit 2 as new.dat");
  // The refused units stay free.
  t.units.open_unit(3, "other.dat", Status::UNKNOWN);
}

// One unit number serves for several refused opens in a row, which works because a failed open
// leaves its unit unconnected.
TEST(Open, Failures) {
  Files t;
  fs::create_directory(t.dir / "folder");
  EXPECT_EQ(open_failure(t, 1, "missing.dat", Status::OLD), "file missing.dat not found (unit 1)");
  EXPECT_EQ(open_failure(t, 1, "nodir/x.dat", Status::OLD), "file nodir/x.dat not found (unit 1)");
  // With status OLD a missing folder is reported simply as a file not found; with UNKNOWN the file
  // would have to be created, so the report gives the reason of the system.
  EXPECT_EQ(open_failure(t, 1, "nodir/x.dat", Status::UNKNOWN),
            "cannot create file nodir/x.dat (unit 1): No such file or directory");
  EXPECT_EQ(open_failure(t, 1, "folder", Status::OLD), "cannot open folder (unit 1): it is a folder, not a file");
  EXPECT_EQ(open_failure(t, 1, "folder", Status::UNKNOWN), "cannot open folder (unit 1): it is a folder, not a file");
  // Trailing blanks do not belong to a name, so a name of blanks only is no name at all.
  EXPECT_EQ(open_failure(t, 1, "                    ", Status::OLD), "no file name given (unit 1)");
  EXPECT_EQ(open_failure(t, 1, "odd\tname\xff", Status::OLD), "file odd\\x09name\\xFF not found (unit 1)");
  // A name holding a NUL character is refused, not cut short to another file's name.
  write_file(t.dir / "in.dat", "x\n");
  // The length is given because a string built from the literal alone would stop at the NUL: 6
  // characters, the NUL and 4 more make 11.
  EXPECT_EQ(open_failure(t, 1, std::string("in.dat\0.old", 11), Status::OLD),
            "cannot open file in.dat\\x00.old (unit 1): the name holds a NUL character");
  EXPECT_EQ(open_failure(t, 2, std::string("out\0.dat", 8), Status::UNKNOWN),
            "cannot open file out\\x00.dat (unit 2): the name holds a NUL character");
  EXPECT_FALSE(fs::exists(t.dir / "out"));
}

// A folder without write permission and a read-only file, as a user whom permissions bind
// (root passes them, so under root the checks run in a child as the user nobody).
TEST(Open, PermissionDenied) {
  // The body may run in a child, so it hands back its texts as strings and leaves the comparison
  // to the test itself.
  const auto child = testing_support::run_unprivileged([] {
    Files t;
    fs::create_directory(t.dir / "folder");
    // Read and execute permission without write lets the folder be entered but no file be created
    // in it.
    fs::permissions(t.dir / "folder", fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> results{open_failure(t, 1, "folder/x.dat", Status::UNKNOWN)};
    fs::permissions(t.dir / "folder", fs::perms::owner_all);
    write_file(t.dir / "locked.dat", "x\n");
    fs::permissions(t.dir / "locked.dat", fs::perms::owner_read);
    results.push_back(open_failure(t, 1, "locked.dat", Status::UNKNOWN));
    // Reading the file after the refusal shows that its content was not emptied.
    results.push_back(read_file(t.dir / "locked.dat"));
    return results;
  });
  if (!child.ran) GTEST_SKIP() << child.skipped;
  EXPECT_EQ(child.results, (std::vector<std::string>{"cannot create file folder/x.dat (unit 1): Permission denied",
                                                     "cannot write file locked.dat (unit 1): Permission denied",
                                                     "x\n"}));
}

// Wrong use of the layer by a program throws std::invalid_argument, in contrast to rec::Failure
// for trouble with files or input. The runs tested further down end with status 3 for the first
// and status 2 for the second.
TEST(Open, ProgramFaults) {
  Files t;
  // Units 5 and 6 are the console and cannot be connected to a file; 0, 8 and -1 lie outside the
  // range 1 to 7.
  for (int unit : {0, 5, 6, 8, -1}) EXPECT_THROW(t.units.open_unit(unit, "a.dat", Status::UNKNOWN), std::invalid_argument);
  t.units.open_unit(1, "a.dat", Status::UNKNOWN);
  EXPECT_THROW(t.units.open_unit(1, "b.dat", Status::UNKNOWN), std::invalid_argument);
  std::int32_t i = 0;
  // Unit 1 was opened as UNKNOWN and is an output, unit 2 is not yet connected, and unit 6 is
  // console output; none of them can be read.
  EXPECT_THROW(t.units.read_formatted(1, Format("(I3)"), {i}), std::invalid_argument);
  EXPECT_THROW(t.units.read_formatted(2, Format("(I3)"), {i}), std::invalid_argument);
  EXPECT_THROW(t.units.read_formatted(6, Format("(I3)"), {i}), std::invalid_argument);
  EXPECT_THROW(t.units.last_record(2), std::invalid_argument);
  write_file(t.dir / "in.dat", "1\n");
  t.units.open_unit(2, "in.dat", Status::OLD);
  // A unit opened as OLD is for reading only, and a format holding literal text cannot be used for
  // input.
  EXPECT_THROW(t.units.write_formatted(2, Format("(I3)"), {1}), std::invalid_argument);
  EXPECT_THROW(t.units.read_formatted(2, Format("(I3,' x')"), {i}), std::invalid_argument);
}

TEST(Read, RecordsAndTheirEnds) {
  Files t;
  // Four records: two fields, an empty one, a short one and one without a line end. The carriage
  // return is not part of a record, or it would appear in last_record and in the text read with
  // A4.
  write_file(t.dir / "crlf.dat", "  1.5  2\r\n\r\n  7\r\nlast");
  t.units.open_unit(4, "crlf.dat", Status::OLD);
  double x = -1;
  std::int32_t i = -1;
  std::string s(4, '?');
  t.units.read_formatted(4, Format("(F5.1,I3)"), {x, i});
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(t.units.last_record(4), "  1.5  2");
  t.units.read_formatted(4, Format("(I3)"), {i});  // an empty record reads as blanks
  EXPECT_EQ(i, 0);
  t.units.read_formatted(4, Format("(A4)"), {s});
  EXPECT_EQ(s, "  7 ");
  t.units.read_formatted(4, Format("(A4)"), {s});  // a last record without its line feed
  EXPECT_EQ(s, "last");
  try {
    t.units.read_formatted(4, Format("(A4)"), {s});
    ADD_FAILURE();
  } catch (const rec::Failure& e) {
    // Four records were read, so the failed read is counted as the fifth.
    EXPECT_STREQ(e.what(), "end of file reading record 5 of crlf.dat (unit 4)");
  }
}

TEST(Read, BadFieldOfAFile) {
  Files t;
  // This record has 41 columns while the format covers 42; the last column of the F11.7 field is
  // missing and counts as a blank.
  std::string good = " 44089.993750 0.100000 0.200000 0.1234567\n";
  std::string text;
  for (int r = 1; r < 17; ++r) text += good;
  // After 1X, F12.6 and two F9.6 have taken 1 + 12 + 18 = 31 columns, the last field covers
  // columns 32 to 42. The report names the whole field but shows its text without the surrounding
  // blanks.
  text += " 44089.993750 0.100000 0.200000    1.2.3  \n";
  write_file(t.dir / "2009a.eops", text);
  t.units.open_unit(1, "2009a.eops", Status::OLD);
  const Format f("(1X,F12.6,2F9.6,F11.7)");
  double a, b, c, d;
  for (int r = 1; r < 17; ++r) t.units.read_formatted(1, f, {a, b, c, d});
  try {
    t.units.read_formatted(1, f, {a, b, c, d});
    ADD_FAILURE();
  } catch (const rec::Failure& e) {
    EXPECT_STREQ(e.what(), "bad real value \"1.2.3\" in columns 32-42 of record 17 of 2009a.eops (unit 1)");
  }
}

// Whole runs through run_program: exit status, the report, and the records kept.
void copy_until_failure(Units& u) {
  // The input is opened first, so a missing in.dat ends the run before out.dat is created or
  // emptied. A failure within the loop leaves by exception and skips stop_run; the records written
  // until then must still reach the file.
  u.open_unit(1, "in.dat", Status::OLD);
  u.open_unit(2, "out.dat", Status::UNKNOWN);
  static const Format f("(1X,I4)");
  for (int r = 0; r < 10; ++r) {
    std::int32_t n = 0;
    u.read_formatted(1, f, {n});
    u.write_formatted(2, f, {n});
  }
  u.stop_run();
}

TEST(Run, EndsAndReports) {
  TempDir dir;
  auto r = run_in("oskarn", copy_until_failure, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "oskarn: file in.dat not found (unit 1)\n");
  EXPECT_EQ(r.out, "");

  write_file(dir / "in.dat", "    1\n    2\n    3\n");
  r = run_in("oskarn", copy_until_failure, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "oskarn: end of file reading record 4 of in.dat (unit 1)\n");
  EXPECT_EQ(read_file(dir / "out.dat"), "    1\n    2\n    3\n");

  write_file(dir / "in.dat", "    1\n    2\n   x3\n");
  r = run_in("oskarn", copy_until_failure, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "oskarn: bad integer value \"x3\" in columns 2-5 of record 3 of in.dat (unit 1)\n");
  EXPECT_EQ(read_file(dir / "out.dat"), "    1\n    2\n");

  std::string ten;
  // k % 10 writes the tenth record as 0, so each line keeps the 5 columns of (1X,I4) and the copy
  // can equal the input.
  for (int k = 1; k <= 10; ++k) ten += "    " + std::to_string(k % 10) + "\n";
  // The eleventh record is no integer, but the loop reads ten, so it does no harm and the run ends
  // with status 0.
  write_file(dir / "in.dat", ten + "  more\n");
  r = run_in("oskarn", copy_until_failure, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir / "out.dat"), ten);
}

// Unit 9 is outside the range of units, so the write throws std::invalid_argument, which the run
// reports as a program fault.
void program_fault(Units& u) { u.write_formatted(9, Format("(I3)"), {1}); }
// A throw of something that is no standard exception, after a record is written.
void odd_throw(Units& u) {
  u.open_unit(3, "o.dat", Status::UNKNOWN);
  u.write_formatted(3, Format("(I3)"), {1});
  throw 42;
}
// Storage refused by the system, after a record is written.
void out_of_memory(Units& u) {
  u.open_unit(3, "o.dat", Status::UNKNOWN);
  u.write_formatted(3, Format("(I3)"), {1});
  throw std::bad_alloc();
}
// Returns without calling stop_run; the run still has to end with status 0 and keep its record.
void no_stop(Units& u) {
  u.open_unit(3, "o.dat", Status::UNKNOWN);
  u.write_formatted(3, Format("(I3)"), {1});
}

// An unknown exception counts as a program fault with status 3, while refused storage is a failure
// of the run with status 2. Each run opens o.dat as UNKNOWN and so empties it, which means that
// the record found afterwards comes from that run.
TEST(Run, ProgramFaultsAndAMissingStop) {
  TempDir dir;
  auto r = run_in("quaskel", program_fault, dir.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quaskel: program fault: unit 9 is not a unit of the suite (1 to 7)\n");
  r = run_in("quaskel", odd_throw, dir.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quaskel: program fault: an exception of unknown type\n");
  EXPECT_EQ(read_file(dir / "o.dat"), "  1\n");
  r = run_in("quaskel", out_of_memory, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quaskel: out of memory: the system refused storage that the run needed\n");
  EXPECT_EQ(read_file(dir / "o.dat"), "  1\n");
  r = run_in("quaskel", no_stop, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "o.dat"), "  1\n");
}

// A full disk: the run must not end with status 0, however few records were written.
void write_to_full(Units& u) {
  u.open_unit(2, "full.dat", Status::UNKNOWN);
  static const Format f("(1X,D23.15)");
  // The count outlives the call: the first run writes nothing and sets it to 100000 for the
  // second. The test depends on this order of its two runs.
  static int records = 0;
  for (int r = 0; r < records; ++r) u.write_formatted(2, f, {1.0});
  records = records == 0 ? 100000 : 0;
  u.stop_run();
}

TEST(Run, AFailedWriteEndsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  // /dev/full accepts an open but refuses written data with "No space left on device"; the link
  // lets it be reached by a plain name in the run's folder.
  fs::create_symlink("/dev/full", dir / "full.dat");
  auto few = run_in("gannix", write_to_full, dir.path());  // nothing written: the close succeeds
  EXPECT_EQ(few.status, 0);
  // A record has 24 columns and a line feed, so 100000 of them make about 2.5 million bytes, and
  // the buffer must be flushed long before the loop ends. The record number in the report depends
  // on the buffer size, so only the text around it is checked.
  auto many = run_in("gannix", write_to_full, dir.path());  // fails at a buffer flush
  EXPECT_EQ(many.status, 2);
  EXPECT_NE(many.err.find("gannix: cannot write record "), std::string::npos) << many.err;
  EXPECT_NE(many.err.find(" of full.dat (unit 2): No space left on device"), std::string::npos) << many.err;
}

// One record of 4 bytes stays in the buffer, so the device first refuses it when stop_run closes
// the file. The failure must be reported there and not be lost.
void one_record_to_full(Units& u) {
  u.open_unit(2, "full.dat", Status::UNKNOWN);
  u.write_formatted(2, Format("(I3)"), {1});
  u.stop_run();
}

TEST(Run, AFailedCloseEndsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  fs::create_symlink("/dev/full", dir / "full.dat");
  auto r = run_in("zumfel", one_record_to_full, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zumfel: cannot close full.dat (unit 2) after 1 records: No space left on device\n");
}

// The order of the calls fixes which line of console input goes where: the first line answers
// read_list, the second answers the pause.
void dialogue(Units& u) {
  static const Format prompt("(1X,'Enter N.')");
  u.write_formatted(6, prompt);
  std::int32_t n = 0;
  u.read_list({n});
  u.pause_run("Maximum iterations reached.");
  u.write_formatted(6, Format("(1X,I3)"), {n});
  u.stop_run();
}

TEST(Run, ConsoleDialogue) {
  TempDir dir;
  // The 7 is the value of N, and the empty line after it is the Enter that lets the run go on, so
  // N is printed after the pause text.
  auto r = run_in("quaskel", dialogue, dir.path(), "7\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            " Enter N.\nPAUSE Maximum iterations reached.\n"
            "To go on, press Enter or type go; any other answer ends the run.\n   7\n");
  r = run_in("quaskel", dialogue, dir.path(), "7\nno\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quaskel: run ended at the pause \"Maximum iterations reached.\" by the answer \"no\" (unit 5)\n");
  // With no second line the input ends at the pause, which is not taken as leave to go on. In the
  // last case the input is empty and read_list is already the call that fails.
  r = run_in("quaskel", dialogue, dir.path(), "7\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quaskel: end of console input at the pause \"Maximum iterations reached.\" (unit 5)\n");
  r = run_in("quaskel", dialogue, dir.path(), "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quaskel: end of console input (unit 5)\n");
}

}  // namespace

namespace {

void prompt_only(Units& u) {
  u.write_formatted(6, Format("(1X,'Type in Earth model file name.')"));
  u.stop_run();
}

// Console output that cannot be written (a closed or full terminal) ends the run too.
TEST(Run, AFailedConsoleWriteEndsTheRun) {
  // The buffer has no storage of its own, so each character goes to overflow, whose end-of-file
  // result puts the stream into a failed state.
  struct Full : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
  } full;
  std::ostream out(&full);
  std::istringstream in;
  std::ostringstream err;
  TempDir dir;
  // Called directly and not through run_in, because the test must supply its own failing output
  // stream.
  EXPECT_EQ(rec::run_program("brindor", prompt_only, in, out, err, dir.path()), 2);
  EXPECT_EQ(err.str(), "brindor: cannot write to console output (unit 6)\n");
}

}  // namespace
