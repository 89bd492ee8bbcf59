// Generalised inverse Gaussian variates.
//
// GIG(lambda, chi, psi) has density proportional to
//   x^(lambda - 1) * exp(-(chi / x + psi * x) / 2),  x > 0.
// With omega = sqrt(chi * psi) and alpha = sqrt(chi / psi), X = alpha * Y where
// Y has density proportional to y^(lambda - 1) * exp(-(omega / 2) * (y + 1 / y)).
//
// rgig1 handles the gamma and inverse-gamma limits (chi * psi tiny) itself,
// draws lambda = 0, omega < 1 with the rejection sampler below, and hands
// every other case to the sampler that the GIGrvg package publishes as a
// C-callable.
#include "routines/univariate.h"
#include "r_calls.h"

#include <R_ext/Rdynload.h>

#include <algorithm>
#include <cmath>

namespace {

// 11 * 2^-52: when chi (or psi) and the product chi * psi are both below it,
// the distribution is treated as its gamma (inverse-gamma) limit.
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
  double lambda, chi, psi;
};

SEXP call_gigrvg(void* data) {
  const gigrvg_call& call = *static_cast<const gigrvg_call*>(data);
  return call.fn(1, call.lambda, call.chi, call.psi);
}

// The continuation token of GIGrvg's calls (which run inside the protection
// of a call through the R interface), kept: a fresh one per draw cost a third
// of a single draw's time.
SEXP gigrvg_token = nullptr;

// One GIG(lambda, chi, psi) draw from GIGrvg: the one element of the vector
// it returns, read before anything else can allocate.
double draw_gigrvg(double lambda, double chi, double psi) {
  gigrvg_call call{gigrvg_do_rgig(), lambda, chi, psi};
  return REAL(morvantiquelax::protect_r_call(&call_gigrvg, &call, gigrvg_token))[0];
}

[[noreturn]] void invalid_input() { Rcpp::stop("do_rgig1 invalid input."); }

}  // namespace

namespace {

// How often the rejection loop looks for a user interrupt.
constexpr unsigned interrupt_poll_period = 1000;

// Below this lambda the middle piece's area (2/omega)^lambda - x0^lambda and
// the inversion (x0^lambda + lambda V / k1)^(1/lambda) lose about
// eps / lambda of their relative accuracy; there the log-scale set-up is used.
constexpr double small_lambda = 1e-6;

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

// The same three-piece sampler with every height, area and point held on the
// log scale and the areas scaled by their largest one.  Used where the
// direct set-up overflows (omega^2 below 2 / DBL_MAX: 2 / omega, 1 / xm and
// the heights are out of range) or cancels (0 < lambda < small_lambda).
// Draws the same two uniforms per proposal, V's first.
double rgig_log_scale(double lambda, double lambda0, double omega, double alpha) {
  const double log_omega = std::log(omega);
  const double c = 1.0 - lambda;
  const double s = std::sqrt(c * c + omega * omega);
  const double log_xm = log_omega - std::log(s + c);
  const double log_x0 = log_omega - std::log(c);
  const double log_two_over_omega = M_LN2 - log_omega;
  // log f(x) with f(x) = x^(lambda - 1) exp(-(omega / 2)(x + 1 / x)).
  const auto log_density = [&](double log_x) {
    return (lambda - 1.0) * log_x - std::exp(log_omega - M_LN2 + log_x) -
           std::exp(log_omega - M_LN2 - log_x);
  };

  const double log_k0 = (lambda - 1.0) * log_xm - std::exp(2.0 * log_omega - M_LN2 - std::log(s + c)) -
                        0.5 * (s + c);  // omega xm / 2 + omega / (2 xm)
  const double log_A0 = log_k0 + log_x0;
  const bool empty_middle = log_x0 >= log_two_over_omega;
  const double log_a = empty_middle ? log_x0 : log_two_over_omega;  // start of the last piece
  const double L = log_a - log_x0;                                  // log-length of the middle piece
  const double log_k1 = -omega;
  const double log_A1 = empty_middle ? -HUGE_VAL
                                     : log_k1 + lambda * log_x0 + log_power_area(lambda, L);
  const double log_k2 = (lambda - 1.0) * log_a;
  const double omega_a_half = std::exp(log_omega + log_a - M_LN2);
  const double log_A2 = -omega_a_half + M_LN2 + log_k2 - log_omega;

  const double top = std::max(log_A0, std::max(log_A1, log_A2));
  const double A0 = std::exp(log_A0 - top);
  const double A1 = std::exp(log_A1 - top);
  const double A2 = std::exp(log_A2 - top);
  const double Atot = A0 + A1 + A2;

  double log_X;
  for (unsigned pass = 1;; ++pass) {
    if (pass % interrupt_poll_period == 0) Rcpp::checkUserInterrupt();
    double V = R::runif(0.0, 1.0) * Atot;
    double log_h;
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
    if (std::isfinite(log_X) && log_U <= log_density(log_X)) break;
  }
  const double log_result = (lambda0 < 0.0) ? -log_X : log_X;
  if (alpha > 0.0 && std::isfinite(alpha)) return std::exp(std::log(alpha) + log_result);
  return alpha * std::exp(log_result);
}

}  // namespace

