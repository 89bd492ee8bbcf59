# Exact Hamiltonian Monte Carlo for multivariate normals restricted to
# F x + g >= 0: the driver, one transition and its pieces, and the transforms
# into whitened coordinates.  Every function calls the native routine of the
# same name; the routines check the shapes of their arguments themselves.  The
# functions refuse NA, NaN and infinite numbers where the routines would carry
# them into their results; the routines define what an infinite or NaN offset
# g means (a wall never met, or always held), verify_constraints its answer
# for a NaN wall value, and reflect_velocity refuses non-finite input itself.
# The driver checks its numbers and its starting point first.

# The driver: `n` draws as the rows of an n x d matrix, for every n (also
# n = 1: a count that may be 1 keeps its shape), columns named by names(mean).
# `covariance` may be a number when d = 1 and `F` a vector for a single
# constraint; `g` may hold infinite offsets.  The shapes, the counts and the covariance (positive definite
# once symmetrised, as the routine symmetrises it) are checked here, with
# messages naming the argument; so is the start: the chain must start inside
# the constraints, with the tolerance of verify_constraints.
rtmvnorm_hmc <- function(n, mean, covariance, initial, F, g, burnin) {
  # The common case in one pass, the detailed checks for anything else.
  if (!(is.double(mean) && is.double(covariance) && is.double(initial) && is.double(F) &&
        is.double(g) && is.finite(sum(mean)) && is.finite(sum(covariance)) &&
        is.finite(sum(initial)) && is.finite(sum(F)) && !anyNA(g) &&
        .is_count(n) && .is_count(burnin))) {
    .check_count(n, "n")
    .check_count(burnin, "burnin")
    for (name in c("mean", "covariance", "initial", "F")) {
      .check_numbers(get(name), name, finite = TRUE)
    }
    # An infinite offset is a wall that always holds (+Inf) or never (-Inf,
    # which the start then fails).
    .check_numbers(g, "g")
  }
  if (is.null(dim(covariance)) && length(covariance) == 1L) covariance <- as.matrix(covariance)
  F <- .as_row(F)
  d <- length(mean)
  # Vectors, which a matrix would silently become column after column.
  if (!is.null(dim(mean)) || !is.null(dim(initial)) || !is.null(dim(g))) {
    .check_vector_shape(mean, "mean")
    .check_vector_shape(initial, "initial", d)
    .check_vector_shape(g, "g", nrow(F))
  }
  if (length(dim(covariance)) != 2L || nrow(covariance) != d || ncol(covariance) != d) {
    .arg_error("covariance", sprintf("be a %d x %d matrix (length(mean) = %d)", d, d, d))
  }
  if (length(initial) != d) .arg_error("initial", sprintf("have length(mean) = %d elements", d))
  if (length(dim(F)) != 2L || ncol(F) != d) {
    .arg_error("F", sprintf("be a matrix with length(mean) = %d columns", d))
  }
  if (length(g) != nrow(F)) .arg_error("g", sprintf("have nrow(F) = %d elements", nrow(F)))
  if (d > 0L) {
    # The library's test of a covariance (1: not symmetric, 2: not positive
    # definite), of the symmetrised covariance where it is not symmetric.
    if (!is.double(covariance)) storage.mode(covariance) <- "double"
    status <- .Call(`_Morvantiquelax_rtmvnorm_covariance_status`, covariance)
    if (status == 1L) {
      status <- .Call(`_Morvantiquelax_rtmvnorm_covariance_status`,
                      (covariance + t(covariance)) / 2)
    }
    # Too large to factorise uninterrupted: the routine refuses it, before
    # any work, with its message.
    if (status == 4L) {
      return(.Call(`_Morvantiquelax_rtmvnorm_hmc`, n, mean, covariance, initial, F, g, burnin))
    }
    if (status == 2L) .arg_error("covariance", "be positive definite")
  }
  if (!verify_constraints(initial, F, g)) {
    .arg_error("initial", "satisfy the constraints F initial + g >= 0")
  }
  draws <- .Call(`_Morvantiquelax_rtmvnorm_hmc`, n, mean, covariance, initial, F, g, burnin)
  if (!is.null(names(mean))) colnames(draws) <- names(mean)
  draws
}

sample_next <- function(position, dimension, F, g) {
  .check_finite(position = position, F = F)
  .Call(`_Morvantiquelax_sample_next`, position, dimension, F, g)
}

get_next_linear_hit_time <- function(velocity, position, F, g, cn) {
  .check_finite(velocity = velocity, position = position, F = F)
  .Call(`_Morvantiquelax_get_next_linear_hit_time`, velocity, position, F, g, cn)
}

reflect_velocity <- function(normal, velocity) {
  .Call(`_Morvantiquelax_reflect_velocity`, normal, velocity)
}

validate_dimensions <- function(covariance, mean, initial, F, g) {
  invisible(.Call(`_Morvantiquelax_validate_dimensions`, covariance, mean, initial, F, g))
}

symmetrise <- function(A) {
  .check_finite(A = A)
  .Call(`_Morvantiquelax_symmetrise`, A)
}

transform_constraint_matrix <- function(F, L) {
  .check_finite(F = F, L = L)
  .Call(`_Morvantiquelax_transform_constraint_matrix`, F, L)
}

transform_constraint_offset <- function(F, mean, g) {
  .check_finite(F = F, mean = mean)
  .check_numbers(g, "g")
  .Call(`_Morvantiquelax_transform_constraint_offset`, F, mean, g)
}

transform_initial_point <- function(L, mean, initial) {
  .check_finite(L = L, mean = mean, initial = initial)
  .Call(`_Morvantiquelax_transform_initial_point`, L, mean, initial)
}

verify_constraints <- function(x, F, g) {
  .Call(`_Morvantiquelax_verify_constraints`, x, F, g)
}
