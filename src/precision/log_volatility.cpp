// One update of the log-volatilities of N stochastic-volatility series.
//
// Series i (column i of y and h), t = 1..T:
//   y[t] = exp(h[t] / 2) eps[t]
//   h[t] = mu + phi (h[t-1] - mu) + sigma eta[t],   eps, eta ~ N(0, 1)
//   h[0] ~ N(mu, sigma^2 / (1 - phi^2))   (|phi| < 1), or N(h0_mean, h0_var).
// With y*[t] = log(y[t]^2 + offset), log eps^2 is replaced by the
// ten-component normal mixture of Omori, Chib, Shephard and Nakajima (2007):
//   y*[t] = h[t] + m[s[t]] + sqrt(v[s[t]]) xi[t],   P(s[t] = j) = p[j].
// One update is two Gibbs steps:
//   1. s[t] given y*[t] and the current h[t], t = 1..T, independently:
//      P(s = j) proportional to p[j] N(y* - h - m[j]; 0, v[j]);
//   2. (h[0], ..., h[T]) jointly given s: Gaussian with the tridiagonal
//      precision Q and location (Q times the mean) b below, drawn in linear
//      time with the library's tridiagonal draw.  With c = mu (1 - phi)
//      (0 for phi = 1, where mu drops out), a0 and B0 the mean and variance
//      of h[0], and 1/sigma^2 written s2i:
//        Q[0,0] = 1/B0 + phi^2 s2i            b[0] = a0/B0 - phi c s2i
//        Q[t,t] = (1 + phi^2) s2i + 1/v[s_t]  b[t] = c (1 - phi) s2i + (y*[t] - m[s_t]) / v[s_t]
//        Q[T,T] = s2i + 1/v[s_T]              b[T] = c s2i + (y*[T] - m[s_T]) / v[s_T]
//        Q[t,t-1] = -phi s2i                  (0 < t <= T)
//      (stationary prior: 1/B0 = (1 - phi^2) s2i, a0 = mu).
//
// Draws, series after series: T uniforms for s[1..T] (inverse CDF over the
// ten components, in the order of t; mixture_indicators.h), then the standard
// normal fill of T + 1 values of the tridiagonal draw (h[0] first).
#include "routines/precision.h"
#include "tridiagonal_internal.h"
#include "mixture_indicators.h"
#include "r_boundary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace lv {

namespace mx = morvantiquelax::mixture;

// Elements between two checks for a user interrupt.
constexpr arma::uword interrupt_interval = 1 << 16;

// One uniform of R's stream, as runif(1) draws it.
inline double uniform() {
  double u;
  do {
    u = unif_rand();
  } while (u <= 0.0 || u >= 1.0);
  return u;
}

[[noreturn]] void fail(const std::string& message) { Rcpp::stop(message); }

std::string shape(arma::uword rows, arma::uword cols) {
  return std::to_string(rows) + " x " + std::to_string(cols);
}

// A parameter of one value per series, or one value for all.
void check_length(const arma::vec& x, const char* name, arma::uword N) {
  if (x.n_elem != 1 && x.n_elem != N) {
    fail(std::string("`") + name + "` must have length 1 or ncol(y) = " + std::to_string(N) +
         ", not " + std::to_string(x.n_elem));
  }
}

inline double param(const arma::vec& x, arma::uword i) { return x[x.n_elem == 1 ? 0 : i]; }

// The prior's part of the precision Q and location b of (h[0], ..., h[T]) of
// one series (see the top of the file); the observations add 1 / v[s_t] and
// (y*[t] - m[s_t]) / v[s_t] to entries 1 .. T.
struct series_terms {
  double offdiag;         // Q[t, t-1] = -phi s2i
  double d0, b0;          // entry 0
  double d_inner, b_inner;  // entries 1 .. T-1
  double d_last, b_last;    // entry T
};

series_terms prior_terms(double phi, double sigma, double mu, bool h0_given, double h0_mean,
                         double h0_var) {
  const double s2i = 1.0 / (sigma * sigma);
  const double c = phi == 1.0 ? 0.0 : mu * (1.0 - phi);
  double a0, B0i;  // mean and precision of h[0]
  if (h0_given) {
    a0 = h0_mean;
    B0i = 1.0 / h0_var;
  } else {
    a0 = mu;
    B0i = (1.0 - phi * phi) * s2i;
  }
  series_terms k;
  k.offdiag = -phi * s2i;
  k.d0 = B0i + phi * phi * s2i;
  k.b0 = a0 * B0i - phi * c * s2i;
  k.d_inner = (1.0 + phi * phi) * s2i;
  k.b_inner = c * (1.0 - phi) * s2i;
  k.d_last = s2i;
  k.b_last = c * s2i;
  return k;
}

