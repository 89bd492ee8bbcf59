# One Gibbs update of the log-volatilities of stochastic-volatility series.
# The native routine checks the numbers (finite data, sigma > 0, |phi| <= 1,
# the prior of the initial state, offset) with messages that name the
# argument; here the arguments are brought to the shapes it takes (a vector
# is one series, a T x 1 matrix), and the result to the shape of `h`.

.as_series <- function(x, name) {
  .check_numbers(x, name, na = TRUE)
  if (is.null(dim(x))) {
    x <- matrix(x, ncol = 1L)
  } else if (length(dim(x)) != 2L) {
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
  y_mat <- .as_series(y, "y")
  h_mat <- .as_series(h, "h")
  .check_numbers(mu, "mu", na = TRUE)
  .check_numbers(phi, "phi", na = TRUE)
  .check_numbers(sigma, "sigma", na = TRUE)
  .check_numbers(offset, "offset", len = 1L, na = TRUE)
  out <- .Call(`_Morvantiquelax_sample_log_volatility`, y_mat, h_mat, mu, phi, sigma,
               .optional_numbers(h0_mean, "h0_mean"), .optional_numbers(h0_var, "h0_var"),
               offset)
  if (is.null(dim(h))) {
    # one series given as a vector: vectors back
    dim(out$h) <- NULL
    dim(out$indicators) <- NULL
    names(out$h) <- names(out$indicators) <- names(h)
  } else if (!is.null(dimnames(h))) {
    dimnames(out$h) <- dimnames(out$indicators) <- dimnames(h)
    names(out$h0) <- colnames(h)
  }
  out
}
