/*
 * Turns the text of a pole file into a Series in milliarcseconds, each record keeping its line
 * number. read_series reads the input once and series_of works from that string alone, asking
 * layout_of for the layout when it is Auto. C04 text is parsed from a string stream; the other two
 * layouts go through rec::Units, which opens a path, so their text is first put in a memory file.
 * Bad values and times out of order end as rec::Failure, not as a shortened series.
 */
#include "input.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "c04.hpp"
#include "constants.hpp"
#include "failure.hpp"
#include "oskarn.hpp"
#include "pole_series.hpp"
#include "record.hpp"
#include "text_lines.hpp"

namespace polespec {

namespace {

constexpr double MAS = 1000.0;  // milliarcseconds per arcsecond

// The file of a series in memory, for the record layer to read under the file's own
// name: a memory file (nothing on disk, gone with the process), reached through its
// descriptor's name.
class MemoryFile {
 public:
  MemoryFile(const std::string& text, const std::string& name) {
    fd_ = ::memfd_create("polespec-series", MFD_CLOEXEC);
    bool ok = fd_ >= 0;
    // write may take fewer bytes than it is offered, so each turn goes on from done; an
    // interrupted call is tried again, and a return of 0 counts as a failure, which keeps the loop
    // from spinning.
    for (std::size_t done = 0; ok && done < text.size();) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    if (!ok) {
      // Taken before close, which may change errno.
      const int err = errno;
      // The destructor does not run for an object whose constructor throws, so the descriptor is
      // released here.
      if (fd_ >= 0) ::close(fd_);
      throw rec::Failure("cannot hold " + rec::shown_text(name) + " in memory: " + std::strerror(err));
    }
  }
  ~MemoryFile() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // Good only while this object lives. Opening this name starts reading at the first byte,
  // although the writes left fd_ itself at the end.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

// The number of lines of the text and whether any is not blank.
int count_lines(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  rec::LineReader lines(in, name);
  std::string line;
  int n = 0;
  while (lines.next(line)) ++n;
  return n;
}

void finite(const std::string& name, int line, const char* what, double v) {
  if (!std::isfinite(v))
    throw rec::Failure("line " + std::to_string(line) + " of " + name + ": " + what + " is not a finite number");
}

}  // namespace

const char* layout_name(Layout layout) {
  switch (layout) {
    case Layout::C04: return "c04";
    case Layout::Eops: return "eops";
    case Layout::Dated: return "dated";
    default: return "auto";
  }
}

std::string read_input(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw rec::Failure("the input " + rec::shown_text(name) + " is a folder, not a file");
  std::ifstream in(name, std::ios::binary);
  if (!in) throw rec::Failure("cannot open " + rec::shown_text(name) + ": " + std::strerror(errno));
  std::string text;
  char block[65536];
  std::size_t line = 0;  // the characters of the last line so far
  // The last read comes up short and sets the stream's fail state, but gcount still gives the
  // bytes it got, so the tail is appended before the loop ends.
  while (in) {
    in.read(block, sizeof block);
    const std::size_t n = static_cast<std::size_t>(in.gcount());
    for (std::size_t k = 0; k < n; ++k) {
      if (block[k] == '\n') {
        line = 0;
      } else if (++line > rec::MAX_RECORD + 1) {
        // A line past the record layer's cap: the readers refuse it there, in their own
        // words, so nothing after it is needed.
        text.append(block, k);
        return text;
      }
    }
    text.append(block, n);
  }
  // Reaching the end of the input sets eof and fail as well; bad alone marks a read error.
  if (in.bad()) throw rec::Failure("cannot read " + rec::shown_text(name) + ": " + std::strerror(errno));
  return text;
}

Layout layout_of(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  rec::LineReader lines(in, name);
  std::string line;
  while (lines.next(line)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // A C04 file begins with its header text or with a year in column 1.
    const std::string front = line.substr(0, 30);
    if (line[0] != ' ' || front.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
      return Layout::C04;
    // The line has at least one character here, so substr(1, 12) cannot throw, even on a short
    // line. A front of " 54832.5" holds a point and gives Eops; " 1 2009 1 1" holds none in these
    // columns and gives Dated.
    const std::string head = line.substr(1, 12);
    return head.find('.') != std::string::npos ? Layout::Eops : Layout::Dated;
  }
  throw rec::Failure(name + " holds no data: every line is blank");
}

Series read_series(const std::string& name, Layout layout) { return series_of(read_input(name), name, layout); }

Series series_of(const std::string& text, const std::string& name, Layout layout) {
  if (layout == Layout::Auto) layout = layout_of(text, name);
  Series s;
  if (layout == Layout::C04) {
    std::istringstream in(text);
    for (const C04Day& d : read_c04_text(in, name)) {
      finite(name, d.line, "x", d.x);
      finite(name, d.line, "y", d.y);
      finite(name, d.line, "the uncertainty of x", d.ex);
      finite(name, d.line, "the uncertainty of y", d.ey);
      // MJD is JD - 2400000.5 and t is JD - 2400000, so MJD 54832 becomes t = 54832.5.
      s.t.push_back(d.mjd + 0.5);
      s.x.push_back(d.x * MAS);
      s.y.push_back(d.y * MAS);
      s.sx.push_back(d.ex * MAS);
      s.sy.push_back(d.ey * MAS);
      s.line.push_back(d.line);
    }
    return s;
  }
  const int lines = count_lines(text, name);
  if (lines == 0) throw rec::Failure(name + " holds no records");
  // Must be alive when open_unit opens its path, which leads through this descriptor.
  const MemoryFile file(text, name);
  std::istringstream no_input;
  std::ostringstream no_output;
  rec::Units units(no_input, no_output, "");
  units.open_unit(1, file.path(), rec::Status::OLD, name);
  for (int i = 1; i <= lines; ++i) {
    double t = 0.0, x = 0.0, y = 0.0, sx = 0.0, sy = 0.0;
    if (layout == Layout::Eops) {
      EopRecord r;
      read_eop(units, 1, r);
      t = r.epoch();
      x = r.x() * MAS;
      y = r.y() * MAS;
      sx = r.sx() * MAS;
      sy = r.sy() * MAS;
    } else {
      std::int32_t number = 0, year = 0, month = 0, day = 0;
      double ty = 0.0, X = 0.0, Y = 0.0, SX = 0.0, SY = 0.0;
      units.read_formatted(1, pole::DATED_FORMAT, {number, year, month, day, ty, X, Y, SX, SY});
      t = ty * suite::YEAR_LENGTH + suite::ORIGIN_EPOCH;
      // The fields hold hundredths of an arcsecond: 12.5 is 0.125 arcseconds, or 125 mas. Y is
      // stored with its sign turned, which the next line undoes.
      x = X * 10.0;
      y = -(Y * 10.0);
      sx = SX * 10.0;
      sy = SY * 10.0;
    }
    finite(name, i, "the time", t);
    finite(name, i, "x", x);
    finite(name, i, "y", y);
    // Strictly increasing: an equal time is refused too.
    if (i > 1 && !(s.t.back() < t))
      throw rec::Failure("line " + std::to_string(i) + " of " + name + ": its time does not come after that of line " +
                         std::to_string(i - 1) + " (a blank or repeated record?)");
    s.t.push_back(t);
    s.x.push_back(x);
    s.y.push_back(y);
    s.sx.push_back(sx);
    s.sy.push_back(sy);
    s.line.push_back(i);
  }
  units.stop_run();
  return s;
}

}  // namespace polespec
