// Bad input to gannix, quaskel, zumfel and brindor: for each program a table of what a
// user can actually give it (missing, empty, short, malformed, binary or Windows files,
// console answers that end early or are not numbers, outputs that cannot be created
// or written), each with its report, exit status and the state of every output file.
// The tables of the pole series programs are in bad_input_polar_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "bad_input.hpp"
#include "brindor.hpp"
#include "gannix.hpp"
#include "quaskel.hpp"
#include "zumfel.hpp"

namespace bad_input {
namespace {

using namespace std::string_literals;

// The system's text for ENOSPC on Linux, which writing to /dev/full yields. The tables append it
// to the program's own words, so an expected message such as "of gannix.dat (unit 2): No space
// left on device" checks both the unit named and the cause reported.
const std::string kFull = "No space left on device";

// ---- gannix: veltrop.dat (3513 records) to gannix.dat, written only after all is read.

Program gannix() {
  // gannix asks nothing at the console, hence the empty answers. The input has exactly the 3513
  // records a run reads: with 3512 the run stops at record 3513, and garbage appended as record
  // 3514 must not be noticed. A change of the count here has to be matched in the rows that name
  // record 3513.
  return {"gannix", run_gannix,
          [](const fs::path& d) { testing_support::write_file(d / "veltrop.dat", interpolated_series(3513)); }, "",
          {"gannix.dat"}};
}

// Two kinds of refusal are told apart by the state of gannix.dat. A missing input or a folder in
// the output's place is found while the files are connected, so nothing has been emptied yet. A
// bad record is found later, when gannix.dat is already open and empty, and even a fault in the
// very last record leaves it empty and not partly filled.
TEST(BadInput, Gannix) {
  // A row holds its name, the change made to the prepared folder, the console answers, the exit
  // status, fragments that the report must contain, and the output states. set_columns counts
  // records and columns from 1, and the text's length in bytes decides where the change ends: "
  // 12.5O0000" is 12 bytes, so from column 34 it fills 34-45, the range the message names. The
  // Unicode minus takes three bytes, so two blanks, the sign and the seven bytes "29.1234" again
  // make 12, columns 46-57.
  const std::vector<Row> rows = {
      {"missing input", [](const fs::path& d) { fs::remove(d / "veltrop.dat"); }, {}, 2,
       {"file veltrop.dat not found (unit 1)"}, {untouched("gannix.dat")}},
      {"empty input", [](const fs::path& d) { testing_support::write_file(d / "veltrop.dat", ""); }, {}, 2,
       {"end of file reading record 1 of veltrop.dat (unit 1)"}, {empty("gannix.dat")}},
      {"one record short", [](const fs::path& d) { keep_records(d / "veltrop.dat", 3512); }, {}, 2,
       {"end of file reading record 3513 of veltrop.dat (unit 1)"}, {empty("gannix.dat")}},
      {"letter in a used F field", [](const fs::path& d) { set_columns(d / "veltrop.dat", 2000, 34, "   12.5O0000"); },
       {}, 2, {"bad real value \"12.5O0000\" in columns 34-45 of record 2000 of veltrop.dat (unit 1)"},
       {empty("gannix.dat")}},
      {"two points in the time", [](const fs::path& d) { set_columns(d / "veltrop.dat", 3, 22, "   4.01.2345"); },
       {}, 2, {"bad real value \"4.01.2345\" in columns 22-33 of record 3 of veltrop.dat"}, {empty("gannix.dat")}},
      {"fraction in an unused I field", [](const fs::path& d) { set_columns(d / "veltrop.dat", 7, 12, "  1.5"); },
       {}, 2, {"bad integer value \"1.5\" in columns 12-16 of record 7 of veltrop.dat"}, {empty("gannix.dat")}},
      {"asterisks of a value too wide for veltrop's field",
       [](const fs::path& d) { set_columns(d / "veltrop.dat", 3513, 46, "************"); }, {}, 2,
       {"bad real value \"************\" in columns 46-57 of record 3513 of veltrop.dat"}, {empty("gannix.dat")}},
      {"binary garbage as a record", [](const fs::path& d) { replace_record(d / "veltrop.dat", 10, kBinary); }, {},
       2, {"bad integer value \"\\x8B\\x08\\x00\\xC3\\xA9\" in columns 2-6 of record 10 of veltrop.dat"},
       {empty("gannix.dat")}},
      {"Unicode minus sign", [](const fs::path& d) { set_columns(d / "veltrop.dat", 50, 46, "  " + kUnicodeMinus + "29.1234"); },
       {}, 2, {"bad real value \"\\xE2\\x88\\x9229.1234\" in columns 46-57 of record 50"}, {empty("gannix.dat")}},
      {"Windows line ends", [](const fs::path& d) { to_crlf(d / "veltrop.dat"); }, {}, 0, {}, {whole("gannix.dat")}},
      {"lines longer than the format", [](const fs::path& d) { lengthen_records(d / "veltrop.dat", "  extra 1.0 x"); },
       {}, 0, {}, {whole("gannix.dat")}},
      {"garbage after the 3513th record",
       [](const fs::path& d) { append_records(d / "veltrop.dat", {kBinary, "not a record"}); }, {}, 0, {},
       {whole("gannix.dat")}},
      {"a folder in place of the output", [](const fs::path& d) { folder_in_place(d / "gannix.dat"); }, {}, 2,
       {"cannot open gannix.dat (unit 2): it is a folder, not a file"}, {folder("gannix.dat")}},
      {"full disk", [](const fs::path& d) { link_to_full_disk(d / "gannix.dat"); }, {}, 2,
       {"cannot write record", "of gannix.dat (unit 2): " + kFull}, {}},
  };
  // The full disk row lists no record number and no output state: which record meets the failure
  // depends on how much the stream holds back before it writes, and gannix.dat is by then only a
  // link to the full device.
  check_rows(gannix(), rows);
}

// ---- quaskel: the dialogue, the input sequence file under a typed name, err.dat, the
// output DFT file under a typed name, sv.dat and rec.dat. The valid run: points 5 to 25
// (21 points, 21 singular values), two passes.

const std::string kNames = "ppy2009a.dat\nout.dft\n";
const std::string kSegment = "1.05 1.75\n5 25\n";
const std::string kPasses = "0\n1\n2\n0\n";

// The answers here are the ones a row gets when it leaves its own as {}. A row that gives "" is
// different: its console is truly empty, and the run ends at the first name.
Program quaskel() {
  // The file has 40 records but the valid run reads only the first 25. Garbage in record 26
  // therefore must not disturb it, while a fault in record 2, which comes before the segment, must
  // still be reported because skipped records are parsed too.
  return {"quaskel", run_quaskel,
          [](const fs::path& d) { testing_support::write_file(d / "ppy2009a.dat", dated_segment(40)); },
          kNames + kSegment + kPasses,
          {"err.dat", "out.dft", "sv.dat", "rec.dat"}};
}

// One state for the four outputs together, which fits most stages of a run. Untouched is for a
// refusal while the names and units are being connected, Empty for one after that but before any
// result, and Whole for a run that finished or whose fault lies beyond what it reads. Rows that
// stop between these stages spell out their files one by one.
std::vector<Output> quaskel_files(Left state) {
  return {{"err.dat", state}, {"out.dft", state}, {"sv.dat", state}, {"rec.dat", state}};
}

// After the first pass and before the answer that would end the loop.
std::vector<Output> after_first_pass() {
  // err.dat gains one record in a pass and rec.dat one for each of the 21 points, so after two
  // passes the numbers are 2 and 42. sv.dat is complete before the first pass starts, and out.dft
  // stays empty until the loop has been ended.
  return {prefix("err.dat", 1), empty("out.dft"), whole("sv.dat"), prefix("rec.dat", 21)};
}

// The table follows the run in stages, and the expected states show the order that quaskel must
// keep: connect the four outputs, empty them only once none is refused, read the segment, write
// sv.dat, do the passes, write the DFT file. Moving the emptying ahead of a name check would turn
// Untouched rows into failures, since a refused name would then cost the user the results of an
// earlier run.
TEST(BadInput, Quaskel) {
  // Outputs that a row cannot judge are left out of its list: rec.dat when it serves as the input
  // or is linked to the full disk. Names are compared as files and not as text, so
  // "./ppy2009a.dat" and a symbolic link are refused like the plain input name. The name limit
  // counts characters without the line end: "a_twenty_char_nm.dat" followed by a carriage return
  // is accepted, while the 21 characters of "out_of_twenty_one.dft" are not.
  const std::vector<Row> rows = {
      {"missing input", {}, "absent.dat\nout.dft\n" + kSegment + kPasses, 2, {"file absent.dat not found (unit 1)"},
       quaskel_files(Left::Untouched)},
      {"missing input with a name outside ASCII", {}, "pp" + kMicro + ".dat\nout.dft\n" + kSegment + kPasses, 2,
       {"file pp\\xC2\\xB5.dat not found (unit 1)"}, quaskel_files(Left::Untouched)},
      {"input name a folder", [](const fs::path& d) { fs::create_directory(d / "series"); },
       "series\nout.dft\n" + kSegment + kPasses, 2, {"cannot open series (unit 1): it is a folder, not a file"},
       quaskel_files(Left::Untouched)},
      {"output name left blank", {}, "ppy2009a.dat\n   \n" + kSegment + kPasses, 2, {"no file name given (unit 3)"},
       quaskel_files(Left::Untouched)},
      {"empty input", [](const fs::path& d) { testing_support::write_file(d / "ppy2009a.dat", ""); }, {}, 2,
       {"end of file reading record 1 of ppy2009a.dat (unit 1)"}, quaskel_files(Left::Empty)},
      {"input shorter than the segment", [](const fs::path& d) { keep_records(d / "ppy2009a.dat", 20); }, {}, 2,
       {"end of file reading record 21 of ppy2009a.dat (unit 1)"}, quaskel_files(Left::Empty)},
      {"letter in an unused I field of a skipped record",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 2, 7, " 198O"); }, {}, 2,
       {"bad integer value \"198O\" in columns 7-11 of record 2 of ppy2009a.dat (unit 1)"},
       quaskel_files(Left::Empty)},
      {"decimal comma in a used F field", [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 10, 32, "   9,876543"); },
       {}, 2, {"bad real value \"9,876543\" in columns 32-42 of record 10 of ppy2009a.dat"},
       quaskel_files(Left::Empty)},
      {"letter in an uncertainty", [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 25, 65, "   0.02S000"); },
       {}, 2, {"bad real value \"0.02S000\" in columns 65-75 of record 25 of ppy2009a.dat"},
       quaskel_files(Left::Empty)},
      {"binary garbage in the segment", [](const fs::path& d) { replace_record(d / "ppy2009a.dat", 6, kBinary); }, {},
       2, {"bad integer value", "in columns 2-6 of record 6 of ppy2009a.dat"}, quaskel_files(Left::Empty)},
      {"both uncertainties zero", [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 12, 54, std::string(22, ' ')); },
       {}, 2, {"record 12: both uncertainties (columns 54-75) are zero"}, quaskel_files(Left::Empty)},
      // Magnitudes that leave nothing meaningful: refused with what was wrong, the values
      // and the files as after any refusal of the segment.
      {"uncertainties whose variance overflows",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 12, 54, "   1.0E+200   1.0E+200"); }, {}, 2,
       {"record 12: the variance sx*sx + sy*sy of the uncertainties sx = 1e+200 and sy = 1e+200 (columns 54-75) "
        "overflows"},
       quaskel_files(Left::Empty)},
      {"uncertainties whose variance underflows",
       [](const fs::path& d) { set_columns(d / "ppy2009a.dat", 12, 54, "   1.0E-200   0.0E+000"); }, {}, 2,
       {"record 12: the variance", "sx = 1e-200 and sy = 0", "underflows"}, quaskel_files(Left::Empty)},
      {"uncertainties that make the normal matrix vanish",
       [](const fs::path& d) {
         // The whole segment has to change for this case. With sx = sy = 1e100 a single variance
         // is 2e200, which is finite and passes the check made for one record, and its weight is
         // 5e-201. The 21 weights sum to 1.05e-199, and the square of that, about 1e-398, is below
         // the smallest double. Fewer altered points would leave ordinary weights to dominate the
         // sum.
         for (int k = 5; k <= 25; ++k) set_columns(d / "ppy2009a.dat", k, 54, "   1.0E+100   1.0E+100");
       },
       {}, 2, {"the weights 1/VAR of the segment sum to 1.05e-199, whose square underflows"},
       quaskel_files(Left::Empty)},
      {"a segment length of 1e300", {}, kNames + "1e300 1.75\n5 25\n" + kPasses, 2,
       {"with the segment length 1e+300 and midpoint 1.75 typed the normal equations or the energy of the segment "
        "are not finite"},
       quaskel_files(Left::Empty)},
      // A length far below the spacing of the times: the window weights the samples by
      // 1e150 and more, and the misfit and the power fraction would be Infinity.
      {"a segment length of 1e-100", {}, kNames + "1e-100 1.75\n5 25\n" + kPasses, 2,
       {"with the segment length 1e-100 and midpoint 1.75 typed the sum of the squares of the windowed samples "
        "overflows"},
       quaskel_files(Left::Empty)},
      // Just above that length the squares of the samples still sum, but the misfit's
      // do not: the pass is refused before any of its records.
      {"a segment length of 1.53e-51", {}, kNames + "1.53e-51 1.75\n5 25\n" + kPasses, 2,
       {"the pass with NSVE = 0 gives the misfit inf and the power fraction 8.00228e+305 with the segment length "
        "1.53e-51 and midpoint 1.75 typed: a sum of squares overflows"},
       {empty("err.dat"), empty("out.dft"), some("sv.dat"), empty("rec.dat")}},
      {"a midpoint of 1e300", {}, kNames + "1.05 1e300\n5 25\n" + kPasses, 2,
       {"with the segment length 1.05 and midpoint 1e+300 typed the window is not finite at the time 1.25 of point 5"},
       quaskel_files(Left::Empty)},
      {"garbage after the segment", [](const fs::path& d) { replace_record(d / "ppy2009a.dat", 26, kBinary); }, {}, 0,
       {}, quaskel_files(Left::Whole)},
      {"Windows line ends in the input", [](const fs::path& d) { to_crlf(d / "ppy2009a.dat"); }, {}, 0, {},
       quaskel_files(Left::Whole)},
      {"Windows line ends at the console", {}, "ppy2009a.dat\r\nout.dft\r\n1.05 1.75\r\n5 25\r\n0\r\n1\r\n2\r\n0\r\n",
       0, {}, quaskel_files(Left::Whole)},
      {"a name of 20 characters with a Windows line end",
       [](const fs::path& d) { fs::copy_file(d / "ppy2009a.dat", d / "a_twenty_char_nm.dat"); },
       "a_twenty_char_nm.dat\r\nout.dft\r\n" + kSegment + kPasses, 0, {}, quaskel_files(Left::Whole)},
      {"lines longer than the format", [](const fs::path& d) { lengthen_records(d / "ppy2009a.dat", "   1.0  2.0 !"); },
       {}, 0, {}, quaskel_files(Left::Whole)},
      {"console ends before the first name", {}, "", 2, {"end of console input (unit 5)"},
       quaskel_files(Left::Untouched)},
      {"console ends after the first name", {}, "ppy2009a.dat\n", 2, {"end of console input (unit 5)"},
       quaskel_files(Left::Untouched)},
      {"console ends after the names", {}, kNames, 2, {"end of console input (unit 5)"}, quaskel_files(Left::Empty)},
      {"console ends within the segment answer", {}, kNames + "1.05\n", 2,
       {"end of console input after 1 of the 2 values of the statement (unit 5)"}, quaskel_files(Left::Empty)},
      {"console ends before the number of singular values", {}, kNames + kSegment, 2,
       {"end of console input (unit 5)"}, {empty("err.dat"), empty("out.dft"), whole("sv.dat"), empty("rec.dat")}},
      {"console ends after the first pass", {}, kNames + kSegment + "0\n", 2, {"end of console input (unit 5)"},
       after_first_pass()},
      {"letters for the segment length", {}, kNames + "one 1.75\n5 25\n" + kPasses, 2,
       {"bad real value \"one\" in columns 1-3 of line 3 of console input (unit 5)"}, quaskel_files(Left::Empty)},
      {"letters for a point number", {}, kNames + "1.05 1.75\n5 twenty\n" + kPasses, 2,
       {"bad integer value \"twenty\" in columns 3-8 of line 4 of console input (unit 5)"},
       quaskel_files(Left::Empty)},
      {"a fraction for a point number", {}, kNames + "1.05 1.75\n5.0 25\n" + kPasses, 2,
       {"bad integer value \"5.0\" in columns 1-3 of line 4 of console input"}, quaskel_files(Left::Empty)},
      {"a word for the loop answer", {}, kNames + kSegment + "0\nyes\n", 2,
       {"bad integer value \"yes\" in columns 1-3 of line 6 of console input"}, after_first_pass()},
      {"a name longer than 20 characters", {}, "ppy2009a.dat\nout_of_twenty_one.dft\n" + kSegment + kPasses, 2,
       {"\"out_of_twenty_one.dft\" has 21 characters"}, quaskel_files(Left::Untouched)},
      {"output name equal to the input name", {}, "ppy2009a.dat\nppy2009a.dat\n" + kSegment + kPasses, 2,
       {"cannot connect ppy2009a.dat (unit 3): it is the file already connected to unit 1 as ppy2009a.dat"},
       quaskel_files(Left::Untouched)},
      {"output name the input under another spelling", {}, "ppy2009a.dat\n./ppy2009a.dat\n" + kSegment + kPasses, 2,
       {"cannot connect ./ppy2009a.dat (unit 3): it is the file already connected to unit 1"},
       quaskel_files(Left::Untouched)},
      {"output name a link to the input",
       [](const fs::path& d) { fs::create_symlink("ppy2009a.dat", d / "link.dft"); },
       "ppy2009a.dat\nlink.dft\n" + kSegment + kPasses, 2, {"cannot connect link.dft (unit 3)", "unit 1"},
       quaskel_files(Left::Untouched)},
      {"output name that of a fixed output", {}, "ppy2009a.dat\nerr.dat\n" + kSegment + kPasses, 2,
       {"cannot connect err.dat (unit 3): it is the file already connected to unit 2 as err.dat"},
       quaskel_files(Left::Untouched)},
      {"input named like a fixed output",
       [](const fs::path& d) { fs::copy_file(d / "ppy2009a.dat", d / "rec.dat", fs::copy_options::overwrite_existing); },
       "rec.dat\nout.dft\n" + kSegment + kPasses, 2,
       {"cannot connect rec.dat (unit 7): it is the file already connected to unit 1 as rec.dat"},
       {untouched("err.dat"), untouched("out.dft"), untouched("sv.dat")}},
      // A refusal while the units are connected leaves the folder as it was: outputs
      // that no earlier run left are not created either.
      {"a refused name where no earlier outputs exist",
       [](const fs::path& d) {
         // The other rows start with outputs from an earlier run in the folder, so they can only
         // show that such files keep their contents. Removing them lets this row catch a program
         // that creates files before it has accepted the names. The name err.dat is refused at
         // unit 3, when unit 2 has already been connected to it.
         for (const char* f : {"err.dat", "out.dft", "sv.dat", "rec.dat"}) fs::remove(d / f);
       },
       "ppy2009a.dat\nerr.dat\n" + kSegment + kPasses, 2, {"cannot connect err.dat (unit 3)"},
       {absent("err.dat"), absent("out.dft"), absent("sv.dat"), absent("rec.dat")}},
      {"control characters in a name", {}, "a\x1b[2J\rb.dat\nout.dft\n" + kSegment + kPasses, 2,
       {"file a\\x1B[2J\\x0Db.dat not found (unit 1)"}, quaskel_files(Left::Untouched)},
      {"control characters in a name too long", {}, "ppy2009a.dat\n\x1b]0;title\x07\x1b[31m_red_name.dft\n" + kSegment,
       2, {"\"\\x1B]0;title\\x07\\x1B[31m_red_name.dft\" has 28 characters"}, quaskel_files(Left::Untouched)},
      {"a name of 100000 characters", {}, "ppy2009a.dat\n" + std::string(100000, 'n') + "\n" + kSegment, 2,
       {"\"" + std::string(80, 'n') + "...[cut, 100000 characters in all]\" has 100000 characters"},
       quaskel_files(Left::Untouched)},
      {"an answer line longer than any record", {}, kNames + std::string(2 << 20, '7') + "\n5 25\n" + kPasses, 2,
       {"line 3 of console input (unit 5) is too long: more than 1048576 characters"}, quaskel_files(Left::Empty)},
      {"input an endless record",
       [](const fs::path& d) {
         // The regular file has to go first, because creating a symbolic link fails when the path
         // already exists.
         fs::remove(d / "ppy2009a.dat");
         // /dev/zero gives zero bytes without end and never a line end, so a reader without a
         // bound would neither finish the record nor reach an end of file. The limit of 1048576
         // characters, 2 to the 20th, is what stops it. The console row above uses twice that
         // number of digits to cross the same limit.
         fs::create_symlink("/dev/zero", d / "ppy2009a.dat");
       },
       {}, 2, {"record 1 of ppy2009a.dat (unit 1) is too long: more than 1048576 characters"},
       quaskel_files(Left::Empty)},
      {"output in a folder that does not exist", {}, "ppy2009a.dat\nnone/out.dft\n" + kSegment + kPasses, 2,
       {"cannot create file none/out.dft (unit 3): No such file or directory"},
       quaskel_files(Left::Untouched)},
      {"a folder in place of the output", [](const fs::path& d) { folder_in_place(d / "out.dft"); }, {}, 2,
       {"cannot open out.dft (unit 3): it is a folder, not a file"},
       {untouched("err.dat"), folder("out.dft"), untouched("sv.dat"), untouched("rec.dat")}},
      {"a folder in place of rec.dat", [](const fs::path& d) { folder_in_place(d / "rec.dat"); }, {}, 2,
       {"cannot open rec.dat (unit 7): it is a folder, not a file"},
       {untouched("err.dat"), untouched("out.dft"), untouched("sv.dat"), folder("rec.dat")}},
      // The records wait in the stream's buffer, so a small file fails at its close.
      {"output DFT file on a full disk", {}, "ppy2009a.dat\n/dev/full\n" + kSegment + kPasses, 2,
       {"cannot close /dev/full (unit 3) after 21 records: " + kFull},
       {whole("err.dat"), untouched("out.dft"), whole("sv.dat"), whole("rec.dat")}},
      // Everything is on disk before the console shows the first pass's error measures.
      {"rec.dat on a full disk", [](const fs::path& d) { link_to_full_disk(d / "rec.dat"); }, {}, 2,
       {"cannot write record 1 of rec.dat (unit 7): " + kFull},
       {prefix("err.dat", 1), empty("out.dft"), whole("sv.dat")}},
  };
  // The messages are matched as fragments, so a row can leave out what varies or matters little.
  // "bad integer value" and "in columns 2-6 of record 6 of ppy2009a.dat" are given separately to
  // skip the printed bytes, and "record 12: the variance" is followed by the values and by
  // "underflows" without the words between.
  check_rows(quaskel(), rows);
}

