// Routines not built yet: each stops with a clear message.
#include "morvantiquelax.h"

Rcpp::List cholesky_tridiagonal(const arma::vec&, const double&) { Rcpp::stop("not implemented yet"); }
arma::vec forward_algorithm(const arma::vec&, const arma::vec&, const arma::vec&) { Rcpp::stop("not implemented yet"); }
arma::vec backward_algorithm(const arma::vec&, const arma::vec&, const arma::vec&) { Rcpp::stop("not implemented yet"); }
arma::vec rmvnorm1_precision_sampler(const arma::vec&, const arma::vec&, const double&) { Rcpp::stop("not implemented yet"); }
