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
#include "routines/univariate.h"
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

// Whether the initial state has a given normal prior (h0_mean and h0_var
// both given, of length 1 or N) rather than the stationary law.
bool check_initial_prior(const arma::vec& h0_mean, const arma::vec& h0_var, arma::uword N) {
  if ((h0_mean.n_elem == 0) != (h0_var.n_elem == 0)) {
    fail("`h0_mean` and `h0_var` must be given together");
  }
  const bool h0_given = h0_mean.n_elem > 0;
  if (h0_given) {
    check_length(h0_mean, "h0_mean", N);
    check_length(h0_var, "h0_var", N);
  }
  return h0_given;
}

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
  const bool h0_given = check_initial_prior(h0_mean, h0_var, N);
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

// Working memory of one series: y*, r = y* - h and the uniforms (T each);
// the diagonal and location of the precision, the draw and the factor's
// diagonal (T + 1 each).
struct latent_work {
  explicit latent_work(arma::uword T)
      : n(static_cast<std::size_t>(T) + 1),
        memory(new double[3 * static_cast<std::size_t>(T) + 4 * n]) {
    ystar = memory.get();
    r = ystar + T;
    u = r + T;
    d = u + T;
    b = d + n;
    x = b + n;
    chol = x + n;
  }
  std::size_t n;
  std::unique_ptr<double[]> memory;
  double *ystar, *r, *u, *d, *b, *x, *chol;
};

