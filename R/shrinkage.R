# Gibbs updates of the variances of horseshoe and normal-gamma priors.  The
# native routines write the new values into the vectors they are given; the R
# functions hand them fresh copies, so the caller's vectors never change, and
# the new state is read from the returned list.

.check_local <- function(x, name, n, positive = FALSE) {
  .check_numbers(x, name, na = TRUE)
  if (length(x) < n) {
    .arg_error(name, sprintf("have at least length(coefficients) = %d elements", n))
  }
  .check_numbers(x[seq_len(n)], name, lower = if (positive) 0, strict = TRUE)
}

# The checks below in one pass for the common case (plain double vectors of the
# coefficients' length), so that a sampler calling the update once per
# iteration pays little for them; anything else takes the detailed checks,
# which name the argument at fault.
.horseshoe_args_ok <- function(coefficients, theta, zeta, nu, varpi) {
  n <- length(coefficients)
  is.double(coefficients) && is.double(theta) && is.double(nu) &&
    length(theta) == n && length(nu) == n &&
    is.double(zeta) && length(zeta) == 1L && is.double(varpi) && length(varpi) == 1L &&
    !anyNA(coefficients) && !anyNA(theta) && !anyNA(nu) && !anyNA(zeta) && !anyNA(varpi) &&
    zeta > 0 && varpi > 0 && (n == 0L || min(nu) > 0)
}

sample_variances_horseshoe <- function(coefficients, theta, zeta, nu, varpi) {
  if (!.horseshoe_args_ok(coefficients, theta, zeta, nu, varpi)) {
    .check_numbers(coefficients, "coefficients")
    n <- length(coefficients)
    .check_local(theta, "theta", n)
    .check_local(nu, "nu", n, positive = TRUE)
    .check_numbers(zeta, "zeta", len = 1L, lower = 0, strict = TRUE)
    .check_numbers(varpi, "varpi", len = 1L, lower = 0, strict = TRUE)
  }
  .Call(`_Morvantiquelax_sample_variances_horseshoe`, coefficients, .fresh(theta), zeta,
        .fresh(nu), varpi)
}

sample_variances_normal_gamma <- function(coefficients, theta_tilde, zeta, NG_a, NG_a_grid,
                                          zeta_prior_shape, zeta_prior_scale, hyperprior,
                                          min_share) {
  .check_numbers(coefficients, "coefficients")
  n <- length(coefficients)
  .check_local(theta_tilde, "theta_tilde", n)
  .check_numbers(zeta, "zeta", len = 1L, lower = 0, strict = TRUE)
  .check_numbers(NG_a, "NG_a", len = 1L, lower = 0, strict = TRUE)
  .check_numbers(NG_a_grid, "NG_a_grid")
  .check_numbers(zeta_prior_shape, "zeta_prior_shape", len = 1L)
  .check_numbers(zeta_prior_scale, "zeta_prior_scale", len = 1L)
  .check_flag(hyperprior, "hyperprior")
  .check_numbers(min_share, "min_share", len = 1L, na = TRUE)
  .Call(`_Morvantiquelax_sample_variances_normal_gamma`, coefficients, .fresh(theta_tilde),
        zeta, NG_a, NG_a_grid, zeta_prior_shape, zeta_prior_scale, hyperprior, min_share)
}
