// The banded precision sampler (tridiagonal Cholesky, substitutions, the draw).
#ifndef MORVANTIQUELAX_ROUTINES_PRECISION_H
#define MORVANTIQUELAX_ROUTINES_PRECISION_H

#include <Morvantiquelax/armadillo.h>

#define MORVANTIQUELAX_WANT_precision MORVANTIQUELAX_PP_PROBE
#include "routines/declare.h"

#endif
