// One draw of x ~ N(Omega^-1 b, Omega^-1) for a tridiagonal precision Omega
// with a constant off-diagonal, in O(n).
//
// With Omega = L L' (L lower bidiagonal) and e standard normal,
//   x = L'^-1 (L^-1 b + e)
// has mean L'^-1 L^-1 b = Omega^-1 b and covariance L'^-1 L^-1 = Omega^-1.
//
// The normal values are drawn first, one per entry of b, so the stream
// advances by that fill even when the sizes then turn out not to match.
#include "morvantiquelax.h"

#include <string>

namespace {

// A view over the numeric data of one element of the factor list.
arma::vec factor_element(const Rcpp::List& factor, const char* name) {
  Rcpp::NumericVector v = factor[name];
  return arma::vec(v.begin(), v.size(), /*copy_aux_mem=*/false, /*strict=*/true);
}

}  // namespace

arma::vec rmvnorm1_precision_sampler(const arma::vec& location, const arma::vec& precision_diag,
                                     const double& precision_offdiag) {
  const arma::uword m = location.n_elem;
  const arma::vec e = morvantiquelax::randn_vec(m);

  const Rcpp::List factor = cholesky_tridiagonal(precision_diag, precision_offdiag);
  const arma::vec chol_diag = factor_element(factor, "chol_diag");
  const arma::vec chol_offdiag = factor_element(factor, "chol_offdiag");
  const arma::uword n = precision_diag.n_elem;

  // The sum y + e below needs equal lengths; checked before any entry of b is read.
  if (m != n) {
    Rcpp::stop("addition: incompatible matrix dimensions: " + std::to_string(n) + "x1 and " +
               std::to_string(m) + "x1");
  }

  arma::vec w = forward_algorithm(chol_diag, chol_offdiag, location);  // L y = b
  w += e;                                                               // w = y + e
  return backward_algorithm(chol_diag, chol_offdiag, w);               // L' x = w
}
