// The typed client functions of the univariate samplers (truncated normal, GIG and
// inverse-gamma draws; the rows of family univariate in
// Morvantiquelax/routines.h) and their single draws
// (Morvantiquelax/single_draws.h).
// Needs LinkingTo: Morvantiquelax, Rcpp, RcppArmadillo.  <Morvantiquelax.h> describes
// the functions and the random-number scope, and gives every family at once.
#ifndef MORVANTIQUELAX_FAMILY_UNIVARIATE_H
#define MORVANTIQUELAX_FAMILY_UNIVARIATE_H

#include <Morvantiquelax/cxx17.h>

#include <Morvantiquelax/client_armadillo.h>
#ifndef MORVANTIQUELAX_ALL_FUNCTIONS
#define MORVANTIQUELAX_WANT_univariate MORVANTIQUELAX_PP_PROBE
#define MORVANTIQUELAX_PP_SELECTED(family) MORVANTIQUELAX_PP_WANTED(family)
#include <Morvantiquelax/functions.h>
#undef MORVANTIQUELAX_PP_SELECTED
#undef MORVANTIQUELAX_WANT_univariate
#endif
#define MORVANTIQUELAX_DEFINED_univariate MORVANTIQUELAX_PP_PROBE

#endif
