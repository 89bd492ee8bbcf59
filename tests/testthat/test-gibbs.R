# rtmvnorm: truncated multivariate normal draws by Gibbs sampling.

native_rtmvnorm <- function(...) .Call(Morvantiquelax:::`_Morvantiquelax_rtmvnorm`, ...)

S2 <- matrix(c(1, 0.7, 0.7, 2), 2)
S3 <- matrix(c(2, 0.6, -0.4,
               0.6, 1, 0.3,
               -0.4, 0.3, 1.5), 3)
S4 <- crossprod(matrix(c(1, 0.5, 0, 0.2,
                         0, 1, 0.4, -0.3,
                         0.3, 0, 1, 0.5,
                         0, 0.2, 0, 1), 4)) + diag(0.5, 4)

expect_same_draws <- function(args, seed = 42, fun = rtmvnorm) {
  lib <- gibbs_run(seed, function() do.call(fun, args))
  ref <- gibbs_run(seed, function() do.call(gibbs_r_rtmvnorm, args))
  expect_true(is.matrix(lib$value))
  expect_equal(dim(lib$value), dim(args$mean))
  expect_equal(lib$value, ref$value, tolerance = 1e-9)
  # Same amount of the stream consumed.
  expect_identical(lib$next_uniform, ref$next_uniform)
}

test_that("one dimension: independent exact draws, bounds divided by D", {
  mean4 <- matrix(c(0, 1, -1, 0.5))
  cases <- list(
    positive_D = list(D = matrix(2), lower = matrix(1), upper = matrix(3)),
    negative_D = list(D = matrix(-2), lower = matrix(1), upper = matrix(3)),
    void_D = list(D = matrix(0), lower = matrix(1), upper = matrix(3)),
    per_row_bounds = list(D = matrix(0.5), lower = matrix(c(-Inf, 6, -1, 0.1)),
                          upper = matrix(c(0, Inf, 1, 0.2))),
    far_tail = list(D = matrix(-1), lower = matrix(-Inf), upper = matrix(-9))
  )
  for (name in names(cases)) {
    args <- c(list(mean = mean4, covariance = matrix(4)), cases[[name]],
              list(initial = matrix(0), burnin = 7))
    expect_same_draws(args)
  }

  # N(mean, 4) on [0.5, 1.5] and on [-1.5, -0.5]; untruncated N(mean, 4) from
  # the normal generator alone when D = 0.
  set.seed(3)
  x <- rtmvnorm(matrix(0, 200, 1), matrix(4), matrix(2), matrix(1), matrix(3), matrix(0), 0)
  expect_true(all(x >= 0.5 & x <= 1.5))
  set.seed(3)
  x <- rtmvnorm(matrix(0, 200, 1), matrix(4), matrix(-2), matrix(1), matrix(3), matrix(0), 0)
  expect_true(all(x >= -1.5 & x <= -0.5))
  set.seed(3)
  x <- rtmvnorm(matrix(1:3), matrix(4), matrix(0), matrix(1), matrix(3), matrix(0), 0)
  set.seed(3)
  expect_equal(x, matrix(rnorm(3) * 2 + 1:3), tolerance = 0)
})

test_that("one chain: burnin + N sweeps, the last N states kept", {
  # A correlated box in three dimensions, starting at a strictly feasible
  # initial point.
  box <- list(mean = matrix(c(0.5, -0.2, 0.1), 3, 3, byrow = TRUE), covariance = S3, D = diag(3),
              lower = matrix(c(-1, 0, -Inf), 1), upper = matrix(c(1, Inf, 0.5), 1),
              initial = matrix(c(0, 0.5, 0), 1), burnin = 5)
  expect_same_draws(box)
  # burnin = 5 makes 8 sweeps of 3 coordinates: 24 normal draws when no
  # bound is finite.
  free <- modifyList(box, list(lower = matrix(-Inf, 1, 3), upper = matrix(Inf, 1, 3)))
  expect_same_draws(free)
  set.seed(1)
  rtmvnorm(free$mean, S3, diag(3), free$lower, free$upper, free$initial, 5)
  after <- runif(1)
  set.seed(1)
  rnorm(24)
  expect_identical(after, runif(1))
  # With no bound and burnin = 0 the first row is L z1 + mu, z1 the state
  # after one sweep of plain normal draws from the start.
  set.seed(2)
  x <- rtmvnorm(free$mean[1, , drop = FALSE], S3, diag(3), free$lower, free$upper, free$initial, 0)
  set.seed(2)
  expect_equal(drop(x), drop(t(chol(S3)) %*% rnorm(3)) + free$mean[1, ], tolerance = 1e-12)

  # More constraints than dimensions, a general D with a zero column, and
  # identical bound rows repeated: still one chain.
  D <- matrix(c(1, 1, 0,
                1, -1, 0,
                0.5, 0, 0,
                -1, 2, 0), 4, byrow = TRUE)
  general <- list(mean = matrix(c(0.2, 0.1, -1), 40, 3, byrow = TRUE), covariance = S3, D = D,
                  lower = matrix(c(-1, -2, -Inf, -3), 3, 4, byrow = TRUE),
                  upper = matrix(c(1.5, 2, 0.4, Inf), 3, 4, byrow = TRUE),
                  initial = matrix(0, 3, 3), burnin = 10)
  expect_same_draws(general)
  # A half-plane in two dimensions (the product with the other coordinate
  # has one column).
  expect_same_draws(list(mean = matrix(c(1, -1), 30, 2, byrow = TRUE), covariance = S2,
                         D = matrix(c(1, 2), 1), lower = matrix(0.5), upper = matrix(Inf),
                         initial = matrix(c(1, 1), 1), burnin = 3))
})

