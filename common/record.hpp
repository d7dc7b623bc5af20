// The record layer: numbered units connected to the console or to files, fixed-column
// records written and read under format texts, free-form console input, and the
// normal end and the pause of a run.
//
// Every program of the suite goes through this one layer for all its input and output,
// so that a record written by one program is read back column for column by the next.
//
// Units: 5 is console input, 6 console output (both always connected); 1, 2, 3, 4 and 7
// are connected to files in the working folder with open_unit.
//
// Items: a 32-bit integer, a Real (double), a Complex (two data elements, real part
// first), a fixed-length character item (a std::string whose size is its length L),
// or a contiguous array of any of these (std::vector, std::array, a built-in array or a
// std::span), transferred in index order.
//
// Failures: every failure (missing file, end of file, malformed field, failed write)
// throws rec::Failure (failure.hpp) carrying the whole report. A program's run
// function lets it pass; run_program() prints "<program>: <report>" on the error stream, closes the
// units (their records stay) and returns exit status 2. Reports name the condition,
// the file and the unit, and for a refused field its record and columns, e.g.
//   bad real value "1.2.3" in columns 32-42 of record 17 of 2009a.eops (unit 1)
//   end of file reading record 4444 of 2009a.eops (unit 1)
//   file 2009a.eops not found (unit 1)
//
// Faults of the program itself, not of its input (a malformed format text, a unit
// number outside 1 to 7, an unconnected unit, a unit used in the wrong direction, an
// item of the wrong kind for its element, items given to a format without data
// elements) throw std::invalid_argument; run_program reports them as
// "<program>: program fault: ..." with exit status 3.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "failure.hpp"

namespace rec {

using Real = double;
using Complex = std::complex<double>;

enum class Status { OLD, UNKNOWN };

// The longest record, in characters, that the layer reads from a file or the console;
// the records of the suite are a few hundred. A longer one ends the run with a report
// that it is too long, not with the memory of the machine used up.
constexpr std::size_t MAX_RECORD = 1024 * 1024;

// One element of a parsed format text.
struct Element {
  enum Kind { I, F, D, A, X, Slash, Text } kind;
  int width = 0;     // w of Iw, Fw.d, Dw.d, Aw (0 for a bare A: the item's length); n of nX
  int digits = 0;    // d of Fw.d and Dw.d
  std::string text;  // quoted text
};

// A format text parsed once: "(1X,I4,F16.6,4F10.6)". Repeat counts are expanded,
// so "4F10.6" becomes four F10.6 elements. Elements: rIw, rFw.d, rDw.d, rAw, nX, r/
// and 'quoted text' ('' inside is one apostrophe), upper or lower case, separated by
// commas (optional next to a slash); no nested groups. A malformed format text is a
// fault of the program, not of its input: the constructor throws
// std::invalid_argument. Declare each as a static const object beside its layout.
class Format {
 public:
  explicit Format(std::string_view text);
  const std::vector<Element>& elements() const { return elements_; }
  const std::string& text() const { return text_; }
  // Whether the format has an I, F, D or A element (a format without one cannot
  // transfer items).
  bool has_data() const { return has_data_; }

 private:
  std::string text_;
  std::vector<Element> elements_;
  bool has_data_ = false;
};

// An item to be written. Built implicitly from a value or from an array; it refers to
// the caller's storage, which lives until the end of the write statement.
class Out {
 public:
  enum Kind { Int, Real_, Complex_, Chars };
  Out(const std::int32_t& v) : kind_(Int), ptr_(&v), count_(1) {}
  Out(const double& v) : kind_(Real_), ptr_(&v), count_(1) {}
  Out(const Complex& v) : kind_(Complex_), ptr_(&v), count_(1) {}
  Out(const std::string& v) : kind_(Chars), ptr_(&v), count_(1) {}
  Out(std::span<const std::int32_t> v) : kind_(Int), ptr_(v.data()), count_(v.size()) {}
  Out(std::span<const double> v) : kind_(Real_), ptr_(v.data()), count_(v.size()) {}
  Out(std::span<const Complex> v) : kind_(Complex_), ptr_(v.data()), count_(v.size()) {}
  Out(std::span<const std::string> v) : kind_(Chars), ptr_(v.data()), count_(v.size()) {}
  template <class T>
  Out(const std::vector<T>& v) : Out(std::span<const T>(v.data(), v.size())) {}
  template <class T, std::size_t N>
  Out(const std::array<T, N>& v) : Out(std::span<const T>(v.data(), N)) {}
  template <class T, std::size_t N>
  Out(const T (&v)[N]) : Out(std::span<const T>(v, N)) {}
  Kind kind() const { return kind_; }
  const void* ptr() const { return ptr_; }
  std::size_t count() const { return count_; }

