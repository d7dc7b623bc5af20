// The progress line: nothing at all when it is not shown; in place, cut to the width
// of a terminal, throttled and cleared when it is.
#include "progress.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A clock that the test sets: the line's seconds and its throttle follow it alone.
rec::Progress::Clock::time_point test_time{};
rec::Progress::Clock::time_point test_now() { return test_time; }
void advance(std::chrono::milliseconds ms) { test_time += ms; }

TEST(Progress, NotShownWritesNothing) {
  std::ostringstream err;
  {
    rec::Progress p("quaskel", err, false);
    p.begin("decomposition", "step 1");
    p.update("step 2");
    p.clear();
  }
  EXPECT_EQ(err.str(), "");
}

TEST(Progress, RewritesInPlaceAndClears) {
  std::ostringstream err;
  rec::Progress p("quaskel", err, true, test_now);
  p.begin("decomposition, order 21", "reduction, step 1 of 21");
  const std::string first = "quaskel: decomposition, order 21: reduction, step 1 of 21, 0 s";
  EXPECT_EQ(err.str(), "\r" + first);
  err.str("");
  advance(std::chrono::milliseconds(199));
  p.update("reduction, step 2 of 21");  // within a fifth of a second: not drawn
  EXPECT_EQ(err.str(), "");
  advance(std::chrono::milliseconds(1801));
  p.update("reduction, step 3 of 21");  // two seconds on: drawn, with the seconds
  const std::string third = "quaskel: decomposition, order 21: reduction, step 3 of 21, 2 s";
  EXPECT_EQ(err.str(), "\r" + third);
  err.str("");
  p.begin("projection");  // a shorter line blanks the rest of the longer one
  const std::string line = "quaskel: projection, 0 s";
  EXPECT_EQ(err.str(), "\r" + line + std::string(third.size() - line.size(), ' ') + "\r" + line);
  err.str("");
  p.clear();
  EXPECT_EQ(err.str(), "\r" + std::string(line.size(), ' ') + "\r");
  err.str("");
  p.end();  // nothing on the line: nothing to clear
  EXPECT_EQ(err.str(), "");
  p.begin(std::string(100, 'x'));
  EXPECT_EQ(err.str().size(), 1u + 79u);  // cut to 79 characters
}

}  // namespace