// The latent step of one series (T >= 1): the indicators s[0 .. T) given the
// current states hi, then (h[0], ..., h[T]) given s, into h0_out and h_out.
// Leaves y*[t] = log(y[t]^2 + offset) in w.ystar.
void latent_series(const double* yi, const double* hi, const series_terms& k, arma::uword T,
                   double offset, const mx::table& tab, latent_work& w, double* h_out,
                   double& h0_out, int* s, arma::uword& since_poll) {
  double* ystar = w.ystar;
  double* r = w.r;
  double* u = w.u;
  double* d = w.d;
  double* b = w.b;
  // Step 1: the indicators.
  // Beyond |y* - h| = 1e6 the last component has probability 1 to double
  // precision; the clamp keeps the squares of the log-weights finite.
  for (arma::uword t = 0; t < T; ++t) {
    ystar[t] = std::log(yi[t] * yi[t] + offset);
    r[t] = std::min(std::max(ystar[t] - hi[t], -1e6), 1e6);
  }
  for (arma::uword t = 0; t < T; ++t) {
    if (++since_poll >= interrupt_interval) {
      morvantiquelax::check_interrupt();
      since_poll = 0;
    }
    u[t] = uniform();
  }
  mx::draw_indicators(r, u, T, tab, s);

  // Step 2: (h[0], ..., h[T]) given the indicators.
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
  morvantiquelax::tridiagonal_precision_draw(b, d, k.offdiag, w.n, w.x, w.chol);
  h0_out = w.x[0];
  std::copy(w.x + 1, w.x + w.n, h_out);
  since_poll += T;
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


// ---- the parameters (mu, phi, sigma) ------------------------------------------------
//
// Centred step, given the path x[0 .. T] = (h[0], ..., h[T]) of one series.
// With mu, phi and sigma^2 all free: joint_step below.  Otherwise:
//   A. sigma^2 from its exact conditional given (mu, phi, x), a GIG law drawn
//      by rgig1: with the residuals e[t] = x[t] - mu - phi (x[t-1] - mu) (for
//      phi = 1: x[t] - x[t-1]) and S = sum e[t]^2, plus (1 - phi^2)
//      (x[0] - mu)^2 under the stationary initial state, n = T (+ 1):
//        Gamma(a, rate r) prior:        GIG(a - n/2, S, 2 r);
//        inverse-gamma(a, scale b):     GIG(-a - n/2, S + 2 b, 0).
//   B. (mu, phi) given (sigma^2, x), by one independence Metropolis-Hastings
//      step: (gamma, phi), gamma = mu (1 - phi), proposed from the Gaussian
//      law proportional to the regression likelihood of x[t] on (1, x[t-1]),
//      t = 1..T, times an auxiliary N(0, 1) on phi (which keeps the law
//      proper for every path); with mu = gamma / (1 - phi) the target over
//      (gamma, phi) divided by the proposal is
//        w = p_mu(mu) / (1 - phi) p_phi(phi) [N(x[0]; mu, sigma^2/(1 - phi^2))]
//            / N(phi; 0, 1),
//      the bracket under the stationary initial state, w = 0 for |phi| >= 1.
//      Accepted when u < w(proposal) / w(current).  With mu fixed the same for
//      phi alone (regression of x[t] - mu on x[t-1] - mu); with phi fixed, mu
//      from its Gaussian conditional (no MH); with phi fixed at 1 mu does not
//      enter the model and is returned as given.
// Draws, series after series: A (rgig1's uniforms), then B: the normal fill
// of 2 values and one uniform (both free), of 1 value and one uniform (mu
// fixed), of 1 value (phi fixed, not 1), nothing (both fixed, or phi = 1).

enum class prior_kind { fixed, proper, inverse_gamma };

// One parameter's prior of one series: a value (fixed), or two numbers.
struct prior {
  prior_kind kind;
  double p1, p2;
};

// The priors of all series of one parameter: a 2 x (1 or N) matrix of prior
// pairs, or a 1 x (1 or N) matrix of fixed values.
std::vector<prior> read_priors(const arma::mat& x, const char* name, arma::uword N, bool ig) {
  if (!(x.n_rows == 1 || x.n_rows == 2) || !(x.n_cols == 1 || x.n_cols == N)) {
    fail(std::string("`") + name + "` must be a pair of numbers, a 2 x ncol(h) matrix, or fixed "
         "values (one, or a 1 x ncol(h) matrix), not " + shape(x.n_rows, x.n_cols));
  }
  std::vector<prior> out(N);
  for (arma::uword i = 0; i < N; ++i) {
    const arma::uword c = x.n_cols == 1 ? 0 : i;
    prior& p = out[i];
    if (x.n_rows == 1) {
      p = {prior_kind::fixed, x(0, c), 0.0};
    } else {
      p = {ig ? prior_kind::inverse_gamma : prior_kind::proper, x(0, c), x(1, c)};
    }
  }
  return out;
}

// The state and priors of one series, checked.
struct sv_series {
  prior pmu, pphi, psig;
  bool h0_given;
  double h0_mean, h0_var;
};

std::vector<sv_series> check_priors(const arma::mat& prior_mu, const arma::mat& prior_phi,
                                    const arma::mat& prior_sigma2, bool sigma2_inverse_gamma,
                                    const arma::vec& h0_mean, const arma::vec& h0_var,
                                    arma::uword N) {
  const std::vector<prior> pm = read_priors(prior_mu, "prior_mu", N, false);
  const std::vector<prior> pp = read_priors(prior_phi, "prior_phi", N, false);
  const std::vector<prior> ps = read_priors(prior_sigma2, "prior_sigma2", N, sigma2_inverse_gamma);
  const bool h0_given = check_initial_prior(h0_mean, h0_var, N);
  std::vector<sv_series> out(N);
  for (arma::uword i = 0; i < N; ++i) {
    sv_series& s = out[i];
    s.pmu = pm[i];
    s.pphi = pp[i];
    s.psig = ps[i];
    s.h0_given = h0_given;
    s.h0_mean = h0_given ? param(h0_mean, i) : 0.0;
    s.h0_var = h0_given ? param(h0_var, i) : 1.0;
    if (h0_given) {
      if (!std::isfinite(s.h0_mean)) fail("`h0_mean` must be finite");
      if (!(s.h0_var >= 1e-300 && s.h0_var <= 1e300)) {
        fail("`h0_var` must be positive and finite, between 1e-300 and 1e300");
      }
    }
    if (s.pmu.kind == prior_kind::fixed) {
      if (!std::isfinite(s.pmu.p1)) fail("`prior_mu` must be finite when it fixes `mu`");
    } else if (!(std::isfinite(s.pmu.p1) && s.pmu.p2 > 0.0 && s.pmu.p2 <= 1e150)) {
      fail("`prior_mu` must hold a finite mean and a positive finite standard deviation "
           "(at most 1e150)");
    }
    if (s.pphi.kind == prior_kind::fixed) {
      if (!(s.pphi.p1 >= -1.0 && s.pphi.p1 <= 1.0)) {
        fail("`prior_phi` must lie in [-1, 1] when it fixes `phi`");
      }
      if (std::fabs(s.pphi.p1) == 1.0 && !h0_given) {
        fail("`h0_mean` and `h0_var` must be given when `prior_phi` fixes `phi` at 1 or -1 "
             "(the states then have no stationary distribution)");
      }
    } else if (!(s.pphi.p1 > 0.0 && s.pphi.p2 > 0.0 && s.pphi.p1 <= 1e300 && s.pphi.p2 <= 1e300)) {
      fail("`prior_phi` must hold two positive finite Beta parameters (for (phi + 1) / 2)");
    }
    if (s.psig.kind == prior_kind::fixed) {
      if (!(s.psig.p1 >= 1e-300 && s.psig.p1 <= 1e300)) {
        fail("`prior_sigma2` must be positive and finite (between 1e-300 and 1e300) when it "
             "fixes sigma^2");
      }
    } else if (!(s.psig.p1 > 0.0 && s.psig.p2 > 0.0 && s.psig.p1 <= 1e300 &&
                 s.psig.p2 <= 1e300)) {
      fail(s.psig.kind == prior_kind::inverse_gamma
               ? "`prior_sigma2` must hold a positive finite shape and scale (inverse gamma)"
               : "`prior_sigma2` must hold a positive finite shape and rate (gamma)");
    }
  }
  return out;
}

// One draw of N(P^-1 c, P^-1) for the 2 x 2 precision P = [p11 p12; p12 p22]:
// P = L L', L = [l11 0; l21 l22], x = L'^-1 (L^-1 c + z), z the normal fill
// of 2 values.
struct bivariate {
  double x1, x2;
};

bivariate draw_bivariate(double p11, double p12, double p22, double c1, double c2) {
  const double l11 = std::sqrt(p11);
  const double l21 = p12 / l11;
  const double l22 = std::sqrt(p22 - l21 * l21);
  double z[2];
  morvantiquelax::randn_fill(z, 2);
  const double f1 = c1 / l11;
  const double f2 = (c2 - l21 * f1) / l22;
  const double x2 = (f2 + z[1]) / l22;
  return {((f1 + z[0]) - l21 * x2) / l11, x2};
}

double log_normal_density(double x, double mean, double var) {
  const double d = x - mean;
  return -0.5 * std::log(var) - 0.5 * d * d / var;
}

// log of the target over (gamma, phi) divided by the proposal of step B
// (up to a constant); -Inf outside |phi| < 1.
double log_weight_mu_phi(const sv_series& s, double mu, double phi, double sigma2, double x0,
                         bool with_mu) {
  if (!(phi > -1.0 && phi < 1.0)) return -INFINITY;
  double lw = (s.pphi.p1 - 1.0) * std::log1p(phi) + (s.pphi.p2 - 1.0) * std::log1p(-phi) +
              0.5 * phi * phi;
  if (with_mu) {
    lw += log_normal_density(mu, s.pmu.p1, s.pmu.p2 * s.pmu.p2) - std::log1p(-phi);
  }
  if (!s.h0_given) lw += log_normal_density(x0, mu, sigma2 / ((1.0 - phi) * (1.0 + phi)));
  return lw;
}

// Draws step A; returns sigma^2.
double draw_sigma2(const sv_series& s, const double* x, arma::uword T, double mu, double phi) {
  if (s.psig.kind == prior_kind::fixed) return s.psig.p1;
  double S = 0.0;
  if (phi == 1.0) {
    for (arma::uword t = 1; t <= T; ++t) S += (x[t] - x[t - 1]) * (x[t] - x[t - 1]);
  } else {
    for (arma::uword t = 1; t <= T; ++t) {
      const double e = (x[t] - mu) - phi * (x[t - 1] - mu);
      S += e * e;
    }
  }
  double n = static_cast<double>(T);
  if (!s.h0_given) {
    S += (1.0 - phi) * (1.0 + phi) * (x[0] - mu) * (x[0] - mu);
    n += 1.0;
  }
  if (s.psig.kind == prior_kind::inverse_gamma) {
    return rgig1(-s.psig.p1 - 0.5 * n, S + 2.0 * s.psig.p2, 0.0);
  }
  return rgig1(s.psig.p1 - 0.5 * n, S, 2.0 * s.psig.p2);
}

struct mu_phi {
  double mu, phi;
  int accepted;  // 1, 0, or NA_INTEGER where no MH step was made
};

// Draws step B given sigma^2.
mu_phi draw_mu_phi(const sv_series& s, const double* x, arma::uword T, double mu, double phi,
                   double sigma2) {
  const bool mu_free = s.pmu.kind != prior_kind::fixed;
  const bool phi_free = s.pphi.kind != prior_kind::fixed;
  if (!mu_free) mu = s.pmu.p1;
  if (!phi_free) phi = s.pphi.p1;
  if (!phi_free) {
    if (!mu_free || phi == 1.0) return {mu, phi, NA_INTEGER};
    // mu | phi, sigma^2, x: Gaussian.
    const double c = 1.0 - phi;
    double sum = 0.0;
    for (arma::uword t = 1; t <= T; ++t) sum += x[t] - phi * x[t - 1];
    const double v0 = s.pmu.p2 * s.pmu.p2;
    double prec = 1.0 / v0 + static_cast<double>(T) * c * c / sigma2;
    double loc = s.pmu.p1 / v0 + c * sum / sigma2;
    if (!s.h0_given) {
      const double q = (1.0 - phi) * (1.0 + phi) / sigma2;
      prec += q;
      loc += q * x[0];
    }
    double z;
    morvantiquelax::randn_fill(&z, 1);
    const double sd = 1.0 / std::sqrt(prec);
    return {loc / prec + sd * z, phi, NA_INTEGER};
  }
  const double s2i = 1.0 / sigma2;
  if (!mu_free) {
    // phi alone: regression of x[t] - mu on x[t-1] - mu.
    double sxx = 0.0, sxy = 0.0;
    for (arma::uword t = 1; t <= T; ++t) {
      const double a = x[t - 1] - mu;
      sxx += a * a;
      sxy += a * (x[t] - mu);
    }
    const double prec = sxx * s2i + 1.0;
    const double mean = sxy * s2i / prec;
    double z;
    morvantiquelax::randn_fill(&z, 1);
    const double phi_new = mean + z / std::sqrt(prec);
    const double u = uniform();
    const double l_new = log_weight_mu_phi(s, mu, phi_new, sigma2, x[0], false);
    const double l_old = log_weight_mu_phi(s, mu, phi, sigma2, x[0], false);
    if (std::log(u) < l_new - l_old) return {mu, phi_new, 1};
    return {mu, phi, 0};
  }
  // (gamma, phi) jointly: precision P = Z'Z / sigma^2 + diag(0, 1), location
  // Z'x / sigma^2, Z with rows (1, x[t-1]).
  double s1 = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
  for (arma::uword t = 1; t <= T; ++t) {
    s1 += x[t - 1];
    sxx += x[t - 1] * x[t - 1];
    sy += x[t];
    sxy += x[t - 1] * x[t];
  }
  const double p11 = static_cast<double>(T) * s2i, p12 = s1 * s2i, p22 = sxx * s2i + 1.0;
  const bivariate d = draw_bivariate(p11, p12, p22, sy * s2i, sxy * s2i);
  const double gamma_new = d.x1, phi_new = d.x2;
  const double u = uniform();
  const double mu_new = gamma_new / (1.0 - phi_new);
  const double l_new = log_weight_mu_phi(s, mu_new, phi_new, sigma2, x[0], true);
  const double l_old = log_weight_mu_phi(s, mu, phi, sigma2, x[0], true);
  if (std::log(u) < l_new - l_old) return {mu_new, phi_new, 1};
  return {mu, phi, 0};
}

// Non-centred step of sample_sv for one series, given the indicators s and
// y* (work.ystar): with htilde[t] = (x[t] - mu) / sigma, t = 0..T, and
// o[t] = y*[t] - m[s_t] = mu + sigma htilde[t] + sqrt(v[s_t]) xi[t], (mu,
// sigma) with sigma on the whole line (prior density p_sigma2(sigma^2) |sigma|,
// symmetric) from the Gaussian law of the observations times the normal prior
// of mu and the Gaussian part of sigma's prior (N(0, 1 / (2 r)) for a gamma
// prior, flat for an inverse-gamma one), plus, with a given initial prior,
// the observation h[0] = mu + sigma htilde[0] ~ N(h0_mean, h0_var).  The rest
// of the law, rho(sigma) = |sigma|^(2a - 1) (gamma) or |sigma|^(-2a - 1)
// exp(-b / sigma^2) (inverse gamma), times |sigma| with a given initial prior,
// is corrected by an independence MH step, u < rho(new) / rho(current),
// where rho is not constant (it is for the gamma prior with shape 1/2 and the
// stationary initial state: then no uniform is drawn).  A free mu and a free
// sigma are drawn jointly (the normal fill of 2 values), one of them alone
// (1 value).  Then x = mu + sigma htilde and sigma = |sigma|.  Skipped where
// phi = 1 or both are fixed.
bool noncentred_needs_uniform(const sv_series& s) {
  if (s.psig.kind == prior_kind::fixed) return false;
  if (s.psig.kind == prior_kind::inverse_gamma) return true;
  return s.h0_given || s.psig.p1 != 0.5;
}

double log_rho(const sv_series& s, double sigma) {
  const double a = std::log(std::fabs(sigma));
  double l = s.h0_given ? a : 0.0;
  if (s.psig.kind == prior_kind::inverse_gamma) {
    l += (-2.0 * s.psig.p1 - 1.0) * a - s.psig.p2 / (sigma * sigma);
  } else {
    l += (2.0 * s.psig.p1 - 1.0) * a;
  }
  return l;
}

void noncentred_step(const sv_series& s, double* x, arma::uword T, const double* ystar,
                     const int* ind, const mx::table& tab, double& mu, double phi,
                     double& sigma) {
  const bool mu_free = s.pmu.kind != prior_kind::fixed;
  const bool sig_free = s.psig.kind != prior_kind::fixed;
  if (phi == 1.0 || (!mu_free && !sig_free)) return;
  const double mu_c = mu, sig_c = sigma;
  const double inv_sig = 1.0 / sig_c;
  // Normal equations of (mu, sigma): precision [a11 a12; a12 a22], location (c1, c2).
  double a11 = 0.0, a12 = 0.0, a22 = 0.0, c1 = 0.0, c2 = 0.0;
  for (arma::uword t = 0; t < T; ++t) {
    const int j = ind[t] - 1;
    const double iv = tab.inv_v[j];
    const double ht = (x[t + 1] - mu_c) * inv_sig;
    const double o = ystar[t] - tab.m[j];
    a11 += iv;
    a12 += iv * ht;
    a22 += iv * ht * ht;
    c1 += iv * o;
    c2 += iv * o * ht;
  }
  const double ht0 = (x[0] - mu_c) * inv_sig;
  if (s.h0_given) {
    const double iv = 1.0 / s.h0_var;
    a11 += iv;
    a12 += iv * ht0;
    a22 += iv * ht0 * ht0;
    c1 += iv * s.h0_mean;
    c2 += iv * s.h0_mean * ht0;
  }
  if (mu_free) {
    const double v0 = s.pmu.p2 * s.pmu.p2;
    a11 += 1.0 / v0;
    c1 += s.pmu.p1 / v0;
  }
  if (s.psig.kind == prior_kind::proper) a22 += 2.0 * s.psig.p2;
  double mu_new = mu_c, sig_new = sig_c;
  if (mu_free && sig_free) {
    const bivariate d = draw_bivariate(a11, a12, a22, c1, c2);
    mu_new = d.x1;
    sig_new = d.x2;
  } else if (mu_free) {
    // sigma fixed: o[t] - sigma htilde[t] is an observation of mu.
    double z;
    morvantiquelax::randn_fill(&z, 1);
    mu_new = (c1 - a12 * sig_c) / a11 + z / std::sqrt(a11);
  } else {
    double z;
    morvantiquelax::randn_fill(&z, 1);
    sig_new = (c2 - a12 * mu_c) / a22 + z / std::sqrt(a22);
  }
  if (sig_free && noncentred_needs_uniform(s)) {
    const double u = uniform();
    if (!(std::log(u) < log_rho(s, sig_new) - log_rho(s, sig_c))) return;
  }
  if (sig_new == 0.0) return;  // probability 0; the reparametrisation needs sigma != 0
  for (arma::uword t = 0; t <= T; ++t) x[t] = mu_new + sig_new * ((x[t] - mu_c) * inv_sig);
  mu = mu_new;
  sigma = std::fabs(sig_new);
}

// The centred step of one series, from the state (mu, phi) and the path x.
struct centred_result {
  double mu, phi, sigma;
  int accepted;
};

// Proposal of the joint step: (gamma, phi) | sigma^2 ~ N(0, sigma^2 diag(v_gamma,
// v_phi)), sigma^2 with density proportional to 1 / sigma^2 (weak, so that
// the regression likelihood dominates; exactness does not depend on them).
constexpr double v_gamma = 1e8, v_phi = 1e4;

// log of target / proposal of the joint step over (gamma, phi, sigma^2), up
// to a constant; -Inf outside |phi| < 1.
double log_weight_joint(const sv_series& s, double mu, double phi, double sigma2, double x0) {
  if (!(phi > -1.0 && phi < 1.0)) return -INFINITY;
  const double gamma = mu * (1.0 - phi);
  const double ls = std::log(sigma2);
  double lw = log_weight_mu_phi(s, mu, phi, sigma2, x0, true) - 0.5 * phi * phi;
  if (s.psig.kind == prior_kind::inverse_gamma) {
    lw += (-s.psig.p1 - 1.0) * ls - s.psig.p2 / sigma2;
  } else {
    lw += (s.psig.p1 - 1.0) * ls - s.psig.p2 * sigma2;
  }
  return lw + 2.0 * ls + (gamma * gamma / v_gamma + phi * phi / v_phi) / (2.0 * sigma2);
}

// (mu, phi, sigma^2) jointly by one independence MH step: sigma^2 from the
// inverse-gamma marginal of the conjugate regression of x[t] on (1, x[t-1])
// under the proposal's prior above (rgig1 with psi = 0), then (gamma, phi)
// given it (the normal fill of 2 values), then one uniform.
centred_result joint_step(const sv_series& s, const double* x, arma::uword T, double mu,
                          double phi, double sigma) {
  double s1 = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0, syy = 0.0;
  for (arma::uword t = 1; t <= T; ++t) {
    s1 += x[t - 1];
    sxx += x[t - 1] * x[t - 1];
    sy += x[t];
    sxy += x[t - 1] * x[t];
    syy += x[t] * x[t];
  }
  const double p11 = static_cast<double>(T) + 1.0 / v_gamma, p12 = s1, p22 = sxx + 1.0 / v_phi;
  const double l11 = std::sqrt(p11);
  const double l21 = p12 / l11;
  const double l22 = std::sqrt(p22 - l21 * l21);
  const double f1 = sy / l11;
  const double f2 = (sxy - l21 * f1) / l22;
  // x'x - b' P^-1 b, b = (sy, sxy): the residual sum of squares
  const double rss = std::max(syy - (f1 * f1 + f2 * f2), 0.0);
  const double sigma2_new = rgig1(-0.5 * static_cast<double>(T), rss, 0.0);
  const double sd = std::sqrt(sigma2_new);
  double z[2];
  morvantiquelax::randn_fill(z, 2);
  const double phi_new = (f2 + sd * z[1]) / l22;
  const double gamma_new = ((f1 + sd * z[0]) - l21 * phi_new) / l11;
  const double u = uniform();
  const double mu_new = gamma_new / (1.0 - phi_new);
  const double l_new = log_weight_joint(s, mu_new, phi_new, sigma2_new, x[0]);
  const double l_old = log_weight_joint(s, mu, phi, sigma * sigma, x[0]);
  if (std::log(u) < l_new - l_old) return {mu_new, phi_new, sd, 1};
  return {mu, phi, sigma, 0};
}

centred_result centred_step(const sv_series& s, const double* x, arma::uword T, double mu,
                            double phi, double sigma) {
  if (s.pmu.kind == prior_kind::fixed) mu = s.pmu.p1;
  if (s.pphi.kind == prior_kind::fixed) phi = s.pphi.p1;
  if (s.pmu.kind != prior_kind::fixed && s.pphi.kind != prior_kind::fixed &&
      s.psig.kind != prior_kind::fixed) {
    return joint_step(s, x, T, mu, phi, sigma);
  }
  const double sigma2 = draw_sigma2(s, x, T, mu, phi);
  const mu_phi mp = draw_mu_phi(s, x, T, mu, phi, sigma2);
  return {mp.mu, mp.phi, std::sqrt(sigma2), mp.accepted};
}

void require_finite_draw(double v, const char* what, arma::uword i) {
  if (!std::isfinite(v)) {
    fail(std::string("`") + what + "` of series " + std::to_string(i + 1) +
         " overflowed: the draw is not finite (the path is too far from its prior)");
  }
}

// ---- heavy tails -------------------------------------------------------------------
//
// Student-t errors: y[t] = exp(h[t] / 2) sqrt(tau[t]) eps[t], tau[t] ~
// IG(nu / 2, nu / 2), nu - 2 ~ exponential with rate 0.1.
//   C. tau[t] given (y[t], h[t], nu): IG((nu + 1) / 2, (nu + y[t]^2 exp(-h[t])) / 2),
//      that is (nu + y[t]^2 exp(-h[t])) / X[t], X[t] ~ chi-square(nu + 1):
//      the chi-square fill of T values (the inverse-gamma kernel of rig2).
//   D. nu given tau, by one independence MH step on theta = log(nu - 2).
//      With c = 0.1 + (1/2) sum (log tau[t] + 1 / tau[t]), the log density
//      of nu is, up to a constant,
//        f(nu) = T ((nu/2) log(nu/2) - lgamma(nu/2)) - c nu,
//      concave in nu, and F(theta) = f(2 + e^theta) + theta has a single
//      mode theta* (F' = f'(nu) (nu - 2) + 1 is strictly decreasing).  The
//      proposal is theta* + s t[5], s = (-F''(theta*))^(-1/2), drawn by
//      inversion from one uniform; a second uniform accepts with the exact
//      ratio exp(F(theta') - F(theta)) q(theta) / q(theta').  The proposal
//      depends on tau only, so the step leaves nu's conditional invariant.
//   The latent step then takes y[t] / sqrt(tau[t]) as its data.

constexpr double nu_prior_rate = 0.1, nu_proposal_df = 5.0;

// tau[0 .. T) given the series' data yi, states hi and nu.
void draw_tau(const double* yi, const double* hi, arma::uword T, double nu, double* tau) {
  morvantiquelax::chi2_fill(tau, T, nu + 1.0);
  for (arma::uword t = 0; t < T; ++t) tau[t] = (nu + yi[t] * yi[t] * std::exp(-hi[t])) / tau[t];
}

struct nu_conditional {
  double T, c;
  double f(double nu) const {
    const double a = 0.5 * nu;
    return T * (a * std::log(a) - std::lgamma(a)) - c * nu;
  }
  double d1(double nu) const {
    const double a = 0.5 * nu;
    return 0.5 * T * (std::log(a) + 1.0 - R::digamma(a)) - c;
  }
  double d2(double nu) const { return 0.5 * T * (1.0 / nu - 0.5 * R::trigamma(0.5 * nu)); }
  // F(theta) and its first two derivatives
  double F(double theta) const { return f(2.0 + std::exp(theta)) + theta; }
  double F1(double theta) const {
    const double e = std::exp(theta);
    return d1(2.0 + e) * e + 1.0;
  }
  double F2(double theta) const {
    const double e = std::exp(theta);
    return d2(2.0 + e) * e * e + d1(2.0 + e) * e;
  }
};

// The mode of F by Newton's method inside a bracket kept by bisection.
double nu_mode(const nu_conditional& g) {
  double lo = 0.0, hi = 0.0;
  while (g.F1(lo) < 0.0 && lo > -700.0) lo -= 2.0;
  while (g.F1(hi) > 0.0 && hi < 700.0) hi += 2.0;
  if (hi > 0.0) lo = hi - 2.0;
  if (lo < 0.0) hi = lo + 2.0;
  double x = 0.5 * (lo + hi);
  for (int k = 0; k < 200 && hi - lo > 1e-12; ++k) {
    const double v = g.F1(x);
    if (v > 0.0) {
      lo = x;
    } else if (v < 0.0) {
      hi = x;
    } else {
      return x;
    }
    const double d = g.F2(x);
    double next = d < 0.0 ? x - v / d : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - x) < 1e-12 * (1.0 + std::fabs(x))) return next;
    x = next;
  }
  return x;
}

