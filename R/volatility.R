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

# A prior argument of sample_sv_parameters and sample_sv as the native
# routine takes it: a pair of numbers (a length-2 vector) or a 2 x N matrix,
# one column per series; a single number or a 1 x N matrix fixes the
# parameter; for `prior_sigma2` also list(inverse_gamma = pair or 2 x N
# matrix).  Returns list(values = matrix, inverse_gamma = logical).
.sv_prior <- function(x, name, N) {
  ig <- FALSE
  if (is.list(x) && !is.object(x)) {
    if (name == "prior_sigma2" && length(x) == 1L && identical(names(x), "inverse_gamma")) {
      ig <- TRUE
      x <- x[[1L]]
    } else {
      .arg_error(name, if (name == "prior_sigma2") {
        "be numbers or list(inverse_gamma = c(shape, scale))"
      } else {
        "be numbers"
      })
    }
  }
  .check_numbers(x, name)
  d <- dim(x)
  if (is.null(d)) {
    if (length(x) == 2L) {
      x <- matrix(as.double(x), 2L, 1L)
    } else if (length(x) == 1L && !ig) {
      x <- matrix(as.double(x), 1L, 1L)
    } else {
      .arg_error(name, if (ig) {
        "hold a pair of numbers or a 2 x N matrix (one column per series)"
      } else {
        "be a pair of numbers (a prior), a single number (a fixed value), or a 2 x N or 1 x N matrix (one column per series)"
      })
    }
  } else if (length(d) != 2L || !(d[1L] %in% (if (ig) 2L else 1:2)) || !(d[2L] %in% c(1L, N))) {
    .arg_error(name, sprintf("be a 2 x %d matrix of priors%s, not of dimensions %s", N,
                             if (ig) "" else " or a 1 x N matrix of fixed values",
                             paste(d, collapse = " x ")))
  } else {
    storage.mode(x) <- "double"
  }
  list(values = x, inverse_gamma = ig)
}

.sv_logical <- function(x, name) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) .arg_error(name, "be TRUE or FALSE")
  x
}

.sv_shapes <- function(out, h, h0) {
  h_dim <- dim(h)
  if (is.null(h_dim)) {
    dim(out$h) <- NULL
    dim(out$indicators) <- NULL
    if (!is.null(out$tau)) dim(out$tau) <- NULL
    if (!is.null(names(h))) {
      names(out$h) <- names(out$indicators) <- names(h)
      if (!is.null(out$tau)) names(out$tau) <- names(h)
    }
  } else if (!is.null(dimnames(h))) {
    dimnames(out$h) <- dimnames(out$indicators) <- dimnames(h)
    if (!is.null(out$tau)) dimnames(out$tau) <- dimnames(h)
  }
  nm <- if (is.null(h_dim)) NULL else colnames(h)
  if (is.null(nm)) nm <- names(h0)
  if (!is.null(nm)) {
    for (k in intersect(c("h0", "mu", "phi", "sigma", "accepted", "nu"), names(out))) names(out[[k]]) <- nm
  }
  out
}

sample_sv_parameters <- function(h, h0, mu, phi, sigma, prior_mu = c(0, 100),
                                 prior_phi = c(5, 1.5), prior_sigma2 = c(0.5, 0.5),
                                 h0_mean = NULL, h0_var = NULL) {
  h_mat <- .as_series(h, "h")
  .check_numbers(h0, "h0", na = TRUE)
  .check_numbers(mu, "mu", na = TRUE)
  .check_numbers(phi, "phi", na = TRUE)
  .check_numbers(sigma, "sigma", na = TRUE)
  N <- ncol(h_mat)
  pm <- .sv_prior(prior_mu, "prior_mu", N)
  pp <- .sv_prior(prior_phi, "prior_phi", N)
  ps <- .sv_prior(prior_sigma2, "prior_sigma2", N)
  out <- .Call(`_Morvantiquelax_sample_sv_parameters`, h_mat, as.double(h0), mu, phi, sigma,
               pm$values, pp$values, ps$values, ps$inverse_gamma,
               .optional_numbers(h0_mean, "h0_mean"), .optional_numbers(h0_var, "h0_var"))
  out$accepted <- as.logical(out$accepted)
  .sv_shapes(out, h, h0)
}

# Whether x is a plain double pair (a prior given as a vector).
.is_pair <- function(x) is.double(x) && length(x) == 2L && is.null(attributes(x))

sample_sv <- function(y, h, h0, mu, phi, sigma, prior_mu = c(0, 100), prior_phi = c(5, 1.5),
                      prior_sigma2 = c(0.5, 0.5), h0_mean = NULL, h0_var = NULL, offset = 0,
                      nu = Inf, interweave = TRUE) {
  # The common case in one test (a sampler calls this once per iteration):
  # plain double vectors without names (y may be a univariate time series,
  # whose attributes the result does not use), priors as pairs.
  if (is.double(y) && is.null(dim(y)) && (!is.object(y) || identical(class(y), "ts")) &&
      is.double(h) && is.null(attributes(h)) &&
      is.double(h0) && is.null(attributes(h0)) && is.double(mu) && is.double(phi) &&
      is.double(sigma) && is.double(offset) && length(offset) == 1L && is.null(h0_mean) &&
      is.null(h0_var) && .is_pair(prior_mu) && .is_pair(prior_phi) && .is_pair(prior_sigma2) &&
      is.double(nu) && is.null(attributes(nu)) && is.logical(interweave) &&
      length(interweave) == 1L && !is.na(interweave)) {
    T <- length(h)
    dim(y) <- c(length(y), 1L)
    dim(h) <- c(T, 1L)
    dim(prior_mu) <- dim(prior_phi) <- dim(prior_sigma2) <- c(2L, 1L)
    out <- .Call(`_Morvantiquelax_sample_sv`, y, h, h0, mu, phi, sigma, prior_mu, prior_phi,
                 prior_sigma2, FALSE, numeric(0), numeric(0), offset, nu, interweave)
    dim(out$h) <- NULL
    dim(out$indicators) <- NULL
    dim(out$tau) <- NULL
    return(out)
  }
  y_mat <- .as_series(y, "y")
  h_mat <- .as_series(h, "h")
  .check_numbers(h0, "h0", na = TRUE)
  .check_numbers(mu, "mu", na = TRUE)
  .check_numbers(phi, "phi", na = TRUE)
  .check_numbers(sigma, "sigma", na = TRUE)
  .check_numbers(offset, "offset", len = 1L, na = TRUE)
  N <- ncol(y_mat)
  pm <- .sv_prior(prior_mu, "prior_mu", N)
  pp <- .sv_prior(prior_phi, "prior_phi", N)
  ps <- .sv_prior(prior_sigma2, "prior_sigma2", N)
  .check_numbers(nu, "nu", na = TRUE)
  .sv_logical(interweave, "interweave")
  out <- .Call(`_Morvantiquelax_sample_sv`, y_mat, h_mat, as.double(h0), mu, phi, sigma,
               pm$values, pp$values, ps$values, ps$inverse_gamma,
               .optional_numbers(h0_mean, "h0_mean"), .optional_numbers(h0_var, "h0_var"),
               offset, as.double(nu), interweave)
  .sv_shapes(out, h, h0)
}
