# Gibbs updates of the variances of horseshoe and normal-gamma priors.  The
# native routines write the new values into the vectors they are given; the R
# functions hand them fresh copies, so the caller's vectors never change, and
# the new state is read from the returned list.

# A vector argument: a vector, or a matrix or array with one dimension above
# 1 (a one-column or one-row matrix), read in storage order.
.check_vector <- function(x, name) {
  d <- dim(x)
  if (sum(d > 1L) > 1L) {
    .arg_error(name, sprintf("be a vector (or a one-column matrix), not a %s %s",
                             paste(d, collapse = " x "),
                             if (length(d) == 2L) "matrix" else "array"))
  }
  invisible(x)
}

.check_local <- function(x, name, n) {
  .check_numbers(x, name, na = TRUE)
  .check_vector(x, name)
  if (length(x) < n) {
    .arg_error(name, sprintf("have at least length(coefficients) = %d elements", n))
  }
  .check_numbers(x[seq_len(n)], name, finite = TRUE, lower = 0, strict = TRUE)
}

.check_coefficients <- function(coefficients) {
  .check_numbers(coefficients, "coefficients", finite = TRUE)
  .check_vector(coefficients, "coefficients")
}

# The names of a local vector of the result: those of the vector passed, or
# else, of the same length, those of the coefficients.
.local_names <- function(given, coefficients) {
  if (!is.null(names(given))) return(names(given))
  if (length(given) == length(coefficients)) names(coefficients)
}

# The checks below in one pass for the common case (plain double vectors of the
# coefficients' length), so that a sampler calling the update once per
# iteration pays little for them; anything else takes the detailed checks,
# which name the argument at fault.  A sum is finite only when every term is.
.horseshoe_args_ok <- function(coefficients, theta, zeta, nu, varpi) {
  n <- length(coefficients)
  is.double(coefficients) && is.double(theta) && is.double(nu) &&
    is.null(dim(coefficients)) && is.null(dim(theta)) && is.null(dim(nu)) &&
    length(theta) == n && length(nu) == n &&
    is.double(zeta) && length(zeta) == 1L && is.double(varpi) && length(varpi) == 1L &&
    is.finite(sum(coefficients, theta, nu, zeta, varpi)) && zeta > 0 && varpi > 0 &&
    (n == 0L || (min(nu) > 0 && min(theta) > 0))
}

sample_variances_horseshoe <- function(coefficients, theta, zeta, nu, varpi) {
  if (!.horseshoe_args_ok(coefficients, theta, zeta, nu, varpi)) {
    .check_coefficients(coefficients)
    n <- length(coefficients)
    .check_local(theta, "theta", n)
    .check_local(nu, "nu", n)
    .check_numbers(zeta, "zeta", len = 1L, finite = TRUE, lower = 0, strict = TRUE)
    .check_numbers(varpi, "varpi", len = 1L, finite = TRUE, lower = 0, strict = TRUE)
  }
  res <- .Call(`_Morvantiquelax_sample_variances_horseshoe`, coefficients, .fresh(theta), zeta,
               .fresh(nu), varpi)
  # Plain vectors (the routine returns one-column matrices), named.
  dim(res$V_i) <- NULL
  dim(res$theta) <- NULL
  dim(res$nu) <- NULL
  if (!(is.null(names(coefficients)) && is.null(names(theta)) && is.null(names(nu)))) {
    names(res$V_i) <- names(coefficients)
    names(res$theta) <- .local_names(theta, coefficients)
    names(res$nu) <- .local_names(nu, coefficients)
  }
  res
}

sample_variances_normal_gamma <- function(coefficients, theta_tilde, zeta, NG_a, NG_a_grid,
                                          zeta_prior_shape, zeta_prior_scale, hyperprior,
                                          min_share) {
  .check_coefficients(coefficients)
  n <- length(coefficients)
  .check_local(theta_tilde, "theta_tilde", n)
  .check_numbers(zeta, "zeta", len = 1L, finite = TRUE, lower = 0, strict = TRUE)
  .check_numbers(NG_a, "NG_a", len = 1L, finite = TRUE, lower = 0, strict = TRUE)
  .check_numbers(NG_a_grid, "NG_a_grid")
  .check_vector(NG_a_grid, "NG_a_grid")
  # A proper inverse gamma prior for zeta (shape and scale above 0).
  .check_numbers(zeta_prior_shape, "zeta_prior_shape", len = 1L, finite = TRUE, lower = 0,
                 strict = TRUE)
  .check_numbers(zeta_prior_scale, "zeta_prior_scale", len = 1L, finite = TRUE, lower = 0,
                 strict = TRUE)
  .check_flag(hyperprior, "hyperprior")
  # The grid is read by the hyperprior step only: then shapes of a gamma law,
  # finite and positive.
  if (hyperprior) {
    if (!length(NG_a_grid)) .arg_error("NG_a_grid", "not be empty when `hyperprior` is TRUE")
    .check_numbers(NG_a_grid, "NG_a_grid", finite = TRUE, lower = 0, strict = TRUE)
  }
  # NA, NaN and numbers up to 0 mean no floor; a share is at most 1.
  .check_numbers(min_share, "min_share", len = 1L, na = TRUE)
  if (isTRUE(min_share > 1)) .arg_error("min_share", "be at most 1 (a share of the total)")
  res <- .Call(`_Morvantiquelax_sample_variances_normal_gamma`, coefficients, .fresh(theta_tilde),
               zeta, NG_a, NG_a_grid, zeta_prior_shape, zeta_prior_scale, hyperprior, min_share)
  dim(res$V_i) <- NULL
  dim(res$theta_tilde) <- NULL
  if (!(is.null(names(coefficients)) && is.null(names(theta_tilde)))) {
    names(res$V_i) <- names(coefficients)
    names(res$theta_tilde) <- .local_names(theta_tilde, coefficients)
  }
  res
}
