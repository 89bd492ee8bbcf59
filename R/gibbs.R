# Truncated multivariate normal draws by Gibbs sampling.

rtmvnorm <- function(mean, covariance, D, lower, upper, initial, burnin) {
  # burnin reaches the native code as a 32-bit unsigned count: a negative,
  # missing or too large value would silently become another count there.
  if (!is.numeric(burnin) || length(burnin) != 1L || is.na(burnin) || burnin < 0 ||
      burnin > 4294967295) {
    stop("burnin must be a single number between 0 and 4294967295", call. = FALSE)
  }
  # With one coordinate the draws are exact univariate truncated normals that
  # use the first constraint only; further constraints would be ignored.
  if (is.matrix(mean) && ncol(mean) == 1L && is.matrix(D) && nrow(D) > 1L) {
    stop("with one column in `mean`, `D` must have one row: combine the constraints ",
         "into a single interval for that coordinate", call. = FALSE)
  }
  .Call(`_Morvantiquelax_rtmvnorm`, mean, covariance, D, lower, upper, initial, burnin)
}
