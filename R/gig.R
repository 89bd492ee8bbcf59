# Generalised inverse Gaussian and scaled inverse chi-square variates.

univar_rgig_newapproach1 <- function(lambda, lambda0, omega, alpha) {
  .check_finite(lambda = lambda, lambda0 = lambda0, omega = omega, alpha = alpha)
  .Call(`_Morvantiquelax_univar_rgig_newapproach1`, lambda, lambda0, omega, alpha)
}

# The checks shared by rgig1 and dgig: lambda, chi and psi finite, chi and
# psi non-negative, and each recycled triple a proper law.  `m` is the number
# of triples used.
.check_gig <- function(lambda, chi, psi, m) {
  .check_numbers(lambda, "lambda", min_len = 1L, finite = TRUE)
  .check_numbers(chi, "chi", min_len = 1L, finite = TRUE, lower = 0)
  .check_numbers(psi, "psi", min_len = 1L, finite = TRUE, lower = 0)
  if (m > 0) {
    # The recycled triples repeat after the least common multiple of the
    # three lengths: only the first min(m, that period) are checked, a chunk
    # at a time, so that an interrupt is seen between chunks.
    lens <- c(length(lambda), length(chi), length(psi))
    period <- 1
    for (len in lens) {
      a <- period
      b <- len
      while (b > 0) {
        r <- a %% b
        a <- b
        b <- r
      }
      period <- period / a * len
      if (period >= m) break
    }
    m <- min(m, period)
    chunk <- 1048576
    bad_chi <- bad_psi <- FALSE
    for (start in seq(0, m - 1, by = chunk)) {
      i <- start + seq_len(min(chunk, m - start)) - 1
      l <- if (lens[1L] == 1L) lambda else lambda[i %% lens[1L] + 1]
      ch <- if (lens[2L] == 1L) chi else chi[i %% lens[2L] + 1]
      ps <- if (lens[3L] == 1L) psi else psi[i %% lens[3L] + 1]
      if (any(ch == 0 & ps == 0)) {
        bad_chi <- TRUE
        break
      }
      bad_psi <- bad_psi || any(ps == 0 & l >= 0)
    }
    if (bad_chi) {
      .arg_error("chi", "be positive where `psi` is 0 (chi = psi = 0 is not a proper law)")
    }
    if (bad_psi) {
      .arg_error("psi", "be positive where `lambda` >= 0 (psi = 0 needs lambda < 0)")
    }
  }
  invisible(NULL)
}

rgig1 <- function(lambda, chi, psi, n = 1) {
  # Plain valid arguments are checked and drawn in one native step; for
  # anything else it returns NULL, drawing nothing, and the checks below run.
  out <- .Call(`_Morvantiquelax_rgig_n_checked`, n, lambda, chi, psi)
  if (!is.null(out)) return(out)
  if (length(n) > 1L) n <- length(n)  # as rnorm
  .with_argument_order({
    .check_count(n, "n")
    .check_gig(lambda, chi, psi, n)
  }, "lambda, chi, psi, n")
  .Call(`_Morvantiquelax_rgig_n_vector`, as.integer(n), lambda, chi, psi)
}

# log K_nu(x) for nu >= 0, x > 0, and the log-scale pieces of the GIG law.
# u = log(Y), Y ~ GIG(nu, x, x), has density proportional to
# exp(nu u - x cosh u), mode t = asinh(nu / x); relative to the mode,
#   g(s) = nu s - x (cosh(t + s) - cosh t)
#        = -nu (sinh s - s) - 2 q sinh(s / 2)^2,  q = x cosh t = sqrt(nu^2 + x^2),
# without cancellation near the mode.  K_nu(x) = exp(nu t - q) I / 2 with
# I the integral of exp(g(s)).
.gig_g <- function(s, nu, x, t, q) {
  near <- abs(s) < 1
  out <- numeric(length(s))
  sn <- s[near]
  smi <- ifelse(abs(sn) < 0.5,
                sn^3 / 6 * (1 + sn^2 / 20 * (1 + sn^2 / 42 * (1 + sn^2 / 72 * (1 + sn^2 / 110)))),
                sinh(sn) - sn)
  sh <- sinh(sn / 2)
  out[near] <- -nu * smi - 2 * ((q * sh) * sh)  # q up to 1.8e308
  sf <- s[!near]
  u <- t + sf
  lh <- log(x) - log(2)
  out[!near] <- nu * sf - (exp(lh + u) + exp(lh - u) - q)
  out[is.nan(out)] <- -Inf
  out
}

