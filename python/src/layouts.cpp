// The layouts of rotation_suite.read and their reading through the record layer.
#include "layouts.hpp"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include "model_files.hpp"
#include "c04.hpp"
#include "love_file.hpp"
#include "model_reader.hpp"
#include "nutation_series.hpp"
#include "pole_series.hpp"
#include "quaskel_files.hpp"
#include "record.hpp"
#include "solution_reader.hpp"

namespace pysuite {

namespace {

// The initialisers follow the order of Field's members, so a change there must be made here too.
// The width stays 0 because read_table looks at it only for kind s.
Field I(const char* name, const char* unit, const char* meaning) { return {name, 'i', 0, unit, meaning}; }
Field F(const char* name, const char* unit, const char* meaning) { return {name, 'f', 0, unit, meaning}; }

// The fields of a layout, from the table beside its format in formats/ (or readers/).
template <std::size_t N>
std::vector<Field> fields_of(const formats::Field (&table)[N]) {
  // N comes from the array's own bound, so a field added to a format's table enters the layout
  // with no change here.
  std::vector<Field> f;
  f.reserve(N);
  for (const formats::Field& x : table) f.push_back({x.name, x.kind, x.width, x.unit, x.meaning});
  return f;
}

// Each entry gives name, description, record format, header records, unit and fields, in that
// order. For sv the 1 and 4 mean one header record passed over and unit 4. The names must agree
// with those that layout_for_name returns and read_table compares.
std::vector<Layout> make_layouts() {
  std::vector<Layout> l;
  l.push_back({"eops", "EOP input series (2009a.eops, read by oskarn)", pole::EOP_FORMAT.text(), 0, 1,
               fields_of(pole::EOP_FIELDS)});
  l.push_back({"extracted", "extracted pole file (oskarn.dat)", pole::EXTRACTED_FORMAT.text(), 0, 1,
               fields_of(pole::EXTRACTED_FIELDS)});
  l.push_back({"dated", "dated pole file (ppy2009a.dat; quaskel's input sequence file)", pole::DATED_FORMAT.text(), 0,
               1, fields_of(pole::DATED_FIELDS)});
  l.push_back({"interpolated", "interpolated pole file (veltrop.dat)", pole::INTERPOLATED_FORMAT.text(), 0, 1,
               fields_of(pole::INTERPOLATED_FIELDS)});
  l.push_back({"spectrum", "spectrum file (gannix.dat)", pole::SPECTRUM_FORMAT.text(), 0, 1,
               fields_of(pole::SPECTRUM_FIELDS)});
  l.push_back({"sv", "singular values (sv.dat, by quaskel)", quaskel::SV_RECORD.text(), 1, 4,
               fields_of(quaskel::SV_FIELDS)});
  l.push_back({"rec", "fitted series (rec.dat, by quaskel)", quaskel::REC_RECORD.text(), 0, 7,
               fields_of(quaskel::REC_FIELDS)});
  l.push_back({"err", "error measures (err.dat, by quaskel)", quaskel::ERR_RECORD.text(), 0, 2,
               fields_of(quaskel::ERR_FIELDS)});
  l.push_back({"dft", "DFT file (typed name, by quaskel)", quaskel::DFT_RECORD.text(), 0, 3,
               fields_of(quaskel::DFT_FIELDS)});
  l.push_back({"nutation", "nutation series (nut.dat) and residuals (zumfel.dat)", nutation::SERIES_FORMAT.text(), 0,
               1, fields_of(nutation::SERIES_FIELDS)});
  // Records count from 1, so a first row in record 4 would mean 3 records before it. read_table
  // handles this layout in a branch of its own and does not use the number.
  l.push_back({"model", "Earth model file (typed name, read by brindor)", earth::MODEL_ROW.text(),
               earth::MODEL_FIRST_ROW_RECORD - 1, 1, fields_of(earth::MODEL_ROW_FIELDS)});
  l.push_back({"fsolns", "series terms of a brindor run (fsolns.dat)", earth::SOLUTIONS_TERMS.text(), 0, 2,
               fields_of(earth::SOLUTIONS_TERMS_FIELDS)});
  l.push_back({"solution", "one fundamental solution of a brindor run (fs1.dat, fs2.dat, fs3.dat)",
               earth::SOLUTION_RECORD.text(), 0, 3, fields_of(earth::SOLUTION_FIELDS)});
  l.push_back({"love", "Love numbers of a brindor run (love.dat by lovenum; love_table.dat by love-table)",
               earth::LOVE_RECORD.text(), 0, 2, fields_of(earth::LOVE_FIELDS)});
  l.push_back({"love_rounding", "rounding bounds of the Love numbers (love_rounding.dat by love-table)",
               earth::LOVE_ROUNDING_FORMAT, 0, 1, fields_of(earth::LOVE_ROUNDING_FIELDS)});
  // The unit is 0 because read_table hands this layout to read_c04 and connects no unit for it.
  l.push_back({"c04", "daily C04 series of Earth orientation parameters (read by c04eops and polespec)", C04_LAYOUT, 0,
               0, fields_of(C04_DAY_FIELDS)});
  return l;
}

// The size test must come first: for a name shorter than the tail the unsigned difference would
// wrap round and compare would throw. For "a.mod" and ".mod" it compares 4 characters from
// position 1.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The number of records of a file as the record layer counts them: every line feed
// ends one, and characters after the last line feed are one more. The count ends at the
// first record longer than rec::MAX_RECORD, counting it: its reading then fails with the
// record layer's report, so that an endless line (a link to /dev/zero) is neither
// scanned without end nor taken into memory.
std::size_t count_records(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;  // the record layer's open reports it
  // The length is kept outside the read loop because a record may run from one block into the
  // next.
  std::size_t n = 0, length = 0;
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    // The last block is usually short and sets the stream's fail state, yet its characters still
    // count. A file of 70000 bytes comes as 65536 and then 4464, and the loop ends only after the
    // second block is scanned.
    const std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
      if (buf[i] == '\n') {
        ++n;
        length = 0;
      } else if (++length > rec::MAX_RECORD) {
        // The n records already ended and the overlong one make n + 1, so read_table's loop still
        // gets to the record whose reading fails.
        return n + 1;
      }
    }
  }
  // "ab", line feed, "cd" gives 1 + 1 = 2 records. "ab" with two line feeds also gives 2, the
  // second one empty, and an empty file gives 0.
  return n + (length > 0 ? 1 : 0);
}

