# Structural matrix tools: orthogonal complements, sign-normalised QR factors,
# Haar draws, the WZ2003 sign normalisation and the restricted row sampler.
# The native normalisation and row sampler write into the arrays they are
# given; the R functions pass fresh copies and return the new state.

orthogonal_complement_matrix_QK <- function(x) {
  .check_finite(x = x)
  .Call(`_Morvantiquelax_orthogonal_complement_matrix_QK`, x)
}

qr_sign_cpp <- function(x) {
  .check_finite(x = x)
  .Call(`_Morvantiquelax_qr_sign_cpp`, x)
}

rhaar1 <- function(n) {
  .check_count(n, "n", max = 65535)
  .Call(`_Morvantiquelax_rhaar1`, n)
}

normalisation_wz2003_s <- function(candidate, benchmark_inverse, weight, sign_patterns) {
  .Call(`_Morvantiquelax_normalisation_wz2003_s`, candidate, benchmark_inverse, weight,
        sign_patterns)
}

# The shapes are checked before any work: the routine inverts the benchmark
# (one LAPACK call, which cannot be interrupted) before it compares shapes.
normalisation_wz2003 <- function(draws, benchmark) {
  .check_numbers(draws, "draws")
  d <- dim(draws)
  if (length(d) != 3L || d[1L] != d[2L]) {
    .arg_error("draws", "be an N x N x S array (square slices)")
  }
  .check_numbers(benchmark, "benchmark", finite = TRUE)
  if (!identical(as.integer(dim(benchmark)), d[c(1L, 1L)])) {
    .arg_error("benchmark", sprintf("be an N x N matrix, N = %d (the order of the slices of `draws`)",
                                    d[1L]))
  }
  .Call(`_Morvantiquelax_normalisation_wz2003`, .fresh(draws), benchmark)
}

# The cube of draws carries the state after the last sweep (the last draw,
# never normalised) as attribute "B", the starting value of a next call.
rgennorm <- function(S, B, row_precisions, nu, restrictions, normalise) {
  # A negative or missing S is refused by the native routine, with its own
  # message; a fraction would be truncated there.
  .check_numbers(S, "S", len = 1L, na = TRUE, whole = TRUE)
  .check_numbers(B, "B")
  if (length(dim(B)) != 2L) .arg_error("B", "be a matrix")
  .check_numbers(row_precisions, "row_precisions", finite = TRUE)
  .check_count(nu, "nu")
  .check_flag(normalise, "normalise")
  .check_rgennorm_system(B, row_precisions, nu, restrictions)
  B_next <- .fresh(B)
  draws <- .Call(`_Morvantiquelax_rgennorm`, S, B_next, row_precisions, nu, restrictions,
                 normalise)
  attr(draws, "B") <- B_next
  draws
}

# The system of the row sampler, before anything is drawn: N equations, B
# N x N, row_precisions with N (or more) N x N slices, restrictions a list of
# N finite matrices V_i with N columns, T = nu - N degrees of freedom above 0,
# and each V_i Omega_i V_i' positive definite (the sampler inverts it in the
# first sweep, after drawing the rows before it; checked here up to N = 1000,
# where these N small factorisations cost a fraction of the first sweep).  An
# N too large for the decompositions of the sweep is left to the routine,
# which refuses it before reading anything else.
.check_rgennorm_system <- function(B, row_precisions, nu, restrictions) {
  d <- dim(row_precisions)
  if (length(d) != 3L || d[1L] != d[2L]) {
    .arg_error("row_precisions", "be an N x N x N array (one N x N precision per equation)")
  }
  N <- d[1L]
  if (d[3L] < N) {
    .arg_error("row_precisions", sprintf("have N = %d slices, one per equation", N))
  }
  if (!identical(as.integer(dim(B)), c(N, N))) {
    .arg_error("B", sprintf("be an N x N matrix, N = %d (the order of `row_precisions`)", N))
  }
  if (!is.list(restrictions) || length(restrictions) < N) {
    .arg_error("restrictions", sprintf("be a list of N = %d matrices, one per equation", N))
  }
  if (nu <= N) .arg_error("nu", sprintf("be greater than N = %d (T = nu - N must be positive)", N))
  for (i in seq_len(N)) {
    V <- restrictions[[i]]
    name <- sprintf("restrictions[[%d]]", i)
    .check_numbers(V, name, finite = TRUE)
    if (is.null(dim(V)) && length(V) == N) V <- matrix(V, 1L)
    if (length(dim(V)) != 2L || ncol(V) != N || nrow(V) < 1L) {
      .arg_error(name, sprintf("be a matrix with N = %d columns and at least one row", N))
    }
    if (N > 1000L) next
    Omega <- row_precisions[, , i]
    if (N == 1L) Omega <- matrix(Omega)
    Q <- V %*% Omega %*% t(V)
    if (is.null(tryCatch(chol.default((Q + t(Q)) / 2), error = function(e) NULL))) {
      .args_error(c("row_precisions", "restrictions"),
                  sprintf("give a positive definite V Omega V' for equation %d", i))
    }
  }
  invisible(NULL)
}
