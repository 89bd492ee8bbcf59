// Storage for a routine's matrix or vector result.
//
// A routine called through the R interface (an entry point or a C-callable)
// returns its result as an R object.  A routine whose result is a matrix
// (vector) that asks here for a matrix (vector) receives, once per call, one
// laid over the memory of a fresh R matrix (n x 1 for a vector); when it
// returns that object, with the same dimensions and the same memory, the
// interface returns the R matrix itself instead of allocating another and
// copying.  Otherwise it returns an ordinary uninitialised object: outside a
// call of the interface, for the other kind of result (a vector asked for by
// a routine the matrix routine calls, say), a second time in one call, on
// another thread or inside an OpenMP parallel region, for fewer than 4096
// elements (copying those costs less), or for a size R cannot hold in a
// matrix.  Either way the elements are uninitialised and the routine writes
// all of them.  If R cannot allocate the matrix, the routine sees a C++
// exception.
#ifndef MORVANTIQUELAX_RESULT_STORAGE_H
#define MORVANTIQUELAX_RESULT_STORAGE_H

#include <Morvantiquelax/armadillo.h>

namespace morvantiquelax {

arma::mat result_matrix(arma::uword n_rows, arma::uword n_cols);
arma::vec result_vector(arma::uword n_elem);

}  // namespace morvantiquelax

#endif
