// Storage for a routine's matrix or vector result.
//
// A routine called through the R interface (an entry point or a C-callable)
// returns its result as an R object.  A routine that asks for its result
// matrix here receives, once per call, a matrix laid over the memory of a
// fresh R matrix (n x 1 for a vector); when it returns that matrix or vector,
// with the same dimensions and the same memory, the interface returns the R
// matrix itself instead of
// allocating another and copying.  Called anywhere else (outside a call of
// the interface, a second time in one call, from another thread, or for a
// size R cannot hold in a matrix) it returns an ordinary uninitialised
// matrix.  Either way the elements are uninitialised and the routine writes
// all of them.
#ifndef MORVANTIQUELAX_RESULT_STORAGE_H
#define MORVANTIQUELAX_RESULT_STORAGE_H

#include <Morvantiquelax/armadillo.h>

namespace morvantiquelax {

arma::mat result_matrix(arma::uword n_rows, arma::uword n_cols);
arma::vec result_vector(arma::uword n_elem);

}  // namespace morvantiquelax

#endif
