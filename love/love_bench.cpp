// Benchmark of the Love number solver: every degree from 1 to 10 000 of prem-noocean
// on one thread and on THREADS (default: the suite's default count; the results compared
// bit for bit), and a list of degrees up to 100 000.
//
//   love_bench [THREADS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "love_solver.hpp"
#include "worker_pool.hpp"

namespace {

double seconds_for(const love::Model& m, const std::vector<int>& degrees, int threads,
                   std::vector<love::LoveNumbers>& out) {
  love::Options o;
  o.threads = threads;
  const auto t0 = std::chrono::steady_clock::now();
  out = love::love_numbers(m, degrees, o);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int threads = suite::default_threads();
  if (argc > 1) threads = std::atoi(argv[1]);
  if (threads < 1) threads = 1;
  const love::Model m = love::builtin_model("prem-noocean");
  std::vector<int> all;
  for (int n = 1; n <= 10000; ++n) all.push_back(n);
  std::vector<love::LoveNumbers> one, many;
  const double t1 = seconds_for(m, all, 1, one);
  const double tn = seconds_for(m, all, threads, many);
  const bool same = std::memcmp(one.data(), many.data(), one.size() * sizeof(love::LoveNumbers)) == 0;
  std::printf("prem-noocean, degrees 1-10000: %.3f s on 1 thread, %.3f s on %d threads (%s)\n", t1, tn, threads,
              same ? "identical results" : "RESULTS DIFFER");
  std::vector<int> high = {20000, 50000, 100000, 200000, 500000, 1000000};
  std::vector<love::LoveNumbers> h;
  const double th = seconds_for(m, high, 1, h);
  std::printf("degrees 2e4, 5e4, 1e5, 2e5, 5e5, 1e6: %.3f s on 1 thread\n", th);
  return same ? 0 : 1;
}
