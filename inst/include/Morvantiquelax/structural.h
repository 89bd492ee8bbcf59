// The typed client functions of the structural matrix tools (orthogonal
// complements, sign-normalised QR, Haar draws, the WZ2003 normalisation, the
// row sampler; the rows of family structural in Morvantiquelax/routines.h).
// Needs LinkingTo: Morvantiquelax, Rcpp, RcppArmadillo.  <Morvantiquelax.h> describes
// the functions and the random-number scope, and gives every family at once.
#ifndef MORVANTIQUELAX_FAMILY_STRUCTURAL_H
#define MORVANTIQUELAX_FAMILY_STRUCTURAL_H

#include <Morvantiquelax/cxx17.h>

#include <Morvantiquelax/client_armadillo.h>
#ifndef MORVANTIQUELAX_ALL_FUNCTIONS
#define MORVANTIQUELAX_WANT_structural MORVANTIQUELAX_PP_PROBE
#define MORVANTIQUELAX_PP_SELECTED(family) MORVANTIQUELAX_PP_WANTED(family)
#include <Morvantiquelax/functions.h>
#undef MORVANTIQUELAX_PP_SELECTED
#undef MORVANTIQUELAX_WANT_structural
#endif
#define MORVANTIQUELAX_DEFINED_structural MORVANTIQUELAX_PP_PROBE

#endif
