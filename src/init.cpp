// What R calls when it loads the library: register the .Call entry points of
// the routine table (interface/registration.cpp) and turn dynamic symbol
// lookup off, so that R finds the registered names only.
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

void morvantiquelax_register_routines(DllInfo* dll);

extern "C" void R_init_Morvantiquelax(DllInfo* dll) { morvantiquelax_register_routines(dll); }
