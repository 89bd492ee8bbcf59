# Truncated normal draws: the four elementary rejection samplers on the
# standard scale and the vectorised driver that chooses among them.
#
# The compiled samplers refuse an empty interval, NaN bounds and bounds their
# proposal cannot use before anything is drawn; the R functions give the same
# messages without the call, before entering compiled code.
# Arguments that are not single numbers are passed on untouched: the compiled
# conversion reports them with its own messages.

# A bound we can reason about here: a single number or logical.  Anything else
# is left to the compiled argument conversion.
.is_scalar_bound <- function(x) {
  (is.numeric(x) || is.logical(x)) && length(x) == 1L
}

# Common checks of the elementary samplers: no NA/NaN bound and a < b.
.check_interval <- function(a, b) {
  if (!.is_scalar_bound(a) || !.is_scalar_bound(b)) return(FALSE)
  a <- as.double(a)
  b <- as.double(b)
  if (is.na(a) || is.na(b)) {
    stop("the bounds `a` and `b` must not be NA or NaN", call. = FALSE)
  }
  if (a >= b) {
    stop("the interval [a, b] is empty: `a` must be smaller than `b`", call. = FALSE)
  }
  TRUE
}

norm_rej <- function(a, b) {
  .check_interval(a, b)
  .Call(`_Morvantiquelax_norm_rej`, a, b)
}

unif_rej <- function(a, b) {
  if (.check_interval(a, b) && !(is.finite(a) && is.finite(b))) {
    stop("the uniform proposal needs finite bounds `a` and `b`", call. = FALSE)
  }
  .Call(`_Morvantiquelax_unif_rej`, a, b)
}

halfnorm_rej <- function(a, b) {
  if (.check_interval(a, b) && b <= 0) {
    stop("`b` must be positive: the half-normal proposal draws no negative values",
         call. = FALSE)
  }
  .Call(`_Morvantiquelax_halfnorm_rej`, a, b)
}

exp_rej <- function(a, b) {
  if (.check_interval(a, b) && !is.finite(a)) {
    stop("the exponential proposal needs a finite lower bound `a`", call. = FALSE)
  }
  .Call(`_Morvantiquelax_exp_rej`, a, b)
}

# The draws come back as a plain vector.  `mean`, `sd`, `lower` and `upper`
# are recycled to the longest of them: each has length 1 or that length.
rtnormcpp <- function(mean, sd, lower, upper) {
  # Plain double arguments with one `sd` that pass every check below (the
  # common call, in a sampler or for many draws) are checked and drawn in one
  # native step; for any other arguments that step returns NULL without
  # drawing.
  draws <- .Call(`_Morvantiquelax_rtnormcpp_checked`, mean, sd, lower, upper)
  if (is.null(draws)) draws <- .rtnormcpp_checked_in_r(mean, sd, lower, upper)
  draws
}

# The checks in R, the recycling, then the native routine for one `sd` or for
# one `sd` per element.
.rtnormcpp_checked_in_r <- function(mean, sd, lower, upper) {
  n <- .check_tnorm_args(mean, sd, lower, upper, recycle = "draws")
  if (n == 0L) return(numeric(0))
  if (length(mean) != n) mean <- rep_len(as.double(mean), n)
  if (length(lower) != length(upper)) {
    lower <- rep_len(as.double(lower), n)
    upper <- rep_len(as.double(upper), n)
  }
  if (length(sd) == 1L) {
    .Call(`_Morvantiquelax_rtnormcpp_vector`, mean, sd, lower, upper)
  } else {
    .Call(`_Morvantiquelax_rtnormcpp_sds_vector`, mean, sd, lower, upper)
  }
}

