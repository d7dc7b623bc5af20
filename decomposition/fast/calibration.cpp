// The measurement of calibration.hpp: synthetic samples of the work of each kernel,
// timed in every version that this processor runs.
#include "calibration.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <cstring>
#include <vector>

namespace svdfast {

const char* const KERNEL_NAMES[KERNEL_COUNT] = {"row_sums", "column_pass", "replay_reflections",
                                                "replay_rotations"};

namespace {

// The sizes of the samples (calibration.hpp says why) and the rounds of timing.
constexpr int REDUCTION_ORDER = 384;
constexpr int REPLAY_ELEMENTS = 512;
constexpr int REFLECTIONS = 32;
constexpr int SWEEPS = 16;
constexpr int ROUNDS = 3;

std::atomic<int> runs{0};

// n doubles (zeros) from a 64-byte boundary, as the decomposition lays out its matrix
// and its blocks.
class Aligned {
 public:
  explicit Aligned(std::size_t n) : raw_(n + 8, 0.0) {
    const std::size_t past = (reinterpret_cast<std::uintptr_t>(raw_.data()) / sizeof(double)) % 8;
    data_ = raw_.data() + (past == 0 ? 0 : 8 - past);
  }
  double* data() const { return data_; }

 private:
  std::vector<double> raw_;
  double* data_;
};

// Random values in [-scale, scale]; the samples' values matter only in staying far from
// overflow and from subnormals, which the unit vectors and small updates below ensure
// however often a sample is run.
class Filler {
 public:
  void fill(double* p, std::size_t n, double scale = 1.0) {
    for (std::size_t k = 0; k < n; ++k) p[k] = scale * next();
  }
  // A complex vector of unit norm on elements from .. to-1.
  void unit(double* re, double* im, int from, int to) {
    fill(re + from, to - from);
    fill(im + from, to - from);
    double s = 0.0;
    for (int e = from; e < to; ++e) s += re[e] * re[e] + im[e] * im[e];
    const double r = 1.0 / std::sqrt(s);
    for (int e = from; e < to; ++e) re[e] *= r, im[e] *= r;
  }
  double angle() { return 3.0 * next(); }

 private:
  // A uniform value in [-1, 1) from the 53 high bits of a step of splitmix64: cheap, and
  // random enough for a sample to time.
  double next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1p-52 - 1.0;
  }
  std::uint64_t state_ = 20261220;
};

// The trailing matrix of step 0 of a reduction of order REDUCTION_ORDER, with the arrays
// of its passes and three pending updates, laid out as the reduction lays them out.
struct ReductionSample {
  static constexpr int n = REDUCTION_ORDER;
  const long LD = ((n + 3 + 7) / 8) * 8;
  const long W = LD + 16;  // the length of each row- or column-indexed array
  Aligned re{static_cast<std::size_t>(LD * (n + 8))}, im{static_cast<std::size_t>(LD * (n + 8))};
  Aligned arrays{static_cast<std::size_t>(24 * W)};
  Pending pre[4];
  RowSumArrays sums;
  ColumnPassArrays pass;

  double* array(int k) const { return arrays.data() + k * W; }

  explicit ReductionSample(Filler& f) {
    for (int j = 0; j < n; ++j) {
      f.fill(re.data() + j * LD, n);
      f.fill(im.data() + j * LD, n);
    }
    // Unit reflections over the columns (right) and the rows (left) from 1, and the left
    // one twice.
    f.unit(array(0), array(1), 1, n);
    f.unit(array(4), array(5), 1, n);
    for (int i = 1; i < n; ++i) array(6)[i] = 2.0 * array(4)[i], array(7)[i] = 2.0 * array(5)[i];
    for (int k = 12; k < 24; ++k) f.fill(array(k), n, 0.01);
    for (int c = 0; c < 4; ++c) {
      pre[c].count = c;
      for (int u = 0; u < c; ++u) {
        double* const a = array(12 + 4 * u);
        pre[c].u[u] = {a, a + W, a + 2 * W, a + 3 * W};
      }
    }
    sums = {{array(0), array(1)}, {array(2), array(3)}};
    pass = {{array(4), array(5)}, {array(8), array(9)}, {array(6), array(7)}, {array(10), array(11)}};
  }
  Planes planes() const { return {re.data(), im.data(), LD}; }
};

// Two blocks of vectors and the reflections and phases of a factor on them.
struct ReflectionSample {
  static constexpr int n = REPLAY_ELEMENTS;
  Aligned blk{static_cast<std::size_t>(n) * 2 * GROUP}, blk2{static_cast<std::size_t>(n) * 2 * GROUP};
  std::vector<double> w;
  Reflections R;