# Evaluates `code` with the portable row loop of the dense sweep (no AVX).
with_portable_loop <- function(code) {
  old <- Sys.getenv("MORVANTIQUELAX_NO_AVX", NA)
  Sys.setenv(MORVANTIQUELAX_NO_AVX = "1")
  on.exit(if (is.na(old)) Sys.unsetenv("MORVANTIQUELAX_NO_AVX") else
    Sys.setenv(MORVANTIQUELAX_NO_AVX = old))
  code
}

test_that("a dense constraint product (no zero in D L, four rows or more): the same draws", {
  # Rows of D L are taken together, four or two at a time, with the rest one
  # by one: 4, 5, 6 and 9 constraints cover every remainder.  Each case runs
  # with the processor's widest loop and with the portable one, which must
  # agree exactly.
  for (m in c(4, 5, 6, 9)) {
    set.seed(300 + m)
    D <- matrix(round(runif(3 * m, 0.2, 1.5), 2) * sample(c(-1, 1), 3 * m, TRUE), m, 3)
    lower <- -0.5 - round(runif(m), 2)
    upper <- 0.5 + round(runif(m), 2)
    lower[seq_len(m) %% 4 == 1] <- -Inf
    upper[seq_len(m) %% 5 == 2] <- Inf
    one_chain <- list(mean = matrix(c(0.2, -0.1, 0.3), 25, 3, byrow = TRUE), covariance = S3,
                      D = D, lower = matrix(lower, 1), upper = matrix(upper, 1),
                      initial = matrix(0, 1, 3), burnin = 7)
    per_row <- modifyList(one_chain, list(
      mean = matrix(c(0.2, -0.1, 0.3, 0, 0.1, -0.2, 0.3, 0, 0), 3, 3, byrow = TRUE),
      lower = rbind(lower, lower - 0.1, lower - 0.2), upper = rbind(upper, upper, upper + 0.3),
      initial = matrix(0, 3, 3), burnin = 4))
    for (args in list(one_chain, per_row)) {
      expect_false(any(D %*% t(chol(S3)) == 0))
      expect_same_draws(args)
      set.seed(9)
      widest <- do.call(rtmvnorm, args)
      with_portable_loop({
        expect_same_draws(args)
        set.seed(9)
        expect_identical(do.call(rtmvnorm, args), widest)
      })
    }
  }
})

test_that("draws follow the truncated normal on a polygon cut by four dense constraints", {
  # x in R^2 with four constraints, each row of D and of D L without a zero;
  # the polygon's slice at x1 is an interval for x2, so the marginal law of
  # x1 is a one-dimensional integral of the conditional normal mass over
  # that slice, computed here with integrate().
  mu <- c(0.2, -0.1)
  S <- matrix(c(1, 0.5, 0.5, 2), 2)
  D <- matrix(c(1, 0.4,
                -0.3, 1,
                1, 1,
                1, -0.8), 4, byrow = TRUE)
  lower <- c(-1, -Inf, -1.5, -1)
  upper <- c(1.2, 1, Inf, 1.6)
  expect_false(any(D %*% t(chol(S)) == 0))
  # Marginal density of x[k] (up to a constant): its normal density times
  # the conditional mass of the other coordinate on the slice.  It is
  # continuous with a few kinks; its integral on a fine grid (trapezoids,
  # error far below what 3000 draws can see) gives the distribution function.
  slice_mass <- function(k) {
    o <- 3 - k
    Vectorize(function(v) {
      lo <- -Inf
      hi <- Inf
      for (j in 1:4) {  # lower_j <= D[j, k] v + D[j, o] y <= upper_j
        l <- (lower[j] - D[j, k] * v) / D[j, o]
        h <- (upper[j] - D[j, k] * v) / D[j, o]
        if (D[j, o] < 0) { t <- l; l <- h; h <- t }
        lo <- max(lo, l)
        hi <- min(hi, h)
      }
      if (lo >= hi) return(0)
      m <- mu[o] + S[o, k] / S[k, k] * (v - mu[k])
      s <- sqrt(S[o, o] - S[o, k]^2 / S[k, k])
      dnorm(v, mu[k], sqrt(S[k, k])) * (pnorm(hi, m, s) - pnorm(lo, m, s))
    })
  }
  # 60000 states of a long chain, thinned: a bound moved by 0.1 in the
  # reference fails this test.
  set.seed(77)
  x <- rtmvnorm(matrix(mu, 600000, 2, byrow = TRUE), S, D, matrix(lower, 1), matrix(upper, 1),
                matrix(0, 1, 2), 100)
  y <- x %*% t(D)
  expect_true(all(y >= matrix(lower, nrow(y), 4, byrow = TRUE) &
                    y <= matrix(upper, nrow(y), 4, byrow = TRUE)))
  x <- x[seq(10, 600000, by = 10), ]
  grid <- seq(-6, 6, length.out = 24001)
  for (k in 1:2) {
    g <- slice_mass(k)(grid)
    mass <- cumsum(c(0, (g[-1] + g[-length(g)]) / 2 * diff(grid)))
    cdf <- approxfun(grid, mass / mass[length(mass)], rule = 2)
    expect_gt(suppressWarnings(ks.test(x[, k], cdf)$p.value), 0.001)
  }
})

