// The suite's threads: the pool (every part run once, exceptions passed on, a thread
// that the system refuses reported and the others joined), and the default count (the
// environment variable, else the processors of the affinity, at most the cap).
#include "worker_pool.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace ts = testing_support;

namespace {

// The pool runs every part of a job once, part of them on the caller; an exception of
// any part comes back from run after every part ended, and the pool serves the next job.
TEST(WorkerPool, RunsEachPartOnceAndPassesExceptionsOn) {
  for (int threads : {1, 2, 7}) {
    suite::WorkerPool pool(threads);
    for (int parts : {1, 2, 7, 30}) {
      for (int job = 0; job < 20; ++job) {
        std::vector<std::atomic<int>> runs(parts);
        pool.run(parts, [&](int p) { ++runs[p]; });
        for (int p = 0; p < parts; ++p) EXPECT_EQ(runs[p].load(), 1) << threads << " " << parts << " " << p;
      }
      for (int thrower : {0, parts - 1}) {
        std::atomic<int> ended{0};
        EXPECT_THROW(pool.run(parts,
                              [&](int p) {
                                ++ended;
                                if (p == thrower) throw std::runtime_error("part failed");
                              }),
                     std::runtime_error);
        EXPECT_EQ(ended.load(), parts);
      }
    }
    std::atomic<int> after{0};
    pool.run(5, [&](int) { ++after; });
    EXPECT_EQ(after.load(), 5);
  }
  EXPECT_THROW(suite::WorkerPool(0), std::invalid_argument);
}

// What a pool of 64 threads gives under a limit: "started" when it started and ran a
// job, else the text of the exception (ThreadStartFailure prefixed "refused: "); then
// whether a pool of one and of two still work once the larger one is gone.
std::vector<std::string> pool_under_limit() {
  std::vector<std::string> r;
  try {
    suite::WorkerPool pool(64);
    std::atomic<int> ran{0};
    pool.run(64, [&](int) { ++ran; });
    r.push_back(ran.load() == 64 ? "started" : "ran " + std::to_string(ran.load()) + " parts");
  } catch (const suite::ThreadStartFailure& e) {
    r.push_back(std::string("refused: ") + e.what());
  } catch (const std::exception& e) {
    r.push_back(std::string("other: ") + e.what());
  }
  std::atomic<int> ran{0};
  suite::WorkerPool(1).run(3, [&](int) { ++ran; });
  r.push_back("one thread ran " + std::to_string(ran.load()) + " parts");
  return r;
}

void expect_refused(const std::vector<std::string>& r) {
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].rfind("refused: cannot start 64 threads: the system refused thread ", 0), 0u) << r[0];
  EXPECT_NE(r[0].find("ask for fewer threads"), std::string::npos) << r[0];
  EXPECT_EQ(r[0].find('\n'), std::string::npos) << r[0];
  EXPECT_EQ(r[1], "one thread ran 3 parts");
}

// A limit on the user's processes (RLIMIT_NPROC; root is exempt from it, so the child
// gives up root for nobody): no thread beyond the caller can start.
TEST(WorkerPool, ThreadRefusedUnderAProcessLimitIsReported) {
  const ts::UnprivilegedResult r = ts::run_unprivileged([] {
    const rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) return std::vector<std::string>{"setrlimit failed"};
    return pool_under_limit();
  });
  if (!r.ran) GTEST_SKIP() << r.skipped;
  expect_refused(r.results);
}

// The bytes of address space that this process holds now (VmSize).
std::size_t address_space() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A limit on the address space (ulimit -v) with room for less than 64 stacks of threads.
TEST(WorkerPool, ThreadRefusedUnderAnAddressSpaceLimitIsReported) {
  if (ts::address_sanitized()) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
  const ts::UnprivilegedResult r = ts::run_unprivileged([] {
    const rlim_t room = address_space() + (64u << 20);
    const rlimit as{room, room};
    if (setrlimit(RLIMIT_AS, &as) != 0) return std::vector<std::string>{"setrlimit failed"};
    return pool_under_limit();
  });
  if (!r.ran) GTEST_SKIP() << r.skipped;
  expect_refused(r.results);
}

