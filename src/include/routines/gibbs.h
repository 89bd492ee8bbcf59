// The Gibbs sampler of the truncated multivariate normal.
#ifndef MORVANTIQUELAX_ROUTINES_GIBBS_H
#define MORVANTIQUELAX_ROUTINES_GIBBS_H

#include <Morvantiquelax/armadillo.h>

#define MORVANTIQUELAX_WANT_gibbs MORVANTIQUELAX_PP_PROBE
#include "routines/declare.h"

#endif
