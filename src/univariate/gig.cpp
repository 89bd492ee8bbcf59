// Generalised inverse Gaussian variates.
//
// GIG(lambda, chi, psi) has density proportional to
//   x^(lambda - 1) * exp(-(chi / x + psi * x) / 2),  x > 0.
// With omega = sqrt(chi * psi) and alpha = sqrt(chi / psi), X = alpha * Y where
// Y has density proportional to y^(lambda - 1) * exp(-(omega / 2) * (y + 1 / y)),
// and 1 / X is GIG(-lambda, psi, chi).
//
// rgig1 takes the gamma and inverse-gamma limits (chi * psi tiny) where they
// hold to double precision, draws |lambda| < 1, omega < 1 with the rejection
// sampler below where the outside sampler would lose the law, draws extreme
// parameters (omega or |lambda| huge, chi * psi or chi / psi beyond the range
// of doubles) with a rejection sampler on the log scale centred at the mode,
// and hands every other case to the sampler that the GIGrvg package
// publishes as a C-callable.
#include "routines/univariate.h"
#include "r_boundary.h"
#include "result_storage.h"
#include "gamma_engine.h"
#include "r_calls.h"

#include <R_ext/Rdynload.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// 11 * 2^-52: when chi (or psi) and the product chi * psi are both below it,
// the distribution may be that of its gamma (inverse-gamma) limit.
constexpr double small_parameter = 2.4424906541753444e-15;
// Smallest positive normal double; stands in for chi = 0.
constexpr double zero_chi = 2.2250738585072014e-308;
// Below this |lambda| (with omega < 1) the own sampler replaces GIGrvg's: the
// middle piece of that method's dominating function, (2/omega)^lambda -
// x0^lambda, loses relative accuracy eps / |lambda|, is lost entirely below
// about 1e-16 (draws from the wrong law) and gives a NaN area for subnormal
// lambda (a rejection loop without end that ignores interrupts).
constexpr double tiny_lambda = 1e-8;
constexpr double exp_minus_one = 0.36787944117144233;
// A limit is taken only where its total variation distance from the GIG law
// is at most this (four units in the last place of 1).
constexpr double limit_tolerance = 0x1p-50;
// GIGrvg's sampler evaluates log densities whose terms grow like omega and
// lambda * log(x): their rounding errors, about eps * (omega + |lambda| log x),
// distort the law visibly from omega of about 1e14 on (a few hundred distinct
// values at 1e20).  Beyond these bounds the log-scale sampler centred at the
// mode draws instead.
constexpr double gigrvg_max_omega = 1e7;
constexpr double gigrvg_max_lambda = 1e5;

using do_rgig_fn = SEXP (*)(int, double, double, double);

// GIGrvg's sampler, looked up once.  The lookup runs under unwindProtect so
// that an R error there unwinds this call cleanly instead of jumping over it.
do_rgig_fn gigrvg_do_rgig() {
  static do_rgig_fn fn = nullptr;
  if (fn == nullptr) {
    DL_FUNC found = nullptr;
    Rcpp::unwindProtect([&found]() -> SEXP {
      found = R_GetCCallable("GIGrvg", "do_rgig");
      return R_NilValue;
    });
    fn = reinterpret_cast<do_rgig_fn>(reinterpret_cast<void (*)(void)>(found));
  }
  return fn;
}

struct gigrvg_call {
  do_rgig_fn fn;
  int n;
  double lambda, chi, psi;
};

SEXP call_gigrvg(void* data) {
  const gigrvg_call& call = *static_cast<const gigrvg_call*>(data);
  return call.fn(call.n, call.lambda, call.chi, call.psi);
}

// The continuation token of GIGrvg's calls (which run inside the protection
// of a call through the R interface), kept: a fresh one per draw cost a third
// of a single draw's time.
SEXP gigrvg_token = nullptr;

// n GIG(lambda, chi, psi) draws from GIGrvg into out.  Its set-up draws
// nothing, so n draws in one call are the draws of n calls of one.  The
// vector it returns is read before anything else can allocate.
void draw_gigrvg(double lambda, double chi, double psi, int n, double* out) {
  gigrvg_call call{gigrvg_do_rgig(), n, lambda, chi, psi};
  SEXP draws = morvantiquelax::unwind_protected(&call_gigrvg, &call, gigrvg_token);
  if (TYPEOF(draws) != REALSXP || XLENGTH(draws) != n) {
    Rcpp::stop("Expecting a single value: [extent=%i].", static_cast<int>(XLENGTH(draws)));
  }
  std::copy(REAL(draws), REAL(draws) + n, out);
}

