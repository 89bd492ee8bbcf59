// The univariate samplers (truncated normal, GIG, inverse gamma) and the
// random fills and sums that several subsystems share.
#ifndef MORVANTIQUELAX_ROUTINES_UNIVARIATE_H
#define MORVANTIQUELAX_ROUTINES_UNIVARIATE_H

#include <Morvantiquelax/armadillo.h>

#define MORVANTIQUELAX_WANT_univariate MORVANTIQUELAX_PP_PROBE
#include "routines/declare.h"

// ---- random fills and sums ---------------------------------------------------------
// Every normal, gamma and chi-square variate that the samplers do not take
// from R's distribution functions comes from these procedures.  They consume
// R's uniform stream in a fixed way, so results depend only on set.seed.
namespace morvantiquelax {

// Standard normal fill of n values into out (polar method on R uniforms);
// a long fill looks for a user interrupt between blocks of values.
void randn_fill(double* out, arma::uword n);
arma::vec randn_vec(arma::uword n);
arma::mat randn_mat(arma::uword n_rows, arma::uword n_cols);

// One gamma variate with shape a and scale s (mean a * s); one R uniform.
double gamma_draw(double a, double s);

// The variate of gamma_draw(a, s) given the uniform u that seeds its
// generator (a > 0, s > 0 unchecked): gamma_draw(a, s) is
// gamma_from_uniform(a, s, R::runif(0, 1)).  log_gamma_from_uniform gives the
// logarithm of the same variate for the scale exp(log_s), computed on the log
// scale, where the variate or the scale leaves the range of doubles.
double gamma_from_uniform(double a, double s, double u);
double log_gamma_from_uniform(double a, double log_s, double u);

// n chi-square variates with df degrees of freedom into out; one R uniform
// when df > 0 (also when n is 0), none otherwise (then every value is NaN).
void chi2_fill(double* out, arma::uword n, double df);

// Sum with two interleaved partial sums (even and odd positions).
double library_sum(const double* x, arma::uword n);
inline double library_sum(const arma::vec& x) { return library_sum(x.memptr(), x.n_elem); }

// ---- density and distribution function of the truncated normal ---------------------
// For the R functions dtnorm and ptnorm, which check and recycle: every
// argument has length 1 (used for every element) or n; sd > 0 and finite,
// mean finite, lower < upper, no NaN bounds.  `x` is the quantile (NA and NaN
// give themselves).  Writes out[0 .. n); polls for user interrupts.
struct tnorm_arguments {
  const double *x, *mean, *sd, *lower, *upper;
  R_xlen_t nx, nmean, nsd, nlower, nupper;
};
void dtnorm_fill(const tnorm_arguments& args, bool log_density, double* out, R_xlen_t n);
void ptnorm_fill(const tnorm_arguments& args, bool lower_tail, bool log_p, double* out,
                 R_xlen_t n);

}  // namespace morvantiquelax

#endif
