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
#include "morvantiquelax.h"

#include <R_ext/Rdynload.h>

#include <algorithm>
#include <cmath>

namespace {

// 11 * 2^-52: when chi (or psi) and the product chi * psi are both below it,
// the distribution is treated as its gamma (inverse-gamma) limit.
constexpr double small_parameter = 2.4424906541753444e-15;
// Smallest positive normal double; stands in for chi = 0.
constexpr double zero_chi = 2.2250738585072014e-308;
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
    fn = reinterpret_cast<do_rgig_fn>(found);
  }
  return fn;
}

// One GIG(lambda, chi, psi) draw from GIGrvg, converted as a scalar result.
double draw_gigrvg(double lambda, double chi, double psi) {
  const do_rgig_fn fn = gigrvg_do_rgig();
  Rcpp::Shield<SEXP> draw(Rcpp::unwindProtect([&]() -> SEXP { return fn(1, lambda, chi, psi); }));
  return Rcpp::as<double>(draw);
}

[[noreturn]] void invalid_input() { Rcpp::stop("do_rgig1 invalid input."); }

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

  const double xm = omega / (std::sqrt((1.0 - lambda) * (1.0 - lambda) + omega * omega) + (1.0 - lambda));
  const double x0 = omega / (1.0 - lambda);
  const double k0 = std::exp((lambda - 1.0) * std::log(xm) - (omega / 2.0) * (xm + 1.0 / xm));
  const double A0 = k0 * x0;

  // With lambda = 0 the middle piece spans [omega, 2 / omega], of log-length
  // log(2 / omega^2).  Below omega^2 = 2 / DBL_MAX that ratio overflows (A1
  // would be infinite and every draw infinite), so there the piece is worked
  // on the log scale; everywhere else the direct forms are kept.
  const bool wide_log_piece = (lambda == 0.0) && !std::isfinite(2.0 / (omega * omega));

  double k1, A1, k2, A2;
  if (x0 >= 2.0 / omega) {  // the middle piece is empty
    k1 = 0.0;
    A1 = 0.0;
    k2 = std::pow(x0, lambda - 1.0);
    A2 = std::exp(-omega * x0 / 2.0) * 2.0 * k2 / omega;
  } else {
    k1 = std::exp(-omega);
    if (lambda == 0.0) {
      A1 = k1 * (wide_log_piece ? std::log(2.0 / omega) - std::log(omega)
                                : std::log(2.0 / (omega * omega)));
    } else {
      A1 = k1 / lambda * (std::pow(2.0 / omega, lambda) - std::pow(x0, lambda));
    }
    k2 = std::pow(2.0 / omega, lambda - 1.0);
    A2 = exp_minus_one * 2.0 * k2 / omega;
  }
  const double Atot = A0 + A1 + A2;

  double X;
  for (;;) {
    double V = R::runif(0.0, 1.0) * Atot;
    double hx;
    if (V <= A0) {
      X = x0 * V / A0;
      hx = k0;
    } else {
      V -= A0;
      if (V <= A1) {
        if (lambda == 0.0) {
          X = wide_log_piece ? std::exp(std::log(omega) + std::exp(omega) * V)
                             : omega * std::exp(std::exp(omega) * V);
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
  return draw_gigrvg(lambda, chi, psi);
}
