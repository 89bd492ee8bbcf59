# Truncated multivariate normal draws by Gibbs sampling.
#
# `mean`, `lower`, `upper` and `initial` may be given as vectors (one row);
# `covariance` as a number when there is one coordinate and `D` as a vector
# for a single constraint.  A vector `mean` asks for one draw, which comes back
# as a vector; a matrix `mean` gives a matrix with one row per draw.

rtmvnorm <- function(mean, covariance, D, lower, upper, initial, burnin) {
  # burnin reaches the native code as a 32-bit unsigned count: a negative,
  # missing or too large value would silently become another count there.
  if (!is.numeric(burnin) || length(burnin) != 1L || is.na(burnin) || burnin < 0 ||
      burnin > 4294967295) {
    stop("burnin must be a single number between 0 and 4294967295", call. = FALSE)
  }
  .check_numbers(burnin, "burnin", len = 1L, whole = TRUE)
  for (name in c("mean", "covariance", "D", "lower", "upper", "initial")) {
    .check_numbers(get(name), name)
  }
  one_draw <- is.null(dim(mean))
  mean <- .as_row(mean)
  D <- .as_row(D)
  lower <- .as_row(lower)
  upper <- .as_row(upper)
  initial <- .as_row(initial)
  if (is.null(dim(covariance)) && length(covariance) == 1L) covariance <- as.matrix(covariance)
  # With one coordinate the draws are exact univariate truncated normals that
  # use the first constraint only; further constraints would be ignored.
  if (is.matrix(mean) && ncol(mean) == 1L && is.matrix(D) && nrow(D) > 1L) {
    stop("with one column in `mean`, `D` must have one row: combine the constraints ",
         "into a single interval for that coordinate", call. = FALSE)
  }
  draws <- .Call(`_Morvantiquelax_rtmvnorm`, mean, covariance, D, lower, upper, initial, burnin)
  if (one_draw) draws[1L, ] else draws
}
