#include <Morvantiquelax/univariate.h>

// n draws of GIG(lambda, chi, psi), one call each.
// [[Rcpp::export]]
Rcpp::NumericVector gig_draws(int n, double lambda, double chi, double psi) {
  Rcpp::NumericVector x(n);
  Morvantiquelax::RNGScope scope;  // R's generator state held for the loop
  for (int i = 0; i < n; ++i) x[i] = Morvantiquelax::rgig1(lambda, chi, psi);
  return x;
}
