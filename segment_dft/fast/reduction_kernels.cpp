// The kernels of the bidiagonal reduction of A (row_sums and column_pass of
// fast_kernels.hpp), in every version.
#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {

// ---- row_sums -----------------------------------------------------------------

// NV vectors of rows starting at row i, columns j0..j1-1.
template <int NV>
INL void sums_block(Planes A, int i, int j0, int j1, const double* wr, const double* wi,
                    double* pr, double* pi) {
  // The sums start from what is already in pr and pi, so successive calls for further column
  // blocks continue them; row_sums_all sets them to zero before the first block.
  v4d sr[NV], si[NV];
  for (int v = 0; v < NV; ++v) {
    sr[v] = ld(pr + i + 4 * v);
    si[v] = ld(pi + i + 4 * v);
  }
  // The accumulators stay in local vectors over all columns of the block, so pr and pi are read
  // and written once per call rather than once per column.
  for (int j = j0; j < j1; ++j) {
    const double* colr = A.re + i + j * A.LD;
    const double* coli = A.im + i + j * A.LD;
    // p + cmul(A, conj(w))
    const v4d xr = bc(wr[j]), xi = bc(-wi[j]);
    for (int v = 0; v < NV; ++v) {
      const v4d ar = ld(colr + 4 * v), ai = ld(coli + 4 * v);
      sr[v] = sr[v] + (ar * xr - ai * xi);
      si[v] = si[v] + (ar * xi + ai * xr);
    }
  }
  for (int v = 0; v < NV; ++v) {
    st(pr + i + 4 * v, sr[v]);
    st(pi + i + 4 * v, si[v]);
  }
}

// ---- column_pass --------------------------------------------------------------

// Columns j..j+NC-1, rows i0..i1-1.
template <int NC>
INL void column_block(Planes A, int i0, int i1, int j, const double* t2r, const double* t2i,
                      const double* wr, const double* wi, bool right, const double* vr,
                      const double* vi, double* qr, double* qi, const double* w2r,
                      const double* w2i) {
  // NC must be a multiple of 4: each of the NH vectors holds the sums of four neighbouring
  // columns.
  constexpr int NH = NC / 4;
  v4d sr[NH], si[NH];
  for (int h = 0; h < NH; ++h) sr[h] = si[h] = v4d{0.0, 0.0, 0.0, 0.0};
  // Local copies, because stores into A might alias wr and wi and would otherwise force a reload
  // of both for every group of rows.
  double bwr[NC], bwi[NC];
  for (int c = 0; c < NC; ++c) {
    bwr[c] = wr[j + c];
    bwi[c] = wi[j + c];
  }
  int i = i0;
  for (; i + 4 <= i1; i += 4) {
    v4d xr[NC], xi[NC];
    // Loaded even when right is false, so t2r and t2i must be readable over the row range in that
    // case too.
    const v4d cr = ld(t2r + i), ci = ld(t2i + i);
    for (int c = 0; c < NC; ++c) {
      double* colr = A.re + i + (j + c) * A.LD;
      double* coli = A.im + i + (j + c) * A.LD;
      xr[c] = ld(colr);
      xi[c] = ld(coli);
      if (right) {
        // A - cmul(2p, w)
        const v4d br = bc(bwr[c]), bi = bc(bwi[c]);
        const v4d tr = cr * br - ci * bi;
        const v4d ti = cr * bi + ci * br;
        xr[c] = xr[c] - tr;
        xi[c] = xi[c] - ti;
        st(colr, xr[c]);
        st(coli, xi[c]);
      }
    }
    // Now lanes run along the columns: xr[4h + r] is row i + r of columns j + 4h ...
    for (int h = 0; h < NH; ++h) {
      // The stores to A come before this, so A keeps its column layout and only the local copies
      // are turned.
      transpose(xr[4 * h], xr[4 * h + 1], xr[4 * h + 2], xr[4 * h + 3]);
      transpose(xi[4 * h], xi[4 * h + 1], xi[4 * h + 2], xi[4 * h + 3]);
    }
    // Rows are added one at a time in ascending order, as in the scalar loop below. Each lane
    // therefore sums one column in row order, with no partial sums to combine at the end.
    for (int r = 0; r < 4; ++r) {
      // q + cmul(conj(v), A)
      const v4d ur = bc(vr[i + r]), ui = bc(-vi[i + r]);
      for (int h = 0; h < NH; ++h) {
        const v4d yr = xr[4 * h + r], yi = xi[4 * h + r];
        sr[h] = sr[h] + (ur * yr - ui * yi);
        si[h] = si[h] + (ur * yi + ui * yr);
      }
    }
  }
  // First row not covered by full vectors. With i0 = 1 and i1 = 12 the vectors start at rows 1 and
  // 5, ivec is 9, and rows 9 to 11 are done singly.
  const int ivec = i;
  // The remaining rows go one by one, so nothing at or beyond row i1 is read or written. Values of
  // one row across the columns already lie in lane order, and no transpose is needed.
  for (; i < i1; ++i) {
    double yr[NC], yi[NC];
    for (int c = 0; c < NC; ++c) {
      double& ar = A.re[i + (j + c) * A.LD];
      double& ai = A.im[i + (j + c) * A.LD];
      if (right) {
        const double tr = t2r[i] * bwr[c] - t2i[i] * bwi[c];
        const double ti = t2r[i] * bwi[c] + t2i[i] * bwr[c];
        ar = ar - tr;
        ai = ai - ti;
      }
      yr[c] = ar;
      yi[c] = ai;
    }
    const v4d ur = bc(vr[i]), ui = bc(-vi[i]);
    for (int h = 0; h < NH; ++h) {
      const v4d zr = ld(yr + 4 * h), zi = ld(yi + 4 * h);
      sr[h] = sr[h] + (ur * zr - ui * zi);
      si[h] = si[h] + (ur * zi + ui * zr);
    }
  }
  // q is overwritten, not added to, so a single call must cover all rows of the sum.
  for (int h = 0; h < NH; ++h) {
    st(qr + j + 4 * h, sr[h]);
    st(qi + j + 4 * h, si[h]);
  }
  // The left update with the sums just formed, while the columns are in cache.
  for (int c = 0; c < NC; ++c) {
    double* colr = A.re + (j + c) * A.LD;
    double* coli = A.im + (j + c) * A.LD;
    // q is complete only after the last row, which is why the left update needs a second run over
    // the rows. It acts on values that already contain the right update.
    const double qcr = qr[j + c], qci = qi[j + c];
    const v4d br = bc(qcr), bi = bc(qci);
    int k = i0;
    // ivec - i0 is a multiple of 4, so this loop ends exactly at ivec.
    for (; k < ivec; k += 4) {
      // A - cmul(2w, q)
      const v4d cr = ld(w2r + k), ci = ld(w2i + k);
      const v4d tr = cr * br - ci * bi;
      const v4d ti = cr * bi + ci * br;
      st(colr + k, ld(colr + k) - tr);
      st(coli + k, ld(coli + k) - ti);
    }
    for (; k < i1; ++k) {
      const double tr = w2r[k] * qcr - w2i[k] * qci;
      const double ti = w2r[k] * qci + w2i[k] * qcr;
      colr[k] = colr[k] - tr;
      coli[k] = coli[k] - ti;
    }
  }
}

