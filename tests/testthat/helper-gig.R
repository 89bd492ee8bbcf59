# Independent versions for the GIG tests: the three-piece rejection sampler
# written on runif, and the GIG distribution function by numerical integration.

# Rejection sampler for y^(lambda - 1) exp(-(omega / 2) (y + 1 / y)),
# 0 <= lambda < 1, 0 < omega <= 1; returns alpha * Y (alpha / Y when
# lambda0 < 0).  The attribute "pieces" lists the piece of every proposal.
# The constant piece ends at x0 = omega / (1 - lambda), or at 2 / omega
# where x0 would exceed 16 / omega.
r_rgig_newapproach1 <- function(lambda, lambda0, omega, alpha) {
  xm <- omega / (sqrt((1 - lambda)^2 + omega^2) + (1 - lambda))
  x0 <- if (1 - lambda < omega^2 / 16) 2 / omega else omega / (1 - lambda)
  k0 <- exp((lambda - 1) * log(xm) - (omega / 2) * (xm + 1 / xm))
  A <- c(k0 * x0, 0, 0)
  if (x0 >= 2 / omega) {
    k1 <- 0
    k2 <- x0^(lambda - 1)
    A[3] <- exp(-omega * x0 / 2) * 2 * k2 / omega
  } else {
    k1 <- exp(-omega)
    A[2] <- if (lambda == 0) k1 * log(2 / omega^2) else k1 / lambda * ((2 / omega)^lambda - x0^lambda)
    k2 <- (2 / omega)^(lambda - 1)
    A[3] <- 0.36787944117144233 * 2 * k2 / omega
  }
  Atot <- A[1] + A[2] + A[3]
  pieces <- integer(0)
  repeat {
    V <- runif(1) * Atot
    if (V <= A[1]) {
      piece <- 1L
      X <- x0 * V / A[1]
      hx <- k0
    } else if ((V <- V - A[1]) <= A[2]) {
      piece <- 2L
      if (lambda == 0) {
        X <- omega * exp(exp(omega) * V)
        hx <- k1 / X
      } else {
        X <- (x0^lambda + lambda / k1 * V)^(1 / lambda)
        hx <- k1 * X^(lambda - 1)
      }
    } else {
      piece <- 3L
      V <- V - A[2]
      a <- max(x0, 2 / omega)
      X <- -(2 / omega) * log(exp(-(omega / 2) * a) - omega / (2 * k2) * V)
      hx <- k2 * exp(-(omega / 2) * X)
    }
    pieces <- c(pieces, piece)
    U <- runif(1) * hx
    if (log(U) <= (lambda - 1) * log(X) - (omega / 2) * (X + 1 / X)) break
  }
  structure(if (lambda0 < 0) alpha / X else alpha * X, pieces = pieces)
}

# Distribution function of GIG(lambda, chi, psi) (density proportional to
# x^(lambda - 1) exp(-(chi / x + psi x) / 2)), normalised by integrating the
# density; evaluated on a whole sample at once by integrating between its
# sorted points, as ks.test calls it.
gig_cdf <- function(lambda, chi, psi) {
  mode <- ((lambda - 1) + sqrt((lambda - 1)^2 + chi * psi)) / psi
  logf <- function(x) (lambda - 1) * log(x) - (chi / x + psi * x) / 2
  top <- logf(mode)
  f <- function(x) ifelse(x > 0, exp(logf(x) - top), 0)
  area <- function(a, b) integrate(f, a, b, rel.tol = 1e-10, abs.tol = 0)$value
  total <- area(0, mode) + area(mode, Inf)
  function(q) {
    o <- order(q)
    s <- q[o]
    # Pieces between consecutive points, split at the mode for accuracy.
    lo <- c(0, s[-length(s)])
    pieces <- mapply(function(a, b) {
      if (a < mode && mode < b) area(a, mode) + area(mode, b) else area(a, b)
    }, lo, s)
    p <- pmin(cumsum(pieces) / total, 1)
    p[order(o)]
  }
}