test_that("a chain per row: different means, shared or per-row bounds", {
  D <- matrix(c(1, 1, 0, 0, 1, -1, 1, 0, 1), 3, byrow = TRUE)
  means <- matrix(c(0, 0, 0,
                    1, 0, 0,
                    -0.5, 2, 1,
                    0.3, -0.3, 0.1), 4, byrow = TRUE)
  # Shared bounds: one row of lower for four different means.
  shared <- list(mean = means, covariance = S3, D = D, lower = matrix(c(-1, -Inf, 0), 1),
                 upper = matrix(c(1, 0.5, Inf), 1), initial = matrix(c(0, 0.2, 0.3), 1),
                 burnin = 3)
  expect_same_draws(shared)
  # 2 x (burnin + 1) sweeps of 3 coordinates for two rows without bounds.
  set.seed(5)
  rtmvnorm(means[1:2, ], S3, D, matrix(-Inf, 1, 3), matrix(Inf, 1, 3), matrix(0, 1, 3), 3)
  after <- runif(1)
  set.seed(5)
  rnorm(24)
  expect_identical(after, runif(1))

  # Per-row bounds, with identical means: the differing bound rows alone
  # select this mode.
  per_row <- list(mean = matrix(0.1, 3, 3), covariance = S3, D = D,
                  lower = matrix(c(-1, -Inf, 0,
                                   -2, -1, -Inf,
                                   0, -3, 0.5), 3, byrow = TRUE),
                  upper = matrix(c(1, 0.5, Inf,
                                   Inf, 1, 2,
                                   1, -1, 3), 3, byrow = TRUE),
                  initial = matrix(c(0, 0.2, 0.3,
                                     0, 0, 0,
                                     0.6, 3, 1.5), 3, byrow = TRUE),
                  burnin = 4)
  # (D is singular: the start derived from the bounds lies outside them, and
  # the R function would give the chains a start inside; the routine starts
  # where it says.)
  expect_same_draws(per_row, fun = native_rtmvnorm)
  # More bound rows than means: rows 1..N are used.
  expect_same_draws(modifyList(per_row, list(mean = matrix(0.1, 2, 3))), fun = native_rtmvnorm)
})

test_that("a covariance symmetric to rounding gives the draws of its upper triangle, silently", {
  # The factorisation reads the upper triangle; the R function passes it on
  # mirrored, so nothing is printed and the draws are those of that triangle.
  S <- S3
  S[3, 1] <- S[3, 1] * (1 + 1e-14)
  args <- list(matrix(0.1, 4, 3), S, diag(3), matrix(-1, 1, 3), matrix(2, 1, 3), matrix(0, 1, 3), 3)
  set.seed(15)
  console <- capture.output(type = "message", x <- do.call(rtmvnorm, args))
  expect_identical(console, character())
  set.seed(15)
  expect_identical(x, do.call(native_rtmvnorm, modifyList(args, list(S3))))
  # Rows of bounds beyond the N-th, or fewer than N identical ones, as the
  # routine takes them.
  set.seed(16)
  a <- rtmvnorm(matrix(0.1, 4, 3), S3, diag(3), matrix(-1, 2, 3), matrix(2, 2, 3), matrix(0, 2, 3), 3)
  set.seed(16)
  expect_identical(a, rtmvnorm(matrix(0.1, 4, 3), S3, diag(3), matrix(-1, 1, 3), matrix(2, 1, 3),
                               matrix(0, 1, 3), 3))
})

