#include "quaskel.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "complex_ops.hpp"
#include "pole_series.hpp"
#include "file_name.hpp"
#include "normal_equations.hpp"
#include "svd_fast.hpp"
#include "window.hpp"

namespace {

const rec::Format ASK_INPUT("(1X,'Type in name of input sequence file.')");
const rec::Format ASK_OUTPUT("(1X,'Type in name of output DFT file.')");
const rec::Format ASK_SEGMENT("(1X,'Enter segment length and time at segment midpoint.')");
const rec::Format ASK_POINTS("(1X,'Enter first and last point numbers of segment.')");
const rec::Format ASK_NSVE("(1X,'Enter number of singular values to be eliminated.')");
const rec::Format ASK_AGAIN("(1X,'Enter 1 for new NSVE or 0 to end.')");
const rec::Format ASK_NEW_NSVE("(1X,'Enter new value of NSVE.')");

const rec::Format SV_HEADER("(1X,'Singular values are:')");
const rec::Format SV_RECORD("(1X,D23.15)");
const rec::Format REC_RECORD("(1X,F12.4,4D15.7)");
const rec::Format ERR_RECORD("(1X,I10,2D15.8)");
const rec::Format DFT_RECORD("(1X,D15.5,2D26.15)");

constexpr int MAXPTS = 4000;
constexpr Real PI = 3.141592653589793;

// Units of the five files.
constexpr int INPUT = 1, ERRS = 2, DFT = 3, SVS = 4, RECS = 7;

}  // namespace