# log of the integral of exp(g(s)) by the trapezoidal rule, which converges
# geometrically for this analytic, fast-decaying integrand: a step of 0.3
# standard deviations (at most 0.2), over the range where g > -60.
.gig_log_integral <- function(nu, x, t, q) {
  h <- min(0.2, 0.3 / sqrt(q))
  reach <- function(side) {
    w <- h
    while (.gig_g(side * w, nu, x, t, q) > -60) w <- 2 * w
    w
  }
  s <- seq(-reach(-1), reach(1), by = h)
  g <- .gig_g(s, nu, x, t, q)
  m <- max(g)
  m + log(sum(exp(g - m)) * h)
}

.gig_mode <- function(nu, x) {
  r <- nu / x
  t <- if (is.finite(r)) asinh(r) else log(2) + log(nu) - log(x)
  q <- if (is.finite(nu^2 + x^2)) sqrt(nu^2 + x^2) else exp(log(max(nu, x)) + 0.5 * log1p(min(nu, x)^2 / max(nu, x)^2))
  c(t = t, q = q)
}

dgig <- function(x, lambda, chi, psi, log = FALSE) {
  .check_numbers(x, "x", na = TRUE)
  .check_flag(log, "log")
  n <- max(length(x), length(lambda), length(chi), length(psi))
  if (length(x) == 0L) n <- 0L
  .check_gig(lambda, chi, psi, n)
  if (n == 0L) return(numeric(0))
  x <- rep_len(as.double(x), n)
  p <- data.frame(lambda = rep_len(as.double(lambda), n), chi = rep_len(as.double(chi), n),
                  psi = rep_len(as.double(psi), n))
  out <- numeric(n)
  key <- paste(p$lambda, p$chi, p$psi)
  for (k in unique(key)) {
    i <- which(key == k)
    out[i] <- .dgig_log(x[i], p$lambda[i[1]], p$chi[i[1]], p$psi[i[1]])
  }
  out[is.nan(x)] <- x[is.nan(x)]
  if (log) out else exp(out)
}

# log density of GIG(lambda, chi, psi) at x (one parameter triple).
.dgig_log <- function(x, lambda, chi, psi) {
  out <- rep(-Inf, length(x))
  pos <- !is.na(x) & x > 0 & is.finite(x)
  out[is.na(x)] <- NA
  xp <- x[pos]
  if (psi == 0) {          # inverse gamma: 1 / X ~ Gamma(-lambda, rate chi / 2)
    a <- -lambda
    out[pos] <- a * log(chi / 2) - lgamma(a) - (a + 1) * log(xp) - chi / (2 * xp)
    return(out)
  }
  if (chi == 0) {
    if (lambda > 0) {      # gamma: shape lambda, rate psi / 2
      out[pos] <- lambda * log(psi / 2) - lgamma(lambda) + (lambda - 1) * log(xp) - psi * xp / 2
      return(out)
    }
    chi <- 2.2250738585072014e-308  # as rgig1: the smallest positive normal double
  }
  nu <- abs(lambda)
  omega <- sqrt(chi) * sqrt(psi)
  tq <- .gig_mode(nu, omega)
  t <- tq[["t"]]
  q <- tq[["q"]]
  # log I, the integral of exp(g) around the mode: from the exponentially
  # scaled Bessel function where it is finite and its exponent small enough
  # for nu t - q to be subtracted without cancellation, else integrated.
  log_I <- NA_real_
  if (nu <= 50 && omega <= 1e4) {
    k <- suppressWarnings(besselK(omega, nu, expon.scaled = TRUE))
    if (is.finite(k) && k > 0) log_I <- log(2) + log(k) - omega - (nu * t - q)
  }
  if (!is.finite(log_I)) log_I <- .gig_log_integral(nu, omega, t, q)
  # u = log(X / alpha) for lambda >= 0; the law of 1 / Y mirrors it.
  lx <- .gig_log_ratio(xp, chi, psi)
  u <- if (lambda >= 0) lx else -lx
  out[pos] <- .gig_g(u - t, nu, omega, t, q) - log(xp) - log_I
  out
}