[[noreturn]] void invalid_input() { Rcpp::stop("do_rgig1 invalid input."); }

// How often the rejection loops look for a user interrupt.
constexpr unsigned interrupt_poll_period = 1000;

// ---- the three-piece sampler for 0 <= lambda < 1, omega <= 1 ------------------------

// Below this lambda the middle piece's area (2/omega)^lambda - x0^lambda and
// the inversion (x0^lambda + lambda V / k1)^(1/lambda) lose about
// eps / lambda of their relative accuracy; there the log-scale set-up is used.
constexpr double small_lambda = 1e-6;

// The dominating function of Hoermann and Leydold (2014): constant k0 (the
// density's maximum) up to the splitting point x0, k1 x^(lambda - 1) up to
// 2 / omega, k2 exp(-omega x / 2) beyond.  Any splitting point gives a hat;
// x0 = omega / (1 - lambda) is the method's.  As lambda -> 1 it runs off to
// infinity and the constant piece's area k0 x0 with it (the expected number
// of proposals grows like 1 / (1 - lambda): 1e16 at lambda = 1 - 1e-16).
// Where x0 would exceed 16 / omega the split is taken at 2 / omega instead,
// which keeps the area within a small multiple of the density's.
struct direct_hat {
  double lambda, omega, x0, k0, A0, k1, A1, k2, A2, Atot;

  direct_hat(double lambda_, double omega_) : lambda(lambda_), omega(omega_) {
    const double xm = omega / (std::sqrt((1.0 - lambda) * (1.0 - lambda) + omega * omega) + (1.0 - lambda));
    x0 = omega / (1.0 - lambda);
    if (1.0 - lambda < omega * omega / 16.0) x0 = 2.0 / omega;
    k0 = std::exp((lambda - 1.0) * std::log(xm) - (omega / 2.0) * (xm + 1.0 / xm));
    A0 = k0 * x0;
    if (x0 >= 2.0 / omega) {  // the middle piece is empty
      k1 = 0.0;
      A1 = 0.0;
      k2 = std::pow(x0, lambda - 1.0);
      A2 = std::exp(-omega * x0 / 2.0) * 2.0 * k2 / omega;
    } else {
      k1 = std::exp(-omega);
      if (lambda == 0.0) {
        A1 = k1 * std::log(2.0 / (omega * omega));
      } else {
        A1 = k1 / lambda * (std::pow(2.0 / omega, lambda) - std::pow(x0, lambda));
      }
      k2 = std::pow(2.0 / omega, lambda - 1.0);
      A2 = exp_minus_one * 2.0 * k2 / omega;
    }
    Atot = A0 + A1 + A2;
  }

  // One accepted X; two uniforms per proposal, V's first.
  double draw() const {
    double X;
    for (unsigned pass = 1;; ++pass) {
      if (pass % interrupt_poll_period == 0) morvantiquelax::check_interrupt();
      double V = R::runif(0.0, 1.0) * Atot;
      double hx;
      if (V <= A0) {
        X = x0 * V / A0;
        hx = k0;
      } else {
        V -= A0;
        if (V <= A1) {
          if (lambda == 0.0) {
            X = omega * std::exp(std::exp(omega) * V);
            hx = k1 / X;
          } else {
            X = std::pow(std::pow(x0, lambda) + lambda / k1 * V, 1.0 / lambda);
            hx = k1 * std::pow(X, lambda - 1.0);
          }
        } else {
          V -= A1;
          const double a = std::max(x0, 2.0 / omega);
          X = -(2.0 / omega) * std::log(std::exp(-(omega / 2.0) * a) - omega / (2.0 * k2) * V);
          hx = k2 * std::exp(-(omega / 2.0) * X);
        }
      }
      const double U = R::runif(0.0, 1.0) * hx;
      if (std::log(U) <= (lambda - 1.0) * std::log(X) - (omega / 2.0) * (X + 1.0 / X)) return X;
    }
  }
};

// log(expm1(lambda L) / lambda) for lambda >= 0, L > 0: the log of the
// integral of x^(lambda - 1) over [x0, x0 e^L] divided by x0^lambda.  Tends
// to log(L), the lambda = 0 value, as lambda L -> 0.
double log_power_area(double lambda, double L) {
  const double y = lambda * L;
  if (y < 1e-8) return std::log(L) + 0.5 * y;  // log(expm1(y) / y) = y/2 + O(y^2)
  if (y <= 1.0) return std::log(std::expm1(y)) - std::log(lambda);
  return y + std::log1p(-std::exp(-y)) - std::log(lambda);
}

