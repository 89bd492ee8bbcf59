// Scaled inverse chi-square variates: numerator / X with X chi-square(df),
// i.e. inverse-gamma with shape df / 2 and scale numerator / 2.
#include "routines/univariate.h"

arma::vec rig2(const int n, const double numerator, const double df) {
  // A negative count would otherwise become a huge unsigned length.
  if (n < 0) Rcpp::stop("n must be non-negative");
  const arma::vec x = morvantiquelax::chi2_fill(static_cast<arma::uword>(n), df);
  return numerator / x;
}

double morvantiquelax::rig2_single(double numerator, double df) { return rig2(1, numerator, df)[0]; }
