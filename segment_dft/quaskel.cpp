#include "quaskel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "complex_ops.hpp"
#include "constants.hpp"
#include "pole_series.hpp"
#include "file_name.hpp"
#include "normal_equations.hpp"
#include "number_text.hpp"
#include "progress.hpp"
#include "svd_fast.hpp"
#include "window.hpp"
#include "worker_pool.hpp"

namespace {

const rec::Format ASK_INPUT("(1X,'Type in name of input sequence file.')");
const rec::Format ASK_OUTPUT("(1X,'Type in name of output DFT file.')");
const rec::Format ASK_SEGMENT("(1X,'Enter segment length and time at segment midpoint.')");
const rec::Format ASK_POINTS("(1X,'Enter first and last point numbers of segment.')");
const rec::Format ASK_NSVE("(1X,'Enter number of singular values to be eliminated.')");
const rec::Format ASK_AGAIN("(1X,'Enter 1 for new NSVE or 0 to end.')");
const rec::Format ASK_NEW_NSVE("(1X,'Enter new value of NSVE.')");

constexpr Real PI = suite::PI;

// Units of the five files.
constexpr int INPUT = 1, ERRS = 2, DFT = 3, SVS = 4, RECS = 7;

// A number as a report shows it.
std::string number(Real v) { return rec::shown_number(v); }

// Inputs whose every result would be meaningless, refused before the decomposition
// with what was wrong. A window or normal equations that are not finite come from the
// segment length and midpoint (the times and values read are finite); the scale of the
// normal matrix, the sum of the weights 1/VAR, from the uncertainties: the
// decomposition sums squares of the matrix's elements, which must neither overflow
// nor vanish.
void check_magnitudes(const quaskel::Segment& seg, const quaskel::Energy& energy,
                      const quaskel::NormalSystem& sys, int N1, int M, Real SL, Real TMID) {
  const std::string typed = "the segment length " + number(SL) + " and midpoint " + number(TMID) + " typed";
  const int first = N1 > 1 ? N1 : 1;
  for (std::size_t n = 0; n < seg.G.size(); ++n) {
    if (!std::isfinite(seg.G[n].real()) || !std::isfinite(seg.G[n].imag()))
      throw rec::Failure("with " + typed + " the window is not finite at the time " + number(seg.T[n]) +
                         " of point " + std::to_string(first + static_cast<int>(n)) +
                         ", so every result would be meaningless");
  }
  // The misfit of every pass sums the squares of the windowed samples' distances from
  // the reconstruction, the power fraction those of the transform: where the squares
  // of the windowed samples overflow already (a length far below the spacing of the
  // times gives weights of 1e300 outside the window), every pass would give Infinity.
  Real sumw2 = 0.0;
  for (const Complex& g : seg.G) sumw2 = sumw2 + abs2(g);
  if (!std::isfinite(sumw2))
    throw rec::Failure("with " + typed + " the sum of the squares of the windowed samples overflows (the window's " +
                       "outer formula gives samples far outside it weights of 1e150 and more), so the misfit and the " +
                       "power fraction of every pass would be infinite");
  bool finite = std::isfinite(SL * energy.E0);
  for (int K = 0; K < M && finite; ++K)
    finite = std::isfinite(sys.A[K].real()) && std::isfinite(sys.A[K].imag()) &&
             std::isfinite(sys.B[K].real()) && std::isfinite(sys.B[K].imag());
  if (!finite)
    throw rec::Failure("with " + typed + " the normal equations or the energy of the segment are not finite "
                       "(the exponentials or the scale by the length overflow), so every result would be "
                       "meaningless");
  const Real scale = sys.A[0].real();  // the sum of the weights, the largest element
  const Real square = scale * scale * M;
  if (!std::isfinite(square) || scale * scale < std::numeric_limits<Real>::min())
    throw rec::Failure("the weights 1/VAR of the segment sum to " + number(scale) + ", whose square " +
                       (std::isfinite(square) ? "underflows" : "overflows") +
                       ": the decomposition of the normal matrix cannot be formed from uncertainties of that "
                       "size (scale them to lie nearer 1)");
}

// The state of the decomposition as the progress line shows it (docs/quaskel.md).
std::string svd_state(const SvdProgress& p) {
  const std::string of = std::to_string(p.done) + " of " + std::to_string(p.total);
  switch (p.phase) {
    case SvdProgress::Reduction:
      return "reduction, step " + of;
    case SvdProgress::Accumulation:
      return "accumulation, block " + of;
    case SvdProgress::Iteration:
      return "iteration, " + of + " settled";
    default:
      return "vectors, block " + of;
  }
}

// Element (I, J), from 1, of an M x M matrix stored column by column.
const Complex& at(std::span<const Complex> X, int M, int I, int J) {
  return X[static_cast<std::size_t>(I - 1) + static_cast<std::size_t>(J - 1) * M];
}

}  // namespace