// ---- zumfel: nut.dat (3343 records) to zumfel.dat, record by record.

Program zumfel() {
  // Like gannix, zumfel takes no answers. The 3343 records are the number a run reads, so a record
  // appended after them is ignored, and a file cut to 3000 fails at record 3001.
  return {"zumfel", run_zumfel,
          [](const fs::path& d) { testing_support::write_file(d / "nut.dat", nutation_series(3343)); }, "",
          {"zumfel.dat"}};
}

// Since a record is written before the next is read, a fault in record n leaves the n - 1 results
// before it: bad text in record 40 expects 39 records, and a fault in record 1 an empty file.
// These rows would fail if the program were changed to collect its results and write them at the
// end, as gannix does.
TEST(BadInput, Zumfel) {
  // The byte order mark pushes the first record three bytes to the right. Its first byte lands in
  // column 1, which is not read, so the label field in columns 2-5 begins with the other two, and
  // these are what the message shows. The row of the lone sign and that of the exponent without
  // digits cover text that starts like a number but is not a complete one.
  const std::vector<Row> rows = {
      {"missing input", [](const fs::path& d) { fs::remove(d / "nut.dat"); }, {}, 2,
       {"file nut.dat not found (unit 1)"}, {untouched("zumfel.dat")}},
      {"empty input", [](const fs::path& d) { testing_support::write_file(d / "nut.dat", ""); }, {}, 2,
       {"end of file reading record 1 of nut.dat (unit 1)"}, {empty("zumfel.dat")}},
      {"short input", [](const fs::path& d) { keep_records(d / "nut.dat", 3000); }, {}, 2,
       {"end of file reading record 3001 of nut.dat (unit 1)"}, {prefix("zumfel.dat", 3000)}},
      {"letter in the label (I)", [](const fs::path& d) { set_columns(d / "nut.dat", 40, 2, "  4O"); }, {}, 2,
       {"bad integer value \"4O\" in columns 2-5 of record 40 of nut.dat (unit 1)"}, {prefix("zumfel.dat", 39)}},
      {"exponent without digits in the time",
       [](const fs::path& d) { set_columns(d / "nut.dat", 41, 6, "      -1795.0E+"); }, {}, 2,
       {"bad real value \"-1795.0E+\" in columns 6-20 of record 41 of nut.dat"}, {prefix("zumfel.dat", 40)}},
      {"letter in a copied F field", [](const fs::path& d) { set_columns(d / "nut.dat", 42, 31, "     0.l25"); }, {}, 2,
       {"bad real value \"0.l25\" in columns 31-40 of record 42 of nut.dat"}, {prefix("zumfel.dat", 41)}},
      {"sign alone in a corrected field", [](const fs::path& d) { set_columns(d / "nut.dat", 43, 41, "         -"); },
       {}, 2, {"bad real value \"-\" in columns 41-50 of record 43 of nut.dat"}, {prefix("zumfel.dat", 42)}},
      {"binary garbage as a record", [](const fs::path& d) { replace_record(d / "nut.dat", 100, kBinary); }, {}, 2,
       {"bad integer value", "in columns 2-5 of record 100 of nut.dat"}, {prefix("zumfel.dat", 99)}},
      {"blanks turned into a tab by an editor",
       [](const fs::path& d) {
         // The lines are held in a vector counted from 0, so index 4 is the record that the
         // message calls 5.
         auto l = lines_of(d / "nut.dat");
         // Columns 1 to 5 are kept, the three blanks in columns 6 to 8 become one tab, and the
         // rest moves two places to the left. The time field, columns 6-20, then holds the tab,
         // "-1975.000000" and two blanks drawn in from the next field. A tab counts as one
         // character and not as a blank, so the value is refused instead of being read from
         // shifted columns.
         l[4] = l[4].substr(0, 5) + "\t" + l[4].substr(8);
         write_lines(d / "nut.dat", l);
       },
       {}, 2, {"bad real value \"\\x09-1975.000000\" in columns 6-20 of record 5 of nut.dat"}, {prefix("zumfel.dat", 4)}},
      {"micro sign in a field", [](const fs::path& d) { set_columns(d / "nut.dat", 7, 51, "  -0.25" + kMicro + " "); },
       {}, 2, {"bad real value \"-0.25\\xC2\\xB5\" in columns 51-60 of record 7"}, {prefix("zumfel.dat", 6)}},
      {"Windows line ends", [](const fs::path& d) { to_crlf(d / "nut.dat"); }, {}, 0, {}, {whole("zumfel.dat")}},
      {"a byte order mark before the first record",
       [](const fs::path& d) { testing_support::write_file(d / "nut.dat", "\xef\xbb\xbf" + nutation_series(3343)); },
       {}, 2, {"bad integer value \"\\xBB\\xBF\" in columns 2-5 of record 1 of nut.dat"}, {empty("zumfel.dat")}},
      {"lines longer than the format", [](const fs::path& d) { lengthen_records(d / "nut.dat", "     9.999 more"); },
       {}, 0, {}, {whole("zumfel.dat")}},
      {"garbage after the 3343rd record", [](const fs::path& d) { append_records(d / "nut.dat", {kBinary}); }, {}, 0,
       {}, {whole("zumfel.dat")}},
      {"a folder in place of the output", [](const fs::path& d) { folder_in_place(d / "zumfel.dat"); }, {}, 2,
       {"cannot open zumfel.dat (unit 2): it is a folder, not a file"}, {folder("zumfel.dat")}},
      {"full disk", [](const fs::path& d) { link_to_full_disk(d / "zumfel.dat"); }, {}, 2,
       {"cannot write record", "of zumfel.dat (unit 2): " + kFull}, {}},
  };
  // In the full disk row neither the number of the failing record nor the state of zumfel.dat is
  // checked, for the output is then a link to the device.
  check_rows(zumfel(), rows);
}