// nu given tau[0 .. T) from the current nu (> 2): two uniforms.
double draw_nu(const double* tau, arma::uword T, double nu) {
  double sum = 0.0;
  for (arma::uword t = 0; t < T; ++t) sum += std::log(tau[t]) + 1.0 / tau[t];
  const nu_conditional g{static_cast<double>(T), nu_prior_rate + 0.5 * sum};
  const double centre = nu_mode(g);
  const double curv = g.F2(centre);
  const double scale = curv < 0.0 ? 1.0 / std::sqrt(-curv) : 1.0;
  const double u_prop = uniform();
  const double u_acc = uniform();
  const double proposal = centre + scale * R::qt(u_prop, nu_proposal_df, 1, 0);
  const double current = std::log(nu - 2.0);
  const auto lq = [&](double th) { return R::dt((th - centre) / scale, nu_proposal_df, 1); };
  const double f_current = g.F(current);
  // A current nu so large that its log density is not finite (about 1e300)
  // has density 0 to double precision: the proposal is accepted.
  const double log_ratio = std::isfinite(f_current)
                               ? (g.F(proposal) - f_current) - (lq(proposal) - lq(current))
                               : INFINITY;
  if (std::log(u_acc) < log_ratio) return 2.0 + std::exp(proposal);
  return nu;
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

  lv::latent_work work(T);
  arma::uword since_poll = 0;
  for (arma::uword i = 0; i < N; ++i) {
    lv::latent_series(y.colptr(i), h.colptr(i), terms[i], T, offset, tab, work, h_new.colptr(i),
                      h0_new[i], indicators.get() + static_cast<std::size_t>(T) * i, since_poll);
  }
  return lv::log_volatility_result(h_new, h0_new, indicators.get());
}