// log(X / x0) for the point X of [x0, x0 e^L] below which a fraction t of the
// area of x^(lambda - 1) lies: log(1 + t expm1(lambda L)) / lambda, with the
// lambda = 0 limit t L.
double log_power_quantile(double lambda, double L, double t) {
  const double y = lambda * L;
  if (y < 1e-8) return t * L * (1.0 + 0.5 * (1.0 - t) * y);
  if (y <= 1.0) return std::log1p(t * std::expm1(y)) / lambda;
  return (y + std::log(t + (1.0 - t) * std::exp(-y))) / lambda;
}

// The same three-piece hat with every height, area and point held on the
// log scale and the areas scaled by their largest one.  Used where the
// direct set-up overflows (omega^2 below 2 / DBL_MAX: 2 / omega, 1 / xm and
// the heights are out of range) or cancels (0 < lambda < small_lambda).
// There omega^2 / 16 is far below 1 - lambda, so the split is the method's.
// Draws the same two uniforms per proposal, V's first.
struct log_hat {
  double lambda, log_omega, log_x0, log_k0, log_a, L, log_k1, log_k2, omega_a_half;
  double A0, A1, A2, Atot;

  log_hat(double lambda_, double omega) : lambda(lambda_), log_omega(std::log(omega)) {
    const double c = 1.0 - lambda;
    const double s = std::sqrt(c * c + omega * omega);
    const double log_xm = log_omega - std::log(s + c);
    log_x0 = log_omega - std::log(c);
    const double log_two_over_omega = M_LN2 - log_omega;
    log_k0 = (lambda - 1.0) * log_xm - std::exp(2.0 * log_omega - M_LN2 - std::log(s + c)) -
             0.5 * (s + c);  // omega xm / 2 + omega / (2 xm)
    const double log_A0 = log_k0 + log_x0;
    const bool empty_middle = log_x0 >= log_two_over_omega;
    log_a = empty_middle ? log_x0 : log_two_over_omega;  // start of the last piece
    L = log_a - log_x0;                                  // log-length of the middle piece
    log_k1 = -omega;
    const double log_A1 =
        empty_middle ? -HUGE_VAL : log_k1 + lambda * log_x0 + log_power_area(lambda, L);
    log_k2 = (lambda - 1.0) * log_a;
    omega_a_half = std::exp(log_omega + log_a - M_LN2);
    const double log_A2 = -omega_a_half + M_LN2 + log_k2 - log_omega;

    const double top = std::max(log_A0, std::max(log_A1, log_A2));
    A0 = std::exp(log_A0 - top);
    A1 = std::exp(log_A1 - top);
    A2 = std::exp(log_A2 - top);
    Atot = A0 + A1 + A2;
  }

  // log(X) of one accepted X.
  double draw() const {
    // log f(x) with f(x) = x^(lambda - 1) exp(-(omega / 2)(x + 1 / x)).
    const auto log_density = [&](double log_x) {
      return (lambda - 1.0) * log_x - std::exp(log_omega - M_LN2 + log_x) -
             std::exp(log_omega - M_LN2 - log_x);
    };
    for (unsigned pass = 1;; ++pass) {
      if (pass % interrupt_poll_period == 0) morvantiquelax::check_interrupt();
      double V = R::runif(0.0, 1.0) * Atot;
      double log_X, log_h;
      if (V <= A0) {
        log_X = log_x0 + std::log(V / A0);
        log_h = log_k0;
      } else {
        V -= A0;
        if (V <= A1) {
          log_X = log_x0 + log_power_quantile(lambda, L, std::min(V / A1, 1.0));
          log_h = log_k1 + (lambda - 1.0) * log_X;
        } else {
          V -= A1;
          const double t = std::min(V / A2, 1.0);
          // X = a - (2 / omega) log(1 - t), written as a (1 + (2 / (omega a)) (-log1p(-t))).
          log_X = log_a + std::log1p(-std::log1p(-t) / omega_a_half);
          log_h = log_k2 - std::exp(log_omega - M_LN2 + log_X);
        }
      }
      const double log_U = std::log(R::runif(0.0, 1.0)) + log_h;
      if (std::isfinite(log_X) && log_U <= log_density(log_X)) return log_X;
    }
  }
};