// ---- brindor: the model file under a typed name, fsolns.dat, fs1.dat, fs2.dat, fs3.dat.
// The title goes to fsolns.dat right after the period answer, before the other records
// of the model are read.

const std::string kPeriod = "12.0 2 1 1\n";

Program brindor() {
  // A model of 20 rows has 23 records, as three records come before the rows: keeping 18 makes the
  // run stop at record 19, and record 23 is the last row. The row count itself stands in columns
  // 1-10 of record 3.
  return {"brindor", run_brindor,
          [](const fs::path& d) { testing_support::write_file(d / "earth.mod", earth_model(20)); },
          "earth.mod\n" + kPeriod + "2\n",
          {"fsolns.dat", "fs1.dat", "fs2.dat", "fs3.dat"}};
}

// The counterpart of quaskel_files. Untouched means that a name or unit was refused, Empty that
// the run stopped at the first model record or at the period answer, and Whole that it finished.
std::vector<Output> brindor_files(Left state) {
  return {{"fsolns.dat", state}, {"fs1.dat", state}, {"fs2.dat", state}, {"fs3.dat", state}};
}

// The title written, nothing else.
std::vector<Output> after_title() {
  // This state covers two different stops: a bad record among those after the title, and a missing
  // or refused degree. Both come after the title has gone out and before any solution. prefix
  // compares with a normal run, so it suits only rows that leave the title of the model as it was.
  return {prefix("fsolns.dat", 1), empty("fs1.dat"), empty("fs2.dat"), empty("fs3.dat")};
}

