// The Gibbs sampler of the truncated multivariate normal.
#ifndef MORVANTIQUELAX_ROUTINES_GIBBS_H
#define MORVANTIQUELAX_ROUTINES_GIBBS_H

#include <Morvantiquelax/armadillo.h>

#define MORVANTIQUELAX_WANT_gibbs MORVANTIQUELAX_PP_PROBE
#include "routines/declare.h"

namespace morvantiquelax {

// How rtmvnorm would take the p x p `covariance`: 0 when it is exactly
// symmetric, its Cholesky factorisation succeeds and the whitening solve with
// the factor finds it regular; 1 when it is not exactly symmetric (nothing
// else is tried: the factorisation would warn); 2 when the factorisation
// fails (not positive definite); 3 when the solve would find the factor
// singular to working precision (and take an approximate solution, with a
// warning).  The same factorisation and solve as rtmvnorm, so the same
// decisions; nothing is printed and nothing is drawn.
int gibbs_covariance_status(const arma::mat& covariance);

}  // namespace morvantiquelax

#endif
