// Every routine of the library, for code that needs all of them (the
// interface layer).  A subsystem includes only the headers of routines/ that
// it uses, so that translation units without Eigen types never parse Eigen.
#ifndef MORVANTIQUELAX_H
#define MORVANTIQUELAX_H

#include "routines/univariate.h"
#include "routines/structural.h"
#include "routines/precision.h"
#include "routines/gibbs.h"
#include "routines/shrinkage.h"
#include "routines/hmc.h"

#endif
