#include "worker_pool.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "record.hpp"

namespace suite {
namespace {

// How long a waiting thread spins before it sleeps: longer than the gap between two
// jobs of the reduction (the serial work of a step, some microseconds to some tens), so
// that a thread goes to sleep only when the pool has no work for a while. Waking a
// sleeping thread costs tens of microseconds and more on a virtual machine, which made
// the threaded passes no faster than one thread when the spin was counted in a few
// thousand pauses.
constexpr auto SPIN_TIME = std::chrono::microseconds(2000);
// On a machine with no processor to spare the threads wait for a job this long only,
// yielding, and then sleep: a thread that sleeps is not charged for the time, so that
// the system, which shares the processors by the time each thread has had, lets it run
// its next part rather than take it away in the middle, which would hold up the step.
constexpr auto YIELD_TIME = std::chrono::microseconds(50);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until done() or SPIN_TIME has passed, each turn a pause, or if yield until
// YIELD_TIME has, each turn a sched_yield (which returns at once when no other thread is
// ready to run on this processor); returns done().
template <class Done>
bool spin_until(const Done& done, bool yield = false) {
  const auto until = std::chrono::steady_clock::now() + (yield ? YIELD_TIME : SPIN_TIME);
  for (int s = 1;; ++s) {
    if (done()) return true;
    if (yield)
      sched_yield();
    else
      relax();
    if ((yield || s % 64 == 0) && std::chrono::steady_clock::now() >= until) return done();
  }
}

// The looks at the tasks running that idle_processors() takes.
constexpr int IDLE_LOOKS = 5;

// The load average of the last minute and the tasks running or ready to run (the first
// and fourth fields of /proc/loadavg, "running/total"); false if it cannot be read.
bool read_load(double& minute, int& running) {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (f == nullptr) return false;
  double l5, l15;
  int total;
  const bool ok = std::fscanf(f, "%lf %lf %lf %d/%d", &minute, &l5, &l15, &running, &total) == 5;
  std::fclose(f);
  return ok && running >= 1 && minute >= 0.0;
}

constexpr std::uint64_t FIELD = WorkerPool::MAX_PARTS;
constexpr std::uint32_t GEN_MASK = (1u << 24) - 1;

std::uint64_t pack(std::uint32_t gen, int parts, int next) {
  return (static_cast<std::uint64_t>(gen & GEN_MASK) << 40) | (static_cast<std::uint64_t>(parts) << 20) |
         static_cast<std::uint64_t>(next);
}

// The count that the text of THREADS_VARIABLE gives; rec::Failure if it gives none.
int threads_value(const std::string& text) {
  bool digits = !text.empty() && text.size() <= 9;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  const long n = digits ? std::strtol(text.c_str(), nullptr, 10) : 0;
  if (n < 1 || n > MAX_THREADS)
    throw rec::Failure(std::string(THREADS_VARIABLE) + "=\"" + rec::shown_text(text) +
                       "\" is not a thread count: a whole number from 1 to " + std::to_string(MAX_THREADS) +
                       " is needed (unset, the processors this process may run on, at most " +
                       std::to_string(DEFAULT_THREADS_CAP) + ")");
  return static_cast<int>(n);
}

}  // namespace

namespace {

// The processors of this process's affinity; 0 if the system does not tell.
int affinity_processors() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 0;
  return CPU_COUNT(&cpus);
}

}  // namespace

int default_threads() {
  if (const char* text = std::getenv(THREADS_VARIABLE)) return threads_value(text);
  const int n = affinity_processors();
  return n < 1 ? 1 : n > DEFAULT_THREADS_CAP ? DEFAULT_THREADS_CAP : n;
}

int idle_processors() {
  const int mine = std::max(1, affinity_processors());
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // The fewest tasks of a few looks a millisecond apart, and no more than the load of
  // the last minute: the compilers of a build start and end by the dozen, and one look
  // in such a burst could leave a run of seconds on one thread; the load average, on the
  // other hand, still counts work that ended in the last minute.
  double minute = 0.0;
  int running = -1;
  for (int k = 0; k < IDLE_LOOKS; ++k) {
    if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double m;
    int r;
    if (!read_load(m, r)) return mine;
    if (running < 0 || r < running) running = r;
    minute = m;
  }
  return detail::free_processors(mine, online, running, minute);
}

bool crowded(int threads) {
  double minute;
  int running;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online >= 1 && read_load(minute, running) && minute + threads > static_cast<double>(online);
}

int detail::free_processors(int mine, long online, int running, double minute) {
  if (online < 1) return std::max(1, mine);
  // The calling thread is one of the tasks running.
  const long others = std::max<long>(0, std::min<long>(running - 1, std::lround(minute)));
  return static_cast<int>(std::max<long>(1, std::min<long>(mine, online - others)));
}

ThreadStartFailure::ThreadStartFailure(int threads, int refused, const std::string& reason)
    : rec::Failure("cannot start " + std::to_string(threads) + " threads: the system refused thread " +
                   std::to_string(refused) + " (" + reason +
                   "; a limit on the processes of the user or on the address space can cause this); ask for fewer "
                   "threads") {}

WorkerPool::WorkerPool(int threads, Waiting waiting) : size_(threads), waiting_(waiting) {
  if (threads < 1)
    throw std::invalid_argument("WorkerPool: " + std::to_string(threads) + " threads");
  threads_.reserve(threads - 1);
  try {
    for (int t = 1; t < threads; ++t) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error& e) {
    // The caller is thread 1; the one refused comes after those started.
    const int refused = static_cast<int>(threads_.size()) + 2;
    stop();
    throw ThreadStartFailure(threads, refused, e.code().message());
  } catch (...) {
    stop();
    throw;
  }
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& th : threads_) th.join();
  threads_.clear();
}

void WorkerPool::dispatch(int parts, const void* job, Call call) {
  if (static_cast<std::uint64_t>(parts) > FIELD)
    throw std::invalid_argument("WorkerPool: " + std::to_string(parts) + " parts");
  std::uint32_t gen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = job;
    call_ = call;
    error_ = nullptr;
    done_parts_.store(0, std::memory_order_relaxed);
    gen = (generation_.load(std::memory_order_relaxed) + 1) & GEN_MASK;
    ticket_.store(pack(gen, parts, 0), std::memory_order_release);
    generation_.store(gen, std::memory_order_release);
  }
  wake_.notify_all();
  take_parts(gen);
  if (!spin_until([&] { return done_parts_.load(std::memory_order_acquire) == parts; })) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return done_parts_.load(std::memory_order_acquire) == parts; });
  }
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error = error_;
    error_ = nullptr;
  }
  if (error) std::rethrow_exception(error);
}

void WorkerPool::take_parts(std::uint32_t gen) {
  for (;;) {
    std::uint64_t t = ticket_.load(std::memory_order_acquire);
    if ((t >> 40) != gen) return;  // a job after it: this one is done
    const int parts = static_cast<int>((t >> 20) & FIELD);
    const int next = static_cast<int>(t & FIELD);
    if (next >= parts) return;
    if (!ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      continue;
    // The job stays as it is until this part is counted done.
    try {
      call_(job_, next);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
    if (done_parts_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}

void WorkerPool::work() {
  std::uint32_t seen = 0;
  for (;;) {
    if (!spin_until([&] { return generation_.load(std::memory_order_acquire) != seen; },
                    waiting_ == Waiting::yield)) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_.load(std::memory_order_acquire) != seen; });
      if (stop_) return;
    }
    if (stop_.load(std::memory_order_acquire)) return;
    seen = generation_.load(std::memory_order_acquire);
    take_parts(seen);
  }
}

}  // namespace suite
