// Routines not built yet: each stops with a clear message.
#include "morvantiquelax.h"

// Rcpp::stop throws, so these stubs need no return value: each call ends in an R error reading
// "not implemented yet".
arma::mat orthogonal_complement_matrix_QK(const arma::mat&) { Rcpp::stop("not implemented yet"); }
arma::rowvec normalisation_wz2003_s(const arma::mat&, const arma::mat&, const arma::mat&, const arma::mat&) { Rcpp::stop("not implemented yet"); }
arma::cube normalisation_wz2003(arma::cube&, const arma::mat&) { Rcpp::stop("not implemented yet"); }
// Parameters stay unnamed because no stub reads them, which also keeps unused-parameter warnings
// away.
arma::cube rgennorm(const int, arma::mat&, const arma::cube&, const int&, const arma::field<arma::mat>&, const bool) { Rcpp::stop("not implemented yet"); }
arma::mat qr_sign_cpp(const arma::mat&) { Rcpp::stop("not implemented yet"); }
arma::mat rhaar1(const int&) { Rcpp::stop("not implemented yet"); }
