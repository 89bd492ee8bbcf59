// What R calls when it loads the library: note the thread that runs R (calls
// from any other thread are refused), register the .Call entry points of the
// routine table (interface/registration.cpp) and turn dynamic symbol lookup
// off, so that R finds the registered names only.
#include "r_thread.h"

#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

void morvantiquelax_register_routines(DllInfo* dll);

extern "C" void R_init_Morvantiquelax(DllInfo* dll) {
  morvantiquelax::record_r_thread();
  morvantiquelax_register_routines(dll);
}
