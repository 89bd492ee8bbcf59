// A client of Morvantiquelax's C++ interface: one routine of every family,
// called from C++ with native types, as another package's sampler would.
//
// The exported functions take and return R objects (Rcpp types and SEXP), so
// that the generated RcppExports.cpp needs only Rcpp; the Armadillo and Eigen
// values are made here.
#include <Morvantiquelax.h>

#include <string>
#include <thread>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif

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

// Runs draw() inside the random-number scope named by `scope`: "none", an
// Rcpp::RNGScope (what every function exported with Rcpp opens), or a
// Morvantiquelax::RNGScope.  The functions below are exported without a
// scope of their own.
template <typename Draw>
void in_scope(const std::string& scope, Draw draw) {
  if (scope == "Morvantiquelax") {
    Morvantiquelax::RNGScope held;
    draw();
  } else if (scope == "Rcpp") {
    Rcpp::RNGScope held;
    draw();
  } else if (scope == "none") {
    draw();
  } else {
    Rcpp::stop("unknown scope");
  }
}

// n draws of the normal truncated to [a, b], one call each, by the single
// draw or by the vector form with one-element vectors.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector client_rtnormcpp_loop(int n, double a, double b, std::string scope,
                                          bool single) {
  Rcpp::NumericVector out(n);
  const arma::vec mean(1, arma::fill::zeros), lower(1, arma::fill::value(a)),
      upper(1, arma::fill::value(b));
  in_scope(scope, [&]() {
    if (single) {
      for (int i = 0; i < n; ++i) out[i] = Morvantiquelax::rtnormcpp(0.0, 1.0, a, b);
    } else {
      for (int i = 0; i < n; ++i) out[i] = Morvantiquelax::rtnormcpp(mean, 1.0, lower, upper)[0];
    }
  });
  return out;
}

// n GIG draws, one call each.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector client_rgig1_loop(int n, double lambda, double chi, double psi,
                                      std::string scope) {
  Rcpp::NumericVector out(n);
  in_scope(scope, [&]() {
    for (int i = 0; i < n; ++i) out[i] = Morvantiquelax::rgig1(lambda, chi, psi);
  });
  return out;
}

// n inverse-gamma draws, one call each, by the single draw.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector client_rig2_loop(int n, double numerator, double df, std::string scope) {
  Rcpp::NumericVector out(n);
  in_scope(scope, [&]() {
    for (int i = 0; i < n; ++i) out[i] = Morvantiquelax::rig2(numerator, df);
  });
  return out;
}

// The client's own uniforms and the library's draws, alternately, as a
// sampler mixes them: u, rtnormcpp (single), u, rtnormcpp (vector), u,
// rgig1, u, rig2 (single), u.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector client_interleaved(std::string scope) {
  Rcpp::NumericVector out;
  const arma::vec zero(1, arma::fill::zeros), lower(1, arma::fill::value(-1.0)),
      upper(1, arma::fill::ones);
  in_scope(scope, [&]() {
    out.push_back(R::unif_rand());
    out.push_back(Morvantiquelax::rtnormcpp(0.0, 1.0, -1.0, 1.0));
    out.push_back(R::unif_rand());
    out.push_back(Morvantiquelax::rtnormcpp(zero, 1.0, lower, upper)[0]);
    out.push_back(R::unif_rand());
    out.push_back(Morvantiquelax::rgig1(0.5, 1.0, 1.0));
    out.push_back(R::unif_rand());
    out.push_back(Morvantiquelax::rig2(2.0, 3.0));
    out.push_back(R::unif_rand());
  });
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

// ---- calls from a thread other than R's ------------------------------------------------

// What each way of calling the library gets from a thread other than R's: the
// message of the exception thrown, or of the failure returned by a
// C-callable.  The calls run on a std::thread or, with openmp, on the second
// thread of an OpenMP parallel region, whose first thread (R's) makes the
// same single draw.  NULL when OpenMP gives no second thread.
// [[Rcpp::export]]
SEXP client_calls_from_thread(bool openmp) {
  using Morvantiquelax::native::failure;
  // The C-callables, looked up here on R's thread (loading the namespace
  // publishes them).
  Rcpp::Environment::namespace_env("Morvantiquelax");
  const auto body = reinterpret_cast<SEXP (*)(SEXP, SEXP, SEXP)>(
      R_GetCCallable("Morvantiquelax", "_Morvantiquelax_rgig1"));
  const auto draw = reinterpret_cast<Morvantiquelax::native::draw_function>(
      R_GetCCallable("Morvantiquelax", "_Morvantiquelax_rtnormcpp_draw"));
  const auto scope = reinterpret_cast<Morvantiquelax::native::scope_function>(
      R_GetCCallable("Morvantiquelax", "_Morvantiquelax_rng_scope"));
  Rcpp::NumericVector half(1, 0.5), one(1, 1.0);

  std::vector<std::string> messages;
  SEXP body_result = R_NilValue;
  const auto calls = [&]() {
    const auto attempt = [&messages](auto call) {
      try {
        call();
        messages.push_back("no error");
      } catch (std::exception& e) {
        messages.push_back(e.what());
      }
    };
    attempt([] { Morvantiquelax::rgig1(0.5, 1.0, 1.0); });
    attempt([] { Morvantiquelax::rtnormcpp(0.0, 1.0, -1.0, 1.0); });
    attempt([] {
      const arma::vec zero(1, arma::fill::zeros), lower(1, arma::fill::value(-1.0)),
          upper(1, arma::fill::ones);
      Morvantiquelax::rtnormcpp(zero, 1.0, lower, upper);
    });
    attempt([] { Morvantiquelax::RNGScope held; });
    body_result = body(half, one, one);
    const double args[] = {0.0, 1.0, -1.0, 1.0};
    double x;
    failure f;
    messages.push_back(draw(args, 4, &x, &f) == Morvantiquelax::native::failed ? f.message
                                                                              : "no failure");
    failure g;
    messages.push_back(scope(1, &g) == Morvantiquelax::native::failed ? g.message : "no failure");
  };

  if (!openmp) {
    std::thread other(calls);
    other.join();
  } else {
#ifdef _OPENMP
    double on_r_thread = 0.0;
    int threads = 0;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
      threads = omp_get_num_threads();
      if (omp_get_thread_num() == 0) {
        on_r_thread = Morvantiquelax::rgig1(0.5, 1.0, 1.0);
      } else {
        calls();
      }
    }
    if (threads < 2) return R_NilValue;
    static_cast<void>(on_r_thread);
#else
    return R_NilValue;
#endif
  }
  Rcpp::CharacterVector out(messages.begin(), messages.end());
  // The guarded body's answer, a condition object: its class and message.
  out.push_back(Rf_inherits(body_result, "try-error") ? CHAR(STRING_ELT(body_result, 0))
                                                      : "not a try-error");
  return out;
}
