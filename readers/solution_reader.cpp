// Reading back the files of a brindor run.
#include "solution_reader.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "model_files.hpp"
#include "record_fields.hpp"
#include "text_lines.hpp"

namespace earth {

namespace {

// The record that a format with quoted texts and at most one data element writes,
// read back: each text is read as a character field and compared, the data field is
// returned as its characters. record is the number of the last record read so far and
// is advanced past the records the format spans.
std::string read_written(rec::Units& units, int unit, const rec::Format& written, const std::string& file,
                         int& record) {
  std::string text = "(";
  std::vector<std::string> texts;
  std::vector<int> columns;  // the first column of each text
  int col = 1;
  std::string field;
  bool data = false;
  int slashes = 0;
  for (const rec::Element& e : written.elements()) {
    if (text.size() > 1) text += ',';
    switch (e.kind) {
      case rec::Element::Text:
        texts.push_back(std::string(e.text.size(), ' '));
        columns.push_back(col);
        text += "A" + std::to_string(e.text.size());
        col += static_cast<int>(e.text.size());
        break;
      case rec::Element::X:
        text += std::to_string(e.width) + "X";
        col += e.width;
        break;
      case rec::Element::Slash:
        text += "/";
        ++slashes;
        col = 1;
        break;
      default:
        // The one data element, read as characters so that asterisks reach the check.
        field.assign(static_cast<std::size_t>(e.width), ' ');
        text += "A" + std::to_string(e.width);
        col += e.width;
        data = true;
        break;
    }
  }
  text += ")";
  const rec::Format reading(text);
  std::vector<std::string> fields;
  if (data) fields.push_back(field);
  units.read_formatted(unit, reading, {texts, fields});
  record += 1 + slashes;
  std::size_t t = 0;
  for (const rec::Element& e : written.elements()) {
    if (e.kind != rec::Element::Text) continue;
    if (texts[t] != e.text)
      throw rec::Failure(file + ", record " + std::to_string(record) + ", columns " + std::to_string(columns[t]) +
                         "-" + std::to_string(columns[t] + static_cast<int>(e.text.size()) - 1) + ": \"" +
                         rec::fields::shown(texts[t]) +
                         "\" where brindor writes \"" + e.text + "\"; this is not a fsolns.dat of brindor");
    ++t;
  }
  return data ? fields[0] : std::string();
}

int integer_field(const std::string& field, const std::string& file, int record, const std::string& what) {
  std::int32_t v = 0;
  if (!rec::fields::get_int(field, v))
    throw rec::Failure(file + ", record " + std::to_string(record) + ": the " + what + " \"" +
                       rec::fields::shown(field) + "\" is not an integer");
  return v;
}

}  // namespace

RunHeader read_fsolns(rec::Units& units, int unit, const std::string& file) {
  RunHeader h;
  h.title.assign(10, std::string(7, ' '));
  units.read_formatted(unit, MODEL_TITLE_OUT, {h.title});
  int record = 1;

  const std::string degree = read_written(units, unit, SOLUTIONS_DEGREE, file, record);
  const int degree_record = record;
  const std::string period = read_written(units, unit, SOLUTIONS_PERIOD, file, record);
  if (!rec::fields::get_real(period, 1, h.period))
    throw rec::Failure(file + ", record " + std::to_string(record) + ": the period \"" +
                       rec::fields::shown(period) + "\" is not a number (F9.1 holds periods below 1e7 s)");
  const std::string mazim = read_written(units, unit, SOLUTIONS_AZIMUTH, file, record);
  h.mazim = integer_field(mazim, file, record, "azimuthal number");

  for (int j = 1; j <= 3; ++j) {
    const std::string number = read_written(units, unit, SOLUTIONS_NUMBER, file, record);
    if (integer_field(number, file, record, "solution number") != j)
      throw rec::Failure(file + ", record " + std::to_string(record) + ": solution number " +
                         rec::fields::shown(number) + " where brindor writes " + std::to_string(j));
    read_written(units, unit, SOLUTIONS_HEADINGS, file, record);
    std::vector<double> terms(18);
    units.read_formatted(unit, SOLUTIONS_TERMS, {terms});
    record += 6;
    for (int i = 1; i <= 6; ++i)
      for (int t = 0; t < 3; ++t) h.terms[t](i, j) = terms[(i - 1) * 3 + t];
  }

  // The leading potential term of the second solution is 1/N (D15.8: eight digits,
  // enough to tell every degree below ten million).
  const double inverse = h.terms[0](5, 2);
  const double from_terms = inverse > 0.0 ? std::round(1.0 / inverse) : 0.0;
  if (degree.find('*') != std::string::npos) {
    if (!(from_terms >= 1000.0 && from_terms < 1e7))
      throw rec::Failure(file + ", record " + std::to_string(degree_record) +
                         ": the degree is written as asterisks and the series terms do not give it");
    h.degree = static_cast<int>(from_terms);
  } else {
    h.degree = integer_field(degree, file, degree_record, "degree");
    if (h.degree > 0 && from_terms != h.degree)
      throw rec::Failure(file + ": the degree " + std::to_string(h.degree) + " of record " +
                         std::to_string(degree_record) +
                         " is not the one of the series terms of solution 2 (leading potential term 1/N = " +
                         std::to_string(inverse) + ")");
  }
  return h;
}

namespace {

// The columns of a solution record: the widths of SOLUTION_RECORD's fields.
int record_columns() {
  int n = 0;
  for (const rec::Element& e : SOLUTION_RECORD.elements()) n += e.width;
  return n;
}

// The count of records of a solution file and the lengths of its first and last, read
// under the record layer's cap; a torn first or last record is refused.
long scan_records(std::istream& in, const std::string& shown) {
  rec::LineReader lines(in, "solution file " + shown);
  std::string line;
  long records = 0;
  std::size_t first = 0, last = 0;
  while (lines.next(line)) {
    if (++records == 1) first = line.size();
    last = line.size();
  }
  if (records == 0) throw rec::Failure("solution file " + shown + " holds no record");
  const std::size_t need = static_cast<std::size_t>(record_columns());
  const auto torn = [&](long record, std::size_t length, const char* which) {
    return rec::Failure("solution file " + shown + ", record " + std::to_string(record) + " (the " + which +
                        "): the record is torn, it holds " + std::to_string(length) + " of the " +
                        std::to_string(need) + " columns of a solution record (radius and six components)");
  };
  if (first < need) throw torn(1, first, "first");
  if (last < need) throw torn(records, last, "last");
  return records;
}

}  // namespace

SolutionTable read_solution_table(rec::Units& units, int unit, const std::filesystem::path& path) {
  // The record layer has no test for the end of a file: count the records first.
  std::ifstream in(path, std::ios::binary);
  SolutionTable t;
  t.records = scan_records(in, rec::shown_text(path.string()));
  for (long n = 0; n < t.records; ++n) {
    SolutionRecord& s = n == 0 ? t.first : t.last;
    units.read_formatted(unit, SOLUTION_RECORD, {s.km, s.z});
  }
  if (t.records == 1) t.last = t.first;
  return t;
}

}  // namespace earth