// Where a value is checked decides what is left behind. The period and the azimuthal number are
// held against their fields at the period answer, which leaves the files empty. Whether the
// azimuthal number fits the degree can be known only after the degree answer, when the title is
// already written. In the row with 1000 the degree is 1000 too, so that only the width of the
// field can be the reason for the refusal.
TEST(BadInput, Brindor) {
  // The suffix s makes the string from the literal's full length. Without it the conversion from a
  // character pointer would stop at the first zero byte and drop the rest. The line feeds inside
  // split the data into records: the first, ending in a carriage return, passes as a title, and
  // the second is the single byte 1A, which fails as an integer.
  const std::string png = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x01\x00\n"s;
  // Where the title differs from that of a normal run, fsolns.dat is checked by its number of
  // records, taken from the reference run, since its contents cannot match. A comma separates
  // values at the console, so "12,42 2 1 1" is read as 12, 42, 2 and 1 with the last number left
  // over, which makes the azimuthal number 42. The period limit follows from the field: 9999999.9
  // s divided by 3600 is 2777.8 h, and 3000 h would be 1.08e+07 s.
  const std::vector<Row> rows = {
      {"missing model", {}, "absent.mod\n" + kPeriod + "2\n", 2, {"file absent.mod not found (unit 1)"},
       brindor_files(Left::Untouched)},
      {"empty model", [](const fs::path& d) { testing_support::write_file(d / "earth.mod", ""); }, {}, 2,
       {"end of file reading record 1 of earth.mod (unit 1)"}, brindor_files(Left::Empty)},
      {"model with rows missing", [](const fs::path& d) { keep_records(d / "earth.mod", 18); }, {}, 2,
       {"end of file reading record 19 of earth.mod (unit 1)"}, after_title()},
      {"word in the unused integer record",
       [](const fs::path& d) { replace_record(d / "earth.mod", 2, "       one"); }, {}, 2,
       {"bad integer value \"one\" in columns 1-10 of record 2 of earth.mod (unit 1)"}, after_title()},
      {"fraction for the row count", [](const fs::path& d) { set_columns(d / "earth.mod", 3, 1, "      20.0"); },
       {}, 2, {"bad integer value \"20.0\" in columns 1-10 of record 3 of earth.mod"}, after_title()},
      {"letter in an unused integer of record 3",
       [](const fs::path& d) { set_columns(d / "earth.mod", 3, 41, "         x"); }, {}, 2,
       {"bad integer value \"x\" in columns 41-50 of record 3 of earth.mod"}, after_title()},
      {"decimal comma in a density", [](const fs::path& d) { set_columns(d / "earth.mod", 10, 12, "      5,50"); },
       {}, 2, {"bad real value \"5,50\" in columns 12-21 of record 10 of earth.mod"}, after_title()},
      {"Unicode minus in a gravity", [](const fs::path& d) { set_columns(d / "earth.mod", 23, 42, "  " + kUnicodeMinus + "979.6"); },
       {}, 2, {"bad real value \"\\xE2\\x88\\x92979.6\" in columns 42-51 of record 23 of earth.mod"},
       after_title()},
      {"an image file as the model", [png](const fs::path& d) { testing_support::write_file(d / "earth.mod", png); },
       {}, 2, {"bad integer value \"\\x1A\" in columns 1-10 of record 2 of earth.mod"},
       {records("fsolns.dat", 1), empty("fs1.dat"), empty("fs2.dat"), empty("fs3.dat")}},
      {"title with letters outside ASCII", [](const fs::path& d) { replace_record(d / "earth.mod", 1, "Mod" + kMicro + "le \xff"); },
       {}, 0, {}, {records("fsolns.dat", reference(brindor(), "fsolns.dat").size()), whole("fs1.dat"), whole("fs2.dat"), whole("fs3.dat")}},
      {"Windows line ends in the model", [](const fs::path& d) { to_crlf(d / "earth.mod"); }, {}, 0, {},
       brindor_files(Left::Whole)},
      {"Windows line ends at the console", {}, "earth.mod\r\n12.0 2 1 1\r\n2\r\n", 0, {}, brindor_files(Left::Whole)},
      {"lines longer than the format",
       [](const fs::path& d) { lengthen_records(d / "earth.mod", std::string(90, ' ') + "9 extra"); }, {}, 0, {},
       brindor_files(Left::Whole)},
      {"console ends before the name", {}, "", 2, {"end of console input (unit 5)"}, brindor_files(Left::Untouched)},
      {"model name left blank", {}, "\n" + kPeriod + "2\n", 2, {"no file name given (unit 1)"},
       brindor_files(Left::Untouched)},
      {"console ends after the name", {}, "earth.mod\n", 2, {"end of console input (unit 5)"},
       brindor_files(Left::Empty)},
      {"console ends within the period answer", {}, "earth.mod\n12.0 2 1\n", 2,
       {"end of console input after 3 of the 4 values of the statement (unit 5)"}, brindor_files(Left::Empty)},
      {"console ends before the degree", {}, "earth.mod\n" + kPeriod, 2, {"end of console input (unit 5)"},
       after_title()},
      {"letters for the period", {}, "earth.mod\ntwelve 2 1 1\n2\n", 2,
       {"bad real value \"twelve\" in columns 1-6 of line 2 of console input (unit 5)"}, brindor_files(Left::Empty)},
      {"a fraction for a switch", {}, "earth.mod\n12.0 2 0.5 1\n2\n", 2,
       {"bad integer value \"0.5\" in columns 8-10 of line 2 of console input"}, brindor_files(Left::Empty)},
      {"letters for the degree", {}, "earth.mod\n" + kPeriod + "two\n", 2,
       {"bad integer value \"two\" in columns 1-3 of line 3 of console input"}, after_title()},
      // A degree that no step size can integrate: its steps stay below the floor, and
      // the run ends within its first metre instead of creeping on for ever.
      {"a degree of 2147483647", {}, "earth.mod\n" + kPeriod + "2147483647\n", 2,
       {"the integration step at radius 1.2", "km has stayed below the floor of", "for 100000 steps"},
       {records("fsolns.dat", reference(brindor(), "fsolns.dat").size()), some("fs1.dat"), some("fs2.dat"),
        some("fs3.dat")}},
      // Values that fsolns.dat's fields cannot hold (F9.1 seconds, I3), and an
      // azimuthal number without a harmonic of the degree: refused at their answer.
      {"a period beyond the period field", {}, "earth.mod\n3000 2 1 1\n2\n", 2,
       {"the period typed (first value of the answer to the period prompt) is 3000 h, 1.08e+07 s; the period field "
        "of fsolns.dat (F9.1, seconds) holds periods from -999999.9 s to 9999999.9 s (-277.8 h to 2777.8 h)"},
       brindor_files(Left::Empty)},
      {"a negative period beyond the period field", {}, "earth.mod\n-300 2 1 1\n2\n", 2,
       {"the period typed", "is -300 h, -1.08e+06 s"}, brindor_files(Left::Empty)},
      {"an azimuthal number beyond its field", {}, "earth.mod\n12 1000 1 1\n1000\n", 2,
       {"the azimuthal number typed (second value of the answer to the period prompt) is 1000; the azimuthal "
        "number field of fsolns.dat (I3) holds from -99 to 999"},
       brindor_files(Left::Empty)},
      {"a decimal comma that makes the azimuthal number 42", {}, "earth.mod\n12,42 2 1 1\n2\n", 2,
       {"the azimuthal number 42 typed (second value of the answer to the period prompt) is larger in size than "
        "the degree 2 typed (answer to the degree prompt): a spherical harmonic of degree N has an azimuthal "
        "number from -N to N"},
       after_title()},
      {"a negative azimuthal number beyond the degree", {}, "earth.mod\n12 -3 1 1\n2\n", 2,
       {"the azimuthal number -3 typed", "larger in size than the degree 2"}, after_title()},
      {"model named like an output",
       [](const fs::path& d) { fs::copy_file(d / "earth.mod", d / "fsolns.dat", fs::copy_options::overwrite_existing); },
       "fsolns.dat\n" + kPeriod + "2\n", 2,
       {"cannot connect fsolns.dat (unit 2): it is the file already connected to unit 1 as fsolns.dat"},
       {untouched("fs1.dat"), untouched("fs2.dat"), untouched("fs3.dat")}},
      {"model named like the last output",
       [](const fs::path& d) { fs::copy_file(d / "earth.mod", d / "fs3.dat", fs::copy_options::overwrite_existing); },
       "fs3.dat\n" + kPeriod + "2\n", 2,
       {"cannot connect fs3.dat (unit 7): it is the file already connected to unit 1 as fs3.dat"},
       {untouched("fsolns.dat"), untouched("fs1.dat"), untouched("fs2.dat")}},
      {"a folder in place of fsolns.dat", [](const fs::path& d) { folder_in_place(d / "fsolns.dat"); }, {}, 2,
       {"cannot open fsolns.dat (unit 2): it is a folder, not a file"},
       {folder("fsolns.dat"), untouched("fs1.dat"), untouched("fs2.dat"), untouched("fs3.dat")}},
      {"a folder in place of fs3.dat", [](const fs::path& d) { folder_in_place(d / "fs3.dat"); }, {}, 2,
       {"cannot open fs3.dat (unit 7): it is a folder, not a file"},
       {untouched("fsolns.dat"), untouched("fs1.dat"), untouched("fs2.dat"), folder("fs3.dat")}},
      {"fs2.dat on a full disk", [](const fs::path& d) { link_to_full_disk(d / "fs2.dat"); }, {}, 2,
       {"cannot write record", "of fs2.dat (unit 4): " + kFull},
       {whole("fsolns.dat"), begun("fs1.dat"), begun("fs3.dat")}},
  };
  // In the row with fs2.dat on a full disk, fsolns.dat is complete while fs1.dat and fs3.dat are
  // only begun: the solution files are filled side by side, and the failure of one stops the other
  // two wherever they are.
  check_rows(brindor(), rows);
}