void run_quaskel(rec::Units& units) {
  // 1. File names, the five files, the segment.
  units.write_formatted(6, ASK_INPUT);
  const std::string input_name = rec::read_file_name(units, "input sequence file");
  units.write_formatted(6, ASK_OUTPUT);
  const std::string dft_name = rec::read_file_name(units, "output DFT file");

  units.open_unit(INPUT, input_name, rec::Status::OLD);
  units.open_unit(ERRS, "err.dat", rec::Status::UNKNOWN);
  units.open_unit(DFT, dft_name, rec::Status::UNKNOWN);
  units.open_unit(SVS, "sv.dat", rec::Status::UNKNOWN);
  units.open_unit(RECS, "rec.dat", rec::Status::UNKNOWN);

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
  const int M = (2 * (NPTS / 2) == NPTS) ? NPTS - 1 : NPTS;
  const int MH = (M - 1) / 2;
  const Real DT = SL / M;

  // 3. Skip N1 - 1 records, read the segment.
  std::vector<Real> T(NPTS), VAR(NPTS);
  std::vector<Complex> G(NPTS), GP(NPTS);
  std::int32_t ipt = 0, iyr = 0, imo = 0, idy = 0;
  Real tt = 0.0, gx = 0.0, gy = 0.0, sx = 0.0, sy = 0.0;
  const int NSKIP = N1 > 1 ? N1 - 1 : 0;
  for (int n = 1; n <= NSKIP; ++n) {
    units.read_formatted(INPUT, pole::DATED_FORMAT, {ipt, iyr, imo, idy, tt, gx, gy, sx, sy});
  }
  Real sumx = 0.0, sumy = 0.0;
  for (int n = 1; n <= NPTS; ++n) {
    units.read_formatted(INPUT, pole::DATED_FORMAT, {ipt, iyr, imo, idy, tt, gx, gy, sx, sy});
    T[n - 1] = tt;
    G[n - 1] = Complex(gx, gy);
    VAR[n - 1] = sx * sx + sy * sy;
    if (VAR[n - 1] == 0.0) {
      throw rec::Failure("input sequence file \"" + rec::trimmed(input_name) + "\", record " +
                         std::to_string(NSKIP + n) +
                         ": both uncertainties (columns 54-75) are zero, so the sample has no weight");
    }
    sumx = sumx + gx;
    sumy = sumy + gy;
  }

  // 4. - 6. Remove the mean, keep the energy before the window, taper.
  const Real xm = sumx / NPTS, ym = sumy / NPTS;
  Real sumg2 = 0.0;
  for (int n = 1; n <= NPTS; ++n) {
    Complex& g = G[n - 1];
    g = csub(g, Complex(xm, ym));
    sumg2 = sumg2 + abs2(g);
    Real w = 0.0;
    window(T[n - 1], TMID, SL, w);
    g = Complex(g.real() * w, g.imag() * w);
  }
  const Real E0 = sumg2 * DT;
  const Real RMS0 = std::sqrt(sumg2 / NPTS);

  // 7. - 8. The normal matrix (its first column summed, the rest by its Hermitian
  // Toeplitz structure) and the right-hand side.
  const std::size_t MM = static_cast<std::size_t>(M) * M;
  std::vector<Complex> A(MM), U(MM), VH(MM), US(MM);
  std::vector<Complex> B(M), SV(M);
  std::vector<Real> S(M);
  normal_equations(T, VAR, G, NPTS, M, SL, A, B);

  // 9. The decomposition, once per run: the fast version, equal bit for bit to svd.
  svd_fast(A, U, S, VH, M, M, [&units](std::string_view text) { units.pause_run(text); });

  // 10. Project the right-hand side once: B := U^H B.
  for (int J = 1; J <= M; ++J) {
    Complex sum(0.0, 0.0);
    for (int K = 1; K <= M; ++K) sum = cadd(sum, cjmul(el(U, M, K, J), B[K - 1]));
    SV[J - 1] = sum;
  }
  for (int J = 1; J <= M; ++J) B[J - 1] = SV[J - 1];

  // 11. The singular values.
  units.write_formatted(SVS, SV_HEADER);
  units.write_formatted(SVS, SV_RECORD, {S});
  std::int32_t NSVE = 0;
  units.write_formatted(6, ASK_NSVE);
  units.read_list({NSVE});

  // 12. The passes.
  for (;;) {
    const std::int64_t NKEEP = static_cast<std::int64_t>(M) - NSVE;
    for (int K = 1; K <= M; ++K) {
      for (int J = 1; J <= M; ++J) {
        el(US, M, J, K) = K <= NKEEP ? rdiv(cconj(el(VH, M, K, J)), S[K - 1]) : Complex(0.0, 0.0);
      }
    }
    // SV(J) = sum over K of US(J,K) B(K), each sum in increasing K, taken column by
    // column of US.
    for (int J = 1; J <= M; ++J) SV[J - 1] = Complex(0.0, 0.0);
    for (int K = 1; K <= M; ++K) {
      for (int J = 1; J <= M; ++J) SV[J - 1] = cadd(SV[J - 1], cmul(el(US, M, J, K), B[K - 1]));
    }
    Real sumsv2 = 0.0;
    for (int J = 1; J <= M; ++J) sumsv2 = sumsv2 + abs2(SV[J - 1]);
    const Real PFRAC = sumsv2 / (SL * E0);

    const Real TWOPI = PI + PI;
    for (int n = 1; n <= NPTS; ++n) {
      Complex sum(0.0, 0.0);
      for (int J = 1; J <= M; ++J) {
        const Real p = ((TWOPI * static_cast<Real>(J - MH - 1)) * T[n - 1]) / SL;
        sum = cadd(sum, cmul(SV[J - 1], Complex(std::cos(p), std::sin(p))));
      }
      GP[n - 1] = rdiv(sum, SL);
    }

    Real sumd2 = 0.0;
    for (int n = 1; n <= NPTS; ++n) {
      sumd2 = sumd2 + abs2(csub(G[n - 1], GP[n - 1]));
      units.write_formatted(RECS, REC_RECORD, {T[n - 1], G[n - 1], GP[n - 1]});
    }
    const Real ERR = std::sqrt(sumd2 / NPTS) / RMS0;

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