  explicit ReflectionSample(Filler& f) {
    f.fill(blk.data(), static_cast<std::size_t>(n) * 2 * GROUP);
    f.fill(blk2.data(), static_cast<std::size_t>(n) * 2 * GROUP);
    R.n = n;
    R.first = 0;
    R.left = true;
    for (int k = 0; k < REFLECTIONS; ++k) {
      R.off.push_back(static_cast<long>(w.size()));
      w.resize(w.size() + 2 * static_cast<std::size_t>(n - k));
    }
    for (int k = 0; k < REFLECTIONS; ++k) {
      double* const wr = w.data() + R.off[k];
      f.unit(wr, wr + (n - k), 0, n - k);
    }
    R.w = w.data();
    R.phase_first = 0;
    for (int e = 0; e < n; ++e) {
      const double a = f.angle();
      R.phr.push_back(std::cos(a));
      R.phi.push_back(std::sin(a));
    }
  }
};

// One block of vectors and sweeps of rotations over all its elements.
struct RotationSample {
  static constexpr int n = REPLAY_ELEMENTS;
  Aligned blk{static_cast<std::size_t>(n) * 2 * GROUP};
  Rotations R;

  explicit RotationSample(Filler& f) {
    f.fill(blk.data(), static_cast<std::size_t>(n) * 2 * GROUP);
    for (int m = 0; m < SWEEPS; ++m) {
      R.sw_first.push_back(0);
      R.sw_count.push_back(n - 1);
      R.sw_off.push_back(static_cast<long>(R.c.size()));
      for (int e = 0; e + 1 < n; ++e) {
        const double a = f.angle();
        R.c.push_back(std::cos(a));
        R.s.push_back(std::sin(a));
      }
    }
  }
};

// The three samples, made afresh from the same seed: every version starts from the same
// bits.
struct Samples {
  Filler f;
  ReductionSample red{f};
  ReflectionSample refl{f};
  RotationSample rot{f};
};

// Entry k of the table t (in the order of KERNEL_NAMES) set to that of `from`.
void take(Kernels& t, int k, const Kernels& from) {
  switch (k) {
    case 0: t.row_sums = from.row_sums; break;
    case 1: t.column_pass = from.column_pass; break;
    case 2: t.replay_reflections = from.replay_reflections; break;
    default: t.replay_rotations = from.replay_rotations; break;
  }
}

// The forms in which each kernel is timed, in this order; a kernel's time is the sum of
// its forms'. The forms of one kernel write only what no form of another reads (the row
// sums' p; A, q and row0 of the column pass; the blocks of each replay), so that the
// results of each kernel on a sample depend on that kernel's version alone.
struct Form {
  int kernel;
  void (*run)(Samples& s, const Kernels& k);
};
constexpr int N_RED = ReductionSample::n;
const Form FORMS[] = {
    {0, [](Samples& s, const Kernels& k) { k.row_sums(s.red.planes(), 1, N_RED, 1, N_RED, s.red.pre[0], s.red.sums); }},
    {0, [](Samples& s, const Kernels& k) { k.row_sums(s.red.planes(), 1, N_RED, 1, N_RED, s.red.pre[2], s.red.sums); }},
    {1, [](Samples& s, const Kernels& k) { k.column_pass(s.red.planes(), 1, N_RED, 2, N_RED, s.red.pre[1], false, s.red.pass); }},
    {1, [](Samples& s, const Kernels& k) { k.column_pass(s.red.planes(), 1, N_RED, 2, N_RED, s.red.pre[3], true, s.red.pass); }},
    {2, [](Samples& s, const Kernels& k) { k.replay_reflections(s.refl.blk.data(), s.refl.blk2.data(), s.refl.R); }},
    {3, [](Samples& s, const Kernels& k) { k.replay_rotations(s.rot.blk.data(), s.rot.R); }},
};
constexpr int NF = static_cast<int>(std::size(FORMS));

// The bytes that kernel k writes in its forms, as they stand in s.
std::vector<double> results(const Samples& s, int k) {
  std::vector<double> out;
  auto add = [&](const double* p, std::size_t n) { out.insert(out.end(), p, p + n); };
  const ReductionSample& r = s.red;
  const std::size_t W = static_cast<std::size_t>(r.W);
  const std::size_t block = static_cast<std::size_t>(REPLAY_ELEMENTS) * 2 * GROUP;
  switch (k) {
    case 0:
      add(r.array(2), 2 * W);  // p
      break;
    case 1:
      add(r.re.data(), static_cast<std::size_t>(r.LD) * (r.n + 8));
      add(r.im.data(), static_cast<std::size_t>(r.LD) * (r.n + 8));
      add(r.array(8), 4 * W);  // q and row0
      break;
    case 2:
      add(s.refl.blk.data(), block);
      add(s.refl.blk2.data(), block);
      break;
    default:
      add(s.rot.blk.data(), block);
      break;
  }
  return out;
}

}  // namespace

namespace detail {

Calibration measure(const std::vector<Candidate>& versions) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t NV = versions.size();
  if (NV < 1 || NV > VARIANT_COUNT) throw std::invalid_argument("calibration: 1 to 3 versions");

