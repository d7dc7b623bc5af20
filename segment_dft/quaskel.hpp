// quaskel: the DFT of one segment of a complex series as a weighted least-squares fit
// of complex exponentials, solved through a truncated singular value decomposition.
//
// run_quaskel is the dialogue and the files; the stages of the computation below are
// routines of their own, which the benchmark and the tests call as the program does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "complex_ops.hpp"
#include "quaskel_files.hpp"
#include "record.hpp"
#include "svd.hpp"
#include "svd_fast.hpp"

// The whole run, through the unit table: the console dialogue, the input sequence
// file (unit 1, a dated pole file under a typed name), err.dat (unit 2), the output
// DFT file (unit 3, typed name), sv.dat (unit 4) and rec.dat (unit 7).
//
// Refuses, before the first pass and with a report naming what is wrong: a file name
// typed with more than 20 characters, a last point number before the first, a segment
// of fewer than 3 or more than 4000 points, a segment length of 0, a sample whose
// two uncertainties are both zero or whose variance overflows or underflows, a
// segment length or midpoint that makes the window or the normal equations not
// finite, and uncertainties whose weights make the normal matrix too large or too
// small for the decomposition. Storage that the system refuses for the matrices ends
// the run with an out-of-memory report of their order and size.
void run_quaskel(rec::Units& units);

namespace quaskel {

// The most points a segment may hold.
inline constexpr int MAXPTS = 4000;

// The output files and their layouts: quaskel_files.hpp.

// fit_order(NPTS): the number M of exponentials fitted to NPTS points, the odd one of
// NPTS and NPTS - 1; the frequencies are (J - MH - 1) / SL for J = 1 .. M, MH = (M - 1) / 2.
int fit_order(int NPTS);

// The samples of a segment: times T, variances VAR = sx sx + sy sy and values G.
struct Segment {
  std::vector<Real> T, VAR;
  std::vector<Complex> G;
};

// read_segment(units, unit, N1, NPTS, name): passes over the N1 - 1 records before
// point N1 (none when N1 < 1) of the dated pole file connected to unit, then reads the
// NPTS records of the segment.
// Watch for: a record whose two uncertainties are both zero, or whose variance
// overflows or underflows, throws rec::Failure naming the file (name, as typed) and
// the record; the records read before stay read.
Segment read_segment(rec::Units& units, int unit, int N1, int NPTS, const std::string& name);

// segment_warnings(segment, N1, SL, TMID, name): what the typed numbers make the run do
// that was probably not meant, one text per warning (none when all is as usual); the
// run is the same either way. A first point number below 1 skips no record, so the
// segment is records 1 to NPTS, not points N1 to N2. A sample more than SL/2 from
// TMID lies outside the window, whose outer formula gives it a weight below zero
// (from a midpoint outside the segment, a decimal comma, a length typed in days):
// the count of such samples, and the first of them with its record, time and weight.
std::vector<std::string> segment_warnings(const Segment& segment, int N1, Real SL, Real TMID,
                                          const std::string& name);

// The energy of the de-meaned segment before the window: E0 = (sum of |g|^2) DT and
// RMS0 = sqrt((sum of |g|^2) / NPTS).
struct Energy {
  Real E0 = 0.0, RMS0 = 0.0;
};

// remove_mean_and_taper(segment, TMID, SL, DT): subtracts the mean of G (the sums of
// the real and of the imaginary parts in point order, each divided by NPTS), sums the
// energy of the de-meaned samples, then multiplies each by the window at its time.
// Returns that energy.
Energy remove_mean_and_taper(Segment& segment, Real TMID, Real SL, Real DT);

// The normal equations of the fit: A (M x M, leading dimension M) and B (M entries).
struct NormalSystem {
  std::vector<Complex> A, B;
};

// normal_system(segment, M, SL): normal_equations on the prepared segment.
NormalSystem normal_system(const Segment& segment, int M, Real SL);

// The decomposition A = U diag(S) VH, each M x M with leading dimension M.
struct Decomposition {
  std::vector<Complex> U, VH;
  std::vector<Real> S;
};

// decompose(system, M, threads, pause, progress): the decomposition of system.A by
// svd_fast on threads threads (equal bit for bit to svd, for any number of them), its
// pause shown through pause, its progress (if any) told to progress. Leaves system.A as
// svd_fast leaves it.
Decomposition decompose(NormalSystem& system, int M, int threads, const PauseFn& pause,
                        const SvdProgressFn& progress = nullptr);

// project(U, M, B): B := U^H B, each entry a sum in increasing K from zero.
void project(std::span<const Complex> U, int M, std::span<Complex> B);

// solve(d, B, M, NSVE, US, SV): the transform of one pass with the NSVE smallest
// singular values left out: US(J,K) = conj(VH(K,J)) / S(K) for K <= M - NSVE, else 0
// (US is M x M work), then SV(J) = sum over K of US(J,K) B(K), each sum in increasing
// K, taken column by column of US. B is the projected right-hand side. An NSVE below 0
// keeps every value, one above M none.
void solve(const Decomposition& d, std::span<const Complex> B, int M, std::int64_t NSVE,
           std::span<Complex> US, std::span<Complex> SV);

// power_fraction(SV, SL, E0): the sum of |SV(J)|^2 in increasing J, over SL E0.
Real power_fraction(std::span<const Complex> SV, Real SL, Real E0);

// reconstruct(SV, T, M, SL, GP): the fitted series at the sample times,
// GP(n) = (sum over J of SV(J) exp(i p)) / SL with p = ((2 pi (J - MH - 1)) T(n)) / SL.
void reconstruct(std::span<const Complex> SV, std::span<const Real> T, int M, Real SL,
                 std::span<Complex> GP);

// misfit(G, GP, RMS0): the RMS of G - GP over the points, relative to RMS0:
// sqrt((sum of |G(n) - GP(n)|^2 in point order) / NPTS) / RMS0.
Real misfit(std::span<const Complex> G, std::span<const Complex> GP, Real RMS0);

}  // namespace quaskel