test_that("the R function's covariance test makes the routine's own decisions", {
  # For each covariance: what the routine does with it (an error, a warning
  # of the matrix library on the console, or neither), against the code the
  # R function's compiled test gives (0 fine, 2 not positive definite, 3
  # singular to working precision).
  status <- function(S) .Call(Morvantiquelax:::`_Morvantiquelax_rtmvnorm_covariance_status`, S)
  routine <- function(S) {
    p <- ncol(S)
    out <- NULL
    console <- capture.output(type = "message", out <- tryCatch(
      native_rtmvnorm(matrix(0, 1, p), S, diag(p), matrix(-1, 1, p), matrix(1, 1, p),
                      matrix(0, 1, p), 0), error = conditionMessage))
    if (is.character(out)) out else if (length(console)) "warning" else "fine"
  }
  band <- diag(40)
  band[cbind(2:40, 1:39)] <- band[cbind(1:39, 2:40)] <- 0.45
  cases <- list(
    list(S2, 0L, "fine"), list(S3, 0L, "fine"), list(band, 0L, "fine"),
    list(matrix(c(1, 2, 2, 1), 2), 2L, "chol(): decomposition failed"),
    list(diag(c(1, 0)), 2L, "chol(): decomposition failed"),
    # factor diagonals 3.2e-16 (reciprocal condition just above the double
    # precision 2.2e-16) and 3.2e-17 (below it)
    list(diag(c(1, 1e-31)), 0L, "fine"), list(diag(c(1, 1e-33)), 3L, "warning"),
    list(diag(c(1, 1e-40)), 3L, "warning"), list(diag(c(1e-40, 1, 1)), 3L, "warning"),
    # order 40, where the solve may take the factor for a band matrix
    list(band * outer(c(rep(1, 39), 1e-18), c(rep(1, 39), 1e-18)), 3L, "warning"))
  for (case in cases) {
    S <- case[[1]]
    S <- (S + t(S)) / 2
    expect_identical(status(S), case[[2]])
    expect_identical(routine(S), case[[3]])
  }
  expect_identical(status(matrix(c(1, 0.5, 0.4, 1), 2)), 1L)
  expect_identical(status(matrix(1, 2, 3)), -1L)
  expect_identical(status(1:4), -1L)
})

test_that("a start outside the constraints is replaced by one inside them", {
  # The corner x1 <= 1, x2 <= 1, x1 + x2 >= 1.9: the start derived from the
  # bounds, (0.8, 0.8) (three constraints on two coordinates: a least-squares
  # solution), lies outside it; with uncorrelated coordinates the routine
  # started there finds no room for the first one.
  D <- rbind(c(1, 0), c(0, 1), c(1, 1))
  lower <- c(0, 0, 1.9)
  upper <- c(1, 1, Inf)
  set.seed(7)
  expect_error(native_rtmvnorm(matrix(0, 1, 2), diag(2), D, matrix(lower, 1), matrix(upper, 1),
                               matrix(0, 1, 2), 0),
               "lower bound must be smaller than upper bound", fixed = TRUE)
  set.seed(7)
  x <- rtmvnorm(c(0, 0), diag(2), D, lower, upper, c(0, 0), 0)
  expect_true(all(D %*% x >= lower & D %*% x <= upper))
  # The R function starts the chain inside: every draw satisfies the
  # constraints, and the draws follow the truncated law, whose marginal of x1
  # is dnorm(x1) (Phi((1 - 0.7 x1) / s) - Phi((1.9 - 1.7 x1) / s)) on
  # [0.9, 1], s^2 = 2 - 0.7^2, up to its mass.
  set.seed(7)
  x <- rtmvnorm(matrix(0, 40000, 2), S2, D, lower, upper, c(0, 0), 10)
  y <- tcrossprod(x, D)
  expect_true(all(t(y) >= lower & t(y) <= upper))
  s <- sqrt(2 - 0.7^2)
  marginal <- function(t) dnorm(t) * (pnorm((1 - 0.7 * t) / s) - pnorm((1.9 - 1.7 * t) / s))
  mass <- integrate(marginal, 0.9, 1, rel.tol = 1e-10)$value
  cdf <- function(q) vapply(pmin(pmax(q, 0.9), 1), function(t)
    integrate(marginal, 0.9, t, rel.tol = 1e-10)$value / mass, 0)
  thinned <- x[seq(20, 40000, by = 20), 1]
  expect_gt(suppressWarnings(ks.test(thinned, cdf))$p.value, 0.001)
  # Per-row bounds: only the rows whose start lies outside get a new one, and
  # a start inside is kept as the routine keeps it.
  set.seed(8)
  inside <- rtmvnorm(c(0, 0), S2, D, lower, upper, c(0.97, 0.97), 0)
  set.seed(8)
  expect_identical(inside, c(native_rtmvnorm(matrix(0, 1, 2), S2, D, matrix(lower, 1),
                                             matrix(upper, 1), matrix(0.97, 1, 2), 0)))
})

test_that("a NaN makes two rows different: a chain per row", {
  # Unbounded coordinates (a NaN bound gives NaN quotients, which bound
  # nothing), so every coordinate update is one normal draw: one chain of
  # burnin + N = 5 sweeps takes 10 normals, two chains of burnin + 1 = 4
  # sweeps take 16.
  L <- t(chol(S2))
  run <- function(mean, lower) {
    set.seed(7)
    x <- native_rtmvnorm(mean, S2, diag(2), lower, matrix(Inf, 2, 2), matrix(0, 2, 2), 3)
    list(x = x, after = runif(1))
  }
  set.seed(7)
  z <- matrix(rnorm(16), 2)
  per_row_after <- runif(1)
  set.seed(7)
  rnorm(10)
  shared_after <- runif(1)

  # NaN at the same place in both bound rows: per-row bounds, each row the
  # last state of its own chain.
  got <- run(matrix(0.5, 2, 2), matrix(c(NaN, NaN, -Inf, -Inf), 2))
  expect_equal(got$x, t(L %*% z[, c(4, 8)] + 0.5), tolerance = 1e-14)
  expect_identical(got$after, per_row_after)
  # NaN at the same place in both mean rows: also a chain per row.
  got <- run(matrix(c(NaN, NaN, 0, 0), 2), matrix(-Inf, 2, 2))
  expect_identical(got$after, per_row_after)
  # The same rows without NaN: one chain.
  got <- run(matrix(0.5, 2, 2), matrix(-Inf, 2, 2))
  expect_identical(got$after, shared_after)
})

