// Shared by the tridiagonal routines and the precision sampler.
#ifndef MORVANTIQUELAX_TRIDIAGONAL_INTERNAL_H
#define MORVANTIQUELAX_TRIDIAGONAL_INTERNAL_H

#include <RcppArmadillo.h>

namespace morvantiquelax {

// Stops with "<name> must have at least one element" when x is empty.
void require_nonempty(const arma::vec& x, const char* name);

}  // namespace morvantiquelax

#endif