// Whether the three-piece sampler runs on the log scale.
bool needs_log_scale(double lambda, double omega) {
  return !std::isfinite(2.0 / (omega * omega)) || (lambda > 0.0 && lambda < small_lambda);
}

// alpha * X, or alpha / X when lambda0 < 0, for X = exp(log_X).
double scale_log_draw(double log_X, double lambda0, double alpha) {
  const double log_result = (lambda0 < 0.0) ? -log_X : log_X;
  if (alpha > 0.0 && std::isfinite(alpha)) return std::exp(std::log(alpha) + log_result);
  return alpha * std::exp(log_result);
}

// ---- the log-scale sampler centred at the mode ----------------------------------------

// sinh(s) - s without cancellation for small s.
double sinh_minus_identity(double s) {
  if (std::fabs(s) < 0.5) {
    const double s2 = s * s;
    return s * s2 / 6.0 *
           (1.0 + s2 / 20.0 * (1.0 + s2 / 42.0 * (1.0 + s2 / 72.0 * (1.0 + s2 / 110.0 * (1.0 + s2 / 156.0)))));
  }
  return std::sinh(s) - s;
}

// U = log(Y) for Y ~ GIG(lambda, omega, omega), lambda >= 0, omega > 0, has the
// log-concave density proportional to exp(lambda u - omega cosh u), with its
// mode at t = asinh(lambda / omega).  The sampler draws S = U - t from the
// hat that is constant (at the mode's height) between the tangents at two
// points a < 0 < b where the log density has fallen by about 1, and follows
// those tangents beyond: its area exceeds the density's by at most a factor
// e when the points are exact, for every lambda and omega.  Everything is
// relative to the mode, so neither the scale of Y nor the width of the law
// (1e-154 for omega = 1e308) limits the precision.
struct mode_hat {
  double lambda, omega, q, t, log_half_omega;
  double a, b, slope_a, slope_b, a_edge, b_edge, L, M, R, Atot;

  // g(s) = log density at t + s minus that at t.  Near the mode, with
  // lambda = omega sinh t and q = omega cosh t,
  //   g(s) = -lambda (sinh s - s) - 2 q sinh(s / 2)^2,
  // a sum of two terms of one sign; farther out the direct form.
  double g(double s) const {
    if (std::fabs(s) < 1.0) {
      const double h = std::sinh(0.5 * s);
      return -lambda * sinh_minus_identity(s) - 2.0 * ((q * h) * h);  // q up to 1.8e308
    }
    const double u = t + s;
    const double cosh_term = std::exp(log_half_omega + u) + std::exp(log_half_omega - u);
    return lambda * s - (cosh_term - q);
  }
  double slope(double s) const { return -lambda * (std::cosh(s) - 1.0) - q * std::sinh(s); }

  // The point on the side of `side` (+1 or -1) where g = -1, to a few digits:
  // Newton's method, kept inside a bracket where it would leave it.
  double drop_point(double side) const {
    double inside = 0.0, outside = side * HUGE_VAL;
    // Start where a normal law of the same curvature (g''(0) = -q) falls by
    // 1; a broad law (q < 1) falls by 1 within about log(2 / q) + 1.
    double s = std::sqrt(2.0 / q);
    if (q < 1.0) s = std::min(s, std::log(2.0 / q) + 1.5);
    s *= side;
    for (int k = 0; k < 200; ++k) {
      const double gs = g(s);
      if (gs > -1.0) inside = s; else outside = s;
      double next = s - (gs + 1.0) / slope(s);
      const bool in_bracket = (next - inside) * side > 0.0 && (outside - next) * side > 0.0;
      if (!std::isfinite(next) || !in_bracket) {
        next = std::isfinite(outside) ? 0.5 * (inside + outside) : 2.0 * (s == 0.0 ? side : s);
      }
      if (std::fabs(next - s) <= 1e-4 * std::fabs(s)) return next;
      s = next;
    }
    return s;
  }

  mode_hat(double lambda_, double omega_) : lambda(lambda_), omega(omega_) {
    q = std::hypot(lambda, omega);
    const double ratio = lambda / omega;
    t = std::isfinite(ratio) ? std::asinh(ratio) : M_LN2 + std::log(lambda) - std::log(omega);
    log_half_omega = std::log(omega) - M_LN2;
    a = drop_point(-1.0);
    b = drop_point(1.0);
    slope_a = slope(a);
    slope_b = slope(b);
    a_edge = a - g(a) / slope_a;  // where the tangents reach the mode's height
    b_edge = b - g(b) / slope_b;
    L = 1.0 / slope_a;
    M = b_edge - a_edge;
    R = -1.0 / slope_b;
    Atot = L + M + R;
  }

