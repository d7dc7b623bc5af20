#include "worker_pool.hpp"

#include <stdexcept>
#include <string>

namespace svdfast {
namespace {

// Rounds of a wait that spin before the thread sleeps: some tens of microseconds, about
// the time between two jobs of the reduction's passes on a matrix of order 1000.
constexpr int SPIN = 4000;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

WorkerPool::WorkerPool(int threads) : size_(threads) {
  if (threads < 1)
    throw std::invalid_argument("WorkerPool: " + std::to_string(threads) + " threads");
  threads_.reserve(threads - 1);
  try {
    for (int t = 1; t < threads; ++t) threads_.emplace_back([this, t] { work(t); });
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      job_ = nullptr;
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& th : threads_) th.join();
    throw;
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    job_ = nullptr;
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  for (std::thread& th : threads_) th.join();
}

void WorkerPool::dispatch(const void* job, Call call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = job;
    call_ = call;
    error_ = nullptr;
    remaining_.store(size_ - 1, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  std::exception_ptr own;
  try {
    call(job, 0);
  } catch (...) {
    own = std::current_exception();
  }
  for (int s = 0; s < SPIN && remaining_.load(std::memory_order_acquire) != 0; ++s) relax();
  if (remaining_.load(std::memory_order_acquire) != 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return remaining_.load(std::memory_order_acquire) == 0; });
  }
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error = own ? own : error_;
    error_ = nullptr;
  }
  if (error) std::rethrow_exception(error);
}

void WorkerPool::work(int t) {
  unsigned seen = 0;
  for (;;) {
    for (int s = 0; s < SPIN && generation_.load(std::memory_order_acquire) == seen; ++s) relax();
    // The job was stored before the rise of the generation (release), which this thread
    // has seen (acquire) when it does not sleep.
    if (generation_.load(std::memory_order_acquire) == seen) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_.load(std::memory_order_acquire) != seen; });
      if (stop_) return;
    }
    seen = generation_.load(std::memory_order_acquire);
    const void* job = job_;
    const Call call = call_;
    if (job == nullptr) return;  // the pool ends
    try {
      call(job, t);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}

}  // namespace svdfast
