// Standard normal variates restricted to an interval [a, b].
//
// Four rejection samplers, each efficient in one region of (a, b):
//   norm_rej      the normal itself (interval containing a lot of mass near 0),
//   halfnorm_rej  |N(0, 1)| (interval starting just right of 0),
//   unif_rej      uniform proposals (short intervals),
//   exp_rej       a translated exponential with Robert's (1995) optimal rate
//                 (tails).
// rtnormcpp standardises each element, picks a sampler by the region rules and
// maps the draw back.  The order of draws from R's stream is fixed: it is what
// makes results reproducible under set.seed.
#include "morvantiquelax.h"

#include <cmath>

namespace {

constexpr double halfnorm_threshold = 0.25696;
constexpr double sqrt_2pi = 2.5066282746310002;
constexpr double sqrt_pi_over_2 = 1.2533141373155001;
constexpr double largest_double = 1.7976931348623157e308;

inline bool is_infinite(double x) { return std::fabs(x) > largest_double; }

// The rejection loops poll for a user interrupt once in 2^16 passes, so that
// an interval of negligible mass under the proposal cannot freeze R.  Polling
// draws nothing.
inline void poll_interrupt(unsigned& passes) {
  if ((++passes & 0xFFFFu) == 0) Rcpp::checkUserInterrupt();
}

// Normal draws until one lies in [a, b].
inline double normal_until(double a, double b) {
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = R::rnorm(0.0, 1.0);
    if (!(a > z || z > b)) return z;
  }
}

// Half-normal draws until one lies in [a, b].
inline double halfnormal_until(double a, double b) {
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = std::fabs(R::rnorm(0.0, 1.0));
    if (!(a > z || z > b)) return z;
  }
}

// One-sided rule on [a, +Inf).
double upper_tail(double a, double b) {
  if (a < 0.0) return normal_until(a, b);
  if (a < halfnorm_threshold) return halfnormal_until(a, b);
  return exp_rej(a, b);
}

// Both bounds finite, 0 <= a < b.
double positive_side(double a, double b) {
  if (a <= halfnorm_threshold) {
    const double t1 = a + sqrt_pi_over_2 * std::exp(a * a / 2.0);
    if (b <= t1) return unif_rej(a, b);
    return halfnormal_until(a, b);
  }
  const double t = std::sqrt(a * a + 4.0);
  const double lambda = (a + t) / 2.0;
  const double t2 = a + std::exp((a * a - a * t) / 4.0 + 0.5) / lambda;
  if (b <= t2) return unif_rej(a, b);
  return exp_rej(a, b);
}

double standard_draw(double a, double b) {
  if (is_infinite(b)) return upper_tail(a, b);
  if (is_infinite(a)) return -upper_tail(-b, R_PosInf);
  if (a < 0.0 && b > 0.0) {
    if (b <= a + sqrt_2pi) return unif_rej(a, b);
    return normal_until(a, b);
  }
  if (a >= 0.0) return positive_side(a, b);
  return -positive_side(-b, -a);
}

}  // namespace

double norm_rej(const double a, const double b) { return normal_until(a, b); }

double halfnorm_rej(const double a, const double b) { return halfnormal_until(a, b); }

double unif_rej(const double a, const double b) {
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = R::runif(a, b);
    const double u = R::runif(0.0, 1.0);
    double rho;
    if (a > 0.0) {
      rho = std::exp((a * a - z * z) / 2.0);
    } else if (b < 0.0) {
      rho = std::exp((b * b - z * z) / 2.0);
    } else {
      rho = std::exp(-z * z / 2.0);
    }
    if (!(u > rho)) return z;
  }
}

double exp_rej(const double a, const double b) {
  double lambda = (a + std::sqrt(a * a + 4.0)) / 2.0;
  // Beyond a of about 1.3e154, a * a overflows and the rate would come out
  // infinite, so that no proposal is ever accepted.  The rate a + 1/a + ...
  // is then a itself to double precision.
  if (a > 0.0 && std::isfinite(a) && !std::isfinite(lambda)) lambda = a;
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = R::rweibull(1.0, 1.0 / lambda) + a;  // exponential with rate lambda
    const double u = R::runif(0.0, 1.0);
    const double rho = std::exp(-(z - lambda) * (z - lambda) / 2.0);
    if (!(u > rho || z > b)) return z;
  }
}

arma::vec rtnormcpp(const arma::vec& mean, const double sd, const arma::vec& lower,
                    const arma::vec& upper) {
  const arma::uword n = mean.n_elem;
  const arma::uword m = lower.n_elem;
  if (m != n && m != 1) {
    Rcpp::stop("lower must be a row vector or have the same number of rows as mean");
  }
  if (upper.n_elem != m) Rcpp::stop("lower and upper must have the same number of rows");
  for (arma::uword i = 0; i < m; ++i) {
    if (lower[i] >= upper[i]) Rcpp::stop("lower bound must be smaller than upper bound");
  }

  arma::vec result(n, arma::fill::zeros);
  const bool per_element = (m == n);
  for (arma::uword j = 0; j < n; ++j) {
    const double lo = per_element ? lower[j] : lower[0];
    const double up = per_element ? upper[j] : upper[0];
    const double a = (lo - mean[j]) / sd;
    const double b = (up - mean[j]) / sd;
    result[j] = standard_draw(a, b) * sd + mean[j];
  }
  return result;
}