  // S of one accepted draw; two uniforms per proposal, V's first.
  double draw() const {
    for (unsigned pass = 1;; ++pass) {
      if (pass % interrupt_poll_period == 0) morvantiquelax::check_interrupt();
      double V = R::runif(0.0, 1.0) * Atot;
      double s, log_h;
      if (V <= L) {
        const double E = -std::log(V / L);
        s = a_edge - E / slope_a;
        log_h = -E;
      } else if ((V -= L) <= M) {
        s = a_edge + V;
        log_h = 0.0;
      } else {
        V -= M;
        const double E = -std::log1p(-std::min(V / R, 1.0));
        s = b_edge - E / slope_b;
        log_h = -E;
      }
      if (std::log(R::runif(0.0, 1.0)) <= g(s) - log_h) return s;
    }
  }
};

// ---- rgig1 -----------------------------------------------------------------------------

// Upper bound on the total variation distance between GIG(lambda, chi, psi),
// lambda > 0, and its gamma limit (shape lambda, scale 2 / psi), on the log
// scale, given log(c) for c = omega^2 / 4 < 1 (c itself underflows for
// omega below 1e-154).  The GIG law is the gamma law reweighted by
// exp(-c / Y) for Y = psi X / 2 ~ Gamma(lambda, 1), so the distance is at most
// delta = E[1 - exp(-c / Y)].  With 1 - exp(-c / y) <= min(1, c / y):
//   Gamma(lambda) delta <= c^lambda / lambda + c int_c^1 y^(lambda - 2) dy
//                          + c int_1^inf y^(lambda - 2) e^-y dy,
// the middle integral being L phi((1 - lambda) L) with L = log(1 / c) and
// phi(z) = expm1(z) / z, the last at most e^-1 for lambda <= 2 and
// Gamma(lambda - 1) beyond.  For 0 < lambda < 1 this is about
// c^lambda / (Gamma(1 + lambda) (1 - lambda)): the limit holds to double
// precision once 2 lambda log(2 / omega) exceeds about 35; for lambda > 1
// about c / (lambda - 1).  The inverse-gamma limit is the mirror image.
double log_limit_distance(double lambda, double log_c) {
  const double Lc = -log_c;
  const double z = (1.0 - lambda) * Lc;
  double log_phi;
  if (std::fabs(z) < 1e-8) {
    log_phi = 0.5 * z;
  } else if (z > 30.0) {
    log_phi = z + std::log1p(-std::exp(-z)) - std::log(z);
  } else {
    log_phi = std::log(std::expm1(z) / z);
  }
  const double log_gamma = std::lgamma(lambda);
  const double t1 = lambda * log_c - std::log(lambda) - log_gamma;
  const double t2 = log_c + std::log(Lc) + log_phi - log_gamma;
  const double t3 = lambda <= 2.0 ? log_c - 1.0 - log_gamma : log_c - std::log(lambda - 1.0);
  const double top = std::max(t1, std::max(t2, t3));
  return top + std::log(std::exp(t1 - top) + std::exp(t2 - top) + std::exp(t3 - top));
}

// A draw rounded into the positive doubles: the law of some valid parameters
// reaches beyond them (gamma variates of shape 0.01 fall below 5e-324 with
// probability 6e-4); such draws are the nearest positive finite double.
double into_range(double x) {
  if (x > DBL_MAX) return DBL_MAX;
  if (!(x > 0.0)) return std::numeric_limits<double>::denorm_min();
  return x;
}

// One draw of a gamma limit, gamma(shape, scale 2 / p) or its reciprocal,
// from one uniform.  Where the scale or the variate leaves the range of
// doubles the same variate is formed on the log scale.
double limit_draw(double shape, double p, bool reciprocal) {
  const double u = R::runif(0.0, 1.0);
  const double scale = 2.0 / p;
  if (std::isfinite(scale)) {
    const double g = morvantiquelax::gamma_from_uniform(shape, scale, u);
    const double x = reciprocal ? 1.0 / g : g;
    if (std::isfinite(x) && x > 0.0) return x;
  }
  const double log_g = morvantiquelax::log_gamma_from_uniform(shape, M_LN2 - std::log(p), u);
  return into_range(std::exp(reciprocal ? -log_g : log_g));
}

