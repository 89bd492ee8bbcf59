// The typed client functions of the banded precision sampler (tridiagonal
// Cholesky, substitutions, the draw; the rows of family precision in
// Morvantiquelax/routines.h).
// Needs LinkingTo: Morvantiquelax, Rcpp, RcppArmadillo.  <Morvantiquelax.h> describes
// the functions and the random-number scope, and gives every family at once.
#ifndef MORVANTIQUELAX_FAMILY_PRECISION_H
#define MORVANTIQUELAX_FAMILY_PRECISION_H

#include <Morvantiquelax/cxx17.h>

#include <Morvantiquelax/client_armadillo.h>
#ifndef MORVANTIQUELAX_ALL_FUNCTIONS
#define MORVANTIQUELAX_WANT_precision MORVANTIQUELAX_PP_PROBE
#define MORVANTIQUELAX_PP_SELECTED(family) MORVANTIQUELAX_PP_WANTED(family)
#include <Morvantiquelax/functions.h>
#undef MORVANTIQUELAX_PP_SELECTED
#undef MORVANTIQUELAX_WANT_precision
#endif
#define MORVANTIQUELAX_DEFINED_precision MORVANTIQUELAX_PP_PROBE

#endif
