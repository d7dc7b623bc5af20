/*
 * Keeps one console line current: begin draws at once, update draws through a time throttle, and
 * width_ tells draw and clear how much old text to cover.
 */
#include "progress.hpp"

#include <unistd.h>

#include <iostream>
#include <ostream>

namespace rec {

namespace {
constexpr std::size_t MAX_WIDTH = 79;
constexpr auto MIN_INTERVAL = std::chrono::milliseconds(200);
}  // namespace

Progress::Progress(std::string program) : Progress(std::move(program), std::cerr, ::isatty(STDERR_FILENO) == 1) {}

Progress::Progress(std::string program, std::ostream& err, bool shown, Clock::time_point (*now)())
    : program_(std::move(program)), err_(err), shown_(shown), now_(now) {}

Progress::~Progress() { end(); }

void Progress::begin(std::string_view step, std::string_view state) {
  if (!shown_) return;
  step_ = step;
  started_ = now_();
  draw(state);
}

void Progress::update(std::string_view state) {
  if (!shown_ || step_.empty()) return;
  // A state that comes too soon is dropped, not queued; clear leaves drawn_ alone, so an update
  // just after it may be skipped too.
  if (now_() - drawn_ < MIN_INTERVAL) return;
  draw(state);
}

void Progress::draw(std::string_view state) {
  const auto now = now_();
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - started_).count());
  std::string line = program_ + ": " + step_;
  if (!state.empty()) line += ": " + std::string(state);
  line += ", " + std::to_string(seconds) + " s";
  if (line.size() > MAX_WIDTH) line.resize(MAX_WIDTH);
  std::string out = "\r" + line;
  // After 60 characters, a line of 24 is followed by 36 blanks, then written again to leave the
  // cursor at its end.
  if (line.size() < width_) out += std::string(width_ - line.size(), ' ') + "\r" + line;
  err_ << out;
  err_.flush();
  width_ = line.size();
  drawn_ = now;
}

void Progress::end() {
  // An empty step_ makes update do nothing until the next begin.
  step_.clear();
  clear();
}

void Progress::clear() {
  if (!shown_ || width_ == 0) return;
  err_ << '\r' << std::string(width_, ' ') << '\r';
  err_.flush();
  width_ = 0;
}

}  // namespace rec