// count draws of a gamma limit, as count calls of limit_draw: each takes one
// uniform, so the uniforms of 32 draws are taken first and their generators
// seeded side by side.
void limit_fill(double shape, double p, bool reciprocal, double* out, arma::uword count) {
  namespace ge = morvantiquelax::gamma_engine;
  constexpr int lanes = 32;
  const double scale = 2.0 / p;
  const ge::gamma_shape unit_shape(shape);
  for (arma::uword i = 0; i < count;) {
    if (i > 0) morvantiquelax::check_interrupt();
    const arma::uword stop = std::min<arma::uword>(count, i + 64 * lanes);
    while (i < stop) {
      const int n = static_cast<int>(std::min<arma::uword>(stop - i, lanes));
      ge::seed_block<lanes> block;
      double u[lanes];
      for (int l = 0; l < lanes; ++l) {
        u[l] = l < n ? R::runif(0.0, 1.0) : 0.0;
        block.seeds[l] = ge::seed_from_uniform(u[l]);
      }
      block.run();
      double unit[lanes];
      ge::unit_gamma_block(block, n, unit_shape, unit);
      for (int l = 0; l < n; ++l) {
        const double g = unit[l] * scale;  // the variate of gamma_draw(shape, scale)
        double x = reciprocal ? 1.0 / g : g;
        if (!(std::isfinite(scale) && std::isfinite(x) && x > 0.0)) {
          const double log_g = morvantiquelax::log_gamma_from_uniform(shape, M_LN2 - std::log(p), u[l]);
          x = into_range(std::exp(reciprocal ? -log_g : log_g));
        }
        out[i + l] = x;
      }
      i += n;
    }
  }
}

// How a parameter triple is drawn.
enum class gig_method { gamma_limit, inverse_gamma_limit, own, own_log, mode, gigrvg };

// Everything rgig1 decides before its first draw, for one parameter triple.
struct gig_plan {
  gig_method method;
  double lambda, chi, psi;  // chi = 0 replaced
  double omega, alpha;
  double log_mode = 0.0;     // log of alpha e^t (lambda >= 0) or alpha e^-t; set where
                             // the parameters are not ordinary and for the mode sampler

  explicit gig_plan(double lambda_, double chi_, double psi_);
  double compute_log_mode() const;
};

// log((|lambda| + sqrt(lambda^2 + omega^2)) / omega) = t, without overflow.
double log_mode_factor(double abs_lambda, double omega) {
  const double ratio = abs_lambda / omega;
  if (std::isfinite(ratio)) return std::asinh(ratio);
  return M_LN2 + std::log(abs_lambda) - std::log(omega);
}

