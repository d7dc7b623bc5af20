// lovenum's two paths to the Love numbers of one model: brindor's run and its files read
// back, against the solver in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "brindor.hpp"
#include "love_solver.hpp"
#include "lovenum.hpp"
#include "test_support.hpp"

namespace {

namespace ts = testing_support;

// The two paths: brindor's run of a bundled solid model with its rotation (the
// semidiurnal period, m = 2, both switches on) and lovenum on its files, against the
// same model and rotation in memory: within lovenum's bounds for the six digits of the
// fs files (the largest difference is 0.59 of its bound).
TEST(LovenumPaths, BrindorsRunAgreesWithTheSolverOnTheBundledModels) {
  love::Options o;
  o.rotation = love::Rotation{12.4206012, 2, 1, 1};
  for (const char* name : {"homogeneous.mod", "prem_ic.mod"}) {
    const love::Model m = love::read_model((ts::data_dir() / name).string());
    ASSERT_TRUE(m.brindor.has_value());
    for (const int n : {2, 3, 10, 100, 1000}) {
      ts::TempDir dir;
      ts::write_file(dir / name, ts::read_file(ts::data_dir() / name));
      const ts::RunResult run = ts::run_in("brindor", run_brindor, dir.path(),
                                           std::string(name) + "\n12.4206012 2 1 1\n" + std::to_string(n) + "\n");
      ASSERT_EQ(run.status, 0) << run.err;
      std::istringstream in;
      std::ostringstream out;
      rec::Units units(in, out, dir.path());
      const earth::LoveRun b = earth::love_run(units, (dir / name).string(), dir.path());
      units.close_all();
      const love::LoveNumbers L = love::love_numbers(m, {n}, o)[0];
      const double got[6] = {L.h, L.k, L.l, L.hp, L.kp, L.lp};
      const double want[6] = {b.love.h, b.love.k, b.love.l, b.love.hp, b.love.kp, b.love.lp};
      const double bound[6] = {b.rounding.h, b.rounding.k, b.rounding.l, b.rounding.hp, b.rounding.kp,
                               b.rounding.lp};
      for (int i = 0; i < 6; ++i) {
        EXPECT_LE(std::fabs(got[i] - want[i]), bound[i])
            << name << " degree " << n << " number " << i << ": " << got[i] << " brindor " << want[i] << " +/- "
            << bound[i];
      }
    }
  }
}

}  // namespace
