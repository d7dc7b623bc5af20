// The threads of the suite: the pool that runs its parallel work (the fast decomposition,
// the Love number solver), and the number of threads a run takes when it is not told.
//
// WorkerPool: a fixed set of threads that run one job at a time, a job being a number of
// parts that share no data, each run once by whichever thread takes it first.
//
// The threads start with the pool and end with it, so that a decomposition starts them
// once, however many jobs it runs; a job costs no allocation. A thread that the system
// refuses to start (a limit on the processes of the user, RLIMIT_NPROC, or on the
// address space, where the stack of a thread does not fit) ends the pool's constructor
// with ThreadStartFailure, the threads already started joined again. run(parts, job) calls
// job(p) for p = 0 .. parts - 1, the calling thread taking parts too, and returns when
// every part is done; the first exception thrown by a part is rethrown there (after all
// parts end). The parts go to the threads as they come for them, so a thread that the
// system does not schedule for a while (a machine busier than its processors) holds up
// no more than the part it took: the others, the caller among them, do the rest.
// Waiting threads spin for about two milliseconds, then sleep, so that the jobs of a
// reduction, some microseconds apart, never wait for a thread to wake, and an idle pool
// takes no processor time. On a machine with no processor to spare (Waiting::yield) the
// pool's threads, while they wait for a job, give their processor at every turn of the
// spin (sched_yield) to any other thread ready to run on it, rather than keep it from
// work that is late, and sleep after some 50 microseconds: a sleeping thread is not
// charged for the time, so that the system lets it run its next part through rather
// than take its processor away in the middle; the caller, whose next job all of them
// wait for, keeps spinning.
//
// Watch for: one job at a time, from one thread; a part must not call run; a job has at
// most MAX_PARTS parts (run several jobs for more).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "failure.hpp"

namespace suite {

// The environment variable that sets the thread count of every program, tool and of the
// Python package where it is not given otherwise (quaskel's decomposition, lovenum's
// --threads left out, threads=None).
inline constexpr const char* THREADS_VARIABLE = "ROTATION_SUITE_THREADS";

// The largest thread count that THREADS_VARIABLE may give.
inline constexpr int MAX_THREADS = 1024;

// The most threads that the default count takes of a large machine; a count given by
// THREADS_VARIABLE or by an option may be larger.
inline constexpr int DEFAULT_THREADS_CAP = 16;

// default_threads(): the number of threads a run takes when it is not told.
//
// Given: the environment variable THREADS_VARIABLE and the processors this process may
// run on (sched_getaffinity: what taskset and a cgroup's cpuset leave it, which the
// machine's processor count does not tell).
// Returns: the variable's value when it is set; else the processors, at most
// DEFAULT_THREADS_CAP; 1 if the system does not tell.
// Watch for: a variable set to anything but a whole number from 1 to MAX_THREADS (an
// empty value, a sign, spaces, digits beyond it) is refused with rec::Failure, whose text
// names the variable and its value (escaped and cut as the record layer shows text):
// a run told a count it cannot read does not guess one. The results of the suite are the
// same bits at any thread count, so the count changes the run time only.
int default_threads();

// idle_processors(): the processors that the system leaves free for this process now.
//
// Given: the processors this process may run on (sched_getaffinity), those online, and
// the load of the system (/proc/loadavg): the tasks running or ready to run, the calling
// thread among them, read five times a millisecond apart and the fewest kept (a burst of
// short tasks does not count), and the load average of the last minute (work that
// lasts counts there too, while work that ended some seconds ago does not count among
// the tasks running); some 4 ms in all.
// Returns: the processors of the affinity, at most those online less the other tasks,
// the lesser of the two counts; at least 1. The affinity when /proc/loadavg cannot be
// read.
// Watch for: a moment's count, which a build that starts or ends a second later changes;
// the tasks of the whole machine count, whichever processors they run on, since the
// system moves them to any processor that is free.
int idle_processors();

// crowded(threads): whether threads more would leave the machine with more tasks than
// processors online, by the load average of the last minute (false if the system does
// not tell): the count that idle_processors() leaves out, the work of the last minute.
bool crowded(int threads);

namespace detail {
// The count of idle_processors() from what it read: mine processors of the affinity,
// online ones, the fewest tasks running seen (the caller among them), the load average
// of the last minute.
int free_processors(int mine, long online, int running, double minute);
}  // namespace detail

// The refusal of a thread by the system: what() names the count asked for, the thread
// that could not start and the system's reason. A rec::Failure, so that the programs and
// tools report it in one line with status 2.
class ThreadStartFailure : public rec::Failure {
 public:
  ThreadStartFailure(int threads, int refused, const std::string& reason);
};

class WorkerPool {
 public:
  // The most parts of one job.
  static constexpr int MAX_PARTS = (1 << 20) - 1;

  // How the pool's threads wait for a job: spinning on the processor (spin), or giving
  // it to any other thread ready to run there at each turn (yield).
  enum class Waiting { spin, yield };

  // threads >= 1 (std::invalid_argument otherwise): the caller and threads - 1 threads
  // started here (ThreadStartFailure when the system refuses one).
  explicit WorkerPool(int threads, Waiting waiting = Waiting::spin);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int size() const { return size_; }

  template <class Job>
  void run(int parts, const Job& job) {
    if (parts <= 0) return;
    if (size_ == 1 || parts == 1) {
      std::exception_ptr error;
      for (int p = 0; p < parts; ++p) {
        try {
          job(p);
        } catch (...) {
          if (!error) error = std::current_exception();
        }
      }
      if (error) std::rethrow_exception(error);
      return;
    }
    dispatch(parts, &job, [](const void* j, int p) { (*static_cast<const Job*>(j))(p); });
  }

 private:
  using Call = void (*)(const void*, int);
  void dispatch(int parts, const void* job, Call call);
  // Takes and runs parts of the job of generation gen while there are any left.
  void take_parts(std::uint32_t gen);
  void work();
  // Ends and joins the threads started.
  void stop();

  int size_;
  Waiting waiting_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // The job, published by a rise of generation_. ticket_ packs the generation (its low
  // 24 bits), the number of parts and the next part to take (20 bits each), so that a
  // thread takes a part of the job it saw or of none.
  const void* job_ = nullptr;
  Call call_ = nullptr;
  std::atomic<std::uint32_t> generation_{0};
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<int> done_parts_{0};
  std::atomic<bool> stop_{false};
  std::exception_ptr error_;
};

}  // namespace suite
