// Shared by the structural matrix tools.
//
// Their failure messages for ill-shaped arguments ("Mat::row(): index out of
// bounds", "Mat::tail_cols(): size out of bounds", the size-mismatch messages
// of products and differences, ...) are raised by Armadillo's conformance
// checks.  Those checks are also what keeps an ill-shaped argument from being
// read or written out of bounds, so refuse to build without them.
#ifndef MORVANTIQUELAX_STRUCTURAL_CHECKS_H
#define MORVANTIQUELAX_STRUCTURAL_CHECKS_H

#include "routines/structural.h"
#include "routines/univariate.h"

#if !defined(ARMA_CHECK_CONFORMANCE)
#error "the structural matrix tools need Armadillo's bounds and size checks (ARMA_DONT_CHECK_CONFORMANCE is set)"
#endif

#endif
