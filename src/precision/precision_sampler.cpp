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
#include "routines/precision.h"
#include "routines/univariate.h"
#include "tridiagonal_internal.h"

#include <cmath>
#include <memory>
#include <string>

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
  arma::uword i = 0;
  for (; i + 1 < n; i += 2) {
    randn_fill(w + i, 2);
    advance(i);
    advance(i + 1);
  }
  if (i < n) {
    randn_fill(w + i, 1);
    advance(i);
  }

  // L' x = w, from the bottom, in place.
  w[n - 1] = w[n - 1] / l[n - 1];
  for (arma::uword k = n - 1; k-- > 0;) {
    const double o = c / l[k];
    w[k] = (w[k] - w[k + 1] * o) / l[k];
  }
}

}  // namespace morvantiquelax

arma::vec rmvnorm1_precision_sampler(const arma::vec& location, const arma::vec& precision_diag,
                                     const double& precision_offdiag) {
  const arma::uword m = location.n_elem;
  const arma::uword n = precision_diag.n_elem;

  if (n == 0 || m != n) {
    // The fill first, then the failure.
    const arma::vec e = morvantiquelax::randn_vec(m);
    morvantiquelax::require_nonempty(precision_diag, "precision_diag");
    Rcpp::stop("addition: incompatible matrix dimensions: " + std::to_string(n) + "x1 and " +
               std::to_string(m) + "x1");
  }

  arma::vec x(n);
  std::unique_ptr<double[]> chol_diag(new double[n]);
  morvantiquelax::tridiagonal_precision_draw(location.memptr(), precision_diag.memptr(),
                                             precision_offdiag, n, x.memptr(), chol_diag.get());
  return x;
}