// The rows here come from error_stream_rows, which builds them from the Program itself, so the
// four programs are held to the same cases without a table for each.
TEST(BadInput, ErrorStreamAtAnOutput) {
  // A further program is covered by adding it to this list. The list lives until the loop ends, so
  // the reference p stays valid throughout.
  for (const Program& p : {gannix(), quaskel(), zumfel(), brindor()}) check_rows(p, error_stream_rows(p));
}

// A run stopped at a prompt, and two runs in one folder: the real executables on pipes
// held open by the test, the files as they are left.
TEST(BadInput, InterruptsAndTwoRuns) {
  // Shared by the signal loop and by the two runs at the end. It is only a description, so a fresh
  // folder is prepared from it wherever it is used.
  const Program q = quaskel();
  // These are the signals of Ctrl-C, of a plain kill and of a closed terminal. The same result is
  // expected from the three: the finished passes kept and the status telling which signal ended
  // the run.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // Adds the signal's name to a failure message, as the checks below read the same for the three
    // signals.
    SCOPED_TRACE(strsignal(sig));
    // A new folder for each signal, so that the files of one run cannot satisfy the checks of the
    // next.
    testing_support::TempDir dir;
    q.inputs(dir.path());
    // The old contents make the later check of out.dft meaningful: it must be empty, which shows
    // that the run did empty it and that the interrupt did not bring text back.
    for (const std::string& o : q.outputs) testing_support::write_file(dir / o, "earlier\n");
    LiveRun run("quaskel", dir.path());
    // The answers stop one short of a full run: NSVE 0, another pass, NSVE 2, and no reply to the
    // second loop prompt. As the pipe stays open, the program waits there and does not see an end
    // of console input.
    run.answer(kNames + kSegment + "0\n1\n2\n");
    // The prompt is shown once after each pass, so the second showing is awaited. With the first,
    // the signal could arrive while the second pass was still being computed, and the counts below
    // would depend on timing.
    run.wait_for("Enter 1 for new NSVE or 0 to end.", 2);
    // The status follows the shell's convention for a run ended by a signal, 128 plus its number:
    // 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
    EXPECT_EQ(run.end(sig), 128 + sig);
    // Both passes, which the console showed, are on disk.
    check_outputs(q, "interrupted after two passes", dir.path(),
                  {prefix("err.dat", 2), empty("out.dft"), whole("sv.dat"), prefix("rec.dat", 42)});
  }
  {
    // This run is stopped between two answers, when the title is the only result so far.
    const Program b = brindor();
    testing_support::TempDir dir;
    b.inputs(dir.path());
    LiveRun run("brindor", dir.path());
    // The degree is left out on purpose. With the pipe still open this is a program waiting for an
    // answer, unlike the table's row in which the console ends before the degree.
    run.answer("earth.mod\n" + kPeriod);
    // Part of the text of the degree prompt. Once it is on the console the title must already be
    // in fsolns.dat, which the check after the interrupt relies on.
    run.wait_for("be computed");
    EXPECT_EQ(run.end(SIGINT), 128 + SIGINT);
    check_outputs(b, "interrupted at the degree prompt", dir.path(), after_title());
  }
  {
    // Killed while it writes (an inertial switch so large that the integration takes
    // tiny steps for seconds), once its solution files have begun to fill: every file
    // ends with a whole record.
    const Program b = brindor();
    // No earlier outputs are written here, so whatever the solution files contain when the wait
    // below ends comes from this run.
    testing_support::TempDir dir;
    b.inputs(dir.path());
    LiveRun run("brindor", dir.path());
    // The third value of the period line is the lowest 32-bit integer. The degree is answered as
    // well, so the run goes on into the integration without waiting for more input.
    run.answer("earth.mod\n12.0 2 -2147483648 1\n2\n");
    run.wait_for("be computed");
    // The prompt alone is too early, because no solution record need exist at that moment. Killing
    // the run then could leave empty files, and the check for some records would fail now and
    // then.
    run.wait_for_files({"fs1.dat", "fs2.dat", "fs3.dat"});
    // SIGKILL cannot be caught, so the program gets no chance to flush or tidy its files. What is
    // found afterwards is only what had already been handed to the system. The expected status is
    // 128 + 9 = 137.
    EXPECT_EQ(run.end(SIGKILL), 128 + SIGKILL);
    // How far the run got depends on the speed of the machine, so only the presence of some
    // records is asked for and no number.
    check_outputs(b, "killed while writing", dir.path(),
                  {some("fsolns.dat"), some("fs1.dat"), some("fs2.dat"), some("fs3.dat")});
    // A record of a solution file is 91 characters wide, so one cut in the middle would show up as
    // a shorter last line. The assertion is the fatal kind and stops at the first wrong line,
    // which avoids a flood of failures from a long file.
    for (const char* f : {"fs1.dat", "fs2.dat", "fs3.dat"})
      for (const std::string& line : lines_of(dir / f)) ASSERT_EQ(line.size(), 91u) << f << ": " << line;
  }
  {
    // The first run holds its outputs; a second one in the same folder is refused
    // before it empties anything, and the first ends as if alone.
    testing_support::TempDir dir;
    // Both runs use this one input file. Reading it in common is no conflict; only the outputs are
    // claimed by a run.
    q.inputs(dir.path());
    LiveRun first("quaskel", dir.path());
    // Only the names are given. That is enough for the first run to connect its files, and it then
    // waits at the segment prompt while the second is tried.
    first.answer(kNames);
    // Needed for the order of events: the prompt comes after the outputs are connected. Starting
    // the second run sooner could let it take the files first, and the refusal would fall on the
    // wrong one.
    first.wait_for("Enter segment length and time at segment midpoint.");
    // The second run gets an output name of its own, with old contents. The clash is thus on the
    // fixed name err.dat and not on the typed one, and other.dft can show whether a refused run
    // emptied anything.
    testing_support::write_file(dir / "other.dft", "earlier\n");
    // This run gets complete answers and is waited for, so it could finish normally if nothing
    // refused it. A wrong success would therefore be seen as status 0 and not as a hanging test.
    const auto second =
        testing_support::run_executable("quaskel", dir.path(), "ppy2009a.dat\nother.dft\n" + kSegment + kPasses);
    // Status 2, as for the other refusals in the tables, and not the 128 and more of a run ended
    // by a signal.
    EXPECT_EQ(second.status, 2);
    // The error stream is compared in full, with the program name in front and the line end, so an
    // extra line or a second report would fail here, where a search for a fragment would not
    // notice it.
    EXPECT_EQ(second.err, "quaskel: cannot connect err.dat (unit 2): another run is writing it (the file is "
                          "locked); run one program at a time in a folder\n");
    // Together with the check of the first run below, this shows that the refusal came before the
    // emptying, both for the file the second run had to itself and for those it wanted in common.
    EXPECT_EQ(testing_support::read_file(dir / "other.dft"), "earlier\n");
    // The remaining answers are sent only after the second run has ended, so the first run still
    // held its files during the whole attempt.
    first.answer(kSegment + kPasses);
    // With 0 in place of a signal the run is left to end by itself. Its error stream is added to a
    // failure, since the status alone would not say what went wrong.
    EXPECT_EQ(first.end(0), 0) << first.err();
    check_outputs(q, "the first of two runs", dir.path(), quaskel_files(Left::Whole));
  }
}

