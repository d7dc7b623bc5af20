// The record layer: the unit table, opening files, the walk of a format over the items
// of one statement, the normal end, the pause, and the wrapper that turns a Failure
// into the one-line report and exit status 2.
//
// Files are C streams with a buffer of their own that is handed to the system only
// between records: each record goes to the stream when its statement produces it, and
// the buffers are flushed whenever they would overflow, before every write to the
// console and before every wait for console input. The stream is checked after every
// record written, at every flush and at the close, so that a full disk or an I/O error
// ends the run with a report and never with status 0.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "file_identity.hpp"
#include "record.hpp"
#include "record_fields.hpp"
#include "record_impl.hpp"

namespace fs = std::filesystem;

namespace rec {

using OutCursor = ItemCursor<Out>;
using InCursor = ItemCursor<In>;

namespace {

std::string unit_text(int unit) { return "(unit " + std::to_string(unit) + ")"; }

std::string error_text(int err) { return std::strerror(err != 0 ? err : EIO); }

const char* element_letter(Element::Kind k) {
  switch (k) {
    case Element::I: return "I";
    case Element::F: return "F";
    case Element::D: return "D";
    case Element::A: return "A";
    default: return "?";
  }
}

const char* kind_name(int kind) {
  switch (kind) {
    case Out::Int: return "an integer";
    case Out::Real_: return "a Real";
    case Out::Complex_: return "a Complex";
    default: return "a character";
  }
}

// A data element given an item of another kind: a fault of the program.
[[noreturn]] void mismatch(const Format& format, const Element& e, int kind) {
  throw std::invalid_argument("format text \"" + format.text() + "\": its " + element_letter(e.kind) +
                              " element is given " + kind_name(kind) + " item");
}

bool fits(Element::Kind e, int kind) {
  switch (e) {
    case Element::I: return kind == Out::Int;
    case Element::F:
    case Element::D: return kind == Out::Real_ || kind == Out::Complex_;
    case Element::A: return kind == Out::Chars;
    default: return false;
  }
}

void check_items(const Format& format, bool have_items) {
  if (have_items && !format.has_data())
    throw std::invalid_argument("format text \"" + format.text() +
                                "\" has no I, F, D or A element but is given items");
}

}  // namespace

void check_unit_number(int unit) {
  if (unit < 1 || unit > 7)
    throw std::invalid_argument("unit " + std::to_string(unit) + " is not a unit of the suite (1 to 7)");
}

FileUnit& Units::Impl::file(int unit, bool for_reading) {
  FileUnit& f = files[unit];
  if (!f.connected)
    throw std::invalid_argument("unit " + std::to_string(unit) + " is not connected to a file");
  if (f.reading != for_reading)
    throw std::invalid_argument("unit " + std::to_string(unit) + " was opened " +
                                (f.reading ? "OLD and is only read" : "UNKNOWN and is only written"));
  return f;
}

void Units::Impl::flush_unit(int unit, FileUnit& f) {
  errno = 0;
  if (std::fflush(f.fp) != 0 || std::ferror(f.fp)) {
    int err = errno;
    throw Failure("cannot write record " + std::to_string(f.on_disk + 1) + " of " + f.label + " " +
                  unit_text(unit) + ": " + error_text(err));
  }
  f.buffered = 0;
  f.on_disk = f.records;
}

void Units::Impl::flush_files() {
  for (int unit = 1; unit <= 7; ++unit) {
    FileUnit& f = files[unit];
    if (f.connected && !f.reading && f.buffered > 0) flush_unit(unit, f);
  }
}

void Units::Impl::commit_opens() {
  for (int unit = 1; unit <= 7; ++unit) {
    FileUnit& f = files[unit];
    if (!f.connected || !f.pending) continue;
    struct stat st {};
    if (::fstat(fileno(f.fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        ::ftruncate(fileno(f.fp), 0) != 0) {
      int err = errno;
      throw Failure("cannot empty file " + f.label + " " + unit_text(unit) + ": " + error_text(err));
    }
    f.pending = false;
  }
}

void Units::Impl::emit(int unit, FileUnit* f, const std::string& text) {
  if (f == nullptr) {
    // What the console shows is on disk first: an interrupt after this line keeps every
    // record written before it.
    flush_files();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
    if (!out) throw Failure("cannot write to console output (unit 6)");
    return;
  }
  const std::size_t need = text.size() + 1;
  if (f->buffered > 0 && f->buffered + need > kFileBuffer) flush_unit(unit, *f);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f->fp) != text.size() || std::putc('\n', f->fp) == EOF ||
      std::ferror(f->fp)) {
    int err = errno;
    throw Failure("cannot write record " + std::to_string(f->records + 1) + " of " + f->label + " " +
                  unit_text(unit) + ": " + error_text(err));
  }
  ++f->records;
  f->buffered += need;
  if (f->buffered >= kFileBuffer) flush_unit(unit, *f);  // a record as long as the buffer
}

bool Units::Impl::console_line() {
  flush_files();
  out.flush();
  console_last.clear();
  std::streambuf* sb = in.rdbuf();
  if (sb == nullptr) return false;
  bool any = false;
  for (int c = sb->sbumpc(); c != std::char_traits<char>::eof(); c = sb->sbumpc()) {
    any = true;
    if (c == '\n') break;
    if (console_last.size() >= MAX_RECORD)
      throw Failure("line " + std::to_string(console_lines + 1) + " of console input (unit 5) is too long: " +
                    "more than " + std::to_string(MAX_RECORD) + " characters");
    console_last.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!console_last.empty() && console_last.back() == '\r') console_last.pop_back();
  ++console_lines;
  return true;
}

Units::Impl::~Impl() {
  for (FileUnit& f : files)
    if (f.fp) std::fclose(f.fp);
}

namespace {

// The file that a file descriptor of the process is connected to.
ConsoleFile console_file(int fd) {
  ConsoleFile c;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return c;
  c.known = true;
  c.is_device = S_ISCHR(st.st_mode);
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  return c;
}

}  // namespace

// A unit table on the process's own console knows the files behind it, so that a file
// name that leads to them is refused. On the process's console output, the reports go
// to the process's error stream (run_program), whose file is known too.
Units::Units(std::istream& in, std::ostream& out, std::filesystem::path dir)
    : impl_(std::make_unique<Impl>(in, out, std::move(dir))) {
  if (&in == &std::cin) impl_->console[0] = console_file(0);
  if (&out == &std::cout) {
    impl_->console[1] = console_file(1);
    impl_->console[2] = console_file(2);
  }
}

Units::~Units() = default;

// Opening a unit. Before anything is created or emptied, the file is compared with the
// files connected to the other units and with those of the console (same_file:
// another spelling of its path, a symbolic or a hard link, /dev/stdin, is seen to be
// the same file). Opening an output over an input of the run, over the answers or over the
// console log would otherwise destroy them; an output that is the file of the error
// stream would take the reports and warnings into its records (and they into it). A
// terminal or another character device (/dev/null) may serve as console and unit at
// once: nothing is lost there.
//
// A written unit is opened without emptying it and locked (an advisory lock on
// regular files, not waited for: a file locked by another run of the suite is refused).
// It is emptied only when the program goes on to anything other than connecting
// units (Impl::commit_opens); a refusal before then closes the units opened so far
// untouched and removes the files that this run created.
void Units::open_unit(int unit, std::string_view name_given, Status status, std::string_view shown_as) {
  check_unit_number(unit);
  if (unit == 5 || unit == 6)
    throw std::invalid_argument("unit " + std::to_string(unit) + " is the console and is never opened");
  FileUnit& f = impl_->files[unit];
  if (f.connected)
    throw std::invalid_argument("unit " + std::to_string(unit) + " is connected already, to " + f.label);
  const std::string name = trimmed(name_given);
  const std::string label = fields::escaped(shown_as.empty() ? std::string_view(name) : shown_as);
  const std::string where = unit_text(unit);
  if (name.empty()) throw Failure("no file name given " + where);
  // The system takes a name only up to a NUL character; such a name would connect a
  // file other than the one named, so it is refused.
  if (name.find('\0') != std::string::npos)
    throw Failure("cannot open file " + label + " " + where + ": the name holds a NUL character");
  const fs::path path = impl_->dir / name;

  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  const int stat_err = errno;
  if (status == Status::OLD && !exists) {
    if (stat_err == ENOENT || stat_err == ENOTDIR) throw Failure("file " + label + " not found " + where);
    throw Failure("cannot open file " + label + " " + where + ": " + error_text(stat_err));
  }
  if (exists && S_ISDIR(st.st_mode))
    throw Failure("cannot open " + label + " " + where + ": it is a folder, not a file");

  const FileIdentity id = file_identity(path);
  for (int other = 1; other <= 7; ++other) {
    const FileUnit& g = impl_->files[other];
    if (!g.connected) continue;
    if (same_file(id, FileIdentity{true, g.dev, g.ino, g.canon}))
      throw Failure("cannot connect " + label + " " + where + ": it is the file already connected to unit " +
                    std::to_string(other) + " as " + g.label);
  }
  if (exists) {
    static const char* const console_name[3] = {"console input (unit 5)", "console output (unit 6)",
                                                "the error stream (standard error), where the reports go"};
    for (int k = 0; k < (status == Status::UNKNOWN ? 3 : 2); ++k) {
      const ConsoleFile& c = impl_->console[k];
      if (c.known && !c.is_device && c.dev == st.st_dev && c.ino == st.st_ino)
        throw Failure("cannot connect " + label + " " + where + ": it is the file of " + console_name[k]);
    }
  }

  const bool reading = status == Status::OLD;
  std::FILE* fp = nullptr;
  bool created = false;
  if (reading) {
    fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
      int err = errno;
      throw Failure("cannot open file " + label + " " + where + ": " + error_text(err));
    }
  } else {
    // Created exclusively when it did not exist, so that a refusal removes only what
    // this run made; never emptied here.
    int fd = -1;
    if (!exists) {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      created = fd >= 0;
    }
    if (fd < 0 && (exists || errno == EEXIST)) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      int err = errno;
      throw Failure(std::string(exists ? "cannot write file " : "cannot create file ") + label + " " + where +
                    ": " + error_text(err));
    }
    struct stat fst {};
    if (::fstat(fd, &fst) == 0 && S_ISREG(fst.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
        errno == EWOULDBLOCK) {
      ::close(fd);
      if (created) ::unlink(path.c_str());
      throw Failure("cannot connect " + label + " " + where +
                    ": another run is writing it (the file is locked); run one program at a time in a folder");
    }
    fp = ::fdopen(fd, "wb");
    if (!fp) {
      int err = errno;
      ::close(fd);
      if (created) ::unlink(path.c_str());
      throw Failure("cannot write file " + label + " " + where + ": " + error_text(err));
    }
    f.buffer = std::make_unique<char[]>(kFileBuffer);
    std::setvbuf(fp, f.buffer.get(), _IOFBF, kFileBuffer);
  }
  if (reading) f.buffer = std::make_unique<char[]>(kFileBuffer);  // read in blocks by read_formatted
  struct stat fst {};
  if (::fstat(fileno(fp), &fst) == 0) {
    f.dev = fst.st_dev;
    f.ino = fst.st_ino;
  }
  f.connected = true;
  f.reading = reading;
  f.fp = fp;
  f.name = name;
  f.label = label;
  f.canon = id.canon;
  f.path = path;
  f.pending = !reading;
  f.created = created;
  f.records = 0;
  f.buffered = 0;
  f.on_disk = 0;
  f.rpos = f.rend = 0;
  f.last.clear();
}

