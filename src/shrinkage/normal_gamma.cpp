// One Gibbs update of the variances of a normal-gamma prior.
//
// Model:
//   beta_i | v_i ~ N(0, v_i)
//   v_i | a, zeta ~ Gamma(a, scale 2 zeta / a)
//   zeta ~ IG(zeta_prior_shape, zeta_prior_scale)
//   a ~ uniform over NG_a_grid        (only with the hyperprior step)
// Full conditionals:
//   v_i | .  ~ GIG(a - 1/2, beta_i^2, a / zeta)
//   1/zeta | . ~ Gamma(n a + zeta_prior_shape, rate (a/2) sum_i v_i + zeta_prior_scale)
//   P(a = g_j | .) proportional to prod_i Gamma(v_i; g_j, 2 zeta / g_j),
//     with the zeta just drawn and the local variances as drawn (before the
//     floor), so that the three steps form a valid Gibbs scan.
// Random draws, in this order: the n GIG draws, one gamma draw (one R
// uniform), then one multinomial trial for the new shape.
#include "routines/shrinkage.h"
#include "routines/univariate.h"
#include "r_boundary.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

const char* const index_message = "Mat::operator(): index out of bounds";

// Coefficients between two checks for a user interrupt.
constexpr arma::uword interrupt_interval = 1000;

}  // namespace

Rcpp::List sample_variances_normal_gamma(const arma::vec coefficients, arma::vec& theta_tilde,
                                         double& zeta, double& NG_a, const arma::vec NG_a_grid,
                                         const double zeta_prior_shape,
                                         const double zeta_prior_scale, const bool hyperprior,
                                         const double min_share) {
  const arma::uword n = coefficients.n_elem;
  const double a = NG_a;
  const double zeta_old = zeta;

  // The local variances as drawn, kept for the weights of the shape, which
  // need the new zeta.
  std::vector<double> drawn;
  if (hyperprior) drawn.reserve(n);

  // Local variances.  theta_tilde may lie over the caller's R vector: every
  // entry written here stays written if a later step fails.
  for (arma::uword i = 0; i < n; ++i) {
    if (i % interrupt_interval == interrupt_interval - 1) morvantiquelax::check_interrupt();
    const double b = coefficients[i];
    const double v = rgig1(a - 0.5, b * b, a / zeta_old);
    if (i >= theta_tilde.n_elem) throw std::logic_error(index_message);
    theta_tilde[i] = v;
    if (hyperprior) drawn.push_back(v);
  }

  // Floor: no local variance falls below min_share of their total.  Every
  // entry is rewritten as total * share, also those left at their share.
  // The weights of the shape use the variances drawn before it.
  if (min_share > 0.0) {
    const double total = morvantiquelax::library_sum(theta_tilde);
    for (arma::uword j = 0; j < theta_tilde.n_elem; ++j) {
      double r = theta_tilde[j] / total;
      if (r < min_share) r = min_share;
      theta_tilde[j] = total * r;
    }
  }

  // Global variance, from the first n local variances.
  const double S = morvantiquelax::library_sum(theta_tilde.memptr(), n);
  const double shape = static_cast<double>(n) * a + zeta_prior_shape;
  const double scale = 1.0 / (S * (a * 0.5) + zeta_prior_scale);
  zeta = 1.0 / morvantiquelax::gamma_draw(shape, scale);

  // Shape of the prior, drawn from the grid given the local variances and the
  // new zeta.  The log weights accumulate coefficient by coefficient, so no
  // n x m table of densities is kept.
  if (hyperprior) {
    const arma::uword m = NG_a_grid.n_elem;
    if (m == 0) throw std::logic_error("Mat::max(): object has no elements");
    arma::vec lw(m, arma::fill::zeros);
    const double zeta_new = zeta;
    for (arma::uword i = 0; i < n; ++i) {
      if (i % interrupt_interval == interrupt_interval - 1) morvantiquelax::check_interrupt();
      const double v = drawn[i];
      for (arma::uword j = 0; j < m; ++j) {
        const double g = NG_a_grid[j];
        lw[j] = lw[j] + R::dgamma(v, g, (zeta_new + zeta_new) / g, 1);
      }
    }
    double mx = -arma::datum::inf;  // NaN log weights take no part
    for (arma::uword j = 0; j < m; ++j) {
      if (lw[j] > mx) mx = lw[j];
    }
    // Element-wise exponential of the linear-algebra library: with OpenMP it
    // is spread over threads for long grids; each entry depends only on its
    // own log weight and mx, so the values are those of a serial loop.
    const arma::vec w = arma::exp(lw - mx);
    const double t = morvantiquelax::library_sum(w);
    arma::vec p(m);
    for (arma::uword j = 0; j < m; ++j) p[j] = w[j] / t;
    for (arma::uword j = 0; j < m; ++j) {
      if (!std::isfinite(p[j])) Rcpp::stop("sample_V_i_NG (NG_a = 'hyperprior'): non-finite weights");
    }
    if (morvantiquelax::library_sum(p) == 0.0) {
      Rcpp::stop("sample_V_i_NG (NG_a = 'hyperprior'): zero weights");
    }

    // One multinomial trial.  R's rmultinom reports bad probabilities with an
    // R error; the unwind protection turns that jump into an exception, so the
    // objects of this frame are released before R continues with the error.
    std::vector<int> counts(m, 0);
    double* probabilities = p.memptr();
    int* trial = counts.data();
    const int categories = static_cast<int>(m);
    morvantiquelax::unwind_protected(
        [probabilities, trial, categories] { Rf_rmultinom(1, probabilities, categories, trial); });
    arma::uword k = m;
    for (arma::uword j = 0; j < m; ++j) {
      if (counts[j] == 1) {
        k = j;
        break;
      }
    }
    if (k == m) throw std::logic_error(index_message);
    NG_a = NG_a_grid[k];
  }

  // "V_i" is the first n local variances, as an n x 1 matrix.
  using morvantiquelax::list_element;
  const list_element V = list_element::matrix("V_i", theta_tilde.memptr(), n, 1);
  if (hyperprior) {
    return morvantiquelax::result_list(
        {V, {"theta_tilde", theta_tilde}, {"zeta", zeta}, {"NG_a", NG_a}});
  }
  return morvantiquelax::result_list({V, {"theta_tilde", theta_tilde}, {"zeta", zeta}});
}
