// lovenum's solver mode: the degree list, the options and the text table of the Love
// numbers of a model, solved in memory.
//
//   lovenum --degrees LIST [--tidal|--load|--both] [--frame CE|CM|CF]
//           [--gravitational-constant G] [--rotation HOURS,M,INERTIAL,CORIOLIS]
//           [--period P [--anelastic ALPHA[,REFERENCE_PERIOD]]] [--ocean crust|float]
//           [--threads N] [--out FILE] MODEL
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "love_solver.hpp"
#include "tool_line.hpp"

namespace love {

// "2,3,10", "1-10000", "1-100,1000,100000": degrees and ranges, in the order given.
// rec::Failure for anything else (an empty item, a sign, a range that runs down, a
// degree beyond MAX_DEGREE, more than MAX_DEGREES in all).
constexpr int MAX_DEGREE = 10000000;
constexpr std::size_t MAX_DEGREES = 1000000;
std::vector<int> parse_degrees(const std::string& list);

// The request of one call, as its options give it (values still text).
struct TableRequest {
  std::string model;             // a built-in name or a model file
  std::string degrees;           // LIST
  bool tidal = true, load = true;
  std::string frame = "CE";
  std::optional<std::string> G;         // none: the suite's constant
  std::optional<std::string> rotation;  // none: no rotation
  std::optional<std::string> threads;   // none: suite::default_threads()
  std::optional<std::string> period;     // none: the static numbers (real)
  std::optional<std::string> anelastic;  // ALPHA[,REFERENCE_PERIOD]; none: elastic
  std::string ocean = "crust";           // a model's ocean: "crust" (replaced by crust) or "float"
};

// The value of --threads of every mode of lovenum: a whole number from 1 to
// suite::MAX_THREADS, the bound of ROTATION_SUITE_THREADS too (rec::Failure otherwise,
// as the readers of tool_line.hpp say it).
int threads_value(const std::string& text);

// The value of --frame of every mode of lovenum: "CE", "CM" or "CF" (rec::Failure
// quoting anything else, as rec::choice_value says it).
Frame frame_value(const std::string& option, const std::string& text);

// The whole table: '#' header lines naming the model, G, the frame and the columns,
// then one line per degree, every number with 17 significant digits and an E
// exponent; with a period, each number as two columns, its real and imaginary parts
// (h_re h_im ...). rec::Failure for a bad value or model (naming it) or a failed solve.
// The value of --anelastic, ALPHA[,REFERENCE_PERIOD] (a duration with its unit, as
// --period; none: the model's reference period), for --degrees and --chandler alike.
// rec::Failure naming the option for an alpha outside [0, 1) or a bad period.
Anelasticity anelasticity_value(const std::string& text);

std::string love_table(const TableRequest& request);

// What the header says beyond the model and the options: the period of complex numbers
// (none: static, real numbers) and its anelasticity, and how an ocean was taken.
struct TableExtras {
  std::optional<double> period;  // s
  std::optional<Anelasticity> anelastic;
  enum class Ocean { None, Crust, Float } ocean = Ocean::None;  // None: the model had no ocean to choose for
};

// The text of that table for the Love numbers of model m solved with options o, the
// tidal and the load columns as asked: the static numbers L, or with extras.period the
// complex numbers C; model is the built-in name or the model file as given ("" for a
// model given as arrays, which the header calls "the model arrays").
std::string love_table_text(const std::string& model, const Model& m, const Options& o, bool tidal, bool load,
                            const std::vector<LoveNumbers>& L, const std::vector<ComplexLoveNumbers>& C = {},
                            const TableExtras& extras = {});

// What lovenum --degrees ... does, on the suite's tool command line (tool_line.hpp):
// the table on out, or into FILE (replaced only when complete); returns the exit status
// (0; 2 for a wrong call, with the usage, or a refused value, model or degree, in one
// line; 3 for a fault of the program). solver_line() is its list of options.
const rec::ToolLine& solver_line();
rec::ToolMode solver_mode();
int lovenum_solve(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

// put_table(out, file, model, what, make): the table that make() computes from model
// (a built-in name or a model file), onto out when file is empty, else into file
// through rec::write_whole (replaced only when complete; `what` names it in reports):
// the file is refused before make() runs when it is the model file (a link to it
// included), a folder, a FIFO, a socket or the file of a standard stream, and a device
// is written to, never replaced. rec::Failure for a refusal or a failed write.
void put_table(std::ostream& out, const std::string& file, const std::string& model, const std::string& what,
               const std::function<std::string()>& make);

}  // namespace love