  Calibration c{};
  // Every form once in every version, each version on samples of its own from the same
  // start, and the results of each kernel against those of the first version, byte for
  // byte.
  {
    std::vector<std::vector<double>> reference(KERNEL_COUNT);
    for (std::size_t v = 0; v < NV; ++v) {
      const auto s = std::make_unique<Samples>();
      for (const Form& form : FORMS) form.run(*s, versions[v].kernels);
      for (int k = 0; k < KERNEL_COUNT; ++k) {
        std::vector<double> got = results(*s, k);
        if (v == 0) {
          reference[k] = std::move(got);
          continue;
        }
        c.differs[k][v] = std::memcmp(got.data(), reference[k].data(), got.size() * sizeof(double)) != 0;
        if (c.differs[k][v])
          c.dropped += std::string(c.dropped.empty() ? "" : ", ") + KERNEL_NAMES[k] + " " + versions[v].name;
      }
    }
  }

  const auto s = std::make_unique<Samples>();
  constexpr double NONE = std::numeric_limits<double>::infinity();
  double best[NF][VARIANT_COUNT];
  for (auto& b : best)
    for (double& t : b) t = NONE;
  // Round by round, each form in every version in turn, so that a slow spell of the
  // machine falls on all versions alike; the fastest round of each is kept.
  for (int r = 0; r < ROUNDS; ++r) {
    for (int i = 0; i < NF; ++i) {
      for (std::size_t v = 0; v < NV; ++v) {
        if (c.differs[FORMS[i].kernel][v]) continue;
        const auto t0 = std::chrono::steady_clock::now();
        FORMS[i].run(*s, versions[v].kernels);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (t < best[i][v]) best[i][v] = t;
      }
    }
  }

  c.kernels = versions[0].kernels;
  for (int k = 0; k < KERNEL_COUNT; ++k) {
    c.chosen[k] = versions[0].variant;
    double fastest = NONE;
    std::size_t pick = 0;
    for (std::size_t v = 0; v < VARIANT_COUNT; ++v) {
      if (v >= NV || c.differs[k][v]) {
        c.seconds[k][v] = -1.0;
        continue;
      }
      c.seconds[k][v] = 0.0;
      for (int i = 0; i < NF; ++i)
        if (FORMS[i].kernel == k) c.seconds[k][v] += best[i][v];
      if (c.seconds[k][v] < fastest) fastest = c.seconds[k][v], pick = v;
    }
    c.chosen[k] = versions[pick].variant;
    take(c.kernels, k, versions[pick].kernels);
  }
  c.total_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::string& d = c.description;
  for (int k = 0; k < KERNEL_COUNT; ++k)
    d += std::string(k ? ", " : "") + KERNEL_NAMES[k] + " " + variant_name(c.chosen[k]);
  d += " (ms per sample, ";
  for (std::size_t v = 0; v < NV; ++v) d += std::string(v ? "/" : "") + versions[v].name;
  d += ":";
  char num[32];
  for (int k = 0; k < KERNEL_COUNT; ++k) {
    d += std::string(k ? ", " : " ") + KERNEL_NAMES[k] + " ";
    for (std::size_t v = 0; v < NV; ++v) {
      if (c.differs[k][v])
        std::snprintf(num, sizeof num, "%sdiffers", v ? "/" : "");
      else
        std::snprintf(num, sizeof num, "%s%.3f", v ? "/" : "", 1e3 * c.seconds[k][v]);
      d += num;
    }
  }
  std::snprintf(num, sizeof num, "; %.1f ms in all)", 1e3 * c.total_seconds);
  d += num;
  return c;
}

}  // namespace detail

namespace {

// The versions that run here, the baseline first; the times of the others negative.
Calibration measure_here() {
  std::vector<detail::Candidate> versions;
  std::size_t slot[VARIANT_COUNT];
  for (std::size_t v = 0; v < VARIANT_COUNT; ++v) {
    slot[v] = versions.size();
    if (can_run(ALL_VARIANTS[v]))
      versions.push_back({variant_name(ALL_VARIANTS[v]), ALL_VARIANTS[v], kernels(ALL_VARIANTS[v])});
  }
  runs.fetch_add(1);
  Calibration m = detail::measure(versions);
  // By the order of ALL_VARIANTS, those that cannot run at -1.
  Calibration c = m;
  for (int k = 0; k < KERNEL_COUNT; ++k) {
    for (std::size_t v = 0; v < VARIANT_COUNT; ++v) {
      const bool runs_here = can_run(ALL_VARIANTS[v]);
      c.seconds[k][v] = runs_here ? m.seconds[k][slot[v]] : -1.0;
      c.differs[k][v] = runs_here && m.differs[k][slot[v]];
    }
  }
  return c;
}

}  // namespace

const Calibration& calibrated_kernels() {
  static const Calibration c = measure_here();
  return c;
}

int calibrations_run() { return runs.load(); }

}  // namespace svdfast