test_that("the start is initial when strictly feasible, else the pseudo-inverse target", {
  # Bounds (0, 2), (0, Inf), (-Inf, 3), (-Inf, Inf) give targets 1, 1e-8,
  # 3 - 1e-8 and 0; with D = I the start is the target itself.
  lower <- matrix(c(0, 0, -Inf, -Inf), 1)
  upper <- matrix(c(2, Inf, 3, Inf), 1)
  base <- list(mean = matrix(c(0.3, 0, 0.5, -0.2), 2, 4, byrow = TRUE), covariance = S4, D = diag(4),
               lower = lower, upper = upper, burnin = 0)
  inits <- list(
    inside = c(1.5, 2, -1, 7),
    exactly_at_margin = c(1e-8, 1e-8, 3 - 1e-8, 0),   # lower + 1e-8 <= Dx holds
    within_margin = c(0.5e-8, 1, 1, 0),
    on_bound = c(2, 1, 1, 0),
    outside = c(-1, -1, 4, 0)
  )
  results <- lapply(inits, function(x0) {
    args <- c(base, list(initial = matrix(x0, 1)))
    expect_same_draws(args)
    set.seed(9)
    do.call(rtmvnorm, args)
  })
  # Starting from initial and from the target give different chains.
  expect_false(isTRUE(all.equal(results$inside, results$on_bound)))
  expect_equal(results$within_margin, results$on_bound, tolerance = 0)
  expect_equal(results$on_bound, results$outside, tolerance = 0)

  # One row of initial on a bound sends every row to its target, through the
  # pseudo-inverse of a D with more constraints than dimensions.
  D <- matrix(c(1, 0, 1, 1, -1, 2), 3, byrow = TRUE)
  per_row <- list(mean = matrix(c(0, 0, 1, 0.5), 2, byrow = TRUE), covariance = S2, D = D,
                  lower = matrix(c(-1, -2, -Inf, 0, -1, -3), 2, byrow = TRUE),
                  upper = matrix(c(1, 2, 4, Inf, 3, 5), 2, byrow = TRUE),
                  initial = matrix(c(0.1, 0.2, 0.5, 0.5), 2, byrow = TRUE), burnin = 1)
  expect_same_draws(per_row)
  per_row$initial[2, ] <- c(0, 0.5)   # D x = (0, 0.5, 1): on the lower bound 0 of row 2
  expect_same_draws(per_row)
})

test_that("failures before any draw leave the stream untouched", {
  M2 <- matrix(0, 3, 2)
  ok <- list(mean = M2, covariance = S2, D = diag(2), lower = matrix(-1, 1, 2),
             upper = matrix(1, 1, 2), initial = matrix(0, 1, 2), burnin = 2)
  one <- list(mean = matrix(0, 3, 1), covariance = matrix(1), D = matrix(1), lower = matrix(0),
              upper = matrix(1), initial = matrix(0), burnin = 0)
  cases <- list(
    list(ok, list(upper = matrix(c(1, -1), 1)), "lower bound must be smaller than upper bound"),
    list(one, list(D = matrix(-1), upper = matrix(0)), "lower bound must be smaller than upper bound"),
    list(one, list(lower = matrix(0, 2, 1), upper = matrix(1, 2, 1)),
         "lower must be a row vector or have the same number of rows as mean"),
    list(one, list(upper = matrix(1, 3, 1)), "lower and upper must have the same number of rows"),
    list(ok, list(upper = matrix(1, 2, 2)), "operator>=: incompatible matrix dimensions: 1x2 and 2x2"),
    list(ok, list(initial = matrix(0, 1, 3)),
         "matrix multiplication: incompatible matrix dimensions: 1x3 and 2x2"),
    list(ok, list(initial = matrix(0, 2, 2)), "operator<=: incompatible matrix dimensions: 1x2 and 2x2"),
    list(ok, list(D = matrix(1, 2, 3), initial = matrix(0, 1, 3)),
         "matrix multiplication: incompatible matrix dimensions: 2x3 and 2x2"),
    list(ok, list(covariance = matrix(c(1, 2, 2, 1), 2)), "chol(): decomposition failed"),
    list(ok, list(covariance = matrix(1, 2, 3)), "chol(): given matrix must be square sized"),
    list(ok, list(D = matrix(c(NaN, 1, 0, 1), 2)), "pinv(): svd failed"),
    # (the matrix library prints two warnings on the way to this error)
    list(ok, list(covariance = diag(c(Inf, 1))), "solve(): solution not found",
         c("warning: chol(): given matrix is not symmetric",
           "warning: solve(): system is singular; attempting approx solution")),
    list(ok, list(mean = matrix(0, 0, 2)), "Mat::row(): index out of bounds"),
    list(one, list(D = matrix(0, 0, 0)), "Mat::operator(): index out of bounds"),
    list(one, list(covariance = matrix(0, 0, 0)), "Mat::operator(): index out of bounds"),
    list(one, list(lower = matrix(0, 1, 0)), "Mat::col(): index out of bounds")
  )
  for (case in cases) {
    args <- modifyList(case[[1]], case[[2]])
    set.seed(11)
    before <- stream_state()
    console <- capture.output(type = "message",
                              expect_error(do.call(native_rtmvnorm, args), case[[3]], fixed = TRUE))
    expect_identical(console[nzchar(console)], if (length(case) > 3) case[[4]] else character(),
                     info = case[[3]])
    expect_identical(stream_state(), before, info = case[[3]])
  }
  # Nothing drawn for a mean without columns (an N x 0 result at once) or
  # without rows (no draw asked: a 0 x p result).
  for (empty in list(matrix(0, 3, 0), matrix(0, 0, 2))) {
    set.seed(11)
    before <- stream_state()
    expect_identical(rtmvnorm(empty, S2, diag(2), matrix(-1, 1, 2), matrix(1, 1, 2),
                              matrix(0, 1, 2), 2), empty)
    expect_identical(stream_state(), before)
  }
})