# The parameters of a truncated normal law, checked: numbers; `mean` finite;
# `sd` positive and finite; bounds without NA, every lower bound below its
# upper bound (compared after recycling).  With recycle = "draws" (the
# sampler) each argument has length 1 or the longest length n, and an empty
# `mean` asks for no draw (the others then have length 0 or 1); with
# recycle = "values" (density and distribution function) lengths are
# recycled as dnorm recycles them.  Returns n, the number of results.
.check_tnorm_args <- function(mean, sd, lower, upper, recycle) {
  .check_numbers(mean, "mean", na = TRUE)
  .check_numbers(sd, "sd", na = TRUE)
  .check_numbers(lower, "lower", na = TRUE)
  .check_numbers(upper, "upper", na = TRUE)
  lengths <- c(mean = length(mean), sd = length(sd), lower = length(lower), upper = length(upper))
  if (recycle == "draws") {
    if (lengths[["mean"]] == 0L) {
      n <- 0L
      long <- c(FALSE, lengths[-1L] > 1L)
    } else {
      n <- max(lengths)
      long <- lengths != 1L & lengths != n
    }
    if (any(long)) {
      name <- names(lengths)[long][1L]
      .arg_error(name, if (n == 0L) "have length 0 or 1 when `mean` is empty" else
        sprintf("have length 1 or %.0f (the length of the longest argument)", n))
    }
  } else {
    n <- if (any(lengths == 0L)) 0L else max(lengths)
  }
  if (length(mean) && !(is.finite(min(mean)) && is.finite(max(mean)))) {
    # Two passes over `mean` (min and max), copying and allocating nothing of
    # its length, when all is well.  An infinite mean leaves no finite point
    # of the standardised interval; NaN means or bounds would compare false
    # everywhere and give draws from the wrong interval.
    if (anyNA(mean)) .arg_error("mean", "not contain NA or NaN")
    .arg_error("mean", "not contain infinite values")
  }
  if (length(sd) && !isTRUE(min(sd) > 0 && is.finite(max(sd)))) {
    if (length(sd) == 1L) .arg_error("sd", "be a positive finite number")
    .arg_error("sd", "contain positive finite numbers only")
  }
  if (anyNA(lower)) .arg_error("lower", "not contain NA or NaN")
  if (anyNA(upper)) .arg_error("upper", "not contain NA or NaN")
  if (length(lower) && length(upper)) {
    ordered <- if (length(lower) == length(upper) || length(lower) == 1L ||
                   length(upper) == 1L) {
      lower < upper
    } else {
      k <- max(n, length(lower), length(upper))
      rep_len(lower, k) < rep_len(upper, k)
    }
    if (!all(ordered)) .arg_error("lower", "be smaller than `upper` (element by element)")
  }
  n
}

# ---- density and distribution function ------------------------------------------
#
# On the standard scale, with phi and Q the standard normal density and upper
# tail, the mass of an interval [lo, hi] is written Z = phi(A) K, A the
# anchor: the endpoint nearest zero when the interval lies on one side of
# zero, 0 when it contains zero.  Ratios of masses and densities then only
# need phi(x) / phi(A) = exp(-(x - A)(x + A) / 2), with x - A taken from the
# original scale, and log K, which neither underflows nor cancels:
#   * one side, anchor c = |A| >= 0 and width w: K = int_0^w exp(-c t - t^2/2) dt.
#     With delta = w (c + w / 2) (the drop of the exponent over the interval)
#     at most 1 the integrand is smooth and 12-point Gauss-Legendre quadrature
#     gives it to rounding (10 points already do); otherwise K = M(c) - exp(-delta) M(c + w), M the Mills
#     ratio Q / phi, a difference of two terms of which the second is below
#     e^-1 times the first.
#   * containing zero: K = Z / phi(0), from P(|N(0, 1)| <= |a|) and
#     P(|N(0, 1)| <= b) (chi-square with one degree of freedom), which add
#     without cancelling.

# Nodes and weights of 12-point Gauss-Legendre quadrature on [0, 1]
# (Golub and Welsch: the eigenvalues of the Jacobi matrix, the squared first
# components of its eigenvectors).
.gauss_legendre <- local({
  k <- 12L
  i <- seq_len(k - 1L)
  b <- i / sqrt(4 * i^2 - 1)
  J <- matrix(0, k, k)
  J[cbind(i, i + 1L)] <- b
  J[cbind(i + 1L, i)] <- b
  e <- eigen(J, symmetric = TRUE)
  list(x = (e$values + 1) / 2, w = e$vectors[1L, ]^2)
})

# log int_{lo}^{lo + w} f(t) dt by the quadrature, row by row: `t0` the left
# ends, `w` the widths, `f` vectorised over a matrix of points.
.log_quadrature <- function(t0, w, f) {
  t <- t0 + outer(w, .gauss_legendre$x)
  log(w) + log(drop(f(t) %*% .gauss_legendre$w))
}