gig_plan::gig_plan(double lambda_, double chi_, double psi_) : lambda(lambda_), chi(chi_), psi(psi_) {
  const bool chi_zero = chi == 0.0;
  if (chi_zero) chi = zero_chi;
  if (!std::isfinite(lambda) || !std::isfinite(chi) || !std::isfinite(psi) || chi < 0.0 || psi < 0.0) {
    invalid_input();
  }
  if (psi == 0.0 && lambda >= 0.0) invalid_input();

  const double abs_lambda = std::fabs(lambda);
  // omega and alpha without overflow or underflow of chi * psi and chi / psi;
  // where those are normal doubles, the values of the direct forms.
  const double product = chi * psi, quotient = chi / psi;
  omega = (std::isfinite(product) && product >= DBL_MIN) ? std::sqrt(product)
                                                          : std::sqrt(chi) * std::sqrt(psi);
  alpha = (std::isfinite(quotient) && quotient >= DBL_MIN) ? std::sqrt(quotient)
                                                           : std::sqrt(chi) / std::sqrt(psi);

  // The samplers work with hypot(lambda, omega), the curvature of the log
  // density of log(X) at its mode, and draw on the scale of the mode of log(X),
  // which must be a positive double.  With chi and psi within 1e-100 to 1e100
  // and |lambda| <= 1e100 both hold (the mode lies between 5e-301 and 2e300),
  // and the checks below are skipped.
  const bool ordinary = chi >= 1e-100 && chi <= 1e100 && psi >= 1e-100 && psi <= 1e100 &&
                        abs_lambda <= 1e100;
  if (!ordinary) {
    if (!std::isfinite(std::hypot(abs_lambda, omega))) {
      Rcpp::stop("lambda is too large for chi and psi: hypot(lambda, sqrt(chi psi)) exceeds the "
                 "largest double");
    }
    log_mode = compute_log_mode();
    if (log_mode > std::log(DBL_MAX)) {
      Rcpp::stop("psi is too small for lambda and chi: the GIG draws would exceed the largest double");
    }
    if (log_mode < std::log(std::numeric_limits<double>::denorm_min())) {
      Rcpp::stop("chi is too small for lambda and psi: the GIG draws would fall below the smallest "
                 "positive double");
    }
  }

  if (psi == 0.0) {
    method = gig_method::inverse_gamma_limit;
    return;
  }
  if (chi_zero && lambda > 0.0) {  // the gamma law itself
    method = gig_method::gamma_limit;
    return;
  }
  // Small omega: the limit where it holds to double precision.  Where it
  // does not, the GIG law is drawn: with |lambda| < 1 by the own sampler
  // (GIGrvg's takes the limit itself for omega below 8 eps), otherwise by
  // GIGrvg's, exact there.
  bool own_small = false;
  if ((chi < small_parameter || psi < small_parameter) && product < small_parameter && lambda != 0.0) {
    if (log_limit_distance(abs_lambda, 2.0 * (std::log(omega) - M_LN2)) <= std::log(limit_tolerance)) {
      method = lambda > 0.0 ? gig_method::gamma_limit : gig_method::inverse_gamma_limit;
      return;
    }
    own_small = abs_lambda < 1.0;
  }
  if (omega < 1.0 && (lambda == 0.0 || abs_lambda < tiny_lambda || own_small)) {
    method = needs_log_scale(abs_lambda, omega) ? gig_method::own_log : gig_method::own;
    return;
  }
  const bool gigrvg_safe = std::isfinite(product) && product >= DBL_MIN && std::isfinite(quotient) &&
                           quotient >= DBL_MIN && omega <= gigrvg_max_omega &&
                           abs_lambda <= gigrvg_max_lambda;
  method = gigrvg_safe ? gig_method::gigrvg : gig_method::mode;
  if (method == gig_method::mode && ordinary) log_mode = compute_log_mode();
}

double gig_plan::compute_log_mode() const {
  const double abs_lambda = std::fabs(lambda);
  if (psi == 0.0) return std::log(chi) - M_LN2 - std::log(abs_lambda);  // inverse gamma: chi / (2 |lambda|)
  const double tm = log_mode_factor(abs_lambda, omega);
  const double log_alpha = 0.5 * (std::log(chi) - std::log(psi));
  return lambda >= 0.0 ? log_alpha + tm : log_alpha - tm;
}

// alpha * X, or alpha / X when lambda0 < 0, for a draw X of the own samplers;
// on the log scale where the product leaves the range of doubles.
double scale_draw(double X, double lambda0, double alpha) {
  const double x = (lambda0 < 0.0) ? alpha / X : alpha * X;
  if (std::isfinite(x) && x > 0.0) return x;
  return into_range(scale_log_draw(std::log(X), lambda0, alpha));
}

// The draws of GIGrvg between two looks for a user interrupt.
constexpr int gigrvg_chunk = 10000;

