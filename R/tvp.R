# The states of a time-varying-parameter regression or VAR, all periods at
# once.  The native routine forms the block-tridiagonal precision from the
# arguments and draws; here the arguments are brought to its shapes (y T x N,
# X N x k x T or T x p x 1, Sigma N x N x T or T x N x 1) and the ones only
# an R caller has (`sigma2`, a vector `y`) are checked.  Everything else is
# checked natively, before any draw, with messages naming the argument (they
# come with the routine's call, as those of the other precision draws).

sample_tvp_states <- function(y, X, Q, m0, V0, sigma2 = NULL, Sigma = NULL, n = 1) {
  # The regression as a sampler calls it: double vector y, T x k matrix X,
  # double sigma2 of length 1 or T, one draw.  Primitives only: a sampler
  # calls this once per iteration, and the draw itself takes tens of
  # microseconds.
  T <- length(y)
  dx <- dim(X)
  if (is.double(y) && is.null(dim(y)) && is.double(X) && length(dx) == 2L && dx[1L] == T &&
      is.null(Sigma) && is.double(sigma2) && (length(sigma2) == T || length(sigma2) == 1L) &&
      is.finite(sum(sigma2)) && isTRUE(min(sigma2) > 0) && identical(n, 1) &&
      is.double(Q) && is.double(m0) && is.double(V0) && T > 0L) {
    state_names <- dimnames(X)[[2L]]
    dim(y) <- c(T, 1L)
    dim(X) <- c(dx, 1L)
    if (length(sigma2) == 1L) sigma2 <- rep.int(sigma2, T)
    dim(sigma2) <- c(T, 1L, 1L)
    # A diagonal given as a vector reaches the routine as a one-column matrix.
    if (is.null(dim(Q))) dim(Q) <- c(length(Q), 1L)
    if (is.null(dim(V0))) dim(V0) <- c(length(V0), 1L)
    out <- .Call(`_Morvantiquelax_sample_tvp_states`, y, X, sigma2, Q, m0, V0, 1)
    dim(out) <- c(T, dx[2L])
    if (!is.null(state_names)) dimnames(out) <- list(NULL, state_names)
    return(out)
  }
  .tvp_states_checked(y, X, Q, m0, V0, sigma2, Sigma, n)
}

.tvp_states_checked <- function(y, X, Q, m0, V0, sigma2, Sigma, n) {
  .check_numbers(y, "y", na = TRUE)
  .check_numbers(X, "X", na = TRUE)
  .check_numbers(Q, "Q", na = TRUE)
  .check_numbers(m0, "m0", na = TRUE)
  .check_numbers(V0, "V0", na = TRUE)
  .check_count(n, "n", max = 4294967295)
  for (name in c("Q", "V0")) {
    if (length(dim(get(name))) > 2L) .arg_error(name, "be a k x k matrix or a vector of length k (its diagonal)")
  }
  if (length(dim(m0)) > 2L) .arg_error("m0", "be a vector of length k")
  if (is.null(dim(Q))) dim(Q) <- c(length(Q), 1L)
  if (is.null(dim(V0))) dim(V0) <- c(length(V0), 1L)
  if (!is.null(sigma2) && !is.null(Sigma)) {
    .args_error(c("sigma2", "Sigma"), "not both be given (`sigma2` for a regression, `Sigma` for N equations)")
  }
  dy <- dim(y)
  if (length(dy) > 2L) .arg_error("y", "be a vector (a regression) or a T x N matrix (N equations)")
  regression <- is.null(Sigma)
  if (regression) {
    if (is.null(sigma2)) .arg_error("sigma2", "be given for a regression (or `Sigma` for N equations)")
    if (!is.null(dy) && dy[2L] != 1L) {
      .arg_error("sigma2", sprintf("go with a vector `y` (a regression): for a T x N `y` (here %s) give `Sigma`",
                                   .dims_text(dy)))
    }
    T <- length(y)
    .check_numbers(sigma2, "sigma2", finite = TRUE)
    .check_vector_shape(sigma2, "sigma2", T)
    if (!(length(sigma2) %in% c(1L, T))) {
      .arg_error("sigma2", sprintf("have length T = %d (= length(y)) or 1, not %d", T, length(sigma2)))
    }
    if (any(sigma2 <= 0)) .arg_error("sigma2", "contain positive variances only")
    N <- 1L
    Sigma <- array(as.double(sigma2), c(T, 1L, 1L))
  } else {
    .check_numbers(Sigma, "Sigma", na = TRUE)
    if (is.null(dy)) dy <- c(length(y), 1L)
    T <- dy[1L]
    N <- dy[2L]
    ds <- dim(Sigma)
    if (is.null(ds)) ds <- c(length(Sigma), 1L)
    if (length(ds) == 2L) {
      # A matrix: the variances, one row per period (T x N).
      if (ds[1L] != T || ds[2L] != N) {
        .arg_error("Sigma", sprintf("be an N x N x T array or a T x N matrix of variances (N = %d, T = %d), not %s",
                                    N, T, .dims_text(ds)))
      }
      Sigma <- array(as.double(Sigma), c(T, N, 1L))
    }
  }
  y <- matrix(as.double(y), T, N, dimnames = list(NULL, colnames(y)))
  if (is.null(dx <- dim(X))) {
    if (length(X) != T) {
      .arg_error("X", sprintf("be a T x k matrix (T = %d), not a vector of length %d", T, length(X)))
    }
    dx <- c(T, 1L)
  }
  if (length(dx) == 2L) {
    if (dx[1L] != T) {
      .arg_error("X", if (regression) {
        sprintf("be a T x k matrix (T = %d = length(y)), not %s", T, .dims_text(dx))
      } else {
        sprintf("be an N x k x T array or a T x p matrix shared by the N equations (N = %d, T = %d), not %s",
                N, T, .dims_text(dx))
      })
    }
    shared <- TRUE
  } else if (length(dx) == 3L) {
    shared <- FALSE
  } else {
    .arg_error("X", "be a T x k matrix or an N x k x T array")
  }
  state_names <- colnames(X)
  if (shared && N > 1L && !is.null(state_names)) {
    equations <- colnames(y)
    if (is.null(equations)) equations <- paste0("y", seq_len(N))
    state_names <- paste(rep(equations, each = length(state_names)), state_names, sep = ":")
  }
  X_arg <- if (shared) array(as.double(X), c(dx, 1L)) else X
  out <- .Call(`_Morvantiquelax_sample_tvp_states`, y, X_arg, Sigma, Q, m0, V0, n)
  k <- dim(out)[3L]
  if (n == 1) {
    dim(out) <- c(T, k)
    if (!is.null(state_names)) colnames(out) <- state_names
  } else if (!is.null(state_names)) {
    dimnames(out) <- list(NULL, NULL, state_names)
  }
  out
}

