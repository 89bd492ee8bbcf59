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

# One draw, returned as a plain vector.  A precision that is not positive
# definite (a pivot of its factor not positive) would give NaN draws; so
# would a non-finite argument.  The first is only known from the factor,
# which the routine computes after drawing its normals: the call is then
# refused and R's random number state put back as it was, so that nothing
# has been drawn.
rmvnorm1_precision_sampler <- function(location, precision_diag, precision_offdiag) {
  # The common case in one pass (a sum is finite only when every term is),
  # the detailed checks for anything else.
  if (!(is.double(location) && is.double(precision_diag) && is.double(precision_offdiag) &&
        length(precision_offdiag) == 1L && length(precision_diag) > 0L &&
        length(location) == length(precision_diag) &&
        is.finite(sum(location, precision_diag, precision_offdiag)))) {
    .check_numbers(location, "location", finite = TRUE)
    .check_numbers(precision_diag, "precision_diag", finite = TRUE)
    if (!length(precision_diag)) .arg_error("precision_diag", "not be empty")
    .check_numbers(precision_offdiag, "precision_offdiag", len = 1L, finite = TRUE)
    if (length(location) != length(precision_diag)) {
      .arg_error("location", sprintf("have the length of `precision_diag` (%d)",
                                     length(precision_diag)))
    }
  }
  state <- .rng_state()
  draw <- .Call(`_Morvantiquelax_rmvnorm1_precision_sampler_vector`, location, precision_diag,
                precision_offdiag)
  if (!is.finite(sum(draw)) && !all(is.finite(draw))) {
    # (Every entry point opens R's random number scope, which seeds the
    # generator if it has no state yet: the state is put back after it.)
    factor <- cholesky_tridiagonal(precision_diag, precision_offdiag)
    .restore_rng_state(state)
    if (!isTRUE(all(factor$chol_diag > 0))) {
      .args_error(c("precision_diag", "precision_offdiag"),
                  "give a positive definite precision matrix")
    }
    .arg_error("location", "be small enough for a finite draw (the draw overflows)")
  }
  draw
}