void Units::write_formatted(int unit, const Format& format, std::initializer_list<Out> items) {
  check_unit_number(unit);
  if (unit == 5) throw std::invalid_argument("unit 5 is console input and is not written");
  Impl& u = *impl_;
  u.commit_opens();
  FileUnit* f = unit == 6 ? nullptr : &u.file(unit, false);
  OutCursor c(items.begin(), items.end());
  check_items(format, !c.done());
  std::string& r = u.record;
  r.clear();
  const std::vector<Element>& el = format.elements();
  std::size_t pos = 0;
  while (true) {
    if (pos == el.size()) {
      if (c.done()) break;
      // Items remain at the closing parenthesis: a new record from the first element.
      u.emit(unit, f, r);
      r.clear();
      pos = 0;
      continue;
    }
    const Element& e = el[pos++];
    switch (e.kind) {
      case Element::X:
        r.append(static_cast<std::size_t>(e.width), ' ');
        continue;
      case Element::Slash:
        u.emit(unit, f, r);
        r.clear();
        continue;
      case Element::Text:
        r += e.text;
        continue;
      default:
        break;
    }
    if (c.done()) break;
    if (!fits(e.kind, c.kind())) mismatch(format, e, c.kind());
    switch (e.kind) {
      case Element::I: fields::put_int(r, e.width, *c.int_ptr()); break;
      case Element::F: fields::put_fixed(r, e.width, e.digits, *c.real_ptr()); break;
      case Element::D: fields::put_exp(r, e.width, e.digits, *c.real_ptr()); break;
      default: {
        const std::string& s = *c.chars_ptr();
        fields::put_chars(r, e.width > 0 ? e.width : static_cast<int>(s.size()), s);
        break;
      }
    }
    c.advance();
  }
  u.emit(unit, f, r);
}

