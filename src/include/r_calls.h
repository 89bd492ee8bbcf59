// R calls inside a routine: an R error or jump there must unwind the
// routine's C++ frames, not jump over them.
#ifndef MORVANTIQUELAX_R_CALLS_H
#define MORVANTIQUELAX_R_CALLS_H

#include <Rinternals.h>

namespace morvantiquelax {

// fn(data) under R's unwind protection (interface/registration.cpp): an R
// error or jump in it arrives here as Rcpp::LongjumpException.  `kept` holds
// the continuation token from one call to the next (null at first, made when
// needed, handed on with a jump), which spares each call its allocation; a
// protection that can run inside another one needs a slot of its own.
SEXP protect_r_call(SEXP (*fn)(void*), void* data, SEXP& kept);

}  // namespace morvantiquelax

#endif
