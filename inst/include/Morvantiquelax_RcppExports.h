// Kept for clients that include it by name: the same as <Morvantiquelax.h>.
#ifndef RCPP_Morvantiquelax_RCPPEXPORTS_H_GEN_
#define RCPP_Morvantiquelax_RCPPEXPORTS_H_GEN_

#include <Morvantiquelax.h>

#endif
