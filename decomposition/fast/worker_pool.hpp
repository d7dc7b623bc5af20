// WorkerPool: a fixed set of threads that run one job at a time, split by the caller
// into parts that share no data.
//
// The threads start with the pool and end with it, so that a decomposition starts them
// once, however many jobs it runs; a job costs no allocation. run(job) calls job(t) for
// t = 0 .. size() - 1, part 0 on the calling thread, and returns when every part is
// done; the first exception thrown by a part is rethrown there (after all parts end).
// Waiting threads spin briefly, then sleep, so that a job of a few microseconds is not
// dominated by waking them and an idle pool takes no processor time.
//
// Watch for: one job at a time, from one thread; a part must not call run.
#pragma once

#include <atomic>
#include <condition_variable>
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
  void run(const Job& job) {
    if (size_ == 1) {
      job(0);
      return;
    }
    dispatch(&job, [](const void* j, int t) { (*static_cast<const Job*>(j))(t); });
  }

 private:
  using Call = void (*)(const void*, int);
  void dispatch(const void* job, Call call);
  void work(int t);

  int size_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // The job, published by a rise of generation_; remaining_ counts the parts of the
  // worker threads still running.
  const void* job_ = nullptr;
  Call call_ = nullptr;
  std::atomic<unsigned> generation_{0};
  std::atomic<int> remaining_{0};
  bool stop_ = false;
  std::exception_ptr error_;
};

}  // namespace svdfast