namespace quaskel {

int fit_order(int NPTS) { return (2 * (NPTS / 2) == NPTS) ? NPTS - 1 : NPTS; }

Segment read_segment(rec::Units& units, int unit, int N1, int NPTS, const std::string& name) {
  Segment s{std::vector<Real>(NPTS), std::vector<Real>(NPTS), std::vector<Complex>(NPTS)};
  std::int32_t ipt = 0, iyr = 0, imo = 0, idy = 0;
  Real tt = 0.0, gx = 0.0, gy = 0.0, sx = 0.0, sy = 0.0;
  const int NSKIP = N1 > 1 ? N1 - 1 : 0;
  for (int n = 1; n <= NSKIP; ++n) {
    units.read_formatted(unit, pole::DATED_FORMAT, {ipt, iyr, imo, idy, tt, gx, gy, sx, sy});
  }
  for (int n = 1; n <= NPTS; ++n) {
    units.read_formatted(unit, pole::DATED_FORMAT, {ipt, iyr, imo, idy, tt, gx, gy, sx, sy});
    s.T[n - 1] = tt;
    s.G[n - 1] = Complex(gx, gy);
    s.VAR[n - 1] = sx * sx + sy * sy;
    const std::string where =
        "input sequence file \"" + rec::shown_text(rec::trimmed(name)) + "\", record " + std::to_string(NSKIP + n);
    if (s.VAR[n - 1] == 0.0 && sx == 0.0 && sy == 0.0) {
      throw rec::Failure(where + ": both uncertainties (columns 54-75) are zero, so the sample has no weight");
    }
    // The weight of a sample is 1/VAR: a variance beyond the range of a Real, or below
    // its smallest normal value (whose inverse overflows), gives no weight at all.
    if (!(s.VAR[n - 1] <= std::numeric_limits<Real>::max()) || s.VAR[n - 1] < std::numeric_limits<Real>::min()) {
      const bool over = s.VAR[n - 1] >= 1.0;
      throw rec::Failure(where + ": the variance sx*sx + sy*sy of the uncertainties sx = " + number(sx) +
                         " and sy = " + number(sy) + " (columns 54-75) " +
                         (over ? "overflows: it exceeds the largest Real"
                               : "underflows: it is below the smallest normal Real, so its weight 1/VAR is lost") +
                         "; the uncertainties must lie far inside the range of a Real");
    }
  }
  return s;
}

std::vector<std::string> segment_warnings(const Segment& segment, int N1, Real SL, Real TMID,
                                          const std::string& name) {
  std::vector<std::string> warnings;
  const int NPTS = static_cast<int>(segment.T.size());
  const int NSKIP = N1 > 1 ? N1 - 1 : 0;
  const std::string file = rec::shown_text(rec::trimmed(name));
  if (N1 < 1) {
    warnings.push_back("the first point number " + std::to_string(N1) +
                       " is below 1, so no record is skipped: the segment is records 1 to " + std::to_string(NPTS) +
                       " of " + file + " (N2 - N1 + 1 = " + std::to_string(NPTS) + " points), not points " +
                       std::to_string(N1) + " to " + std::to_string(N1 + NPTS - 1));
  }
  int outside = 0, first = -1;
  for (int n = 0; n < NPTS; ++n) {
    const Real a = ((segment.T[n] - TMID) * 2.0) / SL;  // as the window forms it
    if (std::fabs(a) > 1.0) {
      if (outside++ == 0) first = n;
    }
  }
  if (outside > 0) {
    Real w = 0.0;
    window(segment.T[first], TMID, SL, w);
    warnings.push_back(std::to_string(outside) + " of the " + std::to_string(NPTS) +
                       " samples lie more than SL/2 = " + number(SL / 2.0) + " from the midpoint TMID = " +
                       number(TMID) + ", outside the window, whose outer formula gives them weights below zero; "
                       "the first is record " + std::to_string(NSKIP + first + 1) + " of " + file + " at time " +
                       number(segment.T[first]) + ", weight " + number(w) +
                       " (is the midpoint inside the segment, and the length in the unit of the times?)");
  }
  return warnings;
}

Energy remove_mean_and_taper(Segment& segment, Real TMID, Real SL, Real DT) {
  const int NPTS = static_cast<int>(segment.G.size());
  Real sumx = 0.0, sumy = 0.0;
  for (int n = 1; n <= NPTS; ++n) {
    sumx = sumx + segment.G[n - 1].real();
    sumy = sumy + segment.G[n - 1].imag();
  }
  const Real xm = sumx / NPTS, ym = sumy / NPTS;
  Real sumg2 = 0.0;
  for (int n = 1; n <= NPTS; ++n) {
    Complex& g = segment.G[n - 1];
    g = csub(g, Complex(xm, ym));
    sumg2 = sumg2 + abs2(g);
    Real w = 0.0;
    window(segment.T[n - 1], TMID, SL, w);
    g = Complex(g.real() * w, g.imag() * w);
  }
  return Energy{sumg2 * DT, std::sqrt(sumg2 / NPTS)};
}

NormalSystem normal_system(const Segment& segment, int M, Real SL) {
  NormalSystem sys{std::vector<Complex>(static_cast<std::size_t>(M) * M), std::vector<Complex>(M)};
  const int NPTS = static_cast<int>(segment.G.size());
  normal_equations(segment.T, segment.VAR, segment.G, NPTS, M, SL, sys.A, sys.B);
  return sys;
}

Decomposition decompose(NormalSystem& system, int M, int threads, const PauseFn& pause,
                        const SvdProgressFn& progress) {
  const std::size_t MM = static_cast<std::size_t>(M) * M;
  Decomposition d{std::vector<Complex>(MM), std::vector<Complex>(MM), std::vector<Real>(M)};
  svd_fast(system.A, d.U, d.S, d.VH, M, M, pause, progress, threads);
  return d;
}

void project(std::span<const Complex> U, int M, std::span<Complex> B) {
  std::vector<Complex> UB(M);
  for (int J = 1; J <= M; ++J) {
    Complex sum(0.0, 0.0);
    for (int K = 1; K <= M; ++K) sum = cadd(sum, cjmul(at(U, M, K, J), B[K - 1]));
    UB[J - 1] = sum;
  }
  for (int J = 1; J <= M; ++J) B[J - 1] = UB[J - 1];
}

void solve(const Decomposition& d, std::span<const Complex> B, int M, std::int64_t NSVE,
           std::span<Complex> US, std::span<Complex> SV) {
  const std::int64_t NKEEP = static_cast<std::int64_t>(M) - NSVE;
  for (int K = 1; K <= M; ++K) {
    for (int J = 1; J <= M; ++J) {
      el(US, M, J, K) = K <= NKEEP ? rdiv(cconj(at(d.VH, M, K, J)), d.S[K - 1]) : Complex(0.0, 0.0);
    }
  }
  for (int J = 1; J <= M; ++J) SV[J - 1] = Complex(0.0, 0.0);
  for (int K = 1; K <= M; ++K) {
    for (int J = 1; J <= M; ++J) SV[J - 1] = cadd(SV[J - 1], cmul(el(US, M, J, K), B[K - 1]));
  }
}

Real power_fraction(std::span<const Complex> SV, Real SL, Real E0) {
  Real sumsv2 = 0.0;
  for (const Complex& v : SV) sumsv2 = sumsv2 + abs2(v);
  return sumsv2 / (SL * E0);
}

void reconstruct(std::span<const Complex> SV, std::span<const Real> T, int M, Real SL,
                 std::span<Complex> GP) {
  const int MH = (M - 1) / 2;
  const Real TWOPI = PI + PI;
  for (std::size_t n = 1; n <= T.size(); ++n) {
    Complex sum(0.0, 0.0);
    for (int J = 1; J <= M; ++J) {
      const Real p = ((TWOPI * static_cast<Real>(J - MH - 1)) * T[n - 1]) / SL;
      sum = cadd(sum, cmul(SV[J - 1], Complex(std::cos(p), std::sin(p))));
    }
    GP[n - 1] = rdiv(sum, SL);
  }
}

Real misfit(std::span<const Complex> G, std::span<const Complex> GP, Real RMS0) {
  const int NPTS = static_cast<int>(G.size());
  Real sumd2 = 0.0;
  for (int n = 1; n <= NPTS; ++n) sumd2 = sumd2 + abs2(csub(G[n - 1], GP[n - 1]));
  return std::sqrt(sumd2 / NPTS) / RMS0;
}

}  // namespace quaskel

