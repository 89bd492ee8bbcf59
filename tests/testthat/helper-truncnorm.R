# Independent R versions of the truncated normal samplers, written from their
# definitions and drawing with rnorm, runif and rweibull, so that after the
# same set.seed they must give the very same numbers and leave R's stream in
# the very same state as the compiled ones.

r_norm_rej <- function(a, b) {
  repeat {
    z <- rnorm(1)
    if (a <= z && z <= b) return(z)
  }
}

r_halfnorm_rej <- function(a, b) {
  repeat {
    z <- abs(rnorm(1))
    if (a <= z && z <= b) return(z)
  }
}

r_unif_rej <- function(a, b) {
  repeat {
    z <- runif(1, a, b)
    u <- runif(1)
    rho <- if (a > 0) exp((a^2 - z^2) / 2) else if (b < 0) exp((b^2 - z^2) / 2) else exp(-z^2 / 2)
    if (u <= rho) return(z)
  }
}

r_exp_rej <- function(a, b) {
  lambda <- (a + sqrt(a^2 + 4)) / 2
  repeat {
    z <- rweibull(1, shape = 1, scale = 1 / lambda) + a
    u <- runif(1)
    if (u <= exp(-(z - lambda)^2 / 2) && z <= b) return(z)
  }
}

# Which sampler draws on the standardised interval [a, b]: "normal",
# "halfnormal", "uniform" or "exponential", prefixed by "-" when it works on
# the mirrored interval [-b, -a] and the draw is negated.
r_tnorm_branch <- function(a, b) {
  threshold <- 0.25696
  one_sided <- function(a) {  # on [a, Inf)
    if (a < 0) "normal" else if (a < threshold) "halfnormal" else "exponential"
  }
  positive <- function(a, b) {  # 0 <= a < b < Inf
    if (a <= threshold) {
      if (b <= a + 1.2533141373155001 * exp(a^2 / 2)) "uniform" else "halfnormal"
    } else {
      t <- sqrt(a^2 + 4)
      lambda <- (a + t) / 2
      if (b <= a + exp((a^2 - a * t) / 4 + 0.5) / lambda) "uniform" else "exponential"
    }
  }
  if (b == Inf) return(one_sided(a))
  if (a == -Inf) return(paste0("-", one_sided(-b)))
  if (a < 0 && b > 0) {
    return(if (b <= a + 2.5066282746310002) "uniform" else "normal")
  }
  if (a >= 0) return(positive(a, b))
  paste0("-", positive(-b, -a))
}

r_standard_tnorm <- function(a, b) {
  branch <- r_tnorm_branch(a, b)
  mirrored <- startsWith(branch, "-")
  if (mirrored) {
    lo <- -b
    hi <- -a
  } else {
    lo <- a
    hi <- b
  }
  draw <- switch(sub("^-", "", branch),
                 normal = r_norm_rej(lo, hi),
                 halfnormal = r_halfnorm_rej(lo, hi),
                 uniform = r_unif_rej(lo, hi),
                 exponential = r_exp_rej(lo, hi))
  if (mirrored) -draw else draw
}

# rtnormcpp in R: element after element, one interval and one standard
# deviation each or one for all.
r_rtnorm <- function(mean, sd, lower, upper) {
  n <- length(mean)
  out <- numeric(n)
  for (j in seq_len(n)) {
    lo <- if (length(lower) == n) lower[j] else lower[1]
    up <- if (length(upper) == n) upper[j] else upper[1]
    s <- if (length(sd) == n) sd[j] else sd[1]
    h <- r_standard_tnorm((lo - mean[j]) / s, (up - mean[j]) / s)
    out[j] <- h * s + mean[j]
  }
  out
}

# Exact CDF of N(mean, sd^2) truncated to [lower, upper], computed on the
# side of zero where the tail probabilities do not cancel.
p_tnorm <- function(x, lower, upper, mean = 0, sd = 1) {
  z <- (pmin(pmax(x, lower), upper) - mean) / sd
  a <- (lower - mean) / sd
  b <- (upper - mean) / sd
  if (a >= 0) {
    (pnorm(a, lower.tail = FALSE) - pnorm(z, lower.tail = FALSE)) /
      (pnorm(a, lower.tail = FALSE) - pnorm(b, lower.tail = FALSE))
  } else {
    (pnorm(z) - pnorm(a)) / (pnorm(b) - pnorm(a))
  }
}

# log of the mass of [a, b] (standard scale) relative to the standard normal
# density at c, by numerical integration of exp(-(t - c)(t + c) / 2) over
# the part of [a, b] where the integrand is above e^-60 times its peak.
ref_log_mass <- function(a, b, c) {
  peak <- if (a >= 0) a else if (b <= 0) b else 0
  reach <- sqrt(peak^2 + 120)
  lo <- max(a, -reach)
  hi <- min(b, reach)
  f <- function(t) exp(-(t - c) * (t + c) / 2)
  log(integrate(f, lo, hi, rel.tol = 1e-12, abs.tol = 0, subdivisions = 1000L)$value)
}

# The endpoint of [a, b] nearest to zero, or 0 inside.
nearest_zero <- function(a, b) if (a >= 0) a else if (b <= 0) b else 0

# log density and log distribution function of N(0, 1) truncated to [a, b],
# from ref_log_mass.
ref_log_dtnorm <- function(x, a, b) {
  c <- nearest_zero(a, b)
  -(x - c) * (x + c) / 2 - ref_log_mass(a, b, c)
}
ref_log_ptnorm <- function(q, a, b, lower.tail = TRUE) {
  c <- nearest_zero(a, b)
  part <- if (lower.tail) c(a, q) else c(q, b)
  cp <- nearest_zero(part[1], part[2])
  -(cp - c) * (cp + c) / 2 + ref_log_mass(part[1], part[2], cp) - ref_log_mass(a, b, c)
}

# Mills ratio Q(x) / phi(x) by its asymptotic series, for large x.
mills_series <- function(x, terms = 25) {
  k <- seq_len(terms)
  sum(c(1, cumprod(-(2 * k - 1) / x^2))) / x
}
