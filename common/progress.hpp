// Progress: one line on standard error that tells what a long step is doing, shown
// only when standard error is a terminal.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>

namespace rec {

// The line reads "<program>: <step>: <state>, <n> s", the seconds counted from the
// start of the step. It is rewritten in place (carriage return, the new text, blanks
// over the rest of the old one) and cleared by clear() and end(): blanked, the cursor
// back at the start of the line, so that the next prompt or report starts on a clean
// line.
// When it is not shown, nothing is written at all, so standard output, standard error
// and every file are the same as without it.
//
// Watch for: clear() or end() before anything else is written to the console while a
// step is shown; the destructor clears too. Lines are cut to 79 characters, so that they never
// wrap on an ordinary terminal (a wrapped line cannot be rewritten in place).
class Progress {
 public:
  // On the process's standard error, shown when it is a terminal.
  explicit Progress(std::string program);
  using Clock = std::chrono::steady_clock;
  // On the given stream, shown or not, with the time read from now (for tests, which
  // give a clock of their own so that no result depends on how fast the test runs).
  Progress(std::string program, std::ostream& err, bool shown, Clock::time_point (*now)() = Clock::now);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  bool shown() const { return shown_; }
  // Starts a step: shows its name at once, with the state given.
  void begin(std::string_view step, std::string_view state = "");
  // A new state of the current step, shown when a fifth of a second has passed since
  // the line was last written.
  void update(std::string_view state);
  // Blanks the line; the step goes on, and its next update shows it again (after a
  // pause at the console, for example).
  void clear();
  // Blanks the line and ends the step: nothing is shown until the next begin.
  void end();

 private:
  void draw(std::string_view state);

  std::string program_;
  std::ostream& err_;
  bool shown_;
  Clock::time_point (*now_)();
  std::string step_;
  Clock::time_point started_{}, drawn_{};
  std::size_t width_ = 0;  // characters on the line now
};

}  // namespace rec
