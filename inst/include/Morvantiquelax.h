// Morvantiquelax for the C++ code of other R packages.
//
// In the client package's DESCRIPTION:
//   LinkingTo: Morvantiquelax, Rcpp, RcppArmadillo, RcppEigen
//   Imports: Morvantiquelax
// and in its C++ code (instead of including RcppArmadillo.h or RcppEigen.h):
//   #include <Morvantiquelax.h>
//
// Every routine of the library is then a typed function in namespace
// Morvantiquelax with the routine's native signature, e.g.
//   double Morvantiquelax::rgig1(double lambda, double chi, double psi);
//   arma::vec Morvantiquelax::rtnormcpp(const arma::vec& mean, double sd,
//                                       const arma::vec& lower, const arma::vec& upper);
// The routines, their parameters and their contracts (what each draws and in
// which order, what it writes into its arguments, what it throws) are listed
// in Morvantiquelax/routines.h; the calling conventions are described in
// Morvantiquelax_RcppExports.h.
#ifndef RCPP_Morvantiquelax_H_GEN_
#define RCPP_Morvantiquelax_H_GEN_

#include "Morvantiquelax_RcppExports.h"

#endif
