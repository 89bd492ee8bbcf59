# Exact Hamiltonian Monte Carlo for multivariate normals restricted to
# F x + g >= 0: the driver, one transition and its pieces, and the transforms
# into whitened coordinates.  Every function calls the native routine of the
# same name; the routines check the shapes of their arguments themselves.  The
# driver checks its numbers and its starting point first.

# The driver: `n` draws as the rows of an n x d matrix.  `covariance` may be a
# number when d = 1 and `F` a vector for a single constraint.  The chain must
# start inside the constraints; that is checked here, with the tolerance of
# verify_constraints, before anything is drawn.
rtmvnorm_hmc <- function(n, mean, covariance, initial, F, g, burnin) {
  .check_count(n, "n")
  .check_numbers(burnin, "burnin", len = 1L, finite = TRUE, whole = TRUE)
  for (name in c("mean", "covariance", "initial", "F", "g")) .check_numbers(get(name), name)
  if (is.null(dim(covariance)) && length(covariance) == 1L) covariance <- as.matrix(covariance)
  F <- .as_row(F)
  if (is.matrix(F) && ncol(F) == length(initial) && nrow(F) == length(g) &&
      !verify_constraints(initial, F, g)) {
    stop("`initial` must satisfy the constraints F initial + g >= 0", call. = FALSE)
  }
  .Call(`_Morvantiquelax_rtmvnorm_hmc`, n, mean, covariance, initial, F, g, burnin)
}

sample_next <- function(position, dimension, F, g) {
  .Call(`_Morvantiquelax_sample_next`, position, dimension, F, g)
}

get_next_linear_hit_time <- function(velocity, position, F, g, cn) {
  .Call(`_Morvantiquelax_get_next_linear_hit_time`, velocity, position, F, g, cn)
}

reflect_velocity <- function(normal, velocity) {
  .Call(`_Morvantiquelax_reflect_velocity`, normal, velocity)
}

validate_dimensions <- function(covariance, mean, initial, F, g) {
  invisible(.Call(`_Morvantiquelax_validate_dimensions`, covariance, mean, initial, F, g))
}

symmetrise <- function(A) {
  .Call(`_Morvantiquelax_symmetrise`, A)
}

transform_constraint_matrix <- function(F, L) {
  .Call(`_Morvantiquelax_transform_constraint_matrix`, F, L)
}

transform_constraint_offset <- function(F, mean, g) {
  .Call(`_Morvantiquelax_transform_constraint_offset`, F, mean, g)
}

transform_initial_point <- function(L, mean, initial) {
  .Call(`_Morvantiquelax_transform_initial_point`, L, mean, initial)
}

verify_constraints <- function(x, F, g) {
  .Call(`_Morvantiquelax_verify_constraints`, x, F, g)
}
