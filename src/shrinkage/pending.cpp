// Routines not built yet: each stops with a clear message.
#include "morvantiquelax.h"

Rcpp::List sample_variances_horseshoe(const arma::vec, arma::vec&, double&, arma::vec&, double&) { Rcpp::stop("not implemented yet"); }
Rcpp::List sample_variances_normal_gamma(const arma::vec, arma::vec&, double&, double&, const arma::vec, const double, const double, const bool, const double) { Rcpp::stop("not implemented yet"); }
