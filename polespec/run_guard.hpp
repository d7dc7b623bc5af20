// What a run of polespec leaves behind at any end: nothing but the outputs it put in
// place.
//
// While a RunGuard lives, the run's scratch folder (in TMPDIR), the temporary files it
// made beside the user's files, the folders it made for its outputs, and its child
// process (gnuplot) are all taken away at any end of the run: a return, an exception,
// or an interrupt, termination, hang-up or quit (SIGINT, SIGTERM, SIGHUP, SIGQUIT).
// After a signal the child is killed and waited for (so that it writes no file after
// the clean-up), everything is removed, and the process ends as the signal would have
// ended it.
//
// How: the guard blocks those signals in the thread that makes it (and so in every
// thread started afterwards) and reads them in a watcher thread of its own, which does
// the clean-up outside a signal handler. A signal that the caller ignores stays
// ignored. The file size limit's signal is ignored while the guard lives, so that a
// write past it fails with a report instead of ending the run. One guard at a time, made
// before the run starts any thread.
//
// Watch for: the clean-up waits for what the run does under hold() (making and naming a
// temporary file, the moves into place), so that a signal never finds them half done;
// the main thread is not stopped otherwise, and is held at its next call here once a
// signal is being handled.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "replacement.hpp"

namespace polespec {

// The temporary files of an rec::OutputSet made with the guard (OutputSet(&guard)) are
// tracked here: the guard is then the run's one clean-up at a signal.
class RunGuard final : public rec::TempFileWatch {
 public:
  RunGuard();
  ~RunGuard();
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

  // The run's scratch folder, an absolute path in TMPDIR, made on first use and
  // removed with everything in it. Throws rec::Failure when it cannot be made.
  std::filesystem::path scratch();

  // Keeps a signal's clean-up waiting while the caller holds the lock.
  std::unique_lock<std::recursive_mutex> hold() override { return std::unique_lock<std::recursive_mutex>(mutex_); }

  // A temporary file of the run (removed at an end unless forgotten again once moved
  // into place), and a folder made for the outputs (removed at an end when it is then
  // empty, unless forgotten once the run has succeeded). Call them under hold() with the
  // step that makes the file, so that no signal comes between.
  void track_file(const std::filesystem::path& file) override;
  void forget_file(const std::filesystem::path& file) override;
  void track_folder(const std::filesystem::path& folder);
  void forget_folders();

  // run_child(argv, out_fd): runs the program argv[0] (found on PATH) with the given
  // arguments, standard input from /dev/null, standard output and error to out_fd, the
  // signals as the run had them before the guard, and waits for it. Returns the wait status, or -1 with
  // errno set when it could not be started. No shell is involved: the arguments reach
  // the program as they are.
  int run_child(const std::vector<std::string>& argv, int out_fd);

 private:
  void watch();
  void clean_up();
  void release();
  [[noreturn]] void end_by(int sig);

  std::recursive_mutex mutex_;
  std::filesystem::path scratch_;
  std::vector<std::filesystem::path> files_, folders_;
  pid_t child_ = 0;
  int signals_fd_ = -1;  // the blocked signals, read by the watcher
  int stop_[2] = {-1, -1};  // the pipe that tells the watcher to end
  struct Saved;
  Saved* saved_ = nullptr;
  std::thread watcher_;
};

}  // namespace polespec