// count draws of one plan into out, in order, the set-up made once.
void draw_plan(const gig_plan& p, double* out, arma::uword count) {
  const double abs_lambda = std::fabs(p.lambda);
  const auto poll = [](arma::uword i) {
    if (i % interrupt_poll_period == interrupt_poll_period - 1) morvantiquelax::check_interrupt();
  };
  switch (p.method) {
    case gig_method::gamma_limit:
    case gig_method::inverse_gamma_limit: {
      const bool reciprocal = p.method == gig_method::inverse_gamma_limit;
      const double q = reciprocal ? p.chi : p.psi;
      if (count == 1) {
        out[0] = limit_draw(abs_lambda, q, reciprocal);
      } else {
        limit_fill(abs_lambda, q, reciprocal, out, count);
      }
      return;
    }
    case gig_method::own: {
      const direct_hat hat(abs_lambda, p.omega);
      for (arma::uword i = 0; i < count; ++i) {
        poll(i);
        out[i] = scale_draw(hat.draw(), p.lambda, p.alpha);
      }
      return;
    }
    case gig_method::own_log: {
      const log_hat hat(abs_lambda, p.omega);
      for (arma::uword i = 0; i < count; ++i) {
        poll(i);
        out[i] = into_range(scale_log_draw(hat.draw(), p.lambda, p.alpha));
      }
      return;
    }
    case gig_method::mode: {
      const mode_hat hat(abs_lambda, p.omega);
      // The mode of X: (|lambda| + q) / psi for lambda >= 0, chi / (|lambda| + q)
      // otherwise; from its logarithm where those leave the normal doubles.
      const double top = abs_lambda + hat.q;
      double mode = p.lambda >= 0.0 ? top / p.psi : p.chi / top;
      if (!(std::isfinite(mode) && mode >= DBL_MIN)) mode = std::exp(p.log_mode);
      const double sign = p.lambda >= 0.0 ? 1.0 : -1.0;
      for (arma::uword i = 0; i < count; ++i) {
        poll(i);
        const double s = hat.draw();
        double x = mode * std::exp(sign * s);
        if (!(std::isfinite(x) && x > 0.0)) x = std::exp(p.log_mode + sign * s);
        out[i] = into_range(x);
      }
      return;
    }
    case gig_method::gigrvg:
      for (arma::uword done = 0; done < count;) {
        if (done > 0) morvantiquelax::check_interrupt();
        const int chunk = static_cast<int>(std::min<arma::uword>(count - done, gigrvg_chunk));
        draw_gigrvg(p.lambda, p.chi, p.psi, chunk, out + done);
        done += chunk;
      }
      return;
  }
}

}  // namespace

// Rejection sampler of Hoermann and Leydold (2014) for 0 <= lambda < 1,
// 0 < omega <= 1.  Returns alpha * Y, or alpha / Y when lambda0 < 0.
double univar_rgig_newapproach1(double lambda, double lambda0, double omega, double alpha) {
  if (lambda >= 1.0 || omega > 1.0) Rcpp::stop("invalid parameters");
  // Outside 0 <= lambda, 0 < omega (or with NaN) the pieces are not a
  // dominating function and the loop need never end: refuse those as well.
  if (!(lambda >= 0.0 && omega > 0.0)) Rcpp::stop("invalid parameters");
  // Tiny omega (where 2 / omega^2 overflows) or tiny positive lambda: the
  // same sampler on the log scale.  Elsewhere the direct form.
  if (needs_log_scale(lambda, omega)) {
    return scale_log_draw(log_hat(lambda, omega).draw(), lambda0, alpha);
  }
  const double X = direct_hat(lambda, omega).draw();
  return (lambda0 < 0.0) ? alpha / X : alpha * X;
}

double rgig1(double lambda, double chi, double psi) {
  const gig_plan plan(lambda, chi, psi);
  double x;
  draw_plan(plan, &x, 1);
  return x;
}

arma::vec rgig_n(const int n, const arma::vec& lambda, const arma::vec& chi, const arma::vec& psi) {
  if (n == NA_INTEGER) Rcpp::stop("n must be a non-negative count, not NA");
  if (n < 0) Rcpp::stop("n must be non-negative");
  const arma::uword count = static_cast<arma::uword>(n);
  if (count > 0) {
    if (lambda.n_elem == 0) Rcpp::stop("lambda must have at least one element");
    if (chi.n_elem == 0) Rcpp::stop("chi must have at least one element");
    if (psi.n_elem == 0) Rcpp::stop("psi must have at least one element");
  }
  arma::vec out = morvantiquelax::result_vector(count);
  if (count == 0) return out;
  if (lambda.n_elem == 1 && chi.n_elem == 1 && psi.n_elem == 1) {
    const gig_plan plan(lambda[0], chi[0], psi[0]);
    draw_plan(plan, out.memptr(), count);
    return out;
  }
  // Parameters recycled: every triple is checked before the first draw.
  const auto triple = [&](arma::uword i) {
    return gig_plan(lambda[i % lambda.n_elem], chi[i % chi.n_elem], psi[i % psi.n_elem]);
  };
  for (arma::uword i = 0; i < count; ++i) {
    if (i % (16 * interrupt_poll_period) == 16 * interrupt_poll_period - 1) morvantiquelax::check_interrupt();
    triple(i);
  }
  for (arma::uword i = 0; i < count; ++i) {
    if (i % interrupt_poll_period == interrupt_poll_period - 1) morvantiquelax::check_interrupt();
    draw_plan(triple(i), out.memptr() + i, 1);
  }
  return out;
}
