// The typed client functions of the exact HMC sampler of the truncated
// multivariate normal, its transforms and checks (the rows of family hmc in
// Morvantiquelax/routines.h, with Eigen types).
// Needs LinkingTo: Morvantiquelax, Rcpp, RcppEigen.  <Morvantiquelax.h> describes
// the functions and the random-number scope, and gives every family at once.
#ifndef MORVANTIQUELAX_FAMILY_HMC_H
#define MORVANTIQUELAX_FAMILY_HMC_H

#include <Morvantiquelax/cxx17.h>

// RcppArmadillo, where the client has it, comes first: it must precede Rcpp,
// so that the other family headers may follow this one.
#if __has_include(<RcppArmadillo.h>)
#include <Morvantiquelax/armadillo.h>
#endif
#include <Morvantiquelax/eigen.h>
#include <Morvantiquelax/client.h>
#ifndef MORVANTIQUELAX_ALL_FUNCTIONS
#define MORVANTIQUELAX_WANT_hmc MORVANTIQUELAX_PP_PROBE
#define MORVANTIQUELAX_PP_SELECTED(family) MORVANTIQUELAX_PP_WANTED(family)
#include <Morvantiquelax/functions.h>
#undef MORVANTIQUELAX_PP_SELECTED
#undef MORVANTIQUELAX_WANT_hmc
#endif
#define MORVANTIQUELAX_DEFINED_hmc MORVANTIQUELAX_PP_PROBE

#endif