namespace {

// Where a record came from, for the reports.
std::string record_place(int unit, const FileUnit* f, long console_lines) {
  if (f == nullptr) return "line " + std::to_string(console_lines) + " of console input (unit 5)";
  return "record " + std::to_string(f->records) + " of " + f->label + " " + unit_text(unit);
}

}  // namespace

void Units::read_formatted(int unit, const Format& format, std::initializer_list<In> items) {
  check_unit_number(unit);
  if (unit == 6) throw std::invalid_argument("unit 6 is console output and is not read");
  Impl& u = *impl_;
  u.commit_opens();
  FileUnit* f = unit == 5 ? nullptr : &u.file(unit, true);
  InCursor c(items.begin(), items.end());
  check_items(format, !c.done());

  // The next record of the unit; a Failure at the end of the file.
  auto next_record = [&]() -> const std::string& {
    if (f == nullptr) {
      if (!u.console_line()) throw Failure("end of console input (unit 5)");
      return u.console_last;
    }
    // Read up to the line feed, no further than the longest record the layer takes: an
    // endless line (a file that is a link to /dev/zero) ends the run with a report
    // instead of taking all memory. The file is read in blocks into the unit's buffer.
    std::string& line = f->last;
    line.clear();
    bool any = false;
    for (;;) {
      if (f->rpos == f->rend) {
        ssize_t n;
        do n = ::read(fileno(f->fp), f->buffer.get(), kFileBuffer);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
          int err = errno;
          throw Failure("cannot read record " + std::to_string(f->records + 1) + " of " + f->label + " " +
                        unit_text(unit) + ": " + error_text(err));
        }
        f->rpos = 0;
        f->rend = static_cast<std::size_t>(n);
        if (n == 0) break;
      }
      any = true;
      const char* begin = f->buffer.get() + f->rpos;
      const std::size_t avail = f->rend - f->rpos;
      const char* nl = static_cast<const char*>(std::memchr(begin, '\n', avail));
      const std::size_t take = nl ? static_cast<std::size_t>(nl - begin) : avail;
      if (line.size() + take > MAX_RECORD)
        throw Failure("record " + std::to_string(f->records + 1) + " of " + f->label + " " + unit_text(unit) +
                      " is too long: more than " + std::to_string(MAX_RECORD) + " characters");
      line.append(begin, take);
      f->rpos += take + (nl ? 1 : 0);
      if (nl) break;
    }
    if (!any)
      throw Failure("end of file reading record " + std::to_string(f->records + 1) + " of " + f->label + " " +
                    unit_text(unit));
    if (!line.empty() && line.back() == '\r') line.pop_back();  // part of a CR LF line end
    ++f->records;
    return f->last;
  };

  std::string_view r = next_record();
  std::size_t col = 0;
  const std::vector<Element>& el = format.elements();
  std::size_t pos = 0;
  while (true) {
    if (pos == el.size()) {
      if (c.done()) break;
      r = next_record();
      col = 0;
      pos = 0;
      continue;
    }
    const Element& e = el[pos++];
    if (e.kind == Element::X) {
      col += static_cast<std::size_t>(e.width);
      continue;
    }
    if (e.kind == Element::Slash) {
      r = next_record();
      col = 0;
      continue;
    }
    if (e.kind == Element::Text)
      throw std::invalid_argument("format text \"" + format.text() + "\" has quoted text but is used for reading");
    if (c.done()) break;
    if (!fits(e.kind, c.kind())) mismatch(format, e, c.kind());
    std::size_t w = static_cast<std::size_t>(e.width);
    if (e.kind == Element::A && w == 0) w = c.chars_ptr()->size();
    const std::string_view field = col < r.size() ? r.substr(col, w) : std::string_view();
    bool ok = true;
    switch (e.kind) {
      case Element::I: ok = fields::get_int(field, *c.int_ptr()); break;
      case Element::F:
      case Element::D: ok = fields::get_real(field, e.digits, *c.real_ptr()); break;
      default: fields::get_chars(field, static_cast<int>(w), *c.chars_ptr()); break;
    }
    if (!ok)
      throw Failure(std::string("bad ") + (e.kind == Element::I ? "integer" : "real") + " value \"" +
                    fields::shown(field) + "\" in columns " + std::to_string(col + 1) + "-" +
                    std::to_string(col + w) + " of " + record_place(unit, f, u.console_lines));
    col += w;
    c.advance();
  }
}

