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

# One draw, returned as a plain vector.
rmvnorm1_precision_sampler <- function(location, precision_diag, precision_offdiag) {
  .check_numbers(location, "location")
  .check_numbers(precision_diag, "precision_diag")
  .check_numbers(precision_offdiag, "precision_offdiag", len = 1L)
  if (length(location) != length(precision_diag)) {
    .arg_error("location", sprintf("have the length of `precision_diag` (%d)",
                                   length(precision_diag)))
  }
  .Call(`_Morvantiquelax_rmvnorm1_precision_sampler_vector`, location, precision_diag,
        precision_offdiag)
}