test_that("failures of the routine after draws leave the stream advanced by those draws", {
  # (The R function refuses these calls before drawing; see test-r-functions.R.)
  # D = 0 in one dimension draws the normals before reading the variance.
  set.seed(12)
  expect_error(native_rtmvnorm(matrix(0, 4, 1), matrix(0, 0, 0), matrix(0), matrix(0), matrix(1),
                               matrix(0), 0), "Mat::operator(): index out of bounds", fixed = TRUE)
  after <- runif(1)
  set.seed(12)
  rnorm(4)
  expect_identical(after, runif(1))

  # Per-row bounds with fewer bound rows than means: the rows that have
  # bounds are drawn first.
  args <- list(mean = matrix(c(0, 0, 1, 0, 2, 0), 3, byrow = TRUE), covariance = S2, D = diag(2),
               lower = matrix(c(-1, -1, 0, -2), 2, byrow = TRUE),
               upper = matrix(c(1, 1, 2, 0), 2, byrow = TRUE),
               initial = matrix(c(0, 0, 1, -1), 2, byrow = TRUE), burnin = 2)
  lib <- gibbs_run(13, function() do.call(native_rtmvnorm, args))
  expect_identical(lib$value, "Mat::row(): index out of bounds")
  ref <- gibbs_run(13, function() do.call(gibbs_r_rtmvnorm, modifyList(args, list(mean = args$mean[1:2, ]))))
  expect_identical(lib$next_uniform, ref$next_uniform)

  # Contradictory constraints on the second coordinate: the first coordinate
  # (no constraint on it) is drawn, then the second finds an empty interval.
  set.seed(14)
  expect_error(native_rtmvnorm(matrix(0, 2, 2), diag(2), matrix(c(0, 0, 1, 1), 2), matrix(c(0, 2), 1),
                               matrix(c(1, 3), 1), matrix(0, 1, 2), 0),
               "lower bound must be smaller than upper bound", fixed = TRUE)
  after <- runif(1)
  set.seed(14)
  rnorm(1)
  expect_identical(after, runif(1))
})

test_that("burnin is a count: the R function rejects what the count would wrap", {
  args <- list(matrix(0, 2, 2), S2, diag(2), matrix(-1, 1, 2), matrix(1, 1, 2), matrix(0, 1, 2))
  cases <- list(list(-1, "`burnin` must be non-negative"),
                list(NA_real_, "`burnin` must not contain NA or NaN"),
                list(2^32, "`burnin` must be at most 4294967295"),
                list(c(1, 2), "`burnin` must be a single number"),
                list("3", "`burnin` must be a single number"))
  for (case in cases) {
    expect_error(do.call(rtmvnorm, c(args, case[1])), case[[2]], fixed = TRUE)
  }
  # The largest count, given to the routine itself, is not wrapped into zero
  # sweeps: the chain runs until it is stopped, here by R's time limit, which
  # arrives as R's error.
  outcome <- NULL
  capture.output(type = "message", {
    outcome <- tryCatch({
      setTimeLimit(elapsed = 0.5, transient = TRUE)
      native_rtmvnorm(matrix(0, 1, 2), S2, diag(2), matrix(-1, 1, 2), matrix(1, 1, 2),
                      matrix(0, 1, 2), 4294967295)
    }, interrupt = function(e) "interrupted", error = function(e) conditionMessage(e),
    finally = setTimeLimit())
  })
  expect_match(outcome, "elapsed time limit")
})

test_that("one coordinate with several constraints is refused by the R function", {
  # The univariate draws honour the first constraint only; the R function
  # refuses a second one rather than return draws that may break it.
  set.seed(5)
  before <- stream_state()
  expect_error(rtmvnorm(matrix(0, 3, 1), diag(1), matrix(c(1, 1), 2), matrix(c(0, 2), 1),
                        matrix(c(1, 3), 1), matrix(0.5, 1, 1), 0),
               "`D` must have one row when `mean` has one column", fixed = TRUE)
  expect_identical(stream_state(), before)
  # One constraint is fine.
  expect_identical(dim(rtmvnorm(matrix(0, 3, 1), diag(1), matrix(1), matrix(0), matrix(1),
                                matrix(0.5), 0)), c(3L, 1L))
})

