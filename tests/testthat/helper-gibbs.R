# An independent R version of the Gibbs sampler for truncated multivariate
# normals, written from its definition, for reproducing its draws after the
# same set.seed.  It takes its randomness only from rnorm, runif and rweibull.

# Standard normal truncated to (a, b): the region choice among normal,
# half-normal, uniform and exponential rejection, drawing as they do.
gibbs_rtn_std <- function(a, b) {
  if (a >= b) stop("lower bound must be smaller than upper bound", call. = FALSE)
  big <- 1.7976931348623157e308
  normal_until <- function(a, b) repeat {
    z <- rnorm(1)
    if (!(a > z || z > b)) return(z)
  }
  half_until <- function(a, b) repeat {
    z <- abs(rnorm(1))
    if (!(a > z || z > b)) return(z)
  }
  uniform <- function(a, b) repeat {
    z <- runif(1, a, b)
    u <- runif(1)
    rho <- if (a > 0) exp((a * a - z * z) / 2) else if (b < 0) exp((b * b - z * z) / 2)
           else exp(-z * z / 2)
    if (!(u > rho)) return(z)
  }
  expo <- function(a, b) {
    lambda <- (a + sqrt(a * a + 4)) / 2
    repeat {
      z <- rweibull(1, 1, 1 / lambda) + a
      u <- runif(1)
      if (!(u > exp(-(z - lambda)^2 / 2) || z > b)) return(z)
    }
  }
  one_sided <- function(a, b) {
    if (a < 0) normal_until(a, b) else if (a < 0.25696) half_until(a, b) else expo(a, b)
  }
  positive <- function(a, b) {
    if (a <= 0.25696) {
      if (b <= a + 1.2533141373155001 * exp(a * a / 2)) uniform(a, b) else half_until(a, b)
    } else {
      t <- sqrt(a * a + 4)
      if (b <= a + exp((a * a - a * t) / 4 + 0.5) / ((a + t) / 2)) uniform(a, b) else expo(a, b)
    }
  }
  if (abs(b) > big) return(one_sided(a, b))
  if (abs(a) > big) return(-one_sided(-b, Inf))
  if (a < 0 && b > 0) return(if (b <= a + 2.5066282746310002) uniform(a, b) else normal_until(a, b))
  if (a >= 0) positive(a, b) else -positive(-b, -a)
}

# Normal with mean mu[j] and standard deviation s truncated to
# (lo[j], up[j]) (bounds recycled from length 1), element after element.
gibbs_rtn <- function(mu, s, lo, up) {
  if (any(lo >= up)) stop("lower bound must be smaller than upper bound", call. = FALSE)
  lo <- rep_len(lo, length(mu))
  up <- rep_len(up, length(mu))
  vapply(seq_along(mu), function(j) {
    gibbs_rtn_std((lo[j] - mu[j]) / s, (up[j] - mu[j]) / s) * s + mu[j]
  }, numeric(1))
}

# Moore-Penrose pseudo-inverse with tolerance max(dim) * largest singular
# value * machine epsilon.
gibbs_pinv <- function(A) {
  s <- svd(A)
  keep <- s$d > max(dim(A)) * max(s$d) * .Machine$double.eps
  s$v[, keep, drop = FALSE] %*% (t(s$u[, keep, drop = FALSE]) / s$d[keep])
}

# Starting points: `initial` when strictly inside by 1e-8 everywhere, else the
# minimum-norm solution of D x = target row by row.
gibbs_start <- function(D, lower, upper, initial) {
  V <- initial %*% t(D)
  if (all(lower + 1e-8 <= V & V <= upper - 1e-8)) return(initial)
  finite <- function(x) is.na(x) | is.finite(x)  # NaN counts as a finite bound
  target <- ifelse(finite(lower) & finite(upper), (lower + upper) / 2,
                   ifelse(finite(lower), lower + 1e-8,
                          ifelse(finite(upper), upper - 1e-8, 0)))
  target <- matrix(target, nrow(lower))
  target %*% gibbs_pinv(t(D))
}

# One sweep over the whitened state z under a <= M z <= b.
gibbs_sweep_r <- function(M, a, b, z) {
  for (i in seq_along(z)) {
    s <- drop(M[, -i, drop = FALSE] %*% z[-i])
    w <- M[, i]
    t <- -Inf
    u <- Inf
    for (j in seq_along(w)) {
      if (w[j] == 0) next
      q <- if (w[j] > 0) c(a[j] - s[j], b[j] - s[j]) / w[j] else c(b[j] - s[j], a[j] - s[j]) / w[j]
      if (isTRUE(q[1] > t)) t <- q[1]
      if (isTRUE(q[2] < u)) u <- q[2]
    }
    z[i] <- gibbs_rtn_std(t, u)
  }
  z
}

gibbs_identical_rows <- function(x) nrow(x) <= 1 || isTRUE(all(x[-1, ] == x[-nrow(x), ]))

gibbs_r_rtmvnorm <- function(mean, covariance, D, lower, upper, initial, burnin) {
  N <- nrow(mean)
  p <- ncol(mean)
  if (p == 1) {
    d <- D[1, 1]
    s <- sqrt(covariance[1, 1])
    if (isTRUE(d > 0)) return(matrix(gibbs_rtn(mean[, 1], s, lower[, 1] / d, upper[, 1] / d)))
    if (isTRUE(d < 0)) return(matrix(gibbs_rtn(mean[, 1], s, upper[, 1] / d, lower[, 1] / d)))
    return(matrix(rnorm(N) * s + mean[, 1]))
  }
  if (any(lower >= upper)) stop("lower bound must be smaller than upper bound", call. = FALSE)
  X0 <- gibbs_start(D, lower, upper, initial)
  L <- t(chol(covariance))
  M <- D %*% L
  out <- matrix(0, N, p)
  if (gibbs_identical_rows(mean) && gibbs_identical_rows(lower) && gibbs_identical_rows(upper)) {
    mu <- mean[1, ]
    a <- lower[1, ] - drop(D %*% mu)
    b <- upper[1, ] - drop(D %*% mu)
    z <- forwardsolve(L, X0[1, ] - mu)
    for (sweep in seq_len(burnin + N)) {
      z <- gibbs_sweep_r(M, a, b, z)
      if (sweep > burnin) out[sweep - burnin, ] <- drop(L %*% z) + mu
    }
    return(out)
  }
  for (k in seq_len(N)) {
    r <- if (nrow(lower) == 1) 1 else k
    mu <- mean[k, ]
    a <- lower[r, ] - drop(D %*% mu)
    b <- upper[r, ] - drop(D %*% mu)
    z <- forwardsolve(L, X0[r, ] - mu)
    for (sweep in seq_len(burnin + 1)) z <- gibbs_sweep_r(M, a, b, z)
    out[k, ] <- drop(L %*% z) + mu
  }
  out
}

# Runs f after set.seed(seed); returns its value (or error message) and the
# next uniform of the stream, which tells how much of the stream it used.
gibbs_run <- function(seed, f) {
  set.seed(seed)
  value <- tryCatch(f(), error = function(e) conditionMessage(e))
  list(value = value, next_uniform = runif(1))
}