// Rejection sampler of Hoermann and Leydold (2014) for 0 <= lambda < 1,
// 0 < omega <= 1: a dominating function that is constant up to the splitting
// point x0, proportional to x^(lambda - 1) up to 2 / omega, and exponential
// beyond.  Returns alpha * Y, or alpha / Y when lambda0 < 0.
double univar_rgig_newapproach1(double lambda, double lambda0, double omega, double alpha) {
  if (lambda >= 1.0 || omega > 1.0) Rcpp::stop("invalid parameters");
  // Outside 0 <= lambda, 0 < omega (or with NaN) the pieces below are not a
  // dominating function and the loop need never end: refuse those as well.
  if (!(lambda >= 0.0 && omega > 0.0)) Rcpp::stop("invalid parameters");

  // Tiny omega (where 2 / omega^2 overflows) or tiny positive lambda: the
  // same sampler on the log scale.  Elsewhere the direct form below is kept.
  if (!std::isfinite(2.0 / (omega * omega)) || (lambda > 0.0 && lambda < small_lambda)) {
    return rgig_log_scale(lambda, lambda0, omega, alpha);
  }

  const double xm = omega / (std::sqrt((1.0 - lambda) * (1.0 - lambda) + omega * omega) + (1.0 - lambda));
  const double x0 = omega / (1.0 - lambda);
  const double k0 = std::exp((lambda - 1.0) * std::log(xm) - (omega / 2.0) * (xm + 1.0 / xm));
  const double A0 = k0 * x0;

  double k1, A1, k2, A2;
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
  const double Atot = A0 + A1 + A2;

  double X;
  for (unsigned pass = 1;; ++pass) {
    if (pass % interrupt_poll_period == 0) Rcpp::checkUserInterrupt();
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
    if (std::log(U) <= (lambda - 1.0) * std::log(X) - (omega / 2.0) * (X + 1.0 / X)) break;
  }
  return (lambda0 < 0.0) ? alpha / X : alpha * X;
}

double rgig1(double lambda, double chi, double psi) {
  if (chi == 0.0) chi = zero_chi;
  if (!std::isfinite(lambda) || !std::isfinite(chi) || !std::isfinite(psi) || chi < 0.0 || psi < 0.0) {
    invalid_input();
  }

  if (psi == 0.0) {  // inverse-gamma limit
    if (lambda >= 0.0) invalid_input();
    return 1.0 / morvantiquelax::gamma_draw(-lambda, 2.0 / chi);
  }
  // The limits hold as omega^2 = chi * psi tends to 0; one tiny parameter
  // alone says nothing (chi = 1e-20, psi = 1e20 is omega = 1).
  if ((chi < small_parameter || psi < small_parameter) && chi * psi < small_parameter &&
      lambda != 0.0) {
    if (lambda > 0.0) return morvantiquelax::gamma_draw(lambda, 2.0 / psi);  // gamma limit
    return 1.0 / morvantiquelax::gamma_draw(-lambda, 2.0 / chi);            // inverse-gamma limit
  }

  const double omega = std::sqrt(chi * psi);
  if (lambda == 0.0 && omega > 0.0 && omega < 1.0) {
    return univar_rgig_newapproach1(0.0, 0.0, omega, std::sqrt(chi / psi));
  }
  // 0 < |lambda| tiny: X = alpha * Y, or alpha / Y with Y of shape |lambda|
  // when lambda < 0 (1 / X is GIG(-lambda, psi, chi)).
  if (std::fabs(lambda) < tiny_lambda && omega > 0.0 && omega < 1.0) {
    return univar_rgig_newapproach1(std::fabs(lambda), lambda, omega, std::sqrt(chi / psi));
  }
  return draw_gigrvg(lambda, chi, psi);
}