void Units::stop_run() {
  Impl& u = *impl_;
  u.commit_opens();
  std::string first;
  u.out.flush();
  if (!u.out) first = "cannot write to console output (unit 6)";
  for (int unit = 1; unit <= 7; ++unit) {
    FileUnit& f = u.files[unit];
    if (!f.connected) continue;
    int err = 0;
    bool bad = false;
    if (!f.reading) {
      errno = 0;
      if (std::fflush(f.fp) != 0 || std::ferror(f.fp)) {
        bad = true;
        err = errno;
      }
    }
    errno = 0;
    if (std::fclose(f.fp) != 0 && !f.reading && !bad) {
      bad = true;
      err = errno;
    }
    f.fp = nullptr;
    f.connected = false;
    if (bad && first.empty())
      first = "cannot close " + f.label + " " + unit_text(unit) + " after " + std::to_string(f.records) +
              " records: " + error_text(err);
  }
  if (!first.empty()) throw Failure(first);
}

void Units::close_all() noexcept {
  Impl& u = *impl_;
  try {
    u.out.flush();
  } catch (...) {
  }
  for (FileUnit& f : u.files) {
    // A unit still waiting to be emptied is closed as it was; one that this run created
    // is removed again.
    if (f.fp) std::fclose(f.fp);
    if (f.connected && f.pending && f.created) ::unlink(f.path.c_str());
    f.fp = nullptr;
    f.connected = false;
    f.pending = false;
  }
}