// One record's storage: a run of consecutive fields of one kind becomes one item (an
// array), so that one input statement reads the record, as the programs do.
struct Run {
  // The same letters as Field::kind. In a run of kind s the fields also share one width, since
  // read_table starts a new run where it changes.
  char kind;
  std::size_t first, count;  // fields [first, first + count)
};

// Reads the unit's next record into ints, reals and texts, which hold one record only, so the
// caller must copy the values out before the next call. It relies on the slots within a run being
// consecutive, which holds because read_table numbers each kind in field order.
void read_record(rec::Units& units, int unit, const rec::Format& format, const std::vector<Run>& runs,
                 std::vector<std::int32_t>& ints, std::vector<double>& reals, std::vector<std::string>& texts,
                 const std::vector<std::size_t>& slot) {
  std::vector<rec::In> items;
  items.reserve(runs.size());
  for (const Run& r : runs) {
    const std::size_t at = slot[r.first];
    // The spans point into the caller's vectors and copy nothing, so the values land there
    // directly. The vectors must already have their full size.
    if (r.kind == 'i') items.emplace_back(std::span<std::int32_t>(ints.data() + at, r.count));
    else if (r.kind == 'f') items.emplace_back(std::span<double>(reals.data() + at, r.count));
    else items.emplace_back(std::span<std::string>(texts.data() + at, r.count));
  }
  // read_formatted takes its items as one list; the layouts have at most eight runs.
  const auto& it = items;
  // A braced list has its length fixed at compile time, so a count known only at run time needs a
  // case for each length. A layout with nine runs would need a new case here.
  switch (items.size()) {
    case 1: units.read_formatted(unit, format, {it[0]}); break;
    case 2: units.read_formatted(unit, format, {it[0], it[1]}); break;
    case 3: units.read_formatted(unit, format, {it[0], it[1], it[2]}); break;
    case 4: units.read_formatted(unit, format, {it[0], it[1], it[2], it[3]}); break;
    case 5: units.read_formatted(unit, format, {it[0], it[1], it[2], it[3], it[4]}); break;
    case 6: units.read_formatted(unit, format, {it[0], it[1], it[2], it[3], it[4], it[5]}); break;
    case 7: units.read_formatted(unit, format, {it[0], it[1], it[2], it[3], it[4], it[5], it[6]}); break;
    case 8: units.read_formatted(unit, format, {it[0], it[1], it[2], it[3], it[4], it[5], it[6], it[7]}); break;
    default: throw std::invalid_argument("a layout with more than eight runs of fields");
  }
}

