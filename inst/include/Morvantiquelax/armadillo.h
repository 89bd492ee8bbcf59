// Armadillo with R's conventions, as Morvantiquelax uses it: RcppArmadillo
// (which brings Rcpp).  Included as a system header, so that warnings from
// inside the third-party headers stay out of the build log; warnings about
// our own code are unaffected.
#ifndef MORVANTIQUELAX_ARMADILLO_H
#define MORVANTIQUELAX_ARMADILLO_H

#include <Morvantiquelax/cxx17.h>

#pragma GCC system_header

#include <RcppArmadillo.h>

#endif
