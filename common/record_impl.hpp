// The unit table behind rec::Units, shared by the parts of the record layer
// (record.cpp: units, files and the format walk; record_list.cpp: free-form console
// input). Not for use outside the layer.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "record.hpp"

namespace rec {

// The buffer of a written unit, in bytes.
constexpr std::size_t kFileBuffer = 64 * 1024;

// One file unit (1, 2, 3, 4 or 7).
struct FileUnit {
  bool connected = false;
  bool reading = false;          // opened OLD (read) or UNKNOWN (written)
  std::FILE* fp = nullptr;
  std::string name;              // the name as given, trailing blanks removed
  std::string label;             // the name as reports show it (escaped)
  std::filesystem::path canon;   // its weakly canonical path
  dev_t dev = 0;                 // identity of the open file
  ino_t ino = 0;
  long records = 0;              // records read or written so far
  std::string last;              // the last record read
  // Written units: opened but not yet emptied while the program is still connecting
  // its units (so that a refused name leaves every earlier output as it was), and
  // whether this run created the file (removed again when the connecting is refused).
  bool pending = false;
  bool created = false;
  std::filesystem::path path;    // the path opened
  // Written units: the stream's buffer, flushed only between records, so that a run killed at any
  // moment leaves whole records in the file; `buffered` bytes wait in it, the first
  // `on_disk` records have been handed to the system.
  std::unique_ptr<char[]> buffer;
  std::size_t buffered = 0;
  long on_disk = 0;
  // Read units: the same buffer holds a block of the file, its bytes rpos .. rend not
  // yet taken.
  std::size_t rpos = 0, rend = 0;
};

// The identity of a file that a console stream of the process is connected to.
struct ConsoleFile {
  bool known = false;
  bool is_device = false;        // a terminal or another character device
  dev_t dev = 0;
  ino_t ino = 0;
};

struct Units::Impl {
  Impl(std::istream& i, std::ostream& o, std::filesystem::path d)
      : in(i), out(o), dir(std::move(d)) {}
  ~Impl();

  std::istream& in;
  std::ostream& out;
  std::filesystem::path dir;
  FileUnit files[8];             // indexed by unit number; 5 and 6 unused
  long console_lines = 0;        // lines read from console input
  std::string console_last;      // the last of them
  std::string record;            // the output record being built
  ConsoleFile console[3];        // the files of console input, console output and the error stream

  // Empties the written units opened since the last transfer: called by every
  // operation other than open_unit, so that the units are connected as a whole.
  void commit_opens();
  // Hands every record waiting in the buffers of the written units to the system; a
  // failed write is a Failure.
  void flush_files();
  void flush_unit(int unit, FileUnit& f);

  // The file unit of a number, checked to be connected and used in its direction.
  FileUnit& file(int unit, bool for_reading);
  // Writes a record to console output (f null) or to a file unit; a failed write is a
  // Failure.
  void emit(int unit, FileUnit* f, const std::string& text);
  // Reads the next console line into console_last (console output made visible first);
  // returns false at the end of console input.
  bool console_line();
};

// Walks a list of items element by element: an array gives its elements in index
// order, a Complex its real and then its imaginary part; empty arrays give nothing.
template <class Item>
class ItemCursor {
 public:
  ItemCursor(const Item* begin, const Item* end) : it_(begin), end_(end) { skip_empty(); }
  bool done() const { return it_ == end_; }
  typename Item::Kind kind() const { return it_->kind(); }
  // The current array element, typed by kind(); for a Complex, its current part.
  auto* int_ptr() const { return static_cast<Int*>(it_->ptr()) + index_; }
  auto* real_ptr() const {
    if (it_->kind() == Item::Complex_)
      return reinterpret_cast<Dbl*>(static_cast<Cplx*>(it_->ptr()) + index_) + part_;
    return static_cast<Dbl*>(it_->ptr()) + index_;
  }
  auto* chars_ptr() const { return static_cast<Str*>(it_->ptr()) + index_; }
  void advance() {
    if (it_->kind() == Item::Complex_ && part_ == 0) {
      part_ = 1;
      return;
    }
    part_ = 0;
    if (++index_ == it_->count()) {
      index_ = 0;
      ++it_;
      skip_empty();
    }
  }

 private:
  static constexpr bool kConst = std::is_const_v<std::remove_pointer_t<decltype(std::declval<const Item&>().ptr())>>;
  template <class T>
  using Q = std::conditional_t<kConst, const T, T>;
  using Int = Q<std::int32_t>;
  using Dbl = Q<double>;
  using Cplx = Q<Complex>;
  using Str = Q<std::string>;
  void skip_empty() {
    while (it_ != end_ && it_->count() == 0) ++it_;
  }
  const Item* it_;
  const Item* end_;
  std::size_t index_ = 0;
  int part_ = 0;
};

// Checks that a unit number is one of the suite's: 1, 2, 3, 4, 5, 6 or 7.
void check_unit_number(int unit);

}  // namespace rec
