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
//
// Speed.  The variates are taken from R's generators directly, computing what
// R's checking wrappers compute for the arguments used here (see the draw_*
// helpers), so the numbers are those of Rf_rnorm(0, 1), Rf_runif(lo, hi) and
// Rf_rweibull(1, scale).  The sampler choice and its thresholds depend on the
// standardised interval only; rtnormcpp keeps the choice of the previous
// element and reuses it while the interval stays the same (one shared interval
// and equal means: the usual case).  The acceptance tests u <= exp(x), x <= 0,
// are first tried against the Taylor bounds
//     1 + x + x^2/2 + x^3/6 <= exp(x) <= 1 + x + x^2/2,
// with a margin far above their rounding error, so exp is evaluated only when u
// falls between them; the decision is always the one exp itself gives.
#include "routines/univariate.h"
#include "truncated_normal_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double halfnorm_threshold = 0.25696;
constexpr double sqrt_2pi = 2.5066282746310002;
constexpr double sqrt_pi_over_2 = 1.2533141373155001;
constexpr double largest_double = 1.7976931348623157e308;

// Messages of the checks, one place for each.
const char* const msg_nan_bound = "the bounds `a` and `b` must not be NA or NaN";
const char* const msg_empty = "the interval [a, b] is empty: `a` must be smaller than `b`";
const char* const msg_unif_infinite = "the uniform proposal needs finite bounds `a` and `b`";
const char* const msg_halfnorm_negative =
    "`b` must be positive: the half-normal proposal draws no negative values";
const char* const msg_exp_infinite = "the exponential proposal needs a finite lower bound `a`";
const char* const msg_sd = "`sd` must be a positive finite number";
const char* const msg_mean_infinite = "`mean` must not contain infinite values";

inline bool is_infinite(double x) { return std::fabs(x) > largest_double; }

// The rejection loops poll for a user interrupt once in 2^16 passes, so that
// an interval of negligible mass under the proposal cannot freeze R.  Polling
// draws nothing.
inline void poll_interrupt(unsigned& passes) {
  if ((++passes & 0xFFFFu) == 0) Rcpp::checkUserInterrupt();
}

// ---- Variates, as R's wrappers compute them for these arguments ----------

// Rf_rnorm(0, 1) = 0 + 1 * norm_rand() (the sum keeps the sign of a zero
// exactly as R does).
inline double draw_normal() { return 0.0 + norm_rand(); }

// Rf_runif(lo, hi) for finite lo < hi.
inline double draw_uniform(double lo, double hi) {
  double u;
  do {
    u = unif_rand();
  } while (u <= 0.0 || u >= 1.0);
  return lo + (hi - lo) * u;
}

// Rf_runif(0, 1).
inline double draw_unit_uniform() { return draw_uniform(0.0, 1.0); }

// Rf_rweibull(1, scale) for a positive finite scale: scale * pow(-log(u), 1),
// and pow(x, 1) is x.
inline double draw_exponential(double scale) { return scale * -std::log(unif_rand()); }

// !(u > exp(x)) for x <= 0, deciding by the Taylor bounds where they settle it.
inline bool accept_below_exp(double u, double x) {
  if (x <= 0.0) {
    const double x2 = x * x;
    const double upper = 1.0 + x + 0.5 * x2;
    if (u > upper + 1e-12) return false;
    const double lower = upper + x2 * x * (1.0 / 6.0);
    if (u < lower - 1e-12) return true;
  }
  return !(u > std::exp(x));
}

// ---- The samplers' loops ---------------------------------------------------

// Normal draws until one lies in [a, b].
inline double normal_until(double a, double b) {
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = draw_normal();
    if (!(a > z || z > b)) return z;
  }
}

// Half-normal draws until one lies in [a, b].
inline double halfnormal_until(double a, double b) {
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = std::fabs(draw_normal());
    if (!(a > z || z > b)) return z;
  }
}

// Uniform proposals on [a, b] (finite, a < b), accepted with probability
// exp((c - z^2)/2), c = a^2 when a > 0, b^2 when b < 0, else 0.
inline double uniform_until(double a, double b) {
  const double c = a > 0.0 ? a * a : (b < 0.0 ? b * b : 0.0);
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = draw_uniform(a, b);
    const double u = draw_unit_uniform();
    if (accept_below_exp(u, (c - z * z) / 2.0)) return z;
  }
}

