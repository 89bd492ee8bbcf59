// Scaled inverse chi-square variates: numerator / X with X chi-square(df),
// i.e. inverse-gamma with shape df / 2 and scale numerator / 2.
//
// The draws are made and divided in the memory of the R matrix returned; both
// loops look for a user interrupt as they go.
#include "routines/univariate.h"
#include "r_boundary.h"
#include "result_storage.h"

arma::vec rig2(const int n, const double numerator, const double df) {
  if (n == NA_INTEGER) Rcpp::stop("n must be a non-negative count, not NA");
  // A negative count would otherwise become a huge unsigned length.
  if (n < 0) Rcpp::stop("n must be non-negative");
  const arma::uword count = static_cast<arma::uword>(n);
  arma::vec x = morvantiquelax::result_vector(count);
  double* v = x.memptr();
  morvantiquelax::chi2_fill(v, count, df);
  morvantiquelax::for_blocks(0, count, [v, numerator](arma::uword begin, arma::uword end) {
    for (arma::uword i = begin; i < end; ++i) v[i] = numerator / v[i];
  });
  return x;
}

double morvantiquelax::rig2_single(double numerator, double df) { return rig2(1, numerator, df)[0]; }
