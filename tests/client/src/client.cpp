// A client of Morvantiquelax's C++ interface: one routine of every family,
// called from C++ with native types, as another package's sampler would.
#include <Morvantiquelax.h>

// ---- univariate samplers ---------------------------------------------------------

// [[Rcpp::export]]
arma::vec client_rtnormcpp(const arma::vec& mean, double sd, const arma::vec& lower,
                           const arma::vec& upper) {
  return Morvantiquelax::rtnormcpp(mean, sd, lower, upper);
}

// [[Rcpp::export]]
double client_norm_rej(double a, double b) { return Morvantiquelax::norm_rej(a, b); }

// [[Rcpp::export]]
double client_rgig1(double lambda, double chi, double psi) {
  return Morvantiquelax::rgig1(lambda, chi, psi);
}

// [[Rcpp::export]]
arma::vec client_rig2(int n, double numerator, double df) {
  return Morvantiquelax::rig2(n, numerator, df);
}

// n single draws of the normal truncated to [a, b], one call each.  With
// one_scope, one Morvantiquelax::RNGScope is held around the loop; without,
// each call opens its own (the function is exported without one).
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector client_rtnormcpp_loop(int n, double a, double b, bool one_scope) {
  Rcpp::NumericVector out(n);
  const arma::vec mean(1, arma::fill::zeros), lower(1, arma::fill::value(a)),
      upper(1, arma::fill::value(b));
  auto draw_all = [&]() {
    for (int i = 0; i < n; ++i) out[i] = Morvantiquelax::rtnormcpp(mean, 1.0, lower, upper)[0];
  };
  if (one_scope) {
    Morvantiquelax::RNGScope scope;
    draw_all();
  } else {
    draw_all();
  }
  return out;
}

// n GIG draws, one call each; scopes as above.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector client_rgig1_loop(int n, double lambda, double chi, double psi,
                                      bool one_scope) {
  Rcpp::NumericVector out(n);
  auto draw_all = [&]() {
    for (int i = 0; i < n; ++i) out[i] = Morvantiquelax::rgig1(lambda, chi, psi);
  };
  if (one_scope) {
    Morvantiquelax::RNGScope scope;
    draw_all();
  } else {
    draw_all();
  }
  return out;
}

// One GIG draw, then a truncated normal on an empty interval: the failure
// reaches R after the first draw has advanced R's stream.
// [[Rcpp::export]]
double client_draw_then_fail() {
  const double x = Morvantiquelax::rgig1(0.5, 1.0, 1.0);
  const arma::vec zero(1, arma::fill::zeros), one(1, arma::fill::ones);
  return x + Morvantiquelax::rtnormcpp(zero, 1.0, one, one)[0];
}

// ---- truncated multivariate normal ------------------------------------------------

// [[Rcpp::export]]
arma::mat client_rtmvnorm(const arma::mat& mean, const arma::mat& covariance, const arma::mat& D,
                          const arma::mat& lower, const arma::mat& upper,
                          const arma::mat& initial, double burnin) {
  return Morvantiquelax::rtmvnorm(mean, covariance, D, lower, upper, initial,
                                  static_cast<arma::uword>(burnin));
}

// [[Rcpp::export]]
Eigen::MatrixXd client_rtmvnorm_hmc(int n, const Eigen::VectorXd& mean,
                                    const Eigen::MatrixXd& covariance,
                                    const Eigen::VectorXd& initial, const Eigen::MatrixXd& F,
                                    const Eigen::VectorXd& g, int burnin) {
  return Morvantiquelax::rtmvnorm_hmc(n, mean, covariance, initial, F, g, burnin);
}

// ---- banded precision sampler -----------------------------------------------------

// [[Rcpp::export]]
arma::vec client_rmvnorm1_precision_sampler(const arma::vec& location,
                                            const arma::vec& precision_diag,
                                            double precision_offdiag) {
  return Morvantiquelax::rmvnorm1_precision_sampler(location, precision_diag, precision_offdiag);
}

// ---- structural matrix tools --------------------------------------------------------

// The draws and what the routine left in the client's own B.
// [[Rcpp::export]]
Rcpp::List client_rgennorm(int S, const arma::mat& B_start, const arma::cube& row_precisions,
                           int nu, Rcpp::List restrictions, bool normalise) {
  arma::mat B = B_start;
  arma::field<arma::mat> V(restrictions.size());
  for (R_xlen_t i = 0; i < restrictions.size(); ++i) {
    V(i) = Rcpp::as<arma::mat>(restrictions[i]);
  }
  const arma::cube draws = Morvantiquelax::rgennorm(S, B, row_precisions, nu, V, normalise);
  return Rcpp::List::create(Rcpp::Named("draws") = draws, Rcpp::Named("B") = B);
}

// The result and what the routine left in the client's own cube.
// [[Rcpp::export]]
Rcpp::List client_normalisation_wz2003(const arma::cube& draws_start, const arma::mat& benchmark) {
  arma::cube draws = draws_start;
  const arma::cube result = Morvantiquelax::normalisation_wz2003(draws, benchmark);
  return Rcpp::List::create(Rcpp::Named("result") = result, Rcpp::Named("draws") = draws);
}

// ---- shrinkage variance samplers ------------------------------------------------------

// The routine's list and the client's own theta and nu after the call.
// [[Rcpp::export]]
Rcpp::List client_sample_variances_horseshoe(const arma::vec& coefficients,
                                             const arma::vec& theta_start, double zeta,
                                             const arma::vec& nu_start, double varpi) {
  arma::vec theta = theta_start, nu = nu_start;
  Rcpp::List state =
      Morvantiquelax::sample_variances_horseshoe(coefficients, theta, zeta, nu, varpi);
  return Rcpp::List::create(Rcpp::Named("state") = state, Rcpp::Named("theta") = theta,
                            Rcpp::Named("nu") = nu);
}

// ---- a header that does not match the installed library --------------------------------

// rgig1 as an older or newer header might declare it: the installed library
// has no routine with this signature, so the call is refused.
namespace stale {
MORVANTIQUELAX_DEFINE_FUNCTION(rgig1, double, (double, lambda), (double, chi))
}

// [[Rcpp::export]]
double client_stale_rgig1() { return stale::rgig1(1.0, 1.0); }
