// One draw of x ~ N(Omega^-1 b, Omega^-1) for a tridiagonal precision Omega
// with a constant off-diagonal, in O(n).
//
// With Omega = L L' (L lower bidiagonal) and e standard normal,
//   x = L'^-1 (L^-1 b + e)
// has mean L'^-1 L^-1 b = Omega^-1 b and covariance L'^-1 L^-1 = Omega^-1.
//
// The normal values are drawn first in the order of their entries, one per
// entry of b, so the stream advances by that fill even when the sizes then
// turn out not to match.
//
// The arithmetic is that of cholesky_tridiagonal, forward_algorithm and
// backward_algorithm, term for term, but in two passes over memory instead of
// five: the first draws the normal values pair by pair (the fill of the whole
// vector is exactly its pairs in order, then the odd last value) and, on the
// same entries, advances the factorisation and the forward substitution and
// adds e; the second is the backward substitution, in place.  The two
// recurrences of the first pass depend on each other only through L, so the
// processor overlaps their division and square-root chains, and both overlap
// the generator's work.  The sub-diagonal of L is not stored: o[i] = c / l[i]
// is computed again in the second pass, to the same value.
//
// Both passes look for a user interrupt once per block of entries; the draw
// of the routine is written straight into the R object returned.
#include "routines/precision.h"
#include "routines/univariate.h"
#include "tridiagonal_internal.h"
#include "r_boundary.h"
#include "result_storage.h"
#include "sizes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace morvantiquelax {

void tridiagonal_precision_draw(const double* location, const double* precision_diag,
                                double precision_offdiag, arma::uword n, double* x,
                                double* chol_diag) {
  double* w = x;  // e, then y + e, then x
  double* l = chol_diag;
  const double* d = precision_diag;
  const double* b = location;
  const double c = precision_offdiag;

  // Entry i of L (l[i], and o[i-1] = c / l[i-1] from the previous entry) and
  // of y (L y = b), then w[i] = y[i] + e[i].
  double y_prev = 0.0;
  auto advance = [&](arma::uword i) {
    double y;
    if (i == 0) {
      l[0] = std::sqrt(d[0]);
      y = b[0] / l[0];
    } else {
      const double o = c / l[i - 1];
      l[i] = std::sqrt(d[i] - o * o);
      y = (b[i] - y_prev * o) / l[i];
    }
    y_prev = y;
    w[i] += y;
  };
  // Blocks of even length: the pairs of the fill never straddle two blocks.
  const arma::uword pairs_end = n - n % 2;
  for_blocks(0, pairs_end, [&](arma::uword begin, arma::uword end) {
    for (arma::uword i = begin; i < end; i += 2) {
      randn_fill(w + i, 2);
      advance(i);
      advance(i + 1);
    }
  });
  if (pairs_end < n) {
    randn_fill(w + pairs_end, 1);
    advance(pairs_end);
  }

  tridiagonal_backward(chol_diag, c, n, w);
}

void tridiagonal_backward(const double* chol_diag, double precision_offdiag, arma::uword n,
                          double* w) {
  const double* l = chol_diag;
  const double c = precision_offdiag;
  // L' x = w, from the bottom, in place.
  w[n - 1] = w[n - 1] / l[n - 1];
  for_blocks(
      0, n - 1,
      [&](arma::uword begin, arma::uword end) {
        for (arma::uword k = end; k-- > begin;) {
          const double o = c / l[k];
          w[k] = (w[k] - w[k + 1] * o) / l[k];
        }
      },
      true);
}

}  // namespace morvantiquelax

arma::vec rmvnorm1_precision_sampler(const arma::vec& location, const arma::vec& precision_diag,
                                     const double& precision_offdiag) {
  const arma::uword m = location.n_elem;
  const arma::uword n = precision_diag.n_elem;

  if (n == 0 || m != n) {
    // The fill first, then the failure.  Its values are not needed: drawn
    // block by block (of even length, so the same draws as one fill) into a
    // buffer of one block.
    std::vector<double> e(std::min<arma::uword>(m, morvantiquelax::poll_block));
    morvantiquelax::for_blocks(0, m, [&](arma::uword begin, arma::uword end) {
      morvantiquelax::randn_fill(e.data(), end - begin);
    });
    morvantiquelax::require_nonempty(precision_diag, "precision_diag");
    Rcpp::stop("addition: incompatible matrix dimensions: " + std::to_string(n) + "x1 and " +
               std::to_string(m) + "x1");
  }

  arma::vec x = morvantiquelax::result_vector(n);
  std::unique_ptr<double[]> chol_diag(new double[n]);
  morvantiquelax::tridiagonal_precision_draw(location.memptr(), precision_diag.memptr(),
                                             precision_offdiag, n, x.memptr(), chol_diag.get());
  return x;
}

// n draws from one factorisation: the first is the routine's own draw
// (which leaves the diagonal of the factor in chol_diag); L y = location is
// then solved once, with the operations of that draw, and every further draw
// is its fill plus y, then the backward substitution: the draws of n calls.
arma::mat rmvnorm1_precision_sampler_n(const arma::vec& location, const arma::vec& precision_diag,
                                       const double& precision_offdiag, const arma::uword n) {
  const arma::uword m = precision_diag.n_elem;
  morvantiquelax::require_nonempty(precision_diag, "precision_diag");
  if (location.n_elem != m) {
    Rcpp::stop("`location` must have the length of `precision_diag` (" + std::to_string(m) +
               "), not " + std::to_string(location.n_elem));
  }
  arma::mat draws = morvantiquelax::allocate_or_explain(
      "rmvnorm1_precision_sampler_n", "the matrix of `n` draws",
      8.0 * static_cast<double>(n) * static_cast<double>(m),
      [&] { return morvantiquelax::result_matrix(n, m); });
  if (n == 0) return draws;
  std::unique_ptr<double[]> work(new double[3 * m]);
  double* l = work.get();
  double* y = l + m;
  double* x = y + m;
  const double* b = location.memptr();
  const double c = precision_offdiag;
  double* out = draws.memptr();
  auto store = [&](arma::uword d) {
    for (arma::uword i = 0; i < m; ++i) out[d + i * n] = x[i];
  };
  morvantiquelax::tridiagonal_precision_draw(b, precision_diag.memptr(), c, m, x, l);
  store(0);
  if (n == 1) return draws;
  y[0] = b[0] / l[0];
  for (arma::uword i = 1; i < m; ++i) {
    const double o = c / l[i - 1];
    y[i] = (b[i] - y[i - 1] * o) / l[i];
  }
  for (arma::uword d = 1; d < n; ++d) {
    morvantiquelax::for_blocks(0, m, [&](arma::uword begin, arma::uword end) {
      morvantiquelax::randn_fill(x + begin, end - begin);
      for (arma::uword i = begin; i < end; ++i) x[i] += y[i];
    });
    morvantiquelax::tridiagonal_backward(l, c, m, x);
    store(d);
  }
  return draws;
}