// Everything is checked before anything is drawn; returns the prior's terms
// of every series.
std::vector<series_terms> check_arguments(const arma::mat& y, const arma::mat& h,
                                          const arma::vec& mu, const arma::vec& phi,
                                          const arma::vec& sigma, const arma::vec& h0_mean,
                                          const arma::vec& h0_var, double offset) {
  const arma::uword T = y.n_rows, N = y.n_cols;
  if (h.n_rows != T || h.n_cols != N) {
    fail("`h` must have the shape of `y`, " + shape(T, N) + ", not " + shape(h.n_rows, h.n_cols));
  }
  if (T == 0) fail("`y` must have at least one row (one observation per series)");
  // The results are R matrices.
  if (T > 2147483647u || N > 2147483647u) fail("`y` must have at most 2147483647 rows and columns");
  if (!std::isfinite(offset) || offset < 0.0) fail("`offset` must be a finite non-negative number");
  for (arma::uword i = 0; i < N; ++i) {
    const double* yi = y.colptr(i);
    const double* hi = h.colptr(i);
    for (arma::uword t = 0; t < T; ++t) {
      const double q = yi[t] * yi[t] + offset;
      if (!(q > 0.0 && std::isfinite(q))) {  // NA, NaN, +-Inf, 0 or an infinite square
        const std::string where = " (row " + std::to_string(t + 1) + ", column " +
                                  std::to_string(i + 1) + ")";
        if (!std::isfinite(yi[t])) fail("`y` must contain finite numbers only" + where);
        if (q == 0.0 && yi[t] == 0.0) {
          fail("`y` must not be 0 when `offset` is 0, since log(y^2 + offset) is then -Inf" +
               where + "; set `offset` to a small positive number");
        }
        if (q == 0.0) {
          fail("`y` must have a square above 0 when `offset` is 0: y^2 underflows to 0" + where +
               ", so that log(y^2 + offset) is -Inf; set `offset` to a small positive number");
        }
        fail("`y` must have a finite square" + where);
      }
      if (!std::isfinite(hi[t])) {
        fail("`h` must contain finite numbers only (row " + std::to_string(t + 1) + ", column " +
             std::to_string(i + 1) + ")");
      }
    }
  }
  check_length(mu, "mu", N);
  check_length(phi, "phi", N);
  check_length(sigma, "sigma", N);
  if ((h0_mean.n_elem == 0) != (h0_var.n_elem == 0)) {
    fail("`h0_mean` and `h0_var` must be given together");
  }
  const bool h0_given = h0_mean.n_elem > 0;
  if (h0_given) {
    check_length(h0_mean, "h0_mean", N);
    check_length(h0_var, "h0_var", N);
  }
  std::vector<series_terms> terms(N);
  for (arma::uword i = 0; i < N; ++i) {
    const double p = param(phi, i), s = param(sigma, i), m = param(mu, i);
    if (!(p >= -1.0 && p <= 1.0)) fail("`phi` must lie in [-1, 1]");
    if (!(s > 0.0 && std::isfinite(s))) fail("`sigma` must be positive and finite");
    // sigma^2 and 1 / sigma^2 are then normal doubles, with room to spare.
    if (!(s >= 1e-150 && s <= 1e150)) fail("`sigma` must lie between 1e-150 and 1e150");
    if (p != 1.0 && !std::isfinite(m)) {
      fail("`mu` must be finite (it is ignored, and may be NA, only where `phi` is 1)");
    }
    double m0 = 0.0, v0 = 1.0;
    if (h0_given) {
      m0 = param(h0_mean, i);
      v0 = param(h0_var, i);
      if (!std::isfinite(m0)) fail("`h0_mean` must be finite");
      if (!(v0 > 0.0 && std::isfinite(v0))) fail("`h0_var` must be positive and finite");
      if (!(v0 >= 1e-300 && v0 <= 1e300)) fail("`h0_var` must lie between 1e-300 and 1e300");
    } else if (p == 1.0 || p == -1.0) {
      fail("`h0_mean` and `h0_var` must be given when `phi` is 1 or -1 "
           "(the states then have no stationary distribution)");
    }
    terms[i] = prior_terms(p, s, m, h0_given, m0, v0);
    // With these below 1e300 every entry of b is finite (the observations
    // add less than 1e4 to each).  The entries of Q are at most 2 / sigma^2
    // + 1 / h0_var + 1e4 <= 4e300 + 1e4 in the ranges checked above.
    const series_terms& k = terms[i];
    for (double x : {k.b0, k.b_inner, k.b_last}) {
      if (!(std::fabs(x) <= 1e300)) {
        fail("`mu` or `h0_mean` must be nearer to 0, given `sigma` (series " +
             std::to_string(i + 1) + ": the location of its states is beyond 1e300)");
      }
    }
  }
  return terms;
}

