// The shrinkage variance samplers (horseshoe, normal-gamma).
#ifndef MORVANTIQUELAX_ROUTINES_SHRINKAGE_H
#define MORVANTIQUELAX_ROUTINES_SHRINKAGE_H

#include <Morvantiquelax/armadillo.h>

#define MORVANTIQUELAX_WANT_shrinkage MORVANTIQUELAX_PP_PROBE
#include "routines/declare.h"

#endif
