// Inside the library: the truncated normal samplers' loops and region choice,
// and one draw without the argument checks and vector arguments of rtnormcpp,
// for callers that draw element by element (the Gibbs sweep).  Defined here,
// inline, so that such callers compile the draw into their own loops.  The
// draw, and its use of R's stream, is the one rtnormcpp makes for an element
// with this mean, sd and interval.
#ifndef MORVANTIQUELAX_TRUNCATED_NORMAL_INTERNAL_H
#define MORVANTIQUELAX_TRUNCATED_NORMAL_INTERNAL_H

#include <Morvantiquelax/armadillo.h>

#include "r_boundary.h"

#include <cmath>

namespace morvantiquelax {

// rtnormcpp's message for an interval that is empty or a single point.
extern const char* const msg_lower_not_below_upper;

// rtnormcpp(mean, sd, lower, upper) for the n means at `mean`, with the same
// checks and draws, written to out[0 .. n) instead of a new vector.
void rtnormcpp_into(const double* mean, arma::uword n, double sd, const arma::vec& lower,
                    const arma::vec& upper, double* out);

// The draw of one element and its region choice are always inlined where
// the compiler allows it: their callers are the inner loops of samplers,
// and a call would cost as much as the choice itself.
#if defined(__GNUC__)
#define MORVANTIQUELAX_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define MORVANTIQUELAX_ALWAYS_INLINE inline
#endif

namespace truncated_normal_detail {

constexpr double halfnorm_threshold = 0.25696;
constexpr double sqrt_2pi = 2.5066282746310002;
constexpr double sqrt_pi_over_2 = 1.2533141373155001;
constexpr double largest_double = 1.7976931348623157e308;

inline bool is_infinite(double x) { return std::fabs(x) > largest_double; }

// The rejection loops poll for a user interrupt once in 2^16 passes, so that
// an interval of negligible mass under the proposal cannot freeze R.  Polling
// draws nothing.
inline void poll_interrupt(unsigned& passes) {
  if ((++passes & 0xFFFFu) == 0) check_interrupt();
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

MORVANTIQUELAX_ALWAYS_INLINE plan choose(double a, double b) {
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

// A standardised draw z mapped back to the scale of the element.  Mapping
// back can round outside [lo, up] when the mean is far from the interval
// compared with its width; the law is then concentrated at that bound to
// double precision.  Needs lo < up; written as two selections (a maximum
// and a minimum, NaN passing through) so that no branch depends on the draw.
inline double to_element(double z, double mean, double sd, double lo, double up) {
  double x = z * sd + mean;
  x = lo > x ? lo : x;
  return x > up ? up : x;
}

// The draw for one element: the plan's draw mapped back.
inline double draw_element(const plan& p, double mean, double sd, double lo, double up) {
  if (p.kind == plan::point) return p.point_at_lower ? lo : up;
  return to_element(draw(p), mean, sd, lo, up);
}

}  // namespace truncated_normal_detail

// N(mean, sd^2) truncated to [lower, upper]; needs sd > 0 finite, a finite
// mean and lower < upper (not checked).
MORVANTIQUELAX_ALWAYS_INLINE double rtnorm_one(double mean, double sd, double lower, double upper) {
  using namespace truncated_normal_detail;
  return draw_element(choose((lower - mean) / sd, (upper - mean) / sd), mean, sd, lower, upper);
}

}  // namespace morvantiquelax

#endif
