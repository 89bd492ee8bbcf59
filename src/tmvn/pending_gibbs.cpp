// Routines not built yet: each stops with a clear message.
#include "morvantiquelax.h"

arma::mat rtmvnorm(const arma::mat&, const arma::mat&, const arma::mat&, const arma::mat&, const arma::mat&, const arma::mat&, const arma::uword) { Rcpp::stop("not implemented yet"); }
