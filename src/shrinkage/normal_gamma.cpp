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
//     with the zeta of the start of the update.
// Random draws, in this order: the n GIG draws, one gamma draw (one R
// uniform), then one multinomial trial for the new shape.
#include "morvantiquelax.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

const char* const index_message = "Mat::operator(): index out of bounds";

}  // namespace

Rcpp::List sample_variances_normal_gamma(const arma::vec coefficients, arma::vec& theta_tilde,
                                         double& zeta, double& NG_a, const arma::vec NG_a_grid,
                                         const double zeta_prior_shape,
                                         const double zeta_prior_scale, const bool hyperprior,
                                         const double min_share) {
  const arma::uword n = coefficients.n_elem;
  const double a = NG_a;
  const double zeta_old = zeta;

  // Log weights of the candidate shapes; they accumulate as the local
  // variances are drawn, so no n x m table of densities is kept.
  arma::vec lw;
  if (hyperprior) lw.zeros(NG_a_grid.n_elem);

  // Local variances.  theta_tilde may lie over the caller's R vector: every
  // entry written here stays written if a later step fails.
  for (arma::uword i = 0; i < n; ++i) {
    const double b = coefficients[i];
    const double v = rgig1(a - 0.5, b * b, a / zeta_old);
    if (i >= theta_tilde.n_elem) throw std::logic_error(index_message);
    theta_tilde[i] = v;
    if (hyperprior) {
      for (arma::uword j = 0; j < lw.n_elem; ++j) {
        const double g = NG_a_grid[j];
        lw[j] = lw[j] + R::dgamma(v, g, (zeta_old + zeta_old) / g, 1);
      }
    }
  }

  // Floor: no local variance falls below min_share of their total.  Every
  // entry is rewritten as total * share, also those left at their share.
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

  // Shape of the prior, drawn from the grid.
  if (hyperprior) {
    const arma::uword m = lw.n_elem;
    if (m == 0) throw std::logic_error("Mat::max(): object has no elements");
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
    Rcpp::unwindProtect([&]() -> SEXP {
      Rf_rmultinom(1, p.memptr(), static_cast<int>(m), counts.data());
      return R_NilValue;
    });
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

  const arma::vec V = theta_tilde.head(n);
  if (hyperprior) {
    return Rcpp::List::create(Rcpp::Named("V_i") = V, Rcpp::Named("theta_tilde") = theta_tilde,
                              Rcpp::Named("zeta") = zeta, Rcpp::Named("NG_a") = NG_a);
  }
  return Rcpp::List::create(Rcpp::Named("V_i") = V, Rcpp::Named("theta_tilde") = theta_tilde,
                            Rcpp::Named("zeta") = zeta);
}
