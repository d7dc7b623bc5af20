// Outputs that replace a file only when they are complete.
//
// Each output is written to a temporary file in its target's folder (so that the final
// rename stays within one file system) and moved over the target only when it is whole;
// a failure, or a signal that ends the run, leaves the target as it was and no
// temporary file behind. Used by the tools that write over earlier results (c04eops,
// lovenum and its modes, polespec); the seven programs write their outputs in place, as
// their users expect.
//
// A tool writes its outputs through an OutputSet (below), or through write_whole for a
// single text; Replacement is the one output that both are made of.
//
// Watch for: two renames are not atomic together; OutputSet::commit says in its report
// which outputs were replaced already when a later rename fails.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

// TempFileWatch: a run's own clean-up at a signal (a watcher thread, say), which an
// OutputSet made with it tells of its temporary files instead of setting up
// ReplacementSignals: one mechanism at a time removes the scratch of a run. hold() keeps
// the clean-up waiting while a file is made and named, or moved into place, so that a
// signal never finds that step half done; track_file and forget_file are called under it.
class TempFileWatch {
 public:
  virtual std::unique_lock<std::recursive_mutex> hold() = 0;
  virtual void track_file(const std::filesystem::path& file) = 0;
  virtual void forget_file(const std::filesystem::path& file) = 0;

 protected:
  ~TempFileWatch() = default;
};

// One output: the name given (for reports), the file it replaces, and the temporary
// file beside it, removed unless it was moved into place.
struct Replacement {
  std::string name;
  std::filesystem::path target;
  std::filesystem::path temp;
  // What the output holds, for the report of a failed write ("the EOP series"); set by
  // OutputSet::add.
  std::string what;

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

// A file that a report names: its role in the run ("the C04 file", "the EOP output"),
// the name given (shown escaped), and the path that the run opens it at.
struct NamedFile {
  std::string role;
  std::string name;
  std::filesystem::path path;
};

// OutputSet: the outputs of one run, checked before anything is read and put in place
// together only when every one of them is whole.
//
//   rec::OutputSet outputs;                                   // signals remove its scratch
//   outputs.input({"the model file", model, model});          // what no output may be
//   rec::Replacement& table = outputs.add({"the output", name, name}, "the table");
//   ... read the inputs, compute ...
//   outputs.write(table, text);  // or units / a child process writing to table.written()
//   outputs.commit();            // every output flushed to disk, then moved into place
//
// add() refuses, with a report of one line and before anything is written: an output
// that is one of the inputs or an output added before (another spelling, a symbolic or
// a hard link: same_file), a folder, a FIFO, a socket, the file of standard input,
// output or error (Replacement::prepare); it follows a symbolic link to the file that
// is then replaced, marks a device (written through, never replaced), and makes the
// temporary file at once, so that a folder where none can be made is refused before
// the run's work and a signal at any time later removes it. Inputs are given first.
//
// While the set lives, an interrupt, termination or hang-up removes every temporary
// file of it (ReplacementSignals, or the TempFileWatch that the set is made with); its
// end without commit() removes them too, leaving every target as it was. One set at a
// time (one signal guard).
//
// Watch for: a device output is written while the run goes on, so a failure after it
// cannot undo what the device took; reports then do not say "no file was changed".
class OutputSet {
 public:
  // watch: the run's own clean-up at a signal, told of every temporary file (and then no
  // ReplacementSignals is set up); null: the set's own ReplacementSignals.
  explicit OutputSet(TempFileWatch* watch = nullptr);
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // An input of the run, which no output may be (a name still to be read counts by its
  // path).
  void input(const NamedFile& file);

  // An output, checked and its temporary file made; `what` names what it holds in the
  // report of a failed write ("the table"). The reference stays valid while the set
  // lives.
  Replacement& add(const NamedFile& file, const std::string& what);

  // Writes the whole text to the output (its temporary file, or the device); a failed
  // write throws Failure with failed_write's report.
  void write(Replacement& output, const std::string& text) const;

  // The report of a failed write of an output, for a caller that writes it through the
  // record layer or a child process: "cannot write the EOP series NAME: REASON; no file
  // was changed" (the last part left out when an output is a device).
  std::string failed_write(const Replacement& output, const std::string& reason) const;

  // Flushes every output to disk, then moves each over its target in the order added
  // (a device stays as it is); returns the names of the outputs, in that order. A
  // failed flush changes nothing; a failed rename throws Failure naming the outputs
  // that were replaced already and those that were not.
  std::vector<std::string> commit();

 private:
  // Under the watch's lock, or no lock without a watch.
  std::unique_lock<std::recursive_mutex> hold() const;

  TempFileWatch* watch_;
  std::optional<ReplacementSignals> signals_;
  std::vector<NamedFile> inputs_;
  std::vector<NamedFile> named_;  // the outputs as given, beside them
  std::vector<std::unique_ptr<Replacement>> outputs_;
};

// write_whole: one text output of a run, the whole cycle of an OutputSet: the output
// checked against the inputs and its temporary file made before make() runs (make
// reads the inputs and returns the text), then the text written and put in place.
// Failures throw Failure; the target is then as it was.
void write_whole(const NamedFile& output, const std::string& what, const std::vector<NamedFile>& inputs,
                 const std::function<std::string()>& make);

}  // namespace rec
