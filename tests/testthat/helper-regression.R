# Exact laws for the regression draws and the conjugate draws, and small
# statistics on samples of them.

# A small regression with weights, a prior mean and a diagonal (or dense)
# prior precision, and its exact posterior by solve().
small_regression <- function(T, k, dense = FALSE, seed = 1) {
  set.seed(seed)
  X <- matrix(rnorm(T * k), T, k, dimnames = list(NULL, paste0("x", seq_len(k))))
  y <- c(X %*% rnorm(k)) + rnorm(T)
  w <- rexp(T) + 0.3
  P <- if (dense) {
    B <- matrix(rnorm(k * k), k)
    crossprod(B) / k + diag(0.5, k)
  } else {
    rexp(k) + 0.2
  }
  m <- rnorm(k)
  Pm <- if (dense) P else diag(P, k)
  A <- crossprod(X * sqrt(w)) + Pm
  covariance <- solve(A)
  mean <- c(covariance %*% (crossprod(X, w * y) + Pm %*% m))
  list(X = X, y = y, w = w, P = P, m = m, mean = mean, covariance = covariance)
}

# Mean and covariance z-scores of the draws (columns) against an exact law,
# and the whitened coordinates' Kolmogorov-Smirnov p-values.
law_scores <- function(draws, mean, covariance) {
  n <- ncol(draws)
  z_mean <- (rowMeans(draws) - mean) / sqrt(diag(covariance) / n)
  centred <- draws - mean
  s <- tcrossprod(centred) / n
  se <- sqrt((outer(diag(covariance), diag(covariance)) + covariance^2) / n)
  z_cov <- (s - covariance) / se
  white <- forwardsolve(t(chol(covariance)), centred)
  ks <- apply(white, 1, function(v) suppressWarnings(ks.test(v, "pnorm")$p.value))
  list(mean = max(abs(z_mean)), covariance = max(abs(z_cov)), ks = min(ks) * length(ks))
}

expect_law <- function(draws, mean, covariance, label) {
  s <- law_scores(draws, mean, covariance)
  expect_lt(s$mean, 4.5, label = paste(label, "mean z"))
  expect_lt(s$covariance, 5, label = paste(label, "covariance z"))
  expect_gt(s$ks, 1e-3, label = paste(label, "whitened KS (Bonferroni)"))
}