// All three sets get one column per field, whatever its kind, so that field k is at index k in the
// set of its kind and its columns in the other two stay empty. t.layout must be set before the
// call.
void size_columns(Table& t) {
  const auto& f = t.layout->fields;
  t.ints.assign(f.size(), {});
  t.reals.assign(f.size(), {});
  t.texts.assign(f.size(), {});
}

}  // namespace

// Built on the first call and kept until the program ends. Table::layout points at an element of
// this vector, so it must not be changed or rebuilt afterwards.
const std::vector<Layout>& layouts() {
  static const std::vector<Layout> all = make_layouts();
  return all;
}

namespace {

Field S(const char* name, int width, const char* unit, const char* meaning) { return {name, 's', width, unit, meaning}; }

// Each entry gives name, description, file names, fields and rest, in that order. The order of the
// fields is that of the values in a row, so moving one would put values under the wrong name.
std::vector<TableLayout> make_table_layouts() {
  std::vector<TableLayout> t;
  // The file list is empty because the user chooses the name, so no name can tell this layout. The
  // fields are filled in by the next statement, which needs this entry to be the last in t.
  t.push_back({"love_solver", "Love numbers of lovenum --degrees (its --out FILE, any name)", {}, {}, false});
  for (const auto& c : love_columns()) t.back().fields.push_back(c.second);
  t.push_back({"green", "load Green's functions of lovenum --green (green.dat of the main job)", {"green.dat"},
               {F("theta", "deg", "angular distance from the load"), F("u_norm", "m^2/kg", "1e12 a theta u"),
                F("v_norm", "m^2/kg", "1e12 a theta v"), F("g_norm", "m^2 s^-2/kg", "1e18 a theta g"),
                F("u", "m/kg", "radial displacement, up"),
                F("v", "m/kg", "horizontal displacement, away from the load"),
                F("g", "m s^-2/kg", "change of the outward radial component of gravity"),
                F("tilt", "rad/kg", "slope of the ground, positive rising away from the load")},
               false});
  t.push_back({"load_response",
               "response at stations to a gridded load, of lovenum --convolve (loading_disk.dat and "
               "loading_ocean.dat of the main job)",
               {"loading_disk.dat", "loading_ocean.dat"},
               {S("station", 32, "", "its name"), F("lat", "deg", "latitude"), F("lon", "deg", "longitude"),
                F("epoch", "", "the grid's time (1, 2, ... for a text grid)"), F("up", "m", "displacement up"),
                F("north", "m", "displacement north"), F("east", "m", "displacement east"),
                F("gravity", "m/s^2", "change of the outward radial component of gravity"),
                F("tilt_north", "rad", "rise of the ground against the level surface towards north"),
                F("tilt_east", "rad", "the same towards east")},
               false});
  // This is the one table with rest set: the texts of "what" contain blanks and would otherwise
  // split into several values. That field must therefore stay last.
  t.push_back({"chandler", "steps of the Chandler period of lovenum --chandler (chandler.dat of the main job)",
               {"chandler.dat"},
               {S("quantity", 24, "", "its key (mass, k2, period_fluid_core, ...)"),
                F("value", "", "its value (NaN for a period that does not exist)"), S("unit", 8, "", "its unit"),
                S("what", 160, "", "what it is")},
               true});
  t.push_back({"polespec_spectrum", "spectrum of polespec (spectrum.txt)", {"spectrum.txt"},
               {F("frequency", "1/yr", "frequency in cycles per year"), F("period", "d", "period (inf at 0)"),
                F("power", "mas^2 yr", "power spectral density of x - i y"),
                I("sense", "", "+1 prograde, -1 retrograde, 0 at frequency 0")},
               false});
  t.push_back({"polespec_peaks", "peaks of polespec (peaks.txt)", {"peaks.txt"},
               {I("rank", "", "1 for the largest power"), F("frequency", "1/yr", "frequency"),
                F("period", "d", "period"), F("half_bin", "d", "half the resolution, as period"),
                I("sense", "", "+1 prograde, -1 retrograde"), F("power", "mas^2 yr", "power"),
                F("amplitude", "mas", "radius of the circle that gives this power"),
                S("name", 24, "", "Chandler, annual-prograde, ... or -")},
               false});
  t.push_back({"polespec_wobbles", "fitted wobbles of polespec (wobbles.txt)", {"wobbles.txt"},
               {S("quantity", 40, "", "chandler_period_days, ..."), F("value", "", "its value")}, false});
  t.push_back({"polespec_sliding_wobbles", "wobbles of polespec's sliding windows (sliding_wobbles.txt)",
               {"sliding_wobbles.txt"},
               {S("first_date", 10, "", "first grid date of the window"), S("last_date", 10, "", "last grid date"),
                S("centre_date", 10, "", "centre date"), F("centre_year", "yr", "centre as a decimal year"),
                F("chandler_period", "d", "fitted Chandler period"), F("half_bin", "d", "half the resolution"),
                F("chandler_amplitude", "mas", "Chandler amplitude"),
                F("annual_prograde", "mas", "prograde annual amplitude"),
                F("annual_retrograde", "mas", "retrograde annual amplitude")},
               false});
  t.push_back({"polespec_sliding_spectrum", "spectrogram of polespec (sliding_spectrum.txt)",
               {"sliding_spectrum.txt"},
               {S("centre_date", 10, "", "centre date of the window"), F("centre_year", "yr", "as a decimal year"),
                F("frequency", "1/yr", "frequency"), F("period", "d", "period"),
                F("power", "mas^2 yr", "power spectral density")},
               false});
  return t;
}

}  // namespace

