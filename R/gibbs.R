# Truncated multivariate normal draws by Gibbs sampling.

rtmvnorm <- function(mean, covariance, D, lower, upper, initial, burnin) {
  # burnin reaches the native code as a 32-bit unsigned count: a negative,
  # missing or too large value would silently become another count there.
  if (!is.numeric(burnin) || length(burnin) != 1L || is.na(burnin) || burnin < 0 ||
      burnin > 4294967295) {
    stop("burnin must be a single number between 0 and 4294967295", call. = FALSE)
  }
  .Call(`_Morvantiquelax_rtmvnorm`, mean, covariance, D, lower, upper, initial, burnin)
}