void Units::pause_run(std::string_view text) {
  Impl& u = *impl_;
  u.commit_opens();
  u.emit(6, nullptr, "PAUSE " + std::string(text));
  u.emit(6, nullptr, "To go on, press Enter or type go; any other answer ends the run.");
  const std::string shown_text = fields::shown(text);
  if (!u.console_line()) throw Failure("end of console input at the pause \"" + shown_text + "\" (unit 5)");
  std::string_view a = u.console_last;
  while (!a.empty() && (a.front() == ' ' || a.front() == '\t')) a.remove_prefix(1);
  while (!a.empty() && (a.back() == ' ' || a.back() == '\t')) a.remove_suffix(1);
  if (a.empty() || a == "go" || a == "GO" || a == "Go") return;
  throw Failure("run ended at the pause \"" + shown_text + "\" by the answer \"" + fields::shown(a) +
                "\" (unit 5)");
}

const std::string& Units::last_record(int unit) const {
  check_unit_number(unit);
  if (unit == 5) return impl_->console_last;
  if (unit == 6) throw std::invalid_argument("unit 6 is console output and is not read");
  const FileUnit& f = impl_->files[unit];
  if (!f.connected) throw std::invalid_argument("unit " + std::to_string(unit) + " is not connected to a file");
  return f.last;
}

int run_program(const char* program, const RunFunction& run, std::istream& in, std::ostream& out, std::ostream& err,
                const std::filesystem::path& dir) {
  Units units(in, out, dir);
  try {
    run(units);
    units.stop_run();
    return 0;
  } catch (const Failure& e) {
    units.close_all();
    err << program << ": " << e.what() << '\n';
    err.flush();
    return 2;
  } catch (const std::bad_alloc&) {
    // Storage that the run could not get: the input asks for more than the machine has.
    units.close_all();
    err << program << ": out of memory: the system refused storage that the run needed" << '\n';
    err.flush();
    return 2;
  } catch (const std::exception& e) {
    // A fault of the program itself (a malformed format text, a unit misused).
    units.close_all();
    err << program << ": program fault: " << e.what() << '\n';
    err.flush();
    return 3;
  } catch (...) {
    // Something thrown that is not an exception of the standard library: still a fault
    // of the program, still reported, still with the units closed.
    units.close_all();
    err << program << ": program fault: an exception of unknown type\n";
    err.flush();
    return 3;
  }
}

int print_text(const char* program, std::string_view what, std::string_view text, std::ostream& out,
               std::ostream& err) {
  errno = 0;
  out << text;
  out.flush();
  if (out) return 0;
  const int e = errno;
  err << program << ": cannot write " << what << " to standard output: " << error_text(e) << '\n';
  err.flush();
  return 2;
}

int print_help(const char* program, std::string_view help, std::ostream& out, std::ostream& err) {
  return print_text(program, "the help text", help, out, err);
}

int print_help(const char* program, std::string_view help) { return print_help(program, help, std::cout, std::cerr); }

int program_main(const char* program, const RunFunction& run) {
  return run_program(program, run, std::cin, std::cout, std::cerr, fs::path("."));
}

int program_main(int argc, char** argv, const char* program, const char* help, const RunFunction& run) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view a = argv[k];
    if (a == "-h" || a == "--help") return print_help(program, help);
  }
  if (argc > 1) {
    std::cerr << program << ": unknown argument \"" << fields::escaped(argv[1])
              << "\": the program takes no arguments (" << program << " --help tells what it reads and writes)\n";
    return 2;
  }
  return program_main(program, run);
}

std::string shown_text(std::string_view text) { return fields::escaped(text); }

std::string trimmed(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

}  // namespace rec
