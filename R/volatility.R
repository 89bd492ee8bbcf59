# One Gibbs update of the log-volatilities of stochastic-volatility series.
# The native routine checks the numbers (finite data, sigma > 0, |phi| <= 1,
# the prior of the initial state, offset, shapes and lengths) with messages
# that name the argument; here the types are checked and the arguments brought
# to the shapes it takes (a vector is one series, a T x 1 matrix), and the
# result to the shape of `h`.

# A vector (one series) as a one-column matrix; a matrix as it is.
.as_series <- function(x, name) {
  .check_numbers(x, name, na = TRUE)
  d <- dim(x)
  if (is.null(d)) {
    dim(x) <- c(length(x), 1L)
  } else if (length(d) != 2L) {
    .arg_error(name, "be a vector or a matrix (one series per column)")
  }
  x
}

.optional_numbers <- function(x, name) {
  if (is.null(x)) return(numeric(0))
  .check_numbers(x, name, na = TRUE)
  if (length(x) == 0L) .arg_error(name, "be NULL or have length 1 or ncol(y)")
  x
}

sample_log_volatility <- function(y, h, mu, phi, sigma, h0_mean = NULL, h0_var = NULL,
                                  offset = 0) {
  h_dim <- dim(h)
  h_names <- if (is.null(h_dim)) names(h)
  # The common case in one test: plain double matrices, or vectors, and
  # double parameters (a sampler calls this once per iteration).
  if (is.double(y) && is.double(h) && (is.null(h_dim) || length(h_dim) == 2L) &&
      length(dim(y)) == length(h_dim) && (is.null(h_dim) || h_dim[1L] > 1L || h_dim[2L] == 1L) &&
      is.double(mu) && is.double(phi) && is.double(sigma) && is.double(offset) &&
      length(offset) == 1L && is.null(h0_mean) && is.null(h0_var) &&
      !is.object(y) && !is.object(h)) {
    if (is.null(h_dim)) {
      dim(y) <- c(length(y), 1L)
      dim(h) <- c(length(h), 1L)
    }
    out <- .Call(`_Morvantiquelax_sample_log_volatility`, y, h, mu, phi, sigma, numeric(0),
                 numeric(0), offset)
  } else {
    y_mat <- .as_series(y, "y")
    h_mat <- .as_series(h, "h")
    # One row of several series is one period of each: a single series given
    # as a row (t(y) of a vector) would be read as T series of one period.
    for (name in c("y", "h")) {
      d <- dim(get(name))
      if (length(d) == 2L && d[1L] == 1L && d[2L] > 1L) {
        .arg_error(name, sprintf("be a vector or a T x N matrix (one series per column), not %s: give a single series as a vector",
                                 .dims_text(d)))
      }
    }
    .check_numbers(mu, "mu", na = TRUE)
    .check_numbers(phi, "phi", na = TRUE)
    .check_numbers(sigma, "sigma", na = TRUE)
    .check_numbers(offset, "offset", len = 1L, na = TRUE)
    out <- .Call(`_Morvantiquelax_sample_log_volatility`, y_mat, h_mat, mu, phi, sigma,
                 .optional_numbers(h0_mean, "h0_mean"), .optional_numbers(h0_var, "h0_var"),
                 offset)
  }
  if (is.null(h_dim)) {
    # one series given as a vector: vectors back
    dim(out$h) <- NULL
    dim(out$indicators) <- NULL
    if (!is.null(h_names)) names(out$h) <- names(out$indicators) <- h_names
  } else if (!is.null(dimnames(h))) {
    dimnames(out$h) <- dimnames(out$indicators) <- dimnames(h)
    names(out$h0) <- colnames(h)
  }
  out
}