 private:
  Kind kind_;
  const void* ptr_;
  std::size_t count_;
};

// An item to be read into: a reference to the caller's variable or array. A character
// item keeps the size its string has (its length L).
class In {
 public:
  enum Kind { Int, Real_, Complex_, Chars };
  In(std::int32_t& v) : kind_(Int), ptr_(&v), count_(1) {}
  In(double& v) : kind_(Real_), ptr_(&v), count_(1) {}
  In(Complex& v) : kind_(Complex_), ptr_(&v), count_(1) {}
  In(std::string& v) : kind_(Chars), ptr_(&v), count_(1) {}
  In(std::span<std::int32_t> v) : kind_(Int), ptr_(v.data()), count_(v.size()) {}
  In(std::span<double> v) : kind_(Real_), ptr_(v.data()), count_(v.size()) {}
  In(std::span<Complex> v) : kind_(Complex_), ptr_(v.data()), count_(v.size()) {}
  In(std::span<std::string> v) : kind_(Chars), ptr_(v.data()), count_(v.size()) {}
  template <class T>
  In(std::vector<T>& v) : In(std::span<T>(v.data(), v.size())) {}
  template <class T, std::size_t N>
  In(std::array<T, N>& v) : In(std::span<T>(v.data(), N)) {}
  template <class T, std::size_t N>
  In(T (&v)[N]) : In(std::span<T>(v, N)) {}
  Kind kind() const { return kind_; }
  void* ptr() const { return ptr_; }
  std::size_t count() const { return count_; }

 private:
  Kind kind_;
  void* ptr_;
  std::size_t count_;
};

// The unit table of one run, bound to its console and its working folder.
class Units {
 public:
  // in/out are units 5 and 6; dir is the working folder in which file names are opened.
  Units(std::istream& in, std::ostream& out, std::filesystem::path dir);
  ~Units();
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

  // Connects file unit 1, 2, 3, 4 or 7 to the named file. Trailing blanks of the name
  // are removed. OLD: the file must exist, read from its first record. UNKNOWN:
  // created or emptied, written from its first record. Refused: a file already
  // connected to another unit (under any name), the file of console input or output
  // when the unit table is on the process's console (a terminal or /dev/null excepted),
  // for a written file also the file of the process's error stream,
  // and a written file that another run holds locked. A written unit is locked for the
  // run and emptied only when the program goes on to its first transfer, so a refusal
  // while a program connects its units leaves every file as it was (files that the
  // run created are removed again).
  //
  // shown_as, when given, is the name that the reports give the file instead of its
  // own: a tool that writes a temporary file in place of the user's output names the
  // output.
  void open_unit(int unit, std::string_view name, Status status, std::string_view shown_as = {});

  // Records written to files wait in a buffer that is handed to the system between
  // records only, and always before anything is written to the console and before
  // the layer waits for console input: whatever the console shows is on disk, and a
  // run stopped at a prompt keeps every record written so far.
  //
  // One output statement: the items under the format, from a new record on; ends the
  // last record it began. At the closing parenthesis with items left, the record ends
  // and the format starts again on a new one; nX, "/" and text after the last item are
  // written up to the next data element. Fields: right-justified, w asterisks when
  // the value does not fit; F and D round the exact binary value (ties to even), write
  // the zero before the point only where there is room, keep the minus sign of a
  // negative value that rounds to zero; D is [-][0].ddddD+nn, or [-][0].dddd+nnn
  // beyond 99; NaN, Infinity, -Infinity (Inf, -Inf when narrow). Unit 6 or a unit
  // opened UNKNOWN.
  void write_formatted(int unit, const Format& format, std::initializer_list<Out> items = {});