test_that("draws follow the truncated normal: a correlated pair under a general D", {
  skip_if_not_installed("tmvtnorm")
  # y = D x lies in a box; with D invertible y is a normal truncated to that
  # box, whose exact marginals tmvtnorm computes.
  mu <- c(0.5, -0.3)
  S <- matrix(c(1, 0.6, 0.6, 2), 2)
  D <- matrix(c(1, 1, 1, -1), 2, byrow = TRUE)
  lower <- c(-0.5, -1)
  upper <- c(Inf, 1.5)
  set.seed(2024)
  x <- rtmvnorm(matrix(mu, 30000, 2, byrow = TRUE), S, D, matrix(lower, 1), matrix(upper, 1),
                matrix(0, 1, 2), 100)
  y <- x[seq(10, 30000, by = 10), ] %*% t(D)   # thinned chain
  expect_true(all(y[, 1] >= lower[1] & y[, 2] >= lower[2] & y[, 2] <= upper[2]))
  for (i in 1:2) {
    cdf <- function(q) tmvtnorm::ptmvnorm.marginal(q, n = i, mean = drop(D %*% mu),
                                                   sigma = D %*% S %*% t(D), lower = lower,
                                                   upper = upper)
    expect_gt(suppressWarnings(ks.test(y[, i], cdf)$p.value), 0.001)
  }
})

test_that("one coordinate: a zero variance or an infinite mean is an error, not an endless loop", {
  # Standardising by a zero standard deviation (or around an infinite mean)
  # used to leave an empty interval that the rejection loop never left.  A
  # child process with a time limit keeps a regression from hanging the run.
  skip_if_not_installed("callr")
  res <- callr::r(function() {
    library(Morvantiquelax)
    native <- getNativeSymbolInfo("_Morvantiquelax_rtmvnorm", "Morvantiquelax")
    run <- function(mean, covariance, D = matrix(1)) {
      tryCatch(.Call(native, matrix(mean), matrix(covariance), D, matrix(-2), matrix(-1),
                     matrix(0), 0), error = conditionMessage)
    }
    set.seed(16)
    before <- .Random.seed
    out <- list(zero = run(0, 0), negative = run(0, -1), nan = run(0, NaN),
                infinite_var = run(0, Inf), zero_neg_D = run(0, 0, matrix(-1)),
                infinite_mean = run(c(0, Inf), 1))
    out$untouched <- identical(before, .Random.seed)
    out$void <- .Call(native, matrix(c(1, 2)), matrix(0), matrix(0), matrix(-2), matrix(-1),
                      matrix(0), 0)
    out
  }, timeout = 30)
  variance_msg <- "the variance covariance[1, 1] must be positive and finite"
  for (case in c("zero", "negative", "nan", "infinite_var", "zero_neg_D")) {
    expect_identical(res[[case]], variance_msg, label = case)
  }
  expect_identical(res$infinite_mean, "`mean` must not contain infinite values")
  expect_true(res$untouched)
  # With D = 0 the constraint is void: a zero variance leaves the means.
  expect_identical(res$void, matrix(c(1, 2)))
})

test_that("the draws are written straight into the returned matrix, soundly on every path", {
  # Under gctorture every allocation collects garbage: the draws must come
  # back intact and in the shape asked for.  An error after the result is
  # allocated (an empty interval found by the sweep) and a success must both
  # leave R's protection stack balanced (R warns otherwise).  Results of
  # 3000 x 2 draws are large enough to be written into R's matrix directly.
  native <- getNativeSymbolInfo("_Morvantiquelax_rtmvnorm", "Morvantiquelax")
  S <- matrix(c(1, 0.5, 0.5, 1), 2)
  run <- function(lower, upper, rows = 3000) {
    .Call(native, matrix(0, rows, 2), S, diag(2), lower, upper, matrix(0, 1, 2), 3)
  }
  contradictory <- function() {
    .Call(native, matrix(0, 3000, 2), diag(2), matrix(c(0, 0, 1, 1), 2), matrix(c(0, 2), 1),
          matrix(c(1, 3), 1), matrix(0, 1, 2), 0)
  }
  set.seed(31)
  ref <- run(matrix(-1, 1, 2), matrix(1, 1, 2))
  gctorture(TRUE)
  set.seed(31)
  tortured <- run(matrix(-1, 1, 2), matrix(1, 1, 2))
  failed <- tryCatch(contradictory(), error = conditionMessage)
  gctorture(FALSE)
  expect_identical(tortured, ref)
  expect_identical(dim(tortured), c(3000L, 2L))
  expect_identical(failed, "lower bound must be smaller than upper bound")
  expect_no_warning(for (i in 1:3) try(contradictory(), silent = TRUE))
  expect_no_warning(for (i in 1:3) try(run(matrix(1, 1, 2), matrix(-1, 1, 2)), silent = TRUE))

  # One result's worth of memory: two million states of a pair (30.5 MB), or
  # four million draws of one coordinate, raise the resident peak by less
  # than one and a half results.
  skip_on_os(c("windows", "mac", "solaris"))  # reads /proc/self/status, limits with ulimit
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "memory figures under a sanitizer")
  for (p in 1:2) {
    n <- 4e6 / p
    res <- limited_child_call(paste0(
      "mu <- matrix(0, ", n, ", ", p, "); invisible(gc()); before <- hwm();",
      "x <- .Call('_Morvantiquelax_rtmvnorm', mu, diag(", p, "), diag(", p, "), matrix(-1, 1, ", p,
      "), matrix(1, 1, ", p, "), matrix(0, 1, ", p, "), 0, PACKAGE = 'Morvantiquelax');",
      "c(dim(x), hwm() - before)"))
    expect_identical(res$value[1:2], c(n, p), label = paste(p, "coordinates"))
    expect_lt(res$value[3], 1.5 * 4e6 * 8 / 2^20, label = paste(p, "coordinates"))
  }
})