// Robert's optimal rate for the exponential proposal on [a, b].
inline double exponential_rate(double a) {
  double lambda = (a + std::sqrt(a * a + 4.0)) / 2.0;
  // Beyond a of about 1.3e154, a * a overflows and the rate would come out
  // infinite, so that no proposal is ever accepted.  The rate a + 1/a + ...
  // is then a itself to double precision.
  if (a > 0.0 && std::isfinite(a) && !std::isfinite(lambda)) lambda = a;
  return lambda;
}

// Translated exponential proposals z = a + Exp(lambda); both variates are
// drawn on every pass, also when z > b.
inline double exponential_until(double a, double b, double lambda) {
  const double scale = 1.0 / lambda;
  if (!(scale > 0.0 && std::isfinite(scale))) {
    // Rates no caller inside the library produces (a far below 0): R's own
    // Weibull generator, with its handling of such scales.
    for (unsigned passes = 0;; poll_interrupt(passes)) {
      const double z = R::rweibull(1.0, scale) + a;
      const double u = draw_unit_uniform();
      const double rho = std::exp(-(z - lambda) * (z - lambda) / 2.0);
      if (!(u > rho || z > b)) return z;
    }
  }
  for (unsigned passes = 0;; poll_interrupt(passes)) {
    const double z = draw_exponential(scale) + a;
    const double u = draw_unit_uniform();
    if (!(z > b) && accept_below_exp(u, -(z - lambda) * (z - lambda) / 2.0)) return z;
  }
}

// ---- The region choice -----------------------------------------------------

// What to draw for one standardised interval (a, b): the sampler, its
// arguments, and whether the draw on the mirrored interval is negated.
struct plan {
  enum kind_t { normal, halfnormal, uniform, exponential, point } kind;
  double a, b;     // the interval the sampler works on (mirrored when negated)
  double lambda;   // exponential rate
  bool negate;
  bool point_at_lower;  // point: the law sits on the lower (else the upper) bound
};

// One-sided rule on [a, +Inf).
inline void upper_tail(plan& p, double a, double b) {
  p.a = a;
  p.b = b;
  if (a < 0.0) {
    p.kind = plan::normal;
  } else if (a < halfnorm_threshold) {
    p.kind = plan::halfnormal;
  } else {
    p.kind = plan::exponential;
    p.lambda = exponential_rate(a);
  }
}

// Both bounds finite, 0 <= a < b.
inline void positive_side(plan& p, double a, double b) {
  p.a = a;
  p.b = b;
  if (a <= halfnorm_threshold) {
    const double t1 = a + sqrt_pi_over_2 * std::exp(a * a / 2.0);
    p.kind = (b <= t1) ? plan::uniform : plan::halfnormal;
    return;
  }
  const double t = std::sqrt(a * a + 4.0);
  const double lambda = (a + t) / 2.0;
  const double t2 = a + std::exp((a * a - a * t) / 4.0 + 0.5) / lambda;
  if (b <= t2) {
    p.kind = plan::uniform;
  } else {
    p.kind = plan::exponential;
    p.lambda = exponential_rate(a);
  }
}

inline plan choose(double a, double b) {
  plan p;
  p.negate = false;
  if (a == b) {
    // Standardising overflowed or lost the width of the interval (a standard
    // deviation far below the distance to the interval): the law sits on the
    // bound nearest to the mean.
    p.kind = plan::point;
    p.point_at_lower = !(a < 0.0);
    return p;
  }
  if (is_infinite(b)) {
    upper_tail(p, a, b);
  } else if (is_infinite(a)) {
    upper_tail(p, -b, R_PosInf);
    p.negate = true;
  } else if (a < 0.0 && b > 0.0) {
    p.a = a;
    p.b = b;
    p.kind = (b <= a + sqrt_2pi) ? plan::uniform : plan::normal;
  } else if (a >= 0.0) {
    positive_side(p, a, b);
  } else {
    positive_side(p, -b, -a);
    p.negate = true;
  }
  return p;
}

inline double draw(const plan& p) {
  double z;
  switch (p.kind) {
    case plan::normal:
      z = normal_until(p.a, p.b);
      break;
    case plan::halfnormal:
      z = halfnormal_until(p.a, p.b);
      break;
    case plan::uniform:
      z = uniform_until(p.a, p.b);
      break;
    default:
      z = exponential_until(p.a, p.b, p.lambda);
      break;
  }
  return p.negate ? -z : z;
}

// The draw for one element: the plan's draw mapped back to the scale of
// the element.  Mapping back can round outside [lo, up] when the mean is far
// from the interval compared with its width; the law is then concentrated at
// that bound to double precision.
inline double draw_element(const plan& p, double mean, double sd, double lo, double up) {
  if (p.kind == plan::point) return p.point_at_lower ? lo : up;
  double x = draw(p) * sd + mean;
  if (x < lo) {
    x = lo;
  } else if (x > up) {
    x = up;
  }
  return x;
}

