// The tools' command line: the readers of option values, the choice of a mode, the
// version, and reports that show a user's text escaped and cut.
#include "tool_line.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "failure.hpp"

namespace {

// What a reader gives for a text: the value as text, or "refused: <report>".
std::string read(const std::function<std::string(const std::string&)>& reader, const std::string& text) {
  // Only rec::Failure is turned into text. Any other exception leaves the helper and fails the
  // test, so a reader that threw the wrong type could not pass for a refusal.
  try {
    return reader(text);
  } catch (const rec::Failure& f) {
    return std::string("refused: ") + f.what();
  }
}

// The stream's default format gives up to six significant digits and drops trailing zeros, so "+2"
// comes back as "2" and ".5" as "0.5". The lambdas below use std::to_string instead, which writes
// six decimals.
std::string number(const std::string& t) {
  std::ostringstream s;
  s << rec::number_value("--x", t);
  return s.str();
}

// Each row pairs a reader with a typed text and the exact result or report, so a change in the
// wording of a report has to be made here too.
TEST(ToolValues, NumbersAndCounts) {
  struct Case {
    std::function<std::string(const std::string&)> reader;
    std::string text, want;
  };
  const auto positive = [](const std::string& t) { return std::to_string(rec::positive_value("--g", t)); };
  const auto days = [](const std::string& t) { return std::to_string(rec::period_value("--step", t, "days")); };
  // The range reaches below zero so that the sign and both bounds are tested: -3 and 256 are
  // accepted, -4 and 257 refused.
  const auto count = [](const std::string& t) { return std::to_string(rec::count_value("--n", t, -3, 256)); };
  // The result is in seconds whatever the unit typed: "433d" is 433 * 86400 = 37411200 and
  // "12.42h" is 12.42 * 3600 = 44712.
  const auto time = [](const std::string& t) { return std::to_string(rec::duration_value("--period", t)); };
  // The common start of the duration reports, up to the quoted value that each row adds.
  const std::string time_takes = "refused: --period takes a positive length of time, in s or with a unit (433d, "
                                 "12.42h, 1s; min, y), not ";
  // Some rows are refused for their size and others for their form. "1e308y" has a finite number,
  // but times 31557600 seconds it overflows a double; "1e400" overflows by itself. "2.0" and "1e2"
  // are whole in value, yet a count takes neither a point nor an exponent.
  const Case cases[] = {
      {time, "433d", "37411200.000000"},
      {time, "12.42h", "44712.000000"},
      {time, "1s", "1.000000"},
      {time, "90", "90.000000"},
      {time, "2min", "120.000000"},
      {time, "1e6y", "31557600000000.000000"},
      {time, "d", time_takes + "\"d\""},
      {time, "-1d", time_takes + "\"-1d\""},
      {time, "1 d", time_takes + "\"1 d\""},
      {time, "1e308y", time_takes + "\"1e308y\""},
      {number, "6.674e-11", "6.674e-11"},
      {number, "+2", "2"},
      {number, "-0.5", "-0.5"},
      {number, ".5", "0.5"},
      {number, "", "refused: --x takes a number, not an empty value"},
      {number, " 1", "refused: --x takes a number, not \" 1\""},
      {number, "1 ", "refused: --x takes a number, not \"1 \""},
      {number, "inf", "refused: --x takes a number, not \"inf\""},
      {number, "nan", "refused: --x takes a number, not \"nan\""},
      {number, "1e400", "refused: --x takes a number, not \"1e400\""},
      {number, "0x10", "refused: --x takes a number, not \"0x10\""},
      {number, "+-1", "refused: --x takes a number, not \"+-1\""},
      {number, "1,5", "refused: --x takes a number, not \"1,5\""},
      {positive, "0", "refused: --g takes a positive number, not \"0\""},
      {positive, "-1e-300", "refused: --g takes a positive number, not \"-1e-300\""},
      {days, "0.5", "0.500000"},
      {days, "-1", "refused: --step takes a positive number of days, not \"-1\""},
      {count, "256", "256"},
      {count, "+7", "7"},
      {count, "-3", "-3"},
      {count, "", "refused: --n takes a whole number from -3 to 256, not an empty value"},
      {count, "257", "refused: --n takes a whole number from -3 to 256, not \"257\""},
      {count, "-4", "refused: --n takes a whole number from -3 to 256, not \"-4\""},
      {count, "2.0", "refused: --n takes a whole number from -3 to 256, not \"2.0\""},
      {count, "1e2", "refused: --n takes a whole number from -3 to 256, not \"1e2\""},
      {count, "+", "refused: --n takes a whole number from -3 to 256, not \"+\""},
      {count, "+-1", "refused: --n takes a whole number from -3 to 256, not \"+-1\""},
      {count, "99999999999999999999999", "refused: --n takes a whole number from -3 to 256, not \"99999999999999999999999\""},
  };
  // EXPECT_EQ goes on after a failure, so one run shows every bad row, each named by its typed
  // text.
  for (const Case& c : cases) EXPECT_EQ(read(c.reader, c.text), c.want) << c.text;
}

TEST(ToolValues, ChoicesListsNamesAndDates) {
  struct Case {
    std::function<std::string(const std::string&)> reader;
    std::string text, want;
  };
  // The reader gives an index into the list, hence "1" for "CM"; the match is case-sensitive, so
  // "cm" is refused.
  const auto frame = [](const std::string& t) { return std::to_string(rec::choice_value("--frame", t, {"CE", "CM", "CF"})); };
  // The brackets make empty items visible: "," splits into two empty texts and shows as "[][]",
  // which still meets the count of 2.
  const auto list = [](const std::string& t) {
    std::string s;
    for (const std::string& item : rec::list_value("--sliding", t, 2, "LENGTH,SHIFT in years")) s += "[" + item + "]";
    return s;
  };
  const auto name = [](const std::string& t) { return rec::text_value("--out", t, "a file name"); };
  // The date is rebuilt from the three integers, without leading zeros, so the rows check the
  // parsed numbers and not an echo of the text.
  const auto date = [](const std::string& t) {
    const rec::ToolDate d = rec::date_value("--from", t);
    return std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
  };
  // The dates probe the leap year rule: 2000 divides by 400 and has a 29 February, 1900 divides
  // only by 100 and has none. "2021-+1-01" has the right length and its dashes in place, so only a
  // check of each digit refuses it.
  const Case cases[] = {
      {frame, "CM", "1"},
      {frame, "cm", "refused: --frame takes CE, CM or CF, not \"cm\""},
      {frame, "", "refused: --frame takes CE, CM or CF, not an empty value"},
      {list, "6,0.5", "[6][0.5]"},
      {list, ",", "[][]"},  // the items are read (and refused) by their own readers
      {list, "6", "refused: --sliding takes LENGTH,SHIFT in years, not \"6\""},
      {list, "6,1,2", "refused: --sliding takes LENGTH,SHIFT in years, not \"6,1,2\""},
      {list, "", "refused: --sliding takes LENGTH,SHIFT in years, not an empty value"},
      {name, "-", "-"},
      {name, "", "refused: --out takes a file name, not an empty value"},
      {date, "2020-02-29", "2020/2/29"},
      {date, "2000-02-29", "2000/2/29"},
      {date, "1583-01-01", "1583/1/1"},
      {date, "2021-02-29", "refused: --from takes a date YYYY-MM-DD, not \"2021-02-29\""},
      {date, "1900-02-29", "refused: --from takes a date YYYY-MM-DD, not \"1900-02-29\""},
      {date, "1582-12-31", "refused: --from takes a date YYYY-MM-DD, not \"1582-12-31\""},
      {date, "2021-04-31", "refused: --from takes a date YYYY-MM-DD, not \"2021-04-31\""},
      {date, "2021-1-01", "refused: --from takes a date YYYY-MM-DD, not \"2021-1-01\""},
      {date, "2021-+1-01", "refused: --from takes a date YYYY-MM-DD, not \"2021-+1-01\""},
      {date, "", "refused: --from takes a date YYYY-MM-DD, not an empty value"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.reader, c.text), c.want) << c.text;
}

// A value as a report quotes it: escaped, and cut after the record layer's length.
TEST(ToolValues, ValuesShownEscapedAndCut) {
  // Seven characters come before the nines, three of them control characters, which makes 100007
  // in all.
  const std::string typed = "1\x1b[2J\x07\n" + std::string(100000, '9');
  const std::string report = read(number, typed);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(report.rfind("refused: --x takes a number, not \"1\\x1B[2J\\x07\\x0A999", 0), 0u) << report;
  // The count in the mark is that of the typed characters, 100007, not of the longer escaped form.
  EXPECT_NE(report.find("...[cut, 100007 characters in all]\""), std::string::npos) << report;
  EXPECT_LT(report.size(), 200u);
}

// A tool with a plain call and two modes, each run saying what it was given.
struct Tool {
  // Only the line of --red lists --out, which lets the tests show that an option of one mode is
  // unknown in another.
  rec::ToolLine plain{"tool", "usage: tool FILE\n", {}, {"FILE"}, 1, ""};
  rec::ToolLine red{"tool", "usage: tool --red N FILE\n", {{"--red", "N"}, {"--out", "FILE"}}, {"FILE"}, 1, "--red"};
  rec::ToolLine blue{"tool", "usage: tool --blue FILE\n", {{"--blue", ""}}, {"FILE"}, 1, "--blue"};
  // The name of the mode that ran last; it stays empty when the call ended before any run.
  std::string ran;
  struct Result {
    int status;
    std::string out, err;
  };
  // The arguments come without the program's name, which is put in front as argv[0]. The optional
  // body runs inside the chosen mode's run, so what it throws passes through tool_main.
  Result call(std::vector<const char*> args, const std::function<void(const rec::ToolCall&)>& body = {}) {
    args.insert(args.begin(), "tool");
    // Builds the run of one mode. The name is captured by value because the parameter is gone when
    // the run is called; the references hold, since tool_main returns before this function does.
    auto run = [&](const char* name) {
      return [&, name](const rec::ToolCall& c, rec::Units&, const rec::ToolConsole&) {
        ran = name;
        if (body) body(c);
      };
    };
    std::istringstream in;
    std::ostringstream out, err;
    // Cleared before each call, so that a name left by an earlier call cannot look like a run of
    // this one.
    ran.clear();
    const int status = rec::tool_main({{&plain, run("plain")}, {&red, run("red")}, {&blue, run("blue")}},
                                      static_cast<int>(args.size()), args.data(), in, out, err);
    return {status, out.str(), err.str()};
  }
};

TEST(ToolModes, TheModeOfTheCall) {
  Tool t;
  EXPECT_EQ(t.call({"f"}).status, 0);
  EXPECT_EQ(t.ran, "plain");
  // --out stands before the option that chooses its mode, so the mode must be found before the
  // other options are judged. The "2" is the value of --red, which leaves "f" as the one operand.
  EXPECT_EQ(t.call({"--out=o", "--red", "2", "f"}).status, 0);
  EXPECT_EQ(t.ran, "red");
  EXPECT_EQ(t.call({"f", "--blue"}).status, 0);
  EXPECT_EQ(t.ran, "blue");
  // After "--" an operand, whatever it looks like.
  EXPECT_EQ(t.call({"--", "--blue"}).status, 0);
  EXPECT_EQ(t.ran, "plain");

  // Help wins over the clash of two modes: --blue with --red and --help prints the plain usage
  // with status 0. Without --help the same pair is refused, and the report names the two in the
  // order typed. In "--red 1" the 1 is taken as the value, so 0 operands remain.
  const struct {
    std::vector<const char*> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--red", "1", "--help"}, 0, "usage: tool --red N FILE\n", ""},
      {{"--blue", "-h"}, 0, "usage: tool --blue FILE\n", ""},
      {{"--help", "--version"}, 0, "usage: tool FILE\n", ""},
      {{"--version", "--help"}, 0, std::string("tool ") + rec::suite_version() + "\n", ""},
      {{"--blue", "--red", "1", "--help"}, 0, "usage: tool FILE\n", ""},
      {{"--blue", "--red=1", "f"}, 2, "", "tool: the options --blue and --red exclude one another (see tool --help)\n"},
      {{"--red", "1", "--blue", "f"}, 2, "", "tool: the options --red and --blue exclude one another (see tool --help)\n"},
      {{"--red", "1"}, 2, "", "tool: missing FILE (0 of the 1 operands needed were given) (see tool --red --help)\n"},
      {{"--blue", "--out", "o", "f"}, 2, "", "tool: unknown option \"--out\" (see tool --blue --help)\n"},
      {{"--blue=\x1b[2J", "f"}, 2, "",
       "tool: the option --blue takes no value, \"--blue=\\x1B[2J\" was given (see tool --blue --help)\n"},
  };
  for (const auto& c : cases) {
    const Tool::Result r = t.call(c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(t.ran, "") << "help, the version and a wrong call run nothing";
  }
}

TEST(ToolModes, TheVersionIsTheProjectsOwn) {
  // MAJOR.MINOR.PATCH
  const std::string v = rec::suite_version();
  std::size_t dots = 0;
  for (char c : v) dots += c == '.';
  EXPECT_EQ(dots, 2u) << v;
  // Digits and dots only, so a suffix such as "-rc1" would fail.
  EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
}

// The report of a run: a Failure that quotes a text raw is escaped and cut as a whole;
// storage refused is status 2, any other exception a program fault with status 3.
TEST(ToolModes, ReportsOfTheRun) {
  Tool t;
  // Ten characters, among them an escape, a line break and a byte above ASCII, then 100000 more.
  // There is no null byte, so c_str() below hands over the whole text.
  const std::string raw = "a\x1b]0;x\x07\r\n\xff" + std::string(100000, 'y');
  // The first and last rows quote the text raw, so the escapes must come from the pass over the
  // whole report. In the second row the reader has escaped it already, and the single backslashes
  // expected show that the later pass leaves them as they are.
  const struct {
    std::function<void(const rec::ToolCall&)> body;
    int status;
    std::string err_start;
  } cases[] = {
      {[&](const rec::ToolCall&) { throw rec::Failure("cannot write " + raw); }, 2,
       "tool: cannot write a\\x1B]0;x\\x07\\x0D\\x0A\\xFFyyy"},
      {[](const rec::ToolCall& c) { rec::count_value("--red", *c.value("--red"), 1, 9); }, 2,
       "tool: --red takes a whole number from 1 to 9, not \"a\\x1B]0;x\\x07\\x0D\\x0A\\xFFyyy"},
      {[](const rec::ToolCall&) { throw std::bad_alloc(); }, 2, "tool: out of memory"},
      {[](const rec::ToolCall&) { throw std::logic_error("a fault"); }, 3, "tool: program fault: a fault\n"},
      {[&](const rec::ToolCall&) { throw std::runtime_error("filesystem error: " + raw); }, 3,
       "tool: program fault: filesystem error: a\\x1B]0;x\\x07\\x0D\\x0A\\xFFyyy"},
  };
  for (const auto& c : cases) {
    // Every row passes the raw text as the value of --red, but only the second body reads it;
    // parsing alone does not refuse it.
    const Tool::Result r = t.call({"--red", raw.c_str(), "f"}, c.body);
    EXPECT_EQ(r.status, c.status) << c.err_start;
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err.substr(0, 300);
    // The first line feed must be the last character, so the one inside the raw text may not come
    // through. An empty report would also satisfy this, which the check of the start rules out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    // The report may pass REPORT_LENGTH by less than 100 characters, against the 100010 of the raw
    // text.
    EXPECT_LT(r.err.size(), rec::REPORT_LENGTH + 100);
  }
}

}  // namespace