// The first of each pair is the column's name in the file, the second the field it becomes. The
// prime of the load numbers turns into a p there, so "h'" is read as hp and "h'_floor" as
// hp_floor.
const std::vector<std::pair<std::string, Field>>& love_columns() {
  static const std::vector<std::pair<std::string, Field>> all = {
      {"n", I("n", "", "degree")},
      {"h", F("h", "", "tidal h")},
      {"k", F("k", "", "tidal k")},
      {"l", F("l", "", "tidal l")},
      {"h'", F("hp", "", "load h'")},
      {"k'", F("kp", "", "load k'")},
      {"l'", F("lp", "", "load l'")},
      {"h_floor", F("h_floor", "", "sea floor's tidal h")},
      {"l_floor", F("l_floor", "", "sea floor's tidal l")},
      {"h'_floor", F("hp_floor", "", "sea floor's load h'")},
      {"l'_floor", F("lp_floor", "", "sea floor's load l'")}};
  return all;
}

// The first call also builds love_columns(), from which the solver table takes its fields. Later
// calls return the same vector.
const std::vector<TableLayout>& table_layouts() {
  static const std::vector<TableLayout> all = make_table_layouts();
  return all;
}

// Tests run from top to bottom and the first match wins. Most compare the whole name, case
// included, so a path with its folder would miss them. The result "" is no layout name, and
// read_table would throw for it.
std::string layout_for_name(const std::string& name) {
  if (ends_with(name, ".eops")) return "eops";
  if (name == pole::EXTRACTED_FILE) return "extracted";
  if (name == pole::DATED_FILE) return "dated";
  if (name == pole::INTERPOLATED_FILE) return "interpolated";
  if (name == pole::SPECTRUM_FILE) return "spectrum";
  if (name == quaskel::SV_FILE) return "sv";
  if (name == quaskel::REC_FILE) return "rec";
  if (name == quaskel::ERR_FILE) return "err";
  // The name is typed by the user, so only its start and end are tested: "dft1.dat" fits and
  // "dft1.txt" does not.
  if (name.rfind("dft", 0) == 0 && ends_with(name, ".dat")) return "dft";
  if (name == nutation::SERIES_FILE || name == nutation::RESIDUAL_FILE) return "nutation";
  if (ends_with(name, ".mod")) return "model";
  if (name == earth::SOLUTIONS_FILE) return "fsolns";
  for (const char* s : earth::SOLUTION_FILES)
    if (name == s) return "solution";
  if (name == earth::LOVE_FILE || name == earth::LOVE_TABLE_FILE) return "love";
  if (name == earth::LOVE_ROUNDING_FILE) return "love_rounding";
  // rfind with position 0 can match only at the start, so this is a test of the prefix, and any
  // ending is accepted.
  if (name.rfind("eopc04", 0) == 0) return "c04";
  return "";
}