// Forms p = A conj(w) for each row, adding columns in ascending order.
INL void row_sums_all(Planes A, int i0, int i1, int j0, int j1, const double* wr,
                      const double* wi, double* pr, double* pi) {
  // The row count is rounded up to whole vectors: i0 = 1 and i1 = 12 give iend = 13. A, pr and pi
  // therefore need room for up to three rows past i1, whose sums are meaningless to the caller. An
  // empty range gives iend = i0.
  const int iend = i0 + ((i1 - i0 + 3) / 4) * 4;
  for (int i = i0; i < iend; ++i) pr[i] = pi[i] = 0.0;
  constexpr int CB = 4;  // columns per block: few streams from memory at a time
  for (int jb = j0; jb < j1; jb += CB) {
    const int je = jb + CB < j1 ? jb + CB : j1;
    int i = i0;
    // For example, 23 rows round up to 24: one block of 16, then two of 4.
    for (; i + 16 <= iend; i += 16) sums_block<4>(A, i, jb, je, wr, wi, pr, pi);
    for (; i < iend; i += 4) sums_block<1>(A, i, jb, je, wr, wi, pr, pi);
  }
}

// The last block is always four columns wide, so up to three columns from j1 on are also read,
// updated and given sums: j0 = 2 and j1 = 12 give blocks at 2, 6 and 10, the last reaching column
// 13. A, wr, wi, qr and qi must have that room; reduce allocates spare columns and longer work
// arrays, zero at the start.
INL void column_pass_all(Planes A, int i0, int i1, int j0, int j1, const double* t2r,
                         const double* t2i, const double* wr, const double* wi, bool right,
                         const double* vr, const double* vi, double* qr, double* qi,
                         const double* w2r, const double* w2i) {
  // Four columns at a time: fewer streams from memory than eight, and as fast.
  for (int j = j0; j < j1; j += 4)
    column_block<4>(A, i0, i1, j, t2r, t2i, wr, wi, right, vr, vi, qr, qi, w2r, w2i);
}

}  // namespace

// REDUCTION_KERNELS(NS, ATTR): the entry points of namespace NS, built with ATTR.
#define REDUCTION_KERNELS(NS, ATTR)                                                              \
  namespace NS {                                                                                \
  ATTR void row_sums(Planes A, int i0, int i1, int j0, int j1, const double* wr,                \
                     const double* wi, double* pr, double* pi) {                                \
    row_sums_all(A, i0, i1, j0, j1, wr, wi, pr, pi);                                            \
  }                                                                                             \
  ATTR void column_pass(Planes A, int i0, int i1, int j0, int j1, const double* t2r,            \
                        const double* t2i, const double* wr, const double* wi, bool right,      \
                        const double* vr, const double* vi, double* qr, double* qi,             \
                        const double* w2r, const double* w2i) {                                 \
    column_pass_all(A, i0, i1, j0, j1, t2r, t2i, wr, wi, right, vr, vi, qr, qi, w2r, w2i);      \
  }                                                                                             \
  }

// The baseline version has an empty ATTR and exists on every platform. All versions share the same
// bodies on vectors of four doubles, avx512 included.
REDUCTION_KERNELS(baseline, )
#if SVDFAST_X86
REDUCTION_KERNELS(avx2, SVDFAST_AVX2)
REDUCTION_KERNELS(avx512, SVDFAST_AVX512)
#endif

}  // namespace svdfast