void run_quaskel(rec::Units& units) {
  using namespace quaskel;
  // The threads of the decomposition, settled before the first question, so that a
  // count that the environment gives wrongly ends the run before anything is written.
  const int threads = suite::default_threads();
  // 1. File names, the five files, the segment.
  units.write_formatted(6, ASK_INPUT);
  const std::string input_name = rec::read_file_name(units, "input sequence file");
  units.write_formatted(6, ASK_OUTPUT);
  const std::string dft_name = rec::read_file_name(units, "output DFT file");

  units.open_unit(INPUT, input_name, rec::Status::OLD);
  units.open_unit(ERRS, ERR_FILE, rec::Status::UNKNOWN);
  units.open_unit(DFT, dft_name, rec::Status::UNKNOWN);
  units.open_unit(SVS, SV_FILE, rec::Status::UNKNOWN);
  units.open_unit(RECS, REC_FILE, rec::Status::UNKNOWN);

  Real SL = 0.0, TMID = 0.0;
  units.write_formatted(6, ASK_SEGMENT);
  units.read_list({SL, TMID});
  if (SL == 0.0) {
    throw rec::Failure("the segment length typed at the console is 0; it is the width of the window and the "
                       "inverse of the frequency step, so it must not be 0");
  }

  std::int32_t N1 = 0, N2 = 0;
  units.write_formatted(6, ASK_POINTS);
  units.read_list({N1, N2});
  if (N2 < N1) {
    throw rec::Failure("the last point number " + std::to_string(N2) + " typed at the console is before the "
                       "first point number " + std::to_string(N1));
  }

  // 2. Segment size and order.
  const std::int64_t npts64 = static_cast<std::int64_t>(N2) - N1 + 1;
  if (npts64 < 3 || npts64 > MAXPTS) {
    throw rec::Failure("the segment from point " + std::to_string(N1) + " to point " + std::to_string(N2) +
                       " holds " + std::to_string(npts64) + " points; from 3 to " + std::to_string(MAXPTS) +
                       " points are accepted");
  }
  const int NPTS = static_cast<int>(npts64);
  const int M = fit_order(NPTS);
  const int MH = (M - 1) / 2;
  const Real DT = SL / M;

  // 3. Skip N1 - 1 records, read the segment.
  Segment seg = read_segment(units, INPUT, N1, NPTS, input_name);

  // The computation goes on as typed; what was probably not meant is said on standard
  // error.
  for (const std::string& w : segment_warnings(seg, N1, SL, TMID, input_name))
    std::cerr << "quaskel: warning: " << w << "\n";

  // 4. - 6. Remove the mean, keep the energy before the window, taper.
  const Energy energy = remove_mean_and_taper(seg, TMID, SL, DT);

  // On a terminal, the long steps show their progress on standard error; the line is
  // cleared before every prompt and every line of the console.
  rec::Progress progress("quaskel");
  const std::string order = "order " + std::to_string(M);

  // 7. - 8. The normal matrix (its first column summed, the rest by its Hermitian
  // Toeplitz structure) and the right-hand side.
  // 9. The decomposition, once per run: the fast version, equal bit for bit to svd.
  // The four matrices of order M are most of the run's storage; a machine that cannot
  // hold them ends the run with a report of what was asked for.
  NormalSystem sys;
  Decomposition dec;
  std::vector<Complex> US;
  try {
    progress.begin("normal equations, " + order);
    sys = normal_system(seg, M, SL);
    check_magnitudes(seg, energy, sys, N1, M, SL, TMID);
    progress.begin("decomposition, " + order);
    dec = decompose(
        sys, M, threads,
        [&](std::string_view text) {
          progress.clear();
          units.pause_run(text);
        },
        [&](const SvdProgress& p) { progress.update(svd_state(p)); });
    US.resize(static_cast<std::size_t>(M) * M);
  } catch (const std::bad_alloc&) {
    const double mib = 4.0 * sizeof(Complex) * M * static_cast<double>(M) / (1024.0 * 1024.0);
    throw rec::Failure("out of memory: the normal matrix of order " + std::to_string(M) +
                       " and its decomposition need four Complex matrices of " + std::to_string(M) + " x " +
                       std::to_string(M) + " elements, " + std::to_string(static_cast<long>(mib + 0.5)) +
                       " MiB in all, and the system refused them");
  }

  // 10. Project the right-hand side once: B := U^H B.
  progress.begin("projection, " + order);
  std::vector<Complex>& B = sys.B;
  project(dec.U, M, B);
  progress.end();

  // 11. The singular values.
  units.write_formatted(SVS, SV_HEADER);
  units.write_formatted(SVS, SV_RECORD, {dec.S});
  std::int32_t NSVE = 0;
  units.write_formatted(6, ASK_NSVE);
  units.read_list({NSVE});

  // 12. The passes.
  std::vector<Complex> SV(M), GP(NPTS);
  for (;;) {
    const std::string pass = "pass with NSVE = " + std::to_string(NSVE) + ", " + order;
    progress.begin(pass, "truncated solution");
    solve(dec, B, M, NSVE, US, SV);
    const Real PFRAC = power_fraction(SV, SL, energy.E0);
    progress.begin(pass, "reconstruction");
    reconstruct(SV, seg.T, M, SL, GP);
    const Real ERR = misfit(seg.G, GP, energy.RMS0);
    // A measure that overflows is no result: the pass is refused before any of its
    // records is written (the sums of squares overflow for segment lengths far below
    // the spacing of the times, whose window weights the samples by 1e150 and more).
    // A segment without power (its samples, less their mean, all zero) makes both
    // measures 0/0: no overflow, but no result either.
    if (!std::isfinite(ERR) || !std::isfinite(PFRAC)) {
      if (energy.E0 == 0.0 || energy.RMS0 == 0.0)
        throw rec::Failure("the pass with NSVE = " + std::to_string(NSVE) + " has no misfit and no power fraction: " +
                           "the samples of the segment, less their mean, are all zero (a constant segment), so its " +
                           "power is zero and both are 0/0; nothing of the pass was written");
      throw rec::Failure("the pass with NSVE = " + std::to_string(NSVE) + " gives the misfit " + number(ERR) +
                         " and the power fraction " + number(PFRAC) + " with the segment length " + number(SL) +
                         " and midpoint " + number(TMID) + " typed: a sum of squares overflows, so the pass " +
                         "has no result and nothing of it was written");
    }
    for (int n = 1; n <= NPTS; ++n) {
      units.write_formatted(RECS, REC_RECORD, {seg.T[n - 1], seg.G[n - 1], GP[n - 1]});
    }
    progress.end();

    units.write_formatted(ERRS, ERR_RECORD, {NSVE, ERR, PFRAC});
    units.write_formatted(6, ERR_RECORD, {NSVE, ERR, PFRAC});

    std::int32_t again = 0;
    units.write_formatted(6, ASK_AGAIN);
    units.read_list({again});
    if (again == 0) break;
    units.write_formatted(6, ASK_NEW_NSVE);
    units.read_list({NSVE});
  }

  // 13. The transform of the last pass.
  for (int J = 1; J <= M; ++J) {
    const Real f = static_cast<Real>(J - MH - 1) / SL;
    units.write_formatted(DFT, DFT_RECORD, {f, SV[J - 1]});
  }
  units.stop_run();
}
