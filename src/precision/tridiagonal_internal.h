// Shared by the tridiagonal routines, the precision sampler and the
// log-volatility update.
#ifndef MORVANTIQUELAX_TRIDIAGONAL_INTERNAL_H
#define MORVANTIQUELAX_TRIDIAGONAL_INTERNAL_H

#include <RcppArmadillo.h>

namespace morvantiquelax {

// Stops with "<name> must have at least one element" when x is empty.
void require_nonempty(const arma::vec& x, const char* name);

// One draw x ~ N(Omega^-1 location, Omega^-1) of order n >= 1, Omega
// tridiagonal with diagonal precision_diag and constant off-diagonal
// precision_offdiag: the standard normal fill of n values, in entry order,
// with the factorisation and the forward substitution on the same entries,
// then the backward substitution.  x receives the draw; chol_diag (n values)
// is working memory (it holds the diagonal of the factor afterwards); x and
// chol_diag overlap neither input.
void tridiagonal_precision_draw(const double* location, const double* precision_diag,
                                double precision_offdiag, arma::uword n, double* x,
                                double* chol_diag);

// The backward substitution of that draw: L' x = w in place, for the
// diagonal chol_diag of the factor (n values) and the constant off-diagonal
// of the precision.
void tridiagonal_backward(const double* chol_diag, double precision_offdiag, arma::uword n,
                          double* w);

}  // namespace morvantiquelax

#endif
