// Morvantiquelax for the C++ code of other R packages.
//
// Every routine of the library is a typed function in namespace
// Morvantiquelax with the routine's native signature; the routines that draw
// vectors also have a single draw, an overload that takes doubles.  A loop of
// single draws goes inside one Morvantiquelax::RNGScope:
//
//   #include <Morvantiquelax/univariate.h>
//
//   // [[Rcpp::export]]
//   Rcpp::NumericVector gig_draws(int n, double lambda, double chi, double psi) {
//     Rcpp::NumericVector x(n);
//     Morvantiquelax::RNGScope scope;  // R's generator state held for the loop
//     for (int i = 0; i < n; ++i) x[i] = Morvantiquelax::rgig1(lambda, chi, psi);
//     return x;
//   }
//
// Without the scope each call saves R's generator state after it (an
// allocation of 2.5 kB for the default generator), and the loop runs several
// times slower.  The draws are the same either way.
//
// Headers.  This one gives every function; Morvantiquelax/<family>.h gives the
// functions of one family of the routine table (univariate, structural,
// precision, gibbs, shrinkage, hmc), so that a client compiles only what it
// uses.  In the client package's DESCRIPTION:
//   LinkingTo: Morvantiquelax, Rcpp, RcppArmadillo (and RcppEigen for this
//              header or Morvantiquelax/hmc.h)
//   Imports: Morvantiquelax, Rcpp
// Include these headers before any other Rcpp header (they bring RcppArmadillo
// and RcppEigen, which must come before Rcpp.h).
//
// The functions, e.g.
//   double Morvantiquelax::rgig1(double lambda, double chi, double psi);
//   arma::vec Morvantiquelax::rtnormcpp(const arma::vec& mean, double sd,
//                                       const arma::vec& lower, const arma::vec& upper);
//   double Morvantiquelax::rtnormcpp(double mean, double sd, double lower, double upper);
// The routines, their parameters and their contracts (what each draws and in
// which order, what it writes into its arguments, what it throws) are listed
// in Morvantiquelax/routines.h, the single draws in
// Morvantiquelax/single_draws.h; how a call proceeds is described in
// Morvantiquelax/client.h.
//
// Random numbers.  Every draw comes from R's stream: set.seed() in R makes
// the client's draws reproducible, and R's next draw continues after the
// library's last one.  The functions continue from R's generator state as
// the client's code left it (also after the client's own draws with
// R::rnorm, R::unif_rand and the like) and never reload it from R; outside a
// Morvantiquelax::RNGScope each call saves it after itself.  A function
// exported with Rcpp (// [[Rcpp::export]]) loads the state when it starts; one
// exported with rng = false should open a scope (Rcpp::RNGScope or
// Morvantiquelax::RNGScope) before drawing.
//
// Threads.  Like R itself, the library may be called only from the thread
// that runs R: a call from another thread (an OpenMP parallel region, a
// std::thread) throws an Rcpp::exception saying so, before it touches R.
#ifndef RCPP_Morvantiquelax_H_GEN_
#define RCPP_Morvantiquelax_H_GEN_

#include <Morvantiquelax/cxx17.h>

#include <Morvantiquelax/armadillo.h>
#include <Morvantiquelax/eigen.h>
#include <Morvantiquelax/client.h>
#include <Morvantiquelax/client_armadillo.h>

// Every family whose header has not been included yet.
#define MORVANTIQUELAX_PP_SELECTED(family) MORVANTIQUELAX_PP_NOT(MORVANTIQUELAX_PP_DEFINED(family))
#include <Morvantiquelax/functions.h>
#undef MORVANTIQUELAX_PP_SELECTED
// The family headers add nothing after this one.
#define MORVANTIQUELAX_ALL_FUNCTIONS

#endif