// c04, model and fsolns each have a reader of their own and return early. The others share one
// path: connect the file, count its records, pass over the headers, group the fields into runs,
// then read record by record into the columns.
Table read_table(const std::string& path_text, const std::string& layout) {
  const Layout* lay = nullptr;
  // The pointer goes into the static list of layouts(), so it stays valid in the returned Table.
  for (const Layout& l : layouts())
    if (l.name == layout) lay = &l;
  if (lay == nullptr) throw std::invalid_argument("no layout named \"" + layout + "\"");

  Table t;
  t.layout = lay;
  if (lay->name == "c04") {
    // As c04eops and polespec read it, reports naming the file as given.
    size_columns(t);
    for (const C04Day& d : read_c04(path_text)) {
      const int ints[5] = {d.year, d.month, d.day, d.mjd, d.line};
      // Columns are indexed by field, not by kind: the date and mjd are fields 0 to 3, the twelve
      // reals 4 to 15 and the line number 16. A changed order in C04_DAY_FIELDS must be followed
      // here and in the loop over the reals.
      const int at[5] = {0, 1, 2, 3, 16};
      for (int k = 0; k < 5; ++k) t.ints[at[k]].push_back(ints[k]);
      const double reals[12] = {d.x, d.y, d.ut1, d.lod, d.dX, d.dY, d.ex, d.ey, d.eut1, d.elod, d.edX, d.edY};
      for (int k = 0; k < 12; ++k) t.reals[4 + k].push_back(reals[k]);
      ++t.records;
    }
    return t;
  }

  // The file is connected by its base name in its folder, so that reports name it as a
  // program run in that folder does.
  const std::filesystem::path path(path_text);
  std::filesystem::path dir = path.parent_path();
  // A bare "sv.dat" has an empty parent path and means the current folder, while "run/sv.dat"
  // gives "run" and "sv.dat".
  if (dir.empty()) dir = ".";
  const std::string name = path.filename().string();
  // Units wants console streams; these local ones keep it away from the input and output of the
  // Python process.
  std::istringstream console_in;
  std::ostringstream console_out;
  rec::Units units(console_in, console_out, dir);
  // This must come before count_records, which returns 0 for a file it can't open: a missing file
  // would otherwise pass for one without records.
  units.open_unit(lay->unit, name, rec::Status::OLD);

  size_columns(t);
  const int u = lay->unit;

  if (lay->name == "model") {
    // As brindor reads it: the title, the count of record 3 (checked), the rows.
    const std::vector<std::string> title = earth::read_model_title(units, u);
    for (const std::string& s : title) t.title += s;
    // Reports quote the name as brindor and lovenum quote it.
    const int n = earth::read_model_count(units, u, "'" + rec::shown_text(name) + "'");
    const earth::ModelRows rows = earth::read_model_rows(units, u, n);
    // The columns are set by number, so these five lines depend on the order of MODEL_ROW_FIELDS:
    // radius, rho, lambda, mu, g.
    t.reals[0] = rows.radius;
    t.reals[1] = rows.rho;
    t.reals[2] = rows.lambda;
    t.reals[3] = rows.mu;
    t.reals[4] = rows.g;
    t.records = static_cast<std::size_t>(n);
    units.close_all();
    return t;
  }
  if (lay->name == "fsolns") {
    // As lovenum reads it: every text checked, the degree recovered.
    const earth::RunHeader h = earth::read_fsolns(units, u, name);
    for (const std::string& s : h.title) t.title += s;
    t.degree = h.degree;
    t.period = h.period;
    t.mazim = h.mazim;
    // j runs in the outer loop, so the six rows of one j stand together. The row of j = 2, i = 3
    // is at index 6 + 2 = 8. Both indices count from 1, in the columns as in h.terms.
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 6; ++i) {
        t.ints[0].push_back(j);
        t.ints[1].push_back(i);
        for (int k = 0; k < 3; ++k) t.reals[2 + k].push_back(h.terms[k](i, j));
      }
    // 3 values of j times 6 of i, the number of rows pushed above.
    t.records = 18;
    units.close_all();
    return t;
  }

  const rec::Format format(lay->format);
  const std::size_t total = count_records(path);
  // The comparison guards an unsigned subtraction: 5 records with 1 header leave 4 to read, but 0
  // records with 1 header would wrap to a huge count instead of giving 0.
  const std::size_t n = total > static_cast<std::size_t>(lay->header_records)
                            ? total - static_cast<std::size_t>(lay->header_records)
                            : 0;
  if (lay->header_records > 0) {
    static const rec::Format skip("(1X)");
    // A read with no items still uses up one record, which is how a header is passed over. The
    // second bound stops at the end of a file that has fewer records than headers.
    for (int k = 0; k < lay->header_records && k < static_cast<int>(total); ++k) units.read_formatted(u, skip, {});
  }

  // The runs of fields of one kind and where each field sits in the record's storage.
  std::vector<Run> runs;
  std::vector<std::size_t> slot(lay->fields.size());
  std::size_t ni = 0, nr = 0, ns = 0;
  for (std::size_t k = 0; k < lay->fields.size(); ++k) {
    const Field& f = lay->fields[k];
    // A run becomes one array item, and the elements of a Fortran character array share one
    // length. Texts of widths 10, 10 and 24 therefore make two runs, not one.
    const bool texts_differ = f.kind == 's' && !runs.empty() && runs.back().kind == 's' &&
                              lay->fields[runs.back().first].width != f.width;
    // A new run starts with count 0, and the line after it counts the current field, whether the
    // run is new or continued.
    if (runs.empty() || runs.back().kind != f.kind || texts_differ) runs.push_back({f.kind, k, 0});
    ++runs.back().count;
    // Each kind has its own counter. Kinds i, i, f, f, i get slots 0, 1, 0, 1, 2 and form three
    // runs; the last run starts at field 4 but at slot 2 of ints.
    slot[k] = f.kind == 'i' ? ni++ : f.kind == 'f' ? nr++ : ns++;
  }
  // The counters now hold the number of fields of each kind, which is the storage one record
  // needs.
  std::vector<std::int32_t> ints(ni);
  std::vector<double> reals(nr);
  std::vector<std::string> texts(ns);
  for (std::size_t k = 0; k < lay->fields.size(); ++k) {
    const Field& f = lay->fields[k];
    if (f.kind == 'i') t.ints[k].reserve(n);
    else if (f.kind == 'f') t.reals[k].reserve(n);
    else t.texts[k].reserve(n);
  }
  for (std::size_t r = 0; r < n; ++r) {
    // Texts go back to blanks of their full width before each record, so that nothing of the
    // previous one remains and the length is right for the read.
    for (std::size_t k = 0; k < lay->fields.size(); ++k)
      if (lay->fields[k].kind == 's') texts[slot[k]].assign(static_cast<std::size_t>(lay->fields[k].width), ' ');
    // A damaged record throws out of read_table here, so the caller gets the report and no partly
    // filled table.
    read_record(units, u, format, runs, ints, reals, texts, slot);
    // The values are copied into the columns now because the next record overwrites the storage.
    for (std::size_t k = 0; k < lay->fields.size(); ++k) {
      const Field& f = lay->fields[k];
      if (f.kind == 'i') t.ints[k].push_back(ints[slot[k]]);
      else if (f.kind == 'f') t.reals[k].push_back(reals[slot[k]]);
      else t.texts[k].push_back(texts[slot[k]]);
    }
  }
  // Header records are not counted: this is the length of each column that was filled.
  t.records = n;
  units.close_all();
  return t;
}

}  // namespace pysuite