# log M(x) for x >= 0, M(x) = Q(x) / phi(x) the Mills ratio: from R's tail
# probability below 3 (where the cancellation costs at most a few units of
# rounding), from its continued fraction M(x) = 1 / (x + 1 / (x + 2 / (x + ...)))
# with 40 terms above (converged to rounding there).
.log_mills <- function(x) {
  out <- numeric(length(x))
  small <- x < 3
  xs <- x[small]
  out[small] <- pnorm(xs, lower.tail = FALSE, log.p = TRUE) - dnorm(xs, log = TRUE)
  xl <- x[!small]
  t <- xl
  for (k in 40:1) t <- xl + k / t
  out[!small] <- -log(t)
  out
}

# log K of the standardised intervals [lo, hi] (lo < hi, no NA) of widths w
# (hi - lo, from the original scale), and the side of zero each lies on:
# 1 (anchor lo), -1 (anchor hi), 0 (contains zero, anchor 0).
.tnorm_log_mass <- function(lo, hi, w) {
  side <- rep.int(0L, length(lo))
  side[lo >= 0] <- 1L
  side[hi <= 0] <- -1L
  logK <- numeric(length(lo))
  one <- side != 0L
  if (any(one)) {
    c <- lo[one]
    flip <- side[one] == -1L
    c[flip] <- -hi[one][flip]
    wo <- w[one]
    delta <- wo * (c + wo / 2)
    lk <- numeric(length(c))
    near <- delta <= 1
    if (any(near)) {
      cn <- c[near]
      lk[near] <- .log_quadrature(0, wo[near], function(t) exp(-(cn * t + t * t / 2)))
    }
    if (any(!near)) {
      cf <- c[!near]
      m_lo <- .log_mills(cf)
      m_hi <- .log_mills(cf + wo[!near])
      lk[!near] <- m_lo + log1p(-exp(-delta[!near] + m_hi - m_lo))
    }
    logK[one] <- lk
  }
  two <- !one
  if (any(two)) {
    a <- lo[two]
    b <- hi[two]
    wt <- w[two]
    # P(a <= Z <= b) = (P(|Z| <= |a|) + P(|Z| <= b)) / 2, two positive terms;
    # within 1e-10 of zero, where a^2 or b^2 could underflow, K is the width
    # itself (to a relative 1e-20).
    tiny <- pmax(-a, b) < 1e-10
    lk <- log((pchisq(a * a, 1) + pchisq(b * b, 1)) / 2) + 0.5 * log(2 * pi)
    lk[tiny] <- log(wt[tiny])
    logK[two] <- lk
  }
  list(side = side, logK = logK)
}

# The anchors of masses on the original scale (E) and the standard scale (A).
.anchor <- function(side, lower, upper, mean, lo, hi) {
  n <- length(side)
  E <- rep_len(mean, n)
  A <- numeric(n)
  right <- side == 1L
  left <- side == -1L
  E[right] <- rep_len(lower, n)[right]
  E[left] <- rep_len(upper, n)[left]
  A[right] <- rep_len(lo, n)[right]
  A[left] <- rep_len(hi, n)[left]
  list(E = E, A = A)
}

# The arguments recycled to n, and the attributes of the result: those of the
# first argument of length n, as R's dnorm takes them.
.recycled <- function(args, n) {
  source <- args[[which(lengths(args) == n)[1L]]]
  list(args = lapply(args, function(a) rep_len(as.double(a), n)), attributes = attributes(source))
}

# log(1 - exp(x)) for x <= 0, accurate on both sides of log(1/2).
.log1mexp <- function(x) {
  near <- x > -log(2)
  out <- log1p(-exp(x))
  out[near] <- log(-expm1(x[near]))
  out
}