// The result list; its R objects are made here, after every draw, under
// the protection of result_list (r_boundary.h).
Rcpp::List log_volatility_result(const arma::mat& h, const arma::vec& h0,
                                 const int* indicators) {
  using morvantiquelax::list_element;
  return morvantiquelax::result_list(
      {{"h", h}, list_element::doubles("h0", h0.memptr(), h0.n_elem),
       list_element::matrix("indicators", indicators, h.n_rows, h.n_cols)});
}

}  // namespace lv

}  // namespace

Rcpp::List sample_log_volatility(const arma::mat& y, const arma::mat& h, const arma::vec& mu,
                                 const arma::vec& phi, const arma::vec& sigma,
                                 const arma::vec& h0_mean, const arma::vec& h0_var,
                                 const double offset) {
  const std::vector<lv::series_terms> terms =
      lv::check_arguments(y, h, mu, phi, sigma, h0_mean, h0_var, offset);
  const arma::uword T = y.n_rows, N = y.n_cols;
  const lv::mx::table tab;

  arma::mat h_new(T, N, arma::fill::none);
  arma::vec h0_new(N, arma::fill::none);
  std::unique_ptr<int[]> indicators(new int[static_cast<std::size_t>(T) * N]);
  if (N == 0) return lv::log_volatility_result(h_new, h0_new, indicators.get());

  // Working memory of one series: y*, r = y* - h and the uniforms (T each);
  // the diagonal and location of the precision, the draw and the factor's
  // diagonal (T + 1 each).
  const std::size_t n = static_cast<std::size_t>(T) + 1;
  std::unique_ptr<double[]> work(new double[3 * static_cast<std::size_t>(T) + 4 * n]);
  double* ystar = work.get();
  double* r = ystar + T;
  double* u = r + T;
  double* d = u + T;
  double* b = d + n;
  double* x = b + n;
  double* chol = x + n;
  arma::uword since_poll = 0;

  for (arma::uword i = 0; i < N; ++i) {
    const double* yi = y.colptr(i);
    const double* hi = h.colptr(i);
    int* s = indicators.get() + static_cast<std::size_t>(T) * i;

    // Step 1: the indicators.
    // Beyond |y* - h| = 1e6 the last component has probability 1 to double
    // precision; the clamp keeps the squares of the log-weights finite.
    for (arma::uword t = 0; t < T; ++t) {
      ystar[t] = std::log(yi[t] * yi[t] + offset);
      r[t] = std::min(std::max(ystar[t] - hi[t], -1e6), 1e6);
    }
    for (arma::uword t = 0; t < T; ++t) {
      if (++since_poll >= lv::interrupt_interval) {
        morvantiquelax::check_interrupt();
        since_poll = 0;
      }
      u[t] = lv::uniform();
    }
    lv::mx::draw_indicators(r, u, T, tab, s);

    // Step 2: (h[0], ..., h[T]) given the indicators.
    const lv::series_terms& k = terms[i];
    d[0] = k.d0;
    b[0] = k.b0;
    for (arma::uword t = 0; t + 1 < T; ++t) {
      const int j = s[t] - 1;
      d[t + 1] = k.d_inner + tab.inv_v[j];
      b[t + 1] = k.b_inner + (ystar[t] - tab.m[j]) * tab.inv_v[j];
    }
    {
      const int j = s[T - 1] - 1;
      d[T] = k.d_last + tab.inv_v[j];
      b[T] = k.b_last + (ystar[T - 1] - tab.m[j]) * tab.inv_v[j];
    }
    morvantiquelax::tridiagonal_precision_draw(b, d, k.offdiag, n, x, chol);
    h0_new[i] = x[0];
    std::copy(x + 1, x + n, h_new.colptr(i));
    since_poll += T;
  }
  return lv::log_volatility_result(h_new, h0_new, indicators.get());
}