Rcpp::List sample_sv_parameters(const arma::mat& h, const arma::vec& h0, const arma::vec& mu,
                                const arma::vec& phi, const arma::vec& sigma,
                                const arma::mat& prior_mu, const arma::mat& prior_phi,
                                const arma::mat& prior_sigma2, const bool sigma2_inverse_gamma,
                                const arma::vec& h0_mean, const arma::vec& h0_var) {
  const arma::uword T = h.n_rows, N = h.n_cols;
  if (T == 0) lv::fail("`h` must have at least one row (one state per period)");
  if (T > 2147483647u || N > 2147483647u) lv::fail("`h` must have at most 2147483647 rows and columns");
  if (h0.n_elem != N) {
    lv::fail("`h0` must have one element per column of `h`, " + std::to_string(N) + ", not " +
             std::to_string(h0.n_elem));
  }
  lv::check_length(mu, "mu", N);
  lv::check_length(phi, "phi", N);
  lv::check_length(sigma, "sigma", N);
  const std::vector<lv::sv_series> series = lv::check_priors(
      prior_mu, prior_phi, prior_sigma2, sigma2_inverse_gamma, h0_mean, h0_var, N);
  for (arma::uword i = 0; i < N; ++i) {
    const double* hi = h.colptr(i);
    for (arma::uword t = 0; t < T; ++t) {
      if (!std::isfinite(hi[t])) {
        lv::fail("`h` must contain finite numbers only (row " + std::to_string(t + 1) +
                 ", column " + std::to_string(i + 1) + ")");
      }
    }
    if (!std::isfinite(h0[i])) lv::fail("`h0` must contain finite numbers only");
    const lv::sv_series& s = series[i];
    const double p = s.pphi.kind == lv::prior_kind::fixed ? s.pphi.p1 : lv::param(phi, i);
    if (s.pphi.kind != lv::prior_kind::fixed && !(p >= -1.0 && p <= 1.0)) {
      lv::fail("`phi` must lie in [-1, 1]");
    }
    if (s.pmu.kind != lv::prior_kind::fixed && p != 1.0 && !std::isfinite(lv::param(mu, i))) {
      lv::fail("`mu` must be finite (it may be NA only where `prior_mu` fixes it or `phi` is 1)");
    }
    const double sg = lv::param(sigma, i);
    if (!(sg > 0.0 && std::isfinite(sg))) lv::fail("`sigma` must be positive and finite");
  }
  std::vector<double> mu_out(N), phi_out(N), sigma_out(N);
  std::vector<int> acc_out(N);
  std::vector<double> x(static_cast<std::size_t>(T) + 1);
  arma::uword since_poll = 0;
  for (arma::uword i = 0; i < N; ++i) {
    if ((since_poll += T) >= lv::interrupt_interval) {
      morvantiquelax::check_interrupt();
      since_poll = 0;
    }
    x[0] = h0[i];
    std::copy(h.colptr(i), h.colptr(i) + T, x.begin() + 1);
    const lv::centred_result c =
        lv::centred_step(series[i], x.data(), T, lv::param(mu, i), lv::param(phi, i),
                         lv::param(sigma, i));
    lv::require_finite_draw(c.mu, "mu", i);
    lv::require_finite_draw(c.sigma, "sigma", i);
    mu_out[i] = c.mu;
    phi_out[i] = c.phi;
    sigma_out[i] = c.sigma;
    acc_out[i] = c.accepted;
  }
  using morvantiquelax::list_element;
  return morvantiquelax::result_list(
      {list_element::doubles("mu", mu_out.data(), N), list_element::doubles("phi", phi_out.data(), N),
       list_element::doubles("sigma", sigma_out.data(), N),
       list_element::integers("accepted", acc_out.data(), N)});
}

