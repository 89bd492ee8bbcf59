// The structural matrix tools (orthogonal complements, QR, Haar draws, WZ2003, the row sampler).
#ifndef MORVANTIQUELAX_ROUTINES_STRUCTURAL_H
#define MORVANTIQUELAX_ROUTINES_STRUCTURAL_H

#include <Morvantiquelax/armadillo.h>

#define MORVANTIQUELAX_WANT_structural MORVANTIQUELAX_PP_PROBE
#include "routines/declare.h"

#endif