# Distribution function of log(Y) for Y with density proportional to
# y^-1 exp(-(omega / 2) (y + 1 / y)) (lambda = 0): u = log(Y) has density
# proportional to exp(-omega cosh(u)), integrated here on a fine grid.  Meant
# for tiny omega, where the density is flat up to |u| of about log(2 / omega).
log_gig0_cdf <- function(omega) {
  u <- seq(-800, 800, length.out = 400001)
  f <- exp(-omega * cosh(u))
  F <- c(0, cumsum((f[-1] + f[-length(f)]) / 2))
  approxfun(u, F / F[length(F)], yleft = 0, yright = 1)
}

# Distribution function of log(Y) for Y with density proportional to
# y^(lambda - 1) exp(-(omega / 2) (y + 1 / y)), lambda >= 0, on a grid of
# `points` over centre +- width: u = log(Y) has density proportional to
# exp(lambda u - omega cosh u).  The log density relative to the centre c is
# lambda (u - c) - 2 omega sinh((u + c) / 2) sinh((u - c) / 2), exact in
# double precision also where omega cosh u is huge.
log_gig_cdf_local <- function(lambda, omega, centre, width, points = 200001) {
  d <- seq(-width, width, length.out = points)
  logf <- lambda * d - 2 * omega * sinh(centre + d / 2) * sinh(d / 2)
  f <- exp(logf - max(logf))
  F <- c(0, cumsum((f[-1] + f[-length(f)]) / 2))
  cdf <- approxfun(d, F / F[length(F)], yleft = 0, yright = 1)
  function(u) cdf(u - centre)
}

# log(Y) for draws x of GIG(lambda, chi, psi): Y = x / alpha for lambda >= 0,
# alpha / x for lambda < 0, with alpha = sqrt(chi / psi).
gig_log_y <- function(x, lambda, chi, psi) {
  la <- 0.5 * (log(chi) - log(psi))
  if (lambda >= 0) log(x) - la else la - log(x)
}

# KS p-value of draws x of GIG(lambda, chi, psi) against the integrated law of
# log(Y), over the whole range where the law lives.
gig_ks_log <- function(x, lambda, chi, psi) {
  omega <- sqrt(chi) * sqrt(psi)
  F <- log_gig_cdf(abs(lambda), omega)
  suppressWarnings(ks.test(gig_log_y(x, lambda, chi, psi), F)$p.value)
}

# Exact mean of GIG(lambda, chi, psi): alpha K_(lambda+1)(omega) / K_lambda(omega).
gig_mean <- function(lambda, chi, psi) {
  omega <- sqrt(chi) * sqrt(psi)
  sqrt(chi) / sqrt(psi) * besselK(omega, lambda + 1, TRUE) / besselK(omega, lambda, TRUE)
}

# Distribution function of log(Y) for Y with density proportional to
# y^(lambda - 1) exp(-(omega / 2)(y + 1 / y)): u = log(Y) has density
# proportional to exp(lambda u - omega cosh(u)), integrated on a fine grid
# with omega cosh(u) written so that it neither overflows nor underflows.
log_gig_cdf <- function(lambda, omega) {
  u <- seq(-800, 800, length.out = 400001)
  h <- log(omega) - log(2)  # log(omega / 2), without omega / 2 underflowing
  logf <- lambda * u - exp(h + u) - exp(h - u)
  f <- exp(logf - max(logf))
  F <- c(0, cumsum((f[-1] + f[-length(f)]) / 2))
  approxfun(u, F / F[length(F)], yleft = 0, yright = 1)
}

# f() in a fresh R session with the tested Morvantiquelax attached, for calls
# that could stall the suite: its value, or the error when it fails or runs
# longer than `timeout` seconds.
in_child <- function(f, timeout = 60) {
  environment(f) <- globalenv()
  lib <- dirname(find.package("Morvantiquelax"))
  tryCatch(callr::r(function(f, lib) {
    library(Morvantiquelax, lib.loc = lib)
    f()
  }, args = list(f = f, lib = lib), timeout = timeout), error = identity)
}
