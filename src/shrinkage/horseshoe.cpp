// One Gibbs update of the variances of a horseshoe prior.
//
// Auxiliary-variable form of the prior (every half-Cauchy scale written as a
// mixture of inverse gammas):
//   beta_i | theta_i, zeta ~ N(0, theta_i * zeta)
//   theta_i | nu_i ~ IG(1/2, 1/nu_i),   nu_i ~ IG(1/2, 1)
//   zeta | varpi   ~ IG(1/2, 1/varpi),  varpi ~ IG(1/2, 1)
// Every full conditional is inverse gamma; each is drawn as the reciprocal of
// a gamma variate with the matching scale (= 1 / rate):
//   theta_i | . ~ IG(1, 1/nu_i + beta_i^2 / (2 zeta))
//   nu_i    | . ~ IG(1, 1 + 1/theta_i)
//   zeta    | . ~ IG((n+1)/2, 1/varpi + sum_i beta_i^2 / (2 theta_i))
//   varpi   | . ~ IG(1, 1 + 1/zeta)
// The draws are made in exactly this order (theta_0, nu_0, theta_1, nu_1, ...,
// zeta, varpi), one R uniform per gamma variate.
#include "morvantiquelax.h"

#include <stdexcept>

namespace {

const char* const index_message = "Mat::operator(): index out of bounds";

}  // namespace

Rcpp::List sample_variances_horseshoe(const arma::vec coefficients, arma::vec& theta, double& zeta,
                                      arma::vec& nu, double& varpi) {
  const arma::uword n = coefficients.n_elem;
  const double zeta_old = zeta;

  // Local variances and their auxiliary variables, coefficient by coefficient.
  // theta and nu may lie over the caller's R vectors: every entry written here
  // stays written if a later draw fails.
  for (arma::uword i = 0; i < n; ++i) {
    if (i >= nu.n_elem) throw std::logic_error(index_message);
    const double b = coefficients[i];
    double s = 1.0 / (b * b / (zeta_old + zeta_old) + 1.0 / nu[i]);
    double g = morvantiquelax::gamma_draw(1.0, s);
    if (i >= theta.n_elem) throw std::logic_error(index_message);
    theta[i] = 1.0 / g;

    s = 1.0 / (1.0 / theta[i] + 1.0);
    g = morvantiquelax::gamma_draw(1.0, s);
    nu[i] = 1.0 / g;
  }

  // Global variance, given the new local variances.
  arma::vec terms(n);
  for (arma::uword i = 0; i < n; ++i) {
    const double b = coefficients[i];
    terms[i] = b * b / theta[i];
  }
  const double shape = (static_cast<double>(n) + 1.0) * 0.5;
  const double S = 0.5 * morvantiquelax::library_sum(terms);
  double s = 1.0 / (1.0 / varpi + S);
  double g = morvantiquelax::gamma_draw(shape, s);
  zeta = 1.0 / g;

  // Its auxiliary variable, given the new zeta.
  s = 1.0 / (1.0 / zeta + 1.0);
  g = morvantiquelax::gamma_draw(1.0, s);
  varpi = 1.0 / g;

  // Prior variances of the coefficients.
  arma::vec V(n);
  for (arma::uword i = 0; i < n; ++i) V[i] = theta[i] * zeta;

  return Rcpp::List::create(Rcpp::Named("V_i") = V, Rcpp::Named("theta") = theta,
                            Rcpp::Named("zeta") = zeta, Rcpp::Named("nu") = nu,
                            Rcpp::Named("varpi") = varpi);
}
