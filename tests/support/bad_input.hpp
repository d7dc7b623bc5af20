// The machinery of the bad input tables of tests/: a program with its valid inputs, a
// row of the table (what a user did to those inputs or answers, and what must follow),
// the runner that checks every row, and the editors of the input files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inputs.hpp"
#include "record.hpp"
#include "test_support.hpp"

namespace bad_input {

namespace fs = std::filesystem;

// A program as the tables see it: its run function, how to write a valid set of
// inputs into a folder, the console answers of a valid run, and every file it writes.
struct Program {
  std::string name;
  rec::RunFunction run;
  std::function<void(const fs::path& dir)> inputs;
  std::string console;
  std::vector<std::string> outputs;
};

// What an output file must be after the run. Before every run each output file holds
// some earlier content (as left by an earlier run), so that a file emptied too early
// shows.
enum class Left {
  Untouched,  // still the earlier content
  Empty,      // created or emptied, nothing written
  Prefix,     // exactly the first `records` records of the valid run's file
  Whole,      // exactly the valid run's file
  Begun,      // the first records of the valid run's file, at least one, as many as
              // were written before the failure (which may depend on buffer sizes)
  Records,    // `records` complete records, their text not compared
  Folder,     // still the empty folder that the row put in its place
  Absent,     // no such file (the row removed the earlier one, the run made none)
  Some,       // one complete record or more, their text not compared
};

struct Output {
  std::string file;
  Left state;
  std::size_t records = 0;
};

inline Output untouched(std::string f) { return {std::move(f), Left::Untouched}; }
inline Output empty(std::string f) { return {std::move(f), Left::Empty}; }
inline Output prefix(std::string f, std::size_t n) { return {std::move(f), Left::Prefix, n}; }
inline Output whole(std::string f) { return {std::move(f), Left::Whole}; }
inline Output begun(std::string f) { return {std::move(f), Left::Begun}; }
inline Output records(std::string f, std::size_t n) { return {std::move(f), Left::Records, n}; }
inline Output folder(std::string f) { return {std::move(f), Left::Folder}; }
inline Output absent(std::string f) { return {std::move(f), Left::Absent}; }
inline Output some(std::string f) { return {std::move(f), Left::Some}; }

// One bad input. change edits the valid inputs in the folder (it may also replace an
// output by a folder or a link); console replaces the valid answers when given.
// status 2 with a report: every piece of report must be in the one line on the
// error stream, which begins with "<program>: ". status 0: no report at all (input
// that must read as the valid one). Every file of the folder that is not listed in
// outputs (the inputs above all) must be unchanged by the run.
struct Row {
  std::string what;
  std::function<void(const fs::path& dir)> change;
  std::optional<std::string> console;
  int status = 2;
  std::vector<std::string> report;
  std::vector<Output> outputs;
  // When not 0: the real executable runs with its address space limited to this many
  // bytes (the limit is left out in a build whose sanitizer reserves address space).
  std::size_t memory_limit = 0;
  // When given: the real executable runs with its error stream on this file of the
  // folder, opened as "2> file" opens it; the report is what the file holds afterwards,
  // and the file is checked as the report is, not as an output.
  std::string err_to = {};
};

// The rows of the error stream aimed at each output of the program in turn: each is
// refused before anything is written, its report (the one line in that file) naming
// the file, and every other output stays untouched.
std::vector<Row> error_stream_rows(const Program& program);

// Runs every row of the table in a fresh folder, in-process (run_in) or as the real
// executable (run_executable), and checks its status, its report and its files.
void check_rows(const Program& program, const std::vector<Row>& rows, bool executable = false);

// Checks the files of a folder after a run against what the row says of them.
void check_outputs(const Program& program, const std::string& what, const fs::path& dir,
                   const std::vector<Output>& outputs);

using testing_support::address_sanitized;

// A run of the real executable whose console is a pair of pipes held by the test: the
// test answers prompts as a user would, waits for what the console shows, and can
// interrupt the run or start another beside it. The error stream goes to a file.
class LiveRun {
 public:
  LiveRun(const std::string& program, const fs::path& dir);
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;
  void answer(const std::string& text);
  // Reads console output until `text` has appeared `count` times in all (fails the
  // test after 60 s).
  void wait_for(const std::string& text, int count = 1);
  // Waits until each of the files of the run's folder has begun to fill (fails the
  // test after 60 s, or when the run ends first).
  void wait_for_files(const std::vector<std::string>& files);
  // Sends the signal, or closes console input when sig is 0, and waits for the end;
  // returns the status as run_executable gives it (128 + signal when killed).
  // SIGKILL is sent only once the run has stopped (SIGSTOP), so that it falls between
  // two system calls: a kill inside a write may cut that write at any page boundary,
  // which no program can prevent.
  int end(int sig);
  const std::string& out() const { return out_; }
  std::string err() const;

 private:
  int pid_ = -1, to_ = -1, from_ = -1;
  fs::path dir_, err_file_;
  std::string out_;
};

// The records of every output file of a valid run of the program (made once).
const std::vector<std::string>& reference(const Program& program, const std::string& file);

// ---- Editing files, records counted from 1, columns from 1.
std::vector<std::string> lines_of(const fs::path& file);
void write_lines(const fs::path& file, const std::vector<std::string>& lines);
// Overwrites columns first .. first + text.size() - 1 of a record, filling a short
// record out with blanks first.
void set_columns(const fs::path& file, int record, int first, const std::string& text);
void replace_record(const fs::path& file, int record, const std::string& text);
void keep_records(const fs::path& file, int n);
void append_records(const fs::path& file, const std::vector<std::string>& more);
// Every record cut after `columns` columns, or lengthened by text.
void cut_records(const fs::path& file, std::size_t columns);
void lengthen_records(const fs::path& file, const std::string& text);
// Every line end written as a carriage return and a line feed.
void to_crlf(const fs::path& file);
void to_crlf_text(std::string& text);
// The output file replaced by an empty folder, or by a link to /dev/full.
void folder_in_place(const fs::path& file);
void link_to_full_disk(const fs::path& file);

// Bytes that a user's editor or a wrong file can bring: a binary header with NUL and
// bytes above 127, a Unicode minus sign, a micro sign.
extern const std::string kBinary;
extern const std::string kUnicodeMinus;  // U+2212 in UTF-8, three bytes
extern const std::string kMicro;         // U+00B5 in UTF-8, two bytes

// ---- Valid inputs of the programs: the generators of the test support.
using testing_support::dated_segment;
using testing_support::dated_series;
using testing_support::earth_model;
using testing_support::eop_series;
using testing_support::extracted_series;
using testing_support::interpolated_series;
using testing_support::nutation_series;

}  // namespace bad_input