  // One input statement: from the start of the next record (at most MAX_RECORD
  // characters, else a Failure); the rest of the last record
  // used is passed over. A short record reads as if filled out with blanks; a line end
  // CR LF is a line end. I and F (and D) fields: blanks ignored, all blanks read as 0;
  // F takes an optional point (without one the last d digits are the fraction) and an
  // exponent E, D (either case) or a bare sign. Unit 5 or a unit opened OLD.
  void read_formatted(int unit, const Format& format, std::initializer_list<In> items);

  // One free-form statement on console input (integers and Reals; a Complex takes two
  // Reals). Values are separated by blanks, commas or line ends and may span lines;
  // r*c is r copies of c; an empty value between commas, or r*, leaves its item
  // unchanged; "/" ends the statement. The rest of the last line is discarded.
  void read_list(std::initializer_list<In> items);

  // The normal end: closes every connected file (a failed close is a Failure). It
  // returns to its caller, which then returns from the run function; run_program gives
  // status 0. The console units stay usable; file units are no longer connected.
  void stop_run();

  // Shows the text on the console with how to go on, then waits for the go-ahead on
  // console input: an empty line or "go" resumes; anything else, or the end of
  // console input, is a Failure.
  void pause_run(std::string_view text);

  // The text of the last record read on a unit (its line without the line end), so
  // that a program can refuse an answer wider than the field that it reads it under,
  // for example a file name typed with more than 20 characters.
  const std::string& last_record(int unit) const;

  // Closes every connected file, keeping the records written; reports nothing.
  // Used after a failure.
  void close_all() noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The run function of a program: everything it does, through its unit table. A tool
// whose run takes more (the names on its command line) passes a lambda that binds them.
using RunFunction = std::function<void(Units&)>;

// Runs a program on the given console and working folder and returns its exit status:
// 0 at a normal end; 2 after a Failure, whose report goes to err as
// "<program>: <report>" on one line, with the units closed and their records kept,
// and after storage refused by the system (std::bad_alloc, reported as out of
// memory); 3 after a program fault (std::invalid_argument or any other exception, of
// whatever type), reported as "<program>: program fault: ...". The units still
// connected when the run function returns are closed as by stop_run (a failed close is
// a Failure), so a run whose output is incomplete never ends with 0.
int run_program(const char* program, const RunFunction& run, std::istream& in, std::ostream& out,
                std::ostream& err, const std::filesystem::path& dir);

// The body of a tool's main() that has read its own command line: run_program on the
// process's console and the current working folder.
int program_main(const char* program, const RunFunction& run);

// The body of each program's main(). The programs take no arguments: -h or --help
// (anywhere on the command line) prints the help text on standard output and returns
// 0; any other argument is reported on the error stream as "<program>: ..." with a
// pointer to --help and returns 2. Either way nothing is run and no file is opened or
// emptied. Without arguments, the program runs as program_main above.
int program_main(int argc, char** argv, const char* program, const char* help, const RunFunction& run);

// Prints a help or usage text on standard output and returns 0; a failed write (a full
// disk, a closed pipe) is reported on the error stream as "<program>: cannot write the
// help text to standard output: <reason>" and returns 2.
int print_help(const char* program, std::string_view help);
int print_help(const char* program, std::string_view help, std::ostream& out, std::ostream& err);
// The same for any text, what naming it in the report ("the version").
int print_text(const char* program, std::string_view what, std::string_view text, std::ostream& out,
               std::ostream& err);

// Removes the trailing blanks of a fixed-length character item.
std::string trimmed(std::string_view text);

// A typed or read text as a report quotes it: characters outside printable ASCII
// written as \xNN, '"' and '\' escaped, and a long text cut with a mark that it was.
std::string shown_text(std::string_view text);

}  // namespace rec
