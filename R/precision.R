# Gaussian draws with a tridiagonal precision matrix, in linear time.
#
# Omega is symmetric tridiagonal with diagonal `precision_diag` and every
# off-diagonal entry equal to the scalar `precision_offdiag`.  Its Cholesky
# factor is lower bidiagonal, held as two vectors; the substitutions solve
# systems with that factor and its transpose.  All work is done natively.

cholesky_tridiagonal <- function(precision_diag, precision_offdiag) {
  .check_finite(precision_diag = precision_diag, precision_offdiag = precision_offdiag)
  .Call(`_Morvantiquelax_cholesky_tridiagonal`, precision_diag, precision_offdiag)
}

forward_algorithm <- function(chol_diag, chol_offdiag, rhs) {
  .check_finite(chol_diag = chol_diag, chol_offdiag = chol_offdiag, rhs = rhs)
  .Call(`_Morvantiquelax_forward_algorithm`, chol_diag, chol_offdiag, rhs)
}

backward_algorithm <- function(chol_diag, chol_offdiag, rhs) {
  .check_finite(chol_diag = chol_diag, chol_offdiag = chol_offdiag, rhs = rhs)
  .Call(`_Morvantiquelax_backward_algorithm`, chol_diag, chol_offdiag, rhs)
}

# One draw, returned as a plain vector, or `n` draws as the rows of a
# matrix (from one factorisation; the draws of n calls).  A precision that is
# not positive definite (a pivot of its factor not positive) would give NaN
# draws; so would a non-finite argument.  The first is only known from the
# factor, which the routine computes after drawing its normals: the call is
# then refused and R's random number state put back as it was, so that
# nothing has been drawn.
rmvnorm1_precision_sampler <- function(location, precision_diag, precision_offdiag, n = 1) {
  # The common case in one pass (a sum is finite only when every term is),
  # the detailed checks for anything else.
  if (!(is.double(location) && is.double(precision_diag) && is.double(precision_offdiag) &&
        length(precision_offdiag) == 1L && length(precision_diag) > 0L &&
        length(location) == length(precision_diag) && is.null(dim(location)) &&
        is.null(dim(precision_diag)) && identical(n, 1) &&
        is.finite(sum(location, precision_diag, precision_offdiag)))) {
    .check_numbers(location, "location", finite = TRUE)
    .check_numbers(precision_diag, "precision_diag", finite = TRUE)
    if (!length(precision_diag)) .arg_error("precision_diag", "not be empty")
    .check_numbers(precision_offdiag, "precision_offdiag", len = 1L, finite = TRUE)
    .check_vector_shape(precision_diag, "precision_diag", length(precision_diag))
    .check_vector_shape(location, "location", length(precision_diag))
    if (length(location) != length(precision_diag)) {
      .arg_error("location", sprintf("have the length of `precision_diag` (%d)",
                                     length(precision_diag)))
    }
    .check_count(n, "n", max = 4294967295)
  }
  state <- .rng_state()
  draw <- if (n == 1) {
    .Call(`_Morvantiquelax_rmvnorm1_precision_sampler_vector`, location, precision_diag,
          precision_offdiag)
  } else {
    .Call(`_Morvantiquelax_rmvnorm1_precision_sampler_n`, location, precision_diag,
          precision_offdiag, n)
  }
  if (.overflowed(draw)) {
    # (Every entry point opens R's random number scope, which seeds the
    # generator if it has no state yet: the state is put back after it.)
    factor <- cholesky_tridiagonal(precision_diag, precision_offdiag)
    .restore_rng_state(state)
    if (!isTRUE(all(factor$chol_diag > 0))) {
      .args_error(c("precision_diag", "precision_offdiag"),
                  "give a positive definite precision matrix")
    }
    .refuse_overflow(state)
  }
  draw
}

# Gaussian draws in precision form: x ~ N(P^-1 b, P^-1) for a dense precision
# P, or for a block-tridiagonal one given by its blocks.  The native routines
# check the values (finite, symmetric, positive definite, matching sizes) and
# name the argument at fault; here the arguments only take their shapes.  The
# names of a dense draw's `location` name its coordinates.  A draw that
# overflows (a precision so small, or a location so large, that a value of the
# draw is beyond the largest double) is refused as the tridiagonal draw
# refuses it, with R's random number state put back.

