// Lines of a text file read under the record layer's cap, for the readers of the tools
// that do not read through units (the C04 reader of c04eops, the scan of lovenum's
// solution files).
#pragma once

#include <istream>
#include <string>

namespace rec {

class LineReader {
 public:
  // what names the file in reports ("C04 file c04.txt").
  LineReader(std::istream& in, std::string what) : in_(in), what_(std::move(what)) {}

  // Reads the next line into line, without its line end (a line feed, or a carriage
  // return and a line feed); returns false at the end of the file. A line of more than
  // MAX_RECORD characters throws rec::Failure: "line N of <what> is too long: more than
  // 1048576 characters", having read no more of it than that.
  bool next(std::string& line);

  // The number of the last line read, from 1.
  long number() const { return number_; }
  // Whether the last line read ended with a line feed (the last line of a file may not).
  bool ended() const { return ended_; }

 private:
  std::istream& in_;
  std::string what_;
  long number_ = 0;
  bool ended_ = true;
};

}  // namespace rec