// The bounds of the elementary samplers: no NaN, a < b.
void check_interval(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) Rcpp::stop(msg_nan_bound);
  if (a >= b) Rcpp::stop(msg_empty);
}

}  // namespace

namespace morvantiquelax {

const char* const msg_lower_not_below_upper = "lower bound must be smaller than upper bound";

double rtnorm_one(double mean, double sd, double lower, double upper) {
  return draw_element(choose((lower - mean) / sd, (upper - mean) / sd), mean, sd, lower, upper);
}

}  // namespace morvantiquelax

double norm_rej(const double a, const double b) {
  check_interval(a, b);
  return normal_until(a, b);
}

double halfnorm_rej(const double a, const double b) {
  check_interval(a, b);
  if (b <= 0.0) Rcpp::stop(msg_halfnorm_negative);
  return halfnormal_until(a, b);
}

double unif_rej(const double a, const double b) {
  check_interval(a, b);
  if (!std::isfinite(a) || !std::isfinite(b)) Rcpp::stop(msg_unif_infinite);
  return uniform_until(a, b);
}

double exp_rej(const double a, const double b) {
  check_interval(a, b);
  if (!std::isfinite(a)) Rcpp::stop(msg_exp_infinite);
  return exponential_until(a, b, exponential_rate(a));
}

arma::vec rtnormcpp(const arma::vec& mean, const double sd, const arma::vec& lower,
                    const arma::vec& upper) {
  const arma::uword n = mean.n_elem;
  const arma::uword m = lower.n_elem;
  const double* mu = mean.memptr();
  const double* lo_mem = lower.memptr();
  const double* up_mem = upper.memptr();

  if (!(sd > 0.0 && std::isfinite(sd))) Rcpp::stop(msg_sd);
  // An infinite mean leaves no finite point of the standardised interval.
  bool mean_has_nan = false;
  for (arma::uword j = 0; j < n; ++j) {
    if (std::isinf(mu[j])) Rcpp::stop(msg_mean_infinite);
    if (std::isnan(mu[j])) mean_has_nan = true;
  }
  if (m != n && m != 1) {
    Rcpp::stop("lower must be a row vector or have the same number of rows as mean");
  }
  if (upper.n_elem != m) Rcpp::stop("lower and upper must have the same number of rows");
  for (arma::uword i = 0; i < m; ++i) {
    if (lo_mem[i] >= up_mem[i]) Rcpp::stop(morvantiquelax::msg_lower_not_below_upper);
  }

  arma::vec result(n);
  double* out = result.memptr();
  const bool per_element = (m == n);

  // The elements in blocks of 2^16, with a poll for a user interrupt between
  // blocks (polling draws nothing).
  constexpr arma::uword block = 65536;

  if (!per_element && m == 1 && lo_mem[0] == R_NegInf && up_mem[0] == R_PosInf &&
      !mean_has_nan) {
    // No bound: the normal sampler on (-Inf, Inf) accepts its first draw, so
    // each element is that draw mapped back (nothing to reject or clamp).
    // (A NaN mean takes the general path below, which draws as it always has.)
    for (arma::uword start = 0; start < n; start += block) {
      if (start > 0) Rcpp::checkUserInterrupt();
      const arma::uword end = std::min(n, start + block);
      for (arma::uword j = start; j < end; ++j) out[j] = draw_normal() * sd + mu[j];
    }
    return result;
  }

  // The choice made for the previous element, reused while its bounds and
  // mean repeat (NaN never compares equal, so it is never reused for NaN).
  double last_lo = 0.0, last_up = 0.0, last_mu = 0.0;
  bool have_plan = false;
  plan p{};
  for (arma::uword j = 0; j < n; ++j) {
    if (j > 0 && j % block == 0) Rcpp::checkUserInterrupt();
    const double lo = per_element ? lo_mem[j] : lo_mem[0];
    const double up = per_element ? up_mem[j] : up_mem[0];
    const double mj = mu[j];
    if (!(have_plan && lo == last_lo && up == last_up && mj == last_mu)) {
      p = choose((lo - mj) / sd, (up - mj) / sd);
      last_lo = lo;
      last_up = up;
      last_mu = mj;
      have_plan = true;
    }
    out[j] = draw_element(p, mj, sd, lo, up);
  }
  return result;
}