# log(x / alpha), alpha = sqrt(chi / psi), accurate to a few units in the
# last place of the result even where x / alpha is within rounding of 1.  The
# density near its mode changes by O(1) over log(x / alpha) ~ 1 / sqrt(omega)
# (1e-15 at omega = 1e30), so a rounding error of x / alpha (or of alpha formed
# as exp(log alpha), some |log alpha| units in the last place) would move the
# log density by up to O(1).  Where x^2 psi / chi lies within a factor 2^4 of
# 1, d = x^2 psi / chi - 1 is formed in double-double arithmetic from the
# exact doubles x, psi and chi (Dekker's products on their mantissas) and
# log(x / alpha) = log1p(d) / 2; elsewhere from sqrt(chi) and sqrt(psi), or
# from logarithms where the ratio over- or underflows.
.gig_log_ratio <- function(x, chi, psi) {
  ratio <- (x / sqrt(chi)) * sqrt(psi)
  out <- ifelse(is.finite(ratio) & ratio > 0, log(ratio), log(x) - 0.5 * (log(chi) - log(psi)))
  fx <- .frexp(x)
  fc <- .frexp(chi)
  fp <- .frexp(psi)
  e <- 2 * fx$e + fp$e - fc$e  # x^2 psi / chi = mx^2 mpsi / mchi * 2^e
  near <- abs(e) <= 4
  if (any(near)) {
    mx <- fx$m[near]
    sq <- .two_prod(mx, mx)                   # mx^2 = sq$hi + sq$lo exactly
    p <- .two_prod(sq$hi, fp$m)               # (mx^2) mpsi, to about 2^-106
    p_lo <- p$lo + sq$lo * fp$m
    scale <- 2^e[near]
    s <- .two_sum(p$hi * scale, -fc$m)        # exact
    d <- (s$hi + (s$lo + p_lo * scale)) / fc$m
    out[near] <- 0.5 * log1p(d)
  }
  out
}

# x = m 2^e with 0.5 <= m < 1 (x > 0 finite, possibly subnormal), exactly.
.frexp <- function(x) {
  e <- floor(log2(x)) + 1
  h <- e %/% 2
  m <- x * 2^(-h) * 2^(h - e)
  hi <- m >= 1
  m[hi] <- m[hi] / 2
  e[hi] <- e[hi] + 1
  lo <- m < 0.5
  m[lo] <- m[lo] * 2
  e[lo] <- e[lo] - 1
  list(m = m, e = e)
}

# a * b = hi + lo exactly (Dekker; |a|, |b| < 2^995).
.two_prod <- function(a, b) {
  split <- function(v) {
    c <- 134217729 * v  # 2^27 + 1
    hi <- c - (c - v)
    list(hi = hi, lo = v - hi)
  }
  sa <- split(a)
  sb <- split(b)
  hi <- a * b
  lo <- ((sa$hi * sb$hi - hi) + sa$hi * sb$lo + sa$lo * sb$hi) + sa$lo * sb$lo
  list(hi = hi, lo = lo)
}

# a + b = hi + lo exactly (Knuth).
.two_sum <- function(a, b) {
  hi <- a + b
  bb <- hi - a
  list(hi = hi, lo = (a - (hi - bb)) + (b - bb))
}

rig2 <- function(n, numerator, df) {
  .with_argument_order({
    .check_count(n, "n")
    .check_numbers(numerator, "numerator", min_len = 1L, finite = TRUE, lower = 0)
    .check_numbers(df, "df", min_len = 1L, finite = TRUE, lower = 0, strict = TRUE)
  }, "n, numerator, df")
  if (length(numerator) == 1L && length(df) == 1L) {
    return(.Call(`_Morvantiquelax_rig2_vector`, n, numerator, df))
  }
  # Vectors recycled to n: draw i is rig2(1, numerator[i], df[i]), in order.
  numerator <- rep_len(as.double(numerator), n)
  df <- rep_len(as.double(df), n)
  out <- numeric(n)
  for (i in seq_len(n)) out[i] <- .Call(`_Morvantiquelax_rig2_vector`, 1L, numerator[i], df[i])
  out
}
