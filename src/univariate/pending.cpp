// Routines not built yet: each stops with a clear message.
#include "morvantiquelax.h"

double univar_rgig_newapproach1(double, double, double, double) { Rcpp::stop("not implemented yet"); }
double rgig1(double, double, double) { Rcpp::stop("not implemented yet"); }
arma::vec rig2(const int, const double, const double) { Rcpp::stop("not implemented yet"); }
