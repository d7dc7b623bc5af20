// WorkerPool: a fixed set of threads that run one job at a time, a job being a number of
// parts that share no data, each run once by whichever thread takes it first.
//
// The threads start with the pool and end with it, so that a decomposition starts them
// once, however many jobs it runs; a job costs no allocation. run(parts, job) calls
// job(p) for p = 0 .. parts - 1, the calling thread taking parts too, and returns when
// every part is done; the first exception thrown by a part is rethrown there (after all
// parts end). The parts go to the threads as they come for them, so a thread that the
// system does not schedule for a while (a machine busier than its processors) holds up
// no more than the part it took: the others, the caller among them, do the rest.
// Waiting threads spin for about two milliseconds, then sleep, so that the jobs of a
// reduction, some microseconds apart, never wait for a thread to wake, and an idle pool
// takes no processor time.
//
// Watch for: one job at a time, from one thread; a part must not call run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace svdfast {

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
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

  int size_;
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

}  // namespace svdfast
