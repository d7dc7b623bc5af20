// Outputs that replace a file only when they are complete.
//
// Each output is written to a temporary file in its target's folder (so that the final
// rename stays within one file system) and moved over the target only when it is whole;
// a failure, or a signal that ends the run, leaves the target as it was and no
// temporary file behind. Used by the tools that write over earlier results (c04eops,
// lovenum); the seven programs write their outputs in place, as their users expect.
//
// Watch for: two renames are not atomic together; a caller replacing several targets
// says in its report which were replaced already when a later rename fails.
#pragma once

#include <filesystem>
#include <string>

namespace rec {

// While it lives, an interrupt, termination, hang-up, quit or the file size limit
// removes the pending temporary files and then ends the process as the signal would
// have. A signal that the caller ignores stays ignored (a write past the size limit
// then fails with a report). One guard at a time.
class ReplacementSignals {
 public:
  ReplacementSignals();
  ~ReplacementSignals();
  ReplacementSignals(const ReplacementSignals&) = delete;
  ReplacementSignals& operator=(const ReplacementSignals&) = delete;

 private:
  struct Saved;
  Saved* saved_;
};

// One output: the name given (for reports), the file it replaces, and the temporary
// file beside it, removed unless it was moved into place.
struct Replacement {
  std::string name;
  std::filesystem::path target;
  std::filesystem::path temp;

  // A character or block device (/dev/null): written through, never replaced, so no
  // temporary file is made for it and nothing is renamed over it.
  bool device = false;

  Replacement(std::string name, std::filesystem::path target);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Looks at the target before anything is written: a symbolic link is followed to the
  // file it points at (which is then replaced; the link stays), a device is marked as
  // such; a folder, a FIFO or a socket throws Failure ("cannot write NAME: it is a
  // folder, not a file"), as does an output that is the file of standard input, output
  // or error (its contents would be lost with the file renamed over it).
  void prepare();

  // The file that the output's records go to: the temporary file, or the device.
  std::filesystem::path written() const { return device ? target : temp; }

  // Creates the temporary file, with the mode that the target has, or that a new file
  // gets; `what` names the output in the report of a failure ("the EOP series").
  // Nothing for a device.
  void create(const std::string& what);

  // Flushes the complete temporary file to disk, before it replaces the target (nothing
  // for a device).
  void sync() const;

  // Records that the temporary file was moved into place, so it is no longer removed.
  void done();

  // Moves the complete temporary file over the target and records it done; false with
  // errno set when the rename fails. A device is left as it is (its records are there).
  bool commit();

 private:
  int slot_ = -1;  // its entry among the files a signal removes
  bool moved_ = false;
};

}  // namespace rec