// Unset: the processors of the affinity, at most the cap, and 1 when pinned to one;
// set: its value, beyond the cap and beyond the processors too.
TEST(DefaultThreads, TheVariableElseTheAffinityAtMostTheCap) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  {
    const ts::ScopedVariable unset(suite::THREADS_VARIABLE, std::nullopt);
    EXPECT_EQ(suite::default_threads(), std::min(CPU_COUNT(&all), suite::DEFAULT_THREADS_CAP));
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int pinned = suite::default_threads();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(pinned, 1);
  }
  for (const auto& [text, count] : std::vector<std::pair<std::string, int>>{
           {"1", 1}, {"3", 3}, {"017", 17}, {"40", 40}, {"1024", suite::MAX_THREADS}}) {
    const ts::ScopedVariable set(suite::THREADS_VARIABLE, text);
    EXPECT_EQ(suite::default_threads(), count) << text;
  }
}

// The processors free: from 1 to those of the affinity, and 1 when pinned to one; from
// what the system reports, the affinity less the other tasks, the lesser of those seen
// running and the load of the last minute, at least 1.
TEST(IdleProcessors, TheAffinityLessTheOtherTasksAtLeastOne) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int idle = suite::idle_processors();
  EXPECT_GE(idle, 1);
  EXPECT_LE(idle, CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = suite::idle_processors();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(pinned, 1);

  struct Case {
    int mine;
    long online;
    int running;
    double minute;
    int free;
  };
  const Case cases[] = {
      {15, 15, 1, 0.0, 15},   // quiet: only the caller runs
      {15, 15, 11, 10.2, 5},  // ten others, in both counts
      {15, 15, 29, 9.4, 6},   // a burst of short tasks: the load of the minute counts
      {15, 15, 4, 22.0, 12},  // work that ended some seconds ago: the tasks running count
      {8, 15, 11, 10.0, 5},   // the others move to the processors outside the affinity
      {8, 15, 3, 1.0, 8},     // at most the affinity
      {15, 15, 40, 35.0, 1},  // at least 1
      {4, 0, 9, 9.0, 4},      // no count of those online: the affinity
  };
  for (const Case& c : cases)
    EXPECT_EQ(suite::detail::free_processors(c.mine, c.online, c.running, c.minute), c.free)
        << c.mine << " " << c.online << " " << c.running << " " << c.minute;
}

// A pool whose threads yield as they wait runs every part of every job once too.
TEST(WorkerPool, YieldingWaitsRunEachPartOnce) {
  suite::WorkerPool pool(5, suite::WorkerPool::Waiting::yield);
  for (int job = 0; job < 200; ++job) {
    std::vector<std::atomic<int>> runs(13);
    pool.run(13, [&](int p) { ++runs[p]; });
    for (int p = 0; p < 13; ++p) ASSERT_EQ(runs[p].load(), 1) << job << " " << p;
  }
}

// Anything but a whole number from 1 to MAX_THREADS is refused in one line that names
// the variable and shows its value escaped.
TEST(DefaultThreads, BadValuesOfTheVariableAreRefused) {
  const std::string expected = "is not a thread count: a whole number from 1 to 1024 is needed";
  for (const auto& [text, shown] : std::vector<std::pair<std::string, std::string>>{
           {"", ""},
           {"0", "0"},
           {"1025", "1025"},
           {"99999999999999999999", "99999999999999999999"},
           {"-2", "-2"},
           {"+3", "+3"},
           {" 4", " 4"},
           {"4 ", "4 "},
           {"4.0", "4.0"},
           {"four", "four"},
           {"4\n\x1b[2J", "4\\x0A\\x1B[2J"}}) {
    const ts::ScopedVariable set(suite::THREADS_VARIABLE, text);
    try {
      const int n = suite::default_threads();
      ADD_FAILURE() << "\"" << text << "\" gave " << n;
    } catch (const rec::Failure& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(std::string("ROTATION_SUITE_THREADS=\"") + shown + "\" " + expected, 0), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

}  // namespace