test_that("a result R cannot allocate is R's error, and the failed call leaks nothing", {
  # The result matrix is allocated while the routine runs; when R refuses it,
  # the routine's own objects must be released and R's error must arrive
  # intact (a handler of tryCatch still gets its condition).
  skip_on_os(c("windows", "mac", "solaris"))  # reads /proc/self/status
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "memory figures under a sanitizer")
  skip_if_not_installed("callr")
  res <- callr::r(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    ns <- asNamespace("Morvantiquelax")
    rss <- function() {
      as.numeric(gsub("[^0-9]", "", grep("^VmRSS", readLines("/proc/self/status"), value = TRUE))) / 1024
    }
    n <- 5e6
    one <- matrix(0, n, 1)
    lower <- matrix(-1, n, 1)
    upper <- matrix(1, n, 1)
    v <- numeric(n)
    two <- matrix(0, n / 2, 2)
    calls <- list(
      one_coordinate = function() .Call(ns$`_Morvantiquelax_rtmvnorm`, one, matrix(1), matrix(1),
                                        lower, upper, matrix(0, 1, 1), 0),
      two_coordinates = function() .Call(ns$`_Morvantiquelax_rtmvnorm`, two,
                                         diag(2), diag(2), matrix(-1, 1, 2), matrix(1, 1, 2),
                                         matrix(0, 1, 2), 0),
      truncated_normal = function() .Call(ns$`_Morvantiquelax_rtnormcpp`, v, 1, -1, 1))
    # With R's vector heap limited to 400 MB (R_MAX_VSIZE), a filler leaves
    # room for less than one result (38 MB).
    filler <- numeric((400 - gc()[2, 2] - 25) * 2^20 / 8)
    invisible(gc())
    before <- rss()
    messages <- lapply(calls, function(f) {
      vapply(1:4, function(i) {
        invisible(gc())
        tryCatch({ f(); "no error" }, error = conditionMessage)
      }, "")
    })
    invisible(gc())
    list(messages = messages, growth = rss() - before)
  }, args = list(lib = dirname(find.package("Morvantiquelax"))),
  env = c(callr::rcmd_safe_env(), R_MAX_VSIZE = "400M"), timeout = 120)
  for (name in names(res$messages)) {
    expect_true(all(grepl("vector memory exhausted|cannot allocate", res$messages[[name]])),
                label = paste(name, paste(unique(res$messages[[name]]), collapse = "; ")))
  }
  expect_lt(res$growth, 100)
})

test_that("one coordinate without a binding constraint needs a finite variance, not negative", {
  native <- getNativeSymbolInfo("_Morvantiquelax_rtmvnorm", "Morvantiquelax")
  run <- function(variance) {
    .Call(native, matrix(c(0, 1)), matrix(variance), matrix(0), matrix(-1), matrix(1), matrix(0), 0)
  }
  set.seed(19)
  before <- stream_state()
  for (variance in c(Inf, -Inf, NaN, NA, -1)) {
    expect_error(run(variance), "the variance covariance[1, 1] must be finite and not negative",
                 fixed = TRUE, label = format(variance))
  }
  expect_identical(stream_state(), before)
  expect_identical(run(0), matrix(c(0, 1)))
  set.seed(20)
  x <- run(4)
  set.seed(20)
  expect_identical(x, matrix(rnorm(2) * 2 + c(0, 1)))
})

test_that("a pseudo-inverse too long to run uninterrupted is refused before drawing", {
  # A start on the bounds needs the pseudo-inverse of D' (one singular value
  # decomposition, which R cannot interrupt): for 2600 constraints on 2600
  # coordinates about 1.05e11 operations, above the limit of 1e11.
  p <- 2600
  set.seed(21)
  before <- stream_state()
  expect_error(rtmvnorm(matrix(0, 1, p), diag(p), diag(p), matrix(-1, 1, p), matrix(1, 1, p),
                        matrix(-1, 1, p), 0),
               paste("rtmvnorm: D (2600 x 2600) is too large: the pseudo-inverse of D' that finds",
                     "a starting point inside the constraints needs about 1.1e+11 floating-point",
                     "operations and 162 MB of memory in one call of the linear-algebra",
                     "libraries, which cannot be interrupted (the limit is 1e+11 operations,",
                     "about a minute with R's reference BLAS)"), fixed = TRUE)
  expect_identical(stream_state(), before)
})
