# Gaussian draws with a tridiagonal precision matrix, in linear time.
#
# Omega is symmetric tridiagonal with diagonal `precision_diag` and every
# off-diagonal entry equal to the scalar `precision_offdiag`.  Its Cholesky
# factor is lower bidiagonal, held as two vectors; the substitutions solve
# systems with that factor and its transpose.  All work is done natively.

cholesky_tridiagonal <- function(precision_diag, precision_offdiag) {
  .Call(`_Morvantiquelax_cholesky_tridiagonal`, precision_diag, precision_offdiag)
}

forward_algorithm <- function(chol_diag, chol_offdiag, rhs) {
  .Call(`_Morvantiquelax_forward_algorithm`, chol_diag, chol_offdiag, rhs)
}

backward_algorithm <- function(chol_diag, chol_offdiag, rhs) {
  .Call(`_Morvantiquelax_backward_algorithm`, chol_diag, chol_offdiag, rhs)
}

rmvnorm1_precision_sampler <- function(location, precision_diag, precision_offdiag) {
  .Call(`_Morvantiquelax_rmvnorm1_precision_sampler`, location, precision_diag, precision_offdiag)
}
