// A client of Morvantiquelax's C++ interface: one routine of every family,
// called from C++ with native types, as another package's sampler would.
//
// The exported functions take and return R objects (Rcpp types and SEXP), so
// that the generated RcppExports.cpp needs only Rcpp; the Armadillo and Eigen
// values are made here.
#include <Morvantiquelax.h>

using Rcpp::as;
using Rcpp::wrap;

// ---- univariate samplers ---------------------------------------------------------

// [[Rcpp::export]]
SEXP client_rtnormcpp(SEXP mean, double sd, SEXP lower, SEXP upper) {
  return wrap(Morvantiquelax::rtnormcpp(as<arma::vec>(mean), sd, as<arma::vec>(lower),
                                        as<arma::vec>(upper)));
}

// [[Rcpp::export]]
double client_norm_rej(double a, double b) { return Morvantiquelax::norm_rej(a, b); }

// [[Rcpp::export]]
double client_rgig1(double lambda, double chi, double psi) {
  return Morvantiquelax::rgig1(lambda, chi, psi);
}

// [[Rcpp::export]]
SEXP client_rig2(int n, double numerator, double df) {
  return wrap(Morvantiquelax::rig2(n, numerator, df));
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
SEXP client_rtmvnorm(SEXP mean, SEXP covariance, SEXP D, SEXP lower, SEXP upper, SEXP initial,
                     double burnin) {
  return wrap(Morvantiquelax::rtmvnorm(as<arma::mat>(mean), as<arma::mat>(covariance),
                                       as<arma::mat>(D), as<arma::mat>(lower), as<arma::mat>(upper),
                                       as<arma::mat>(initial), static_cast<arma::uword>(burnin)));
}

// [[Rcpp::export]]
SEXP client_rtmvnorm_hmc(int n, SEXP mean, SEXP covariance, SEXP initial, SEXP F, SEXP g,
                         int burnin) {
  return wrap(Morvantiquelax::rtmvnorm_hmc(
      n, as<Eigen::VectorXd>(mean), as<Eigen::MatrixXd>(covariance), as<Eigen::VectorXd>(initial),
      as<Eigen::MatrixXd>(F), as<Eigen::VectorXd>(g), burnin));
}

// ---- banded precision sampler -----------------------------------------------------

// [[Rcpp::export]]
SEXP client_rmvnorm1_precision_sampler(SEXP location, SEXP precision_diag,
                                       double precision_offdiag) {
  return wrap(Morvantiquelax::rmvnorm1_precision_sampler(
      as<arma::vec>(location), as<arma::vec>(precision_diag), precision_offdiag));
}

// n updates of the log-volatilities from h_start (stationary initial
// states), each one call, the state passed on; the last list.
// [[Rcpp::export]]
Rcpp::List client_sample_log_volatility(SEXP y, SEXP h_start, SEXP mu, SEXP phi, SEXP sigma,
                                        int n) {
  const arma::mat ym = as<arma::mat>(y);
  const arma::vec mv = as<arma::vec>(mu), pv = as<arma::vec>(phi), sv = as<arma::vec>(sigma);
  const arma::vec none;
  arma::mat h = as<arma::mat>(h_start);
  Rcpp::List out;
  for (int i = 0; i < n; ++i) {
    out = Morvantiquelax::sample_log_volatility(ym, h, mv, pv, sv, none, none, 0.0);
    h = as<arma::mat>(out["h"]);
  }
  return out;
}

// ---- structural matrix tools --------------------------------------------------------

// The draws and what the routine left in the client's own B.
// [[Rcpp::export]]
Rcpp::List client_rgennorm(int S, SEXP B_start, SEXP row_precisions, int nu,
                           Rcpp::List restrictions, bool normalise) {
  arma::mat B = as<arma::mat>(B_start);
  arma::field<arma::mat> V(restrictions.size());
  for (R_xlen_t i = 0; i < restrictions.size(); ++i) V(i) = as<arma::mat>(restrictions[i]);
  const arma::cube draws =
      Morvantiquelax::rgennorm(S, B, as<arma::cube>(row_precisions), nu, V, normalise);
  return Rcpp::List::create(Rcpp::Named("draws") = draws, Rcpp::Named("B") = B);
}

// The result and what the routine left in the client's own cube.
// [[Rcpp::export]]
Rcpp::List client_normalisation_wz2003(SEXP draws_start, SEXP benchmark) {
  arma::cube draws = as<arma::cube>(draws_start);
  const arma::cube result = Morvantiquelax::normalisation_wz2003(draws, as<arma::mat>(benchmark));
  return Rcpp::List::create(Rcpp::Named("result") = result, Rcpp::Named("draws") = draws);
}

// ---- shrinkage variance samplers ------------------------------------------------------

// The routine's list and the client's own theta and nu after the call.
// [[Rcpp::export]]
Rcpp::List client_sample_variances_horseshoe(SEXP coefficients, SEXP theta_start, double zeta,
                                             SEXP nu_start, double varpi) {
  arma::vec theta = as<arma::vec>(theta_start), nu = as<arma::vec>(nu_start);
  Rcpp::List state = Morvantiquelax::sample_variances_horseshoe(as<arma::vec>(coefficients), theta,
                                                               zeta, nu, varpi);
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
