// Adaptive Gauss–Kronrod (7–15 points) quadrature of a function with several components.
//
// gauss_kronrod<N>(f, lo, hi, relative, max_pieces): given f(x) returning N values, the
// interval and a relative tolerance, returns ∫ f over [lo, hi], each component to the
// tolerance of its own value: the piece whose error weighs most (its Kronrod–Gauss
// difference against the component's total) is halved until every component is within
// it, or max_pieces are used. The sums run over the pieces in their order along the
// axis, whatever the splits, so the result does not depend on anything but f and the
// interval.
//
// Watch for: an integrable end singularity is refined into; a divergent one only uses
// up the pieces (the caller must not ask for it). A component that is zero is done.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace love {

namespace detail {

// The Kronrod nodes from the outside in (the Gauss ones the odd entries, the last 0).
constexpr double GK_X[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                            0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                            0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                            0.207784955007898467600689403773245, 0.0};
constexpr double GK_W[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                            0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                            0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                            0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double G7_W[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                            0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

template <std::size_t N>
struct GkPiece {
  double lo, hi;
  std::array<double, N> value, error;
};

template <std::size_t N, class F>
GkPiece<N> gk_piece(const F& f, double lo, double hi) {
  const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  std::array<double, N> k{}, g{};
  for (int j = 0; j < 8; ++j) {
    const int copies = j == 7 ? 1 : 2;
    for (int c = 0; c < copies; ++c) {
      const std::array<double, N> y = f(c == 0 ? mid - half * GK_X[j] : mid + half * GK_X[j]);
      for (std::size_t i = 0; i < N; ++i) {
        k[i] += GK_W[j] * y[i];
        if (j % 2 == 1) g[i] += G7_W[j / 2] * y[i];
      }
    }
  }
  GkPiece<N> p{lo, hi, {}, {}};
  for (std::size_t i = 0; i < N; ++i) {
    p.value[i] = half * k[i];
    p.error[i] = std::fabs(half * (k[i] - g[i]));
  }
  return p;
}

}  // namespace detail

template <std::size_t N, class F>
std::array<double, N> gauss_kronrod(const F& f, double lo, double hi, double relative, std::size_t max_pieces) {
  std::vector<detail::GkPiece<N>> pieces{detail::gk_piece<N>(f, lo, hi)};
  while (true) {
    std::array<double, N> total{}, error{};
    for (const auto& p : pieces)
      for (std::size_t i = 0; i < N; ++i) {
        total[i] += p.value[i];
        error[i] += p.error[i];
      }
    bool done = true;
    for (std::size_t i = 0; i < N; ++i)
      if (error[i] > relative * std::fabs(total[i])) done = false;
    if (done || pieces.size() >= max_pieces) return total;
    std::size_t worst = 0;
    double worst_weight = -1.0;
    for (std::size_t j = 0; j < pieces.size(); ++j) {
      double w = 0.0;
      for (std::size_t i = 0; i < N; ++i)
        if (error[i] > relative * std::fabs(total[i]))
          w = std::max(w, pieces[j].error[i] / (std::fabs(total[i]) + std::numeric_limits<double>::min()));
      if (w > worst_weight) {
        worst_weight = w;
        worst = j;
      }
    }
    const detail::GkPiece<N> p = pieces[worst];
    const double mid = 0.5 * (p.lo + p.hi);
    pieces[worst] = detail::gk_piece<N>(f, p.lo, mid);
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(worst) + 1, detail::gk_piece<N>(f, mid, p.hi));
  }
}

}  // namespace love