// The real executables: the status, the one line on the error stream, and the files.
TEST(BadInput, Executables) {
  // The argument true, which the tables above leave out, asks for the real executable. One plain
  // refusal for gannix is enough here, as the details of its messages are covered by its own
  // table.
  check_rows(gannix(),
             {{"missing input", [](const fs::path& d) { fs::remove(d / "veltrop.dat"); }, {}, 2,
               {"file veltrop.dat not found (unit 1)"}, {untouched("gannix.dat")}}},
             true);
  // Two ends of a run are chosen: a bad answer before any result, and a failure at the very last
  // step, the closing of the DFT file. The second shows that an error found only at the close
  // still reaches the exit status, with the three other files complete.
  check_rows(quaskel(),
             {{"letters for the segment length", {}, kNames + "one 1.75\n5 25\n" + kPasses, 2,
               {"bad real value \"one\" in columns 1-3 of line 3 of console input (unit 5)"},
               quaskel_files(Left::Empty)},
              {"output DFT file on a full disk", {}, "ppy2009a.dat\n/dev/full\n" + kSegment + kPasses, 2,
               {"cannot close /dev/full (unit 3) after 21 records: " + kFull},
               {whole("err.dat"), untouched("out.dft"), whole("sv.dat"), whole("rec.dat")}}},
             true);
  // The console is a file too: the answer file, the console log and /dev/stdin are
  // refused as names before anything is emptied.
  check_rows(quaskel(),
             {{"output name the answer file", {}, "ppy2009a.dat\n.console-in\n" + kSegment + kPasses, 2,
               {"cannot connect .console-in (unit 3): it is the file of console input (unit 5)"},
               quaskel_files(Left::Untouched)},
              {"output name /dev/stdin", {}, "ppy2009a.dat\n/dev/stdin\n" + kSegment + kPasses, 2,
               {"cannot connect /dev/stdin (unit 3): it is the file of console input (unit 5)"},
               quaskel_files(Left::Untouched)},
              {"output name the console log", {}, "ppy2009a.dat\n.console-out\n" + kSegment + kPasses, 2,
               {"cannot connect .console-out (unit 3): it is the file of console output (unit 6)"},
               quaskel_files(Left::Untouched)},
              {"input name the answer file", {}, ".console-in\nout.dft\n" + kSegment + kPasses, 2,
               {"cannot connect .console-in (unit 1): it is the file of console input (unit 5)"},
               quaskel_files(Left::Untouched)},
              {"output name /dev/null", {}, "ppy2009a.dat\n/dev/null\n" + kSegment + kPasses, 0, {},
               {whole("err.dat"), untouched("out.dft"), whole("sv.dat"), whole("rec.dat")}}},
             true);
  // Under a memory limit: an endless record is reported as too long, and a machine
  // without room for the decomposition as out of memory, with status 2.
  check_rows(gannix(),
             {{"input an endless record",
               [](const fs::path& d) {
                 // The link below needs the path to be free, so the regular input is deleted
                 // first.
                 fs::remove(d / "veltrop.dat");
                 // The row's limit, 256u << 20, is 268435456 bytes or 256 MiB. A record is refused
                 // beyond 1048576 characters, far below that, so the report must be the one about
                 // length. A program that gathered the whole record first would run out of memory
                 // instead.
                 fs::create_symlink("/dev/zero", d / "veltrop.dat");
               },
               {}, 2, {"record 1 of veltrop.dat (unit 1) is too long: more than 1048576 characters"},
               {empty("gannix.dat")}, 256u << 20}});
  // AddressSanitizer reserves a very large range of addresses and puts its own allocator in place,
  // so a memory limit and a failed allocation do not act as in an ordinary build. The row is left
  // out there.
  if (!address_sanitized()) {
    // The numbers in the message can be checked by hand: 3999 x 3999 elements of 16 bytes, times
    // four matrices, are 1023488064 bytes, or 976 MiB, nearly four times the limit of 256 MiB. The
    // 4000 input records and the answer "1 4000" belong together, and the length 202 around 101
    // makes the window span 0 to 202. The files are empty because the need is refused before
    // sv.dat gets its values.
    check_rows(quaskel(),
               {{"no memory for the decomposition",
                 [](const fs::path& d) { testing_support::write_file(d / "ppy2009a.dat", dated_segment(4000)); },
                 kNames + "202 101\n1 4000\n" + kPasses, 2,
                 {"out of memory: the normal matrix of order 3999 and its decomposition need four Complex matrices "
                  "of 3999 x 3999 elements, 976 MiB in all"},
                 quaskel_files(Left::Empty), 256u << 20}});
  }
  // For brindor the model is the only typed name, so this is the one place where its console could
  // be named as a file. The refusal is at unit 1, before the outputs are connected, and they stay
  // untouched.
  check_rows(brindor(),
             {{"model name /dev/stdin", {}, "/dev/stdin\n" + kPeriod + "2\n", 2,
               {"cannot connect /dev/stdin (unit 1): it is the file of console input (unit 5)"},
               brindor_files(Left::Untouched)}},
             true);
  // Ten records are enough to show that a failing executable still leaves the results it had
  // finished: the run ends with status 2 and zumfel.dat holds the ten records before the missing
  // one.
  check_rows(zumfel(),
             {{"short input", [](const fs::path& d) { keep_records(d / "nut.dat", 10); }, {}, 2,
               {"end of file reading record 11 of nut.dat (unit 1)"}, {prefix("zumfel.dat", 10)}}},
             true);
  // An ended console leaves the same files as the interrupt at the degree prompt, the title and
  // nothing else, but it is reported as an error with status 2 and not as a signal.
  check_rows(brindor(),
             {{"console ends before the degree", {}, "earth.mod\n" + kPeriod, 2, {"end of console input (unit 5)"},
               after_title()}},
             true);
}

}  // namespace
}  // namespace bad_input