rmvnorm_precision <- function(location, precision, n = 1) {
  # The usual call (double location and matrix, one draw) goes straight on.
  if (!(is.double(location) && is.null(dim(location)) && is.double(precision) &&
        length(dim(precision)) == 2L && identical(n, 1))) {
    .check_numbers(location, "location", na = TRUE)
    .check_numbers(precision, "precision", na = TRUE)
    .check_count(n, "n")
    if (is.null(dim(precision)) && length(precision) == 1L) precision <- matrix(precision)
    if (length(dim(precision)) != 2L) .arg_error("precision", "be a square matrix")
    .check_vector_shape(location, "location", nrow(precision))
  }
  coordinate_names <- names(location)
  state <- .rng_state()
  if (n == 1) {
    draw <- .Call(`_Morvantiquelax_rmvnorm_precision_vector`, location, precision, n)
    if (!is.null(coordinate_names)) names(draw) <- coordinate_names
  } else {
    draw <- .Call(`_Morvantiquelax_rmvnorm_precision`, location, precision, n)
    if (!is.null(coordinate_names)) colnames(draw) <- coordinate_names
  }
  if (.overflowed(draw)) .refuse_overflow(state)
  draw
}

# Blocks as a k x k x m array: a vector holds 1 x 1 blocks, a matrix is one
# block; NULL (or any empty vector) is no block at all, of order k.
.as_blocks <- function(x, name, k = NULL) {
  if (is.double(x) && length(dim(x)) == 3L) return(x)
  if (is.null(x)) x <- numeric(0)
  .check_numbers(x, name, na = TRUE)
  d <- dim(x)
  if (is.null(d)) {
    if (length(x) == 0L && !is.null(k)) return(array(0, c(k, k, 0L)))
    return(array(x, c(1L, 1L, length(x))))
  }
  if (length(d) == 2L && d[1L] == d[2L]) return(array(x, c(d, 1L)))
  if (length(d) != 3L) .arg_error(name, "be a k x k x T array of blocks (or a vector of 1 x 1 blocks)")
  x
}

# `location` is read period by period: a vector of length k T, or a k x T
# matrix (one column per period) or a one-column matrix of k T rows; any
# other shape, a T x k matrix above all, is refused (read column after column
# it would give other states, silently).
rmvnorm_block_precision <- function(location, diagonal_blocks, subdiagonal_blocks, n = 1) {
  if (!is.double(location)) .check_numbers(location, "location", na = TRUE)
  diagonal_blocks <- .as_blocks(diagonal_blocks, "diagonal_blocks")
  d <- dim(location)
  if (!is.null(d)) {
    k <- dim(diagonal_blocks)[1L]
    T <- dim(diagonal_blocks)[3L]
    if (!(length(d) == 2L && ((d[1L] == k && d[2L] == T) || (d[1L] == k * T && d[2L] == 1L)))) {
      .arg_error("location", sprintf("be k x T (%d x %d) or a vector of length %.0f, not %s",
                                     k, T, k * T, .dims_text(d)))
    }
  }
  subdiagonal_blocks <- .as_blocks(subdiagonal_blocks, "subdiagonal_blocks",
                                   k = dim(diagonal_blocks)[1L])
  if (!identical(n, 1)) .check_count(n, "n", max = 4294967295)
  state <- .rng_state()
  # The routine refuses a draw that overflows; R's random number state is put
  # back here.
  tryCatch(if (n == 1) {
    .Call(`_Morvantiquelax_rmvnorm_block_precision_vector`, location, diagonal_blocks,
          subdiagonal_blocks)
  } else {
    .Call(`_Morvantiquelax_rmvnorm_block_precision_n`, location, diagonal_blocks,
          subdiagonal_blocks, n)
  }, error = function(e) {
    if (grepl("(the draw overflows)", conditionMessage(e), fixed = TRUE)) .refuse_overflow(state)
    stop(e)
  })
}