dtnorm <- function(x, mean = 0, sd = 1, lower = -Inf, upper = Inf, log = FALSE) {
  .check_numbers(x, "x", na = TRUE)
  n <- .check_tnorm_args(mean, sd, lower, upper, recycle = "values")
  .check_flag(log, "log")
  n <- if (length(x) == 0L) 0L else max(n, length(x)) * (n > 0L)
  if (n == 0L) return(numeric(0))
  r <- .recycled(list(x = x, mean = mean, sd = sd, lower = lower, upper = upper), n)
  v <- r$args
  out <- rep(-Inf, n)
  out[is.na(v$x)] <- v$x[is.na(v$x)]
  inside <- which(v$x >= v$lower & v$x <= v$upper)
  if (length(inside)) {
    xi <- v$x[inside]
    # One law for all (the common call): its mass once.
    one <- length(mean) == 1L && length(sd) == 1L && length(lower) == 1L && length(upper) == 1L
    pick <- if (one) 1L else inside
    mu <- v$mean[pick]
    s <- v$sd[pick]
    L <- v$lower[pick]
    U <- v$upper[pick]
    lo <- (L - mu) / s
    hi <- (U - mu) / s
    mass <- .tnorm_log_mass(lo, hi, (U - L) / s)
    anchor <- .anchor(mass$side, L, U, mu, lo, hi)
    # log phi(z) - log phi(A) - log K - log sd
    out[inside] <- -((xi - anchor$E) / s) * ((xi - mu) / s + anchor$A) / 2 - mass$logK - base::log(s)
  }
  if (!log) out <- exp(out)
  attributes(out) <- r$attributes
  out
}

ptnorm <- function(q, mean = 0, sd = 1, lower = -Inf, upper = Inf, lower.tail = TRUE,
                   log.p = FALSE) {
  .check_numbers(q, "q", na = TRUE)
  n <- .check_tnorm_args(mean, sd, lower, upper, recycle = "values")
  .check_flag(lower.tail, "lower.tail")
  .check_flag(log.p, "log.p")
  n <- if (length(q) == 0L) 0L else max(n, length(q)) * (n > 0L)
  if (n == 0L) return(numeric(0))
  r <- .recycled(list(q = q, mean = mean, sd = sd, lower = lower, upper = upper), n)
  v <- r$args
  # log P(X <= q) and log P(X > q), each computed directly where it is the
  # smaller one, the other as its complement.
  low <- rep(NA_real_, n)
  up <- rep(NA_real_, n)
  below <- which(v$q <= v$lower)
  above <- which(v$q >= v$upper)
  low[below] <- -Inf
  up[below] <- 0
  low[above] <- 0
  up[above] <- -Inf
  inside <- which(v$q > v$lower & v$q < v$upper)
  if (length(inside)) {
    qi <- v$q[inside]
    k <- length(inside)
    # One law for all (the common call): its mass once.
    one <- length(mean) == 1L && length(sd) == 1L && length(lower) == 1L && length(upper) == 1L
    pick <- if (one) 1L else inside
    mu <- v$mean[pick]
    s <- v$sd[pick]
    L <- v$lower[pick]
    U <- v$upper[pick]
    lo <- (L - mu) / s
    hi <- (U - mu) / s
    zq <- (qi - mu) / s
    total <- .tnorm_log_mass(lo, hi, (U - L) / s)
    a_total <- .anchor(total$side, L, U, mu, lo, hi)
    # log of a part's mass over the total's, from their anchors and log K.
    log_share <- function(from, to, From, To, width) {
      part <- .tnorm_log_mass(rep_len(from, k), rep_len(to, k), width)
      a_part <- .anchor(part$side, From, To, mu, from, to)
      -((a_part$E - a_total$E) / s) * (a_part$A + a_total$A) / 2 + part$logK - total$logK
    }
    l <- log_share(lo, zq, L, qi, (qi - L) / s)
    u <- log_share(zq, hi, qi, U, (U - qi) / s)
    # Rounding can push a share a hair above 1; the smaller of the two is
    # the accurate one, the other its complement.
    l <- pmin(l, 0)
    u <- pmin(u, 0)
    low_smaller <- l <= u
    lc <- l
    uc <- u
    lc[!low_smaller] <- .log1mexp(u[!low_smaller])
    uc[low_smaller] <- .log1mexp(l[low_smaller])
    low[inside] <- lc
    up[inside] <- uc
  }
  out <- if (lower.tail) low else up
  nan <- is.na(v$q)
  out[nan] <- v$q[nan]
  if (!log.p) out <- exp(out)
  attributes(out) <- r$attributes
  out
}
