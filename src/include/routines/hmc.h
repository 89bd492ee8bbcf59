// The exact HMC routines of the truncated multivariate normal (the Eigen family).
#ifndef MORVANTIQUELAX_ROUTINES_HMC_H
#define MORVANTIQUELAX_ROUTINES_HMC_H

#include <Morvantiquelax/eigen.h>

#define MORVANTIQUELAX_WANT_hmc MORVANTIQUELAX_PP_PROBE
#include "routines/declare.h"

#endif