Rcpp::List sample_sv(const arma::mat& y, const arma::mat& h, const arma::vec& h0,
                     const arma::vec& mu, const arma::vec& phi, const arma::vec& sigma,
                     const arma::mat& prior_mu, const arma::mat& prior_phi,
                     const arma::mat& prior_sigma2, const bool sigma2_inverse_gamma,
                     const arma::vec& h0_mean, const arma::vec& h0_var, const double offset,
                     const arma::vec& nu, const bool interweave) {
  const std::vector<lv::series_terms> terms =
      lv::check_arguments(y, h, mu, phi, sigma, h0_mean, h0_var, offset);
  const arma::uword T = y.n_rows, N = y.n_cols;
  if (h0.n_elem != N) {
    lv::fail("`h0` must have one element per column of `y`, " + std::to_string(N) + ", not " +
             std::to_string(h0.n_elem));
  }
  for (arma::uword i = 0; i < N; ++i) {
    if (!std::isfinite(h0[i])) lv::fail("`h0` must contain finite numbers only");
  }
  const std::vector<lv::sv_series> series = lv::check_priors(
      prior_mu, prior_phi, prior_sigma2, sigma2_inverse_gamma, h0_mean, h0_var, N);
  lv::check_length(nu, "nu", N);
  bool heavy = false;
  for (arma::uword k = 0; k < nu.n_elem; ++k) {
    if (!(nu[k] > 2.0)) lv::fail("`nu` must be greater than 2 (or Inf for normal errors)");
    heavy = heavy || std::isfinite(nu[k]);
  }
  const lv::mx::table tab;
  const std::size_t TN = static_cast<std::size_t>(T) * N;
  std::unique_ptr<double[]> h_buf(new double[TN]);
  std::unique_ptr<int[]> ind_buf(new int[TN]);
  std::unique_ptr<double[]> tau_buf(new double[TN]);
  std::vector<double> h0_out(N), mu_out(N), phi_out(N), sigma_out(N), nu_out(N);
  double* h_out = h_buf.get();
  double* tau_out = tau_buf.get();
  int* ind_out = ind_buf.get();
  using morvantiquelax::list_element;
  const auto result = [&]() -> Rcpp::List {
    return morvantiquelax::result_list(
        {list_element::matrix("h", h_out, T, N), list_element::doubles("h0", h0_out.data(), N),
         list_element::doubles("mu", mu_out.data(), N),
         list_element::doubles("phi", phi_out.data(), N),
         list_element::doubles("sigma", sigma_out.data(), N),
         list_element::matrix("indicators", ind_out, T, N),
         list_element::matrix("tau", tau_out, T, N),
         list_element::doubles("nu", nu_out.data(), N)});
  };
  if (N == 0) return result();
  lv::latent_work work(T);
  std::vector<double> y_scaled(heavy ? T : 0);
  arma::uword since_poll = 0;
  for (arma::uword i = 0; i < N; ++i) {
    const std::size_t col = static_cast<std::size_t>(T) * i;
    double h0_new;
    const double* yi = y.colptr(i);
    double* tau = tau_out + col;
    const double nu_i = lv::param(nu, i);
    if (std::isfinite(nu_i)) {
      if ((since_poll += T) >= lv::interrupt_interval) {
        morvantiquelax::check_interrupt();
        since_poll = 0;
      }
      lv::draw_tau(yi, h.colptr(i), T, nu_i, tau);
      nu_out[i] = lv::draw_nu(tau, T, nu_i);
      lv::require_finite_draw(nu_out[i], "nu", i);
      for (arma::uword t = 0; t < T; ++t) y_scaled[t] = yi[t] / std::sqrt(tau[t]);
      yi = y_scaled.data();
    } else {
      std::fill(tau, tau + T, 1.0);
      nu_out[i] = nu_i;
    }
    lv::latent_series(yi, h.colptr(i), terms[i], T, offset, tab, work, h_out + col, h0_new,
                      ind_out + col, since_poll);
    double* x = work.x;  // (h[0], ..., h[T]) as drawn
    const lv::sv_series& s = series[i];
    lv::centred_result c =
        lv::centred_step(s, x, T, lv::param(mu, i), lv::param(phi, i), lv::param(sigma, i));
    if (interweave) {
      lv::noncentred_step(s, x, T, work.ystar, ind_out + col, tab, c.mu, c.phi, c.sigma);
      std::copy(x + 1, x + T + 1, h_out + col);
    }
    lv::require_finite_draw(c.mu, "mu", i);
    lv::require_finite_draw(c.sigma, "sigma", i);
    h0_out[i] = x[0];
    mu_out[i] = c.mu;
    phi_out[i] = c.phi;
    sigma_out[i] = c.sigma;
  }
  return result();
}
