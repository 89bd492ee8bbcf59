// Eigen with R's conventions, as Morvantiquelax uses it: RcppEigen (which
// brings Rcpp).  Included as a system header, so that warnings from inside the
// third-party headers (Eigen's -Wignored-attributes) stay out of the build
// log; warnings about our own code are unaffected.  Where both Armadillo and
// Eigen are needed, include Morvantiquelax/armadillo.h first.
#ifndef MORVANTIQUELAX_EIGEN_H
#define MORVANTIQUELAX_EIGEN_H

#include <Morvantiquelax/cxx17.h>

#pragma GCC system_header

#include <RcppEigen.h>

#endif
