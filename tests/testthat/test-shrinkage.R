# ---- horseshoe -------------------------------------------------------------------

test_that("the horseshoe update reproduces an R version draw for draw, 2n + 2 uniforms", {
  cases <- list(
    list(b = c(0.5, -1.2, 0, 3), theta = c(1, 2, 0.5, 4), zeta = 0.7, nu = c(1, 1, 2, 0.3), varpi = 1.5),
    # theta and nu longer than the coefficients: extra entries kept and returned
    list(b = c(2, -0.1), theta = c(1, 1, 9, 9), zeta = 3, nu = c(0.5, 2, 7), varpi = 0.2),
    # no coefficients: only zeta and varpi are drawn
    list(b = numeric(0), theta = c(5, 6), zeta = 1, nu = 2, varpi = 0.4),
    list(b = rnorm(50), theta = rep(1, 50), zeta = 1, nu = rep(1, 50), varpi = 1),
    # long enough for many blocks of seeds and an interrupt check
    list(b = rnorm(2100, sd = 3), theta = rep(1, 2100), zeta = 0.3, nu = rexp(2100), varpi = 2),
    # scales above 1e300 (huge nu entries with a zero coefficient)
    # leave the blocks for one-by-one draws part of the way
    list(b = c(rnorm(40), 0, rnorm(30)), theta = rep(1, 71), zeta = 1,
         nu = c(rep(1, 20), 1e305, rep(1, 19), 1e304, rep(2, 30)), varpi = 1)
  )
  for (cs in cases) {
    n <- length(cs$b)
    set.seed(11)
    got <- sample_variances_horseshoe(cs$b, cs$theta + 0, cs$zeta, cs$nu + 0, cs$varpi)
    after_got <- stream_state()
    set.seed(11)
    want <- r_horseshoe(cs$b, cs$theta, cs$zeta, cs$nu, cs$varpi)
    expect_identical(got, plain_vectors(want))
    expect_identical(after_got, stream_state())
    expect_identical(after_got, state_after_uniforms(11, 2 * n + 2))
    expect_length(got$V_i, n)
    # untouched tails
    expect_identical(got$theta[-seq_len(n)], cs$theta[-seq_len(n)])
    expect_identical(got$nu[-seq_len(n)], cs$nu[-seq_len(n)])
  }
})

test_that("the horseshoe update writes theta and nu in place, zeta and varpi only in the list", {
  theta <- c(1, 2, 3)
  nu <- c(0.5, 0.5, 0.5)
  theta_alias <- theta
  zeta <- 2
  varpi <- 0.5
  set.seed(3)
  res <- native("sample_variances_horseshoe")(c(1, -1, 0.5), theta, zeta, nu, varpi)
  expect_identical(theta, as.vector(res$theta))
  expect_identical(nu, as.vector(res$nu))
  expect_identical(theta_alias, theta)  # the same R object, seen through every binding
  expect_false(identical(theta, c(1, 2, 3)))
  expect_identical(zeta, 2)
  expect_identical(varpi, 0.5)
  expect_false(res$zeta == 2)

  # integer vectors are coerced into temporaries: nothing is written back
  theta_int <- 1:3
  nu_int <- c(1L, 1L, 1L)
  set.seed(3)
  res_int <- native("sample_variances_horseshoe")(c(1, -1, 0.5), theta_int, 2L, nu_int, 1L)
  expect_identical(theta_int, 1:3)
  expect_identical(nu_int, c(1L, 1L, 1L))
  set.seed(3)
  expect_identical(res_int, r_horseshoe(c(1, -1, 0.5), c(1, 2, 3), 2, c(1, 1, 1), 1))
})

test_that("horseshoe failures carry their messages and leave the earlier updates behind", {
  randg <- "randg(): incorrect distribution parameters; a and b must be greater than zero"
  index <- "Mat::operator(): index out of bounds"
  b <- c(0.3, -2, 1, 0.8)
  cases <- list(
    # a zero nu entry at index 2: theta_0, nu_0, theta_1, nu_1 are updated
    list(theta = rep(1, 4), nu = c(1, 1, 0, 1), zeta = 1, varpi = 1, msg = randg, uniforms = 4),
    # nu too short: detected before the draws of index 3
    list(theta = rep(1, 4), nu = c(1, 1, 1), zeta = 1, varpi = 1, msg = index, uniforms = 6),
    # theta too short: detected after the draw for index 3
    list(theta = rep(1, 3), nu = rep(1, 4), zeta = 1, varpi = 1, msg = index, uniforms = 7),
    # a negative varpi gives a negative scale for zeta
    list(theta = rep(1, 4), nu = rep(1, 4), zeta = 1, varpi = -1e-3, msg = randg, uniforms = 8)
  )
  for (cs in cases) {
    theta <- cs$theta + 0
    nu <- cs$nu + 0
    set.seed(5)
    expect_error(native("sample_variances_horseshoe")(b, theta, cs$zeta, nu, cs$varpi), cs$msg, fixed = TRUE)
    after <- stream_state()
    expect_identical(after, state_after_uniforms(5, cs$uniforms))
    # what the R version draws up to the failure is what stayed in theta and nu
    set.seed(5)
    done <- cs$uniforms %/% 2
    want <- r_horseshoe(b[seq_len(done)], cs$theta, cs$zeta, cs$nu, 1)
    expect_identical(theta[seq_len(done)], as.vector(want$theta)[seq_len(done)])
    expect_identical(nu[seq_len(done)], as.vector(want$nu)[seq_len(done)])
    expect_identical(theta[-seq_len(done)], cs$theta[-seq_len(done)])
  }
  # a failure in a later block: zero nu at index 37 (after 37 coefficients)
  b40 <- seq(-2, 2, length.out = 40)
  nu <- c(rep(1, 37), 0, 1, 1)
  theta <- rep(1, 40)
  set.seed(5)
  expect_error(native("sample_variances_horseshoe")(b40, theta, 1, nu, 1), randg, fixed = TRUE)
  expect_identical(stream_state(), state_after_uniforms(5, 74))
  set.seed(5)
  want <- r_horseshoe(b40[1:37], rep(1, 37), 1, rep(1, 37), 1)
  expect_identical(theta, c(as.vector(want$theta), 1, 1, 1))
  expect_identical(nu, c(as.vector(want$nu), 0, 1, 1))
  # an infinite theta scale (zero coefficient, infinite nu) gives theta = 0, so
  # the scale of nu is 0: the failure comes after theta's uniform, before nu's
  nu <- c(rep(1, 12), Inf, 1)
  theta <- rep(1, 14)
  b14 <- c(rep(0.5, 12), 0, 0.5)
  set.seed(5)
  expect_error(native("sample_variances_horseshoe")(b14, theta, 1, nu, 1), randg, fixed = TRUE)
  expect_identical(stream_state(), state_after_uniforms(5, 25))
  expect_identical(theta[13], 0)
  expect_identical(nu[13], Inf)
  # zeta = 0 with a zero coefficient: 0 / 0 scale, nothing drawn
  set.seed(5)
  expect_error(native("sample_variances_horseshoe")(c(0, 1), c(1, 1), 0, c(1, 1), 1), randg, fixed = TRUE)
  expect_identical(stream_state(), state_after_uniforms(5, 0))
  # the messages reach R unchanged, without a prefix
  err <- tryCatch(native("sample_variances_horseshoe")(1, 1, 1, numeric(0), 1), error = identity)
  expect_identical(conditionMessage(err), index)
})

test_that("horseshoe draws follow their full conditionals", {
  b <- c(0.4, -1.5, 0)
  theta0 <- c(2, 0.5, 1)
  nu0 <- c(1, 3, 0.5)
  zeta0 <- 0.8
  varpi0 <- 2
  reps <- 4000
  set.seed(2024)
  u <- matrix(NA_real_, reps, 8)
  for (r in seq_len(reps)) {
    res <- sample_variances_horseshoe(b, theta0 + 0, zeta0, nu0 + 0, varpi0)
    th <- as.vector(res$theta)
    # 1/theta_i ~ Exp(1/nu_i + b_i^2/(2 zeta)), 1/nu_i ~ Exp(1 + 1/theta_i)
    u[r, 1:3] <- pexp(1 / th, 1 / nu0 + b^2 / (2 * zeta0))
    u[r, 4:6] <- pexp(1 / as.vector(res$nu), 1 + 1 / th)
    # 1/zeta ~ Gamma((n+1)/2, rate 1/varpi + sum b^2 / (2 theta)), 1/varpi ~ Exp(1 + 1/zeta)
    u[r, 7] <- pgamma(1 / res$zeta, 2, rate = 1 / varpi0 + sum(b^2 / (2 * th)))
    u[r, 8] <- pexp(1 / res$varpi, 1 + 1 / res$zeta)
  }
  pvals <- apply(u, 2, ks_uniform)
  expect_true(all(pvals > 1e-3), label = paste(signif(pvals, 2), collapse = " "))
})

# ---- normal-gamma ----------------------------------------------------------------

ng_call <- function(args) do.call(native("sample_variances_normal_gamma"), args)
ng_r <- function(args) do.call(r_normal_gamma, args)
ng_args <- function(coefficients, theta_tilde = rep(1, length(coefficients)), zeta = 1, NG_a = 1,
                    NG_a_grid = c(0.5, 1, 2), zeta_prior_shape = 1, zeta_prior_scale = 1,
                    hyperprior = FALSE, min_share = 0) {
  list(coefficients = coefficients, theta_tilde = theta_tilde, zeta = zeta, NG_a = NG_a,
       NG_a_grid = NG_a_grid, zeta_prior_shape = zeta_prior_shape,
       zeta_prior_scale = zeta_prior_scale, hyperprior = hyperprior, min_share = min_share)
}

test_that("the normal-gamma update reproduces an R version draw for draw", {
  set.seed(1)
  grid_long <- seq(0.2, 4, length.out = 400)  # long enough for the threaded exponential
  cases <- list(
    ng_args(c(0.5, -1.2, 0, 3), zeta = 0.7, NG_a = 0.8),
    ng_args(c(0.5, -1.2, 0, 3), zeta = 0.7, NG_a = 0.8, min_share = 0.2),
    ng_args(c(0.5, -1.2, 0, 3), zeta = 0.7, NG_a = 0.8, hyperprior = TRUE,
            NG_a_grid = c(0.3, 0.8, 1.5, 3)),
    ng_args(rnorm(30), zeta = 2, NG_a = 1.3, hyperprior = TRUE, NG_a_grid = grid_long,
            min_share = 0.01, zeta_prior_shape = 0.1, zeta_prior_scale = 0.1),
    # theta_tilde longer than the coefficients: floored in full, summed over n only
    ng_args(c(2, -0.4), theta_tilde = c(1, 1, 50, 0.001), NG_a = 2, min_share = 0.05),
    ng_args(numeric(0), theta_tilde = c(3, 4), zeta_prior_shape = 2, zeta_prior_scale = 0.5)
  )
  for (args in cases) {
    for (seed in 1:3) {
      fixture <- args
      args$theta_tilde <- fixture$theta_tilde + 0  # a fresh vector: the call writes into it
      set.seed(seed)
      got <- ng_call(args)
      args <- fixture
      after_got <- stream_state()
      set.seed(seed)
      want <- ng_r(args)
      expect_identical(got, want)
      expect_identical(after_got, stream_state())
      expect_identical(dim(got$V_i), c(length(args$coefficients), 1L))
      expect_named(got, c("V_i", "theta_tilde", "zeta", if (args$hyperprior) "NG_a"))
    }
  }
  # n = 0: no GIG draws, one uniform for zeta, scale 1 / zeta_prior_scale
  set.seed(9)
  res <- ng_call(ng_args(numeric(0), theta_tilde = numeric(0), zeta_prior_shape = 2,
                         zeta_prior_scale = 0.5))
  expect_identical(stream_state(), state_after_uniforms(9, 1))
  set.seed(9)
  expect_identical(res$zeta, 1 / r_gamma_draw(2, 2))
})

test_that("the normal-gamma update writes theta_tilde in place and nothing else", {
  theta_tilde <- c(1, 1, 1)
  zeta <- 0.5
  NG_a <- 1
  set.seed(4)
  res <- native("sample_variances_normal_gamma")(c(1, -2, 0.3), theta_tilde, zeta, NG_a, c(0.5, 2), 1, 1,
                                       TRUE, 0)
  expect_identical(theta_tilde, as.vector(res$theta_tilde))
  expect_false(identical(theta_tilde, c(1, 1, 1)))
  expect_identical(zeta, 0.5)
  expect_identical(NG_a, 1)
  expect_true(res$NG_a %in% c(0.5, 2))

  theta_int <- c(1L, 1L, 1L)
  set.seed(4)
  res_int <- native("sample_variances_normal_gamma")(c(1, -2, 0.3), theta_int, zeta, NG_a, c(0.5, 2), 1, 1,
                                           TRUE, 0)
  expect_identical(theta_int, c(1L, 1L, 1L))
  expect_identical(res_int, res)
})

test_that("the floor keeps every local variance above its share and rewrites every entry", {
  # n = 0 leaves theta_tilde as given, so the floor acts on known values
  floor_of <- function(x, min_share) {
    x <- x + 0
    ng_call(ng_args(numeric(0), theta_tilde = x, min_share = min_share))
    x
  }
  expect_identical(floor_of(c(1, 8, 1), 0.1), c(1, 8, 1))
  expect_identical(floor_of(c(1, 8, 1), 0.2), c(2, 8, 2))
  # nothing raised, yet every entry becomes total * share
  x <- c(1.1, 1.8, 3.1)
  s <- r_library_sum(x)
  expect_false(identical(s * (x / s), x))
  expect_identical(floor_of(x, 0.1), s * (x / s))
  for (no_floor in c(0, -0.5, NaN, NA)) expect_identical(floor_of(x, no_floor), x)

  # the sum for zeta covers the first n entries after the floor
  set.seed(8)
  got <- ng_call(ng_args(0, theta_tilde = c(1, 7, 2), NG_a = 1, min_share = 0.3))
  set.seed(8)
  v <- r_gamma_draw(0.5, 2)
  tt <- c(v, 7, 2)
  s <- r_library_sum(tt)
  tt <- s * pmax(tt / s, 0.3)
  expect_identical(as.vector(got$theta_tilde), tt)
  expect_identical(got$zeta, 1 / r_gamma_draw(1 + 1, 1 / (tt[1] * 0.5 + 1)))
})

test_that("the hyperprior step draws NG_a from the grid and reports bad weights", {
  # one grid value: NG_a becomes that value
  set.seed(2)
  res <- ng_call(ng_args(c(1, 2), hyperprior = TRUE, NG_a_grid = 0.7))
  expect_identical(res$NG_a, 0.7)
  # hyperprior off: the grid is not read and may be empty; no NG_a in the list
  res <- ng_call(ng_args(c(1, 2), hyperprior = FALSE, NG_a_grid = numeric(0)))
  expect_named(res, c("V_i", "theta_tilde", "zeta"))
  # NA counts as true
  expect_named(ng_call(ng_args(1, hyperprior = NA, NG_a_grid = 2)),
               c("V_i", "theta_tilde", "zeta", "NG_a"))

  b <- c(1, -0.5, 2)
  cases <- list(
    list(grid = numeric(0), msg = "Mat::max(): object has no elements"),
    # a negative grid value gives NaN log densities
    list(grid = c(1, -1), msg = "sample_V_i_NG (NG_a = 'hyperprior'): non-finite weights"),
    # all log weights -Inf: NaN differences
    list(grid = 0, msg = "sample_V_i_NG (NG_a = 'hyperprior'): non-finite weights")
  )
  for (cs in cases) {
    theta_tilde <- c(1, 1, 1)
    set.seed(6)
    err <- tryCatch(ng_call(ng_args(b, theta_tilde = theta_tilde, hyperprior = TRUE,
                                    NG_a_grid = cs$grid, min_share = 0.3)),
                    error = identity)
    after <- stream_state()
    expect_identical(conditionMessage(err), cs$msg)
    expect_s3_class(err, "simpleError")
    # the local draws, the floor and zeta's uniform were made before the failure
    set.seed(6)
    want <- ng_r(ng_args(b, hyperprior = FALSE, min_share = 0.3))
    expect_identical(theta_tilde, as.vector(want$theta_tilde))
    expect_identical(after, stream_state())
  }
})

test_that("normal-gamma failures of the local and global steps", {
  index <- "Mat::operator(): index out of bounds"
  randg <- "randg(): incorrect distribution parameters; a and b must be greater than zero"
  # theta_tilde too short: detected after the draw for the missing index
  theta_tilde <- c(1, 1)
  set.seed(7)
  expect_error(ng_call(ng_args(c(1, 2, 3), theta_tilde = theta_tilde)), index, fixed = TRUE)
  after <- stream_state()
  set.seed(7)
  want <- c(r_rgig(0.5, 1, 1), r_rgig(0.5, 4, 1))
  r_rgig(0.5, 9, 1)
  expect_identical(theta_tilde, want)
  expect_identical(after, stream_state())
  # invalid GIG parameters (psi < 0 from a negative zeta)
  expect_error(ng_call(ng_args(1, zeta = -1)), "do_rgig1 invalid input.", fixed = TRUE)
  # shape or scale of the global draw not positive
  expect_error(ng_call(ng_args(numeric(0), theta_tilde = numeric(0), zeta_prior_shape = 0)),
               randg, fixed = TRUE)
  expect_error(ng_call(ng_args(numeric(0), theta_tilde = numeric(0), zeta_prior_scale = -1)),
               randg, fixed = TRUE)
})

test_that("normal-gamma draws follow their full conditionals", {
  # a = 1: the local variance is GIG(1/2, b^2, 1/zeta), whose reciprocal is
  # inverse Gaussian with mean sqrt(psi / chi) and shape psi
  b <- c(0.8, -1.5)
  zeta0 <- 1.5
  grid <- c(0.5, 1, 2)
  reps <- 4000
  set.seed(99)
  u <- matrix(NA_real_, reps, 4)
  for (r in seq_len(reps)) {
    res <- ng_call(ng_args(b, zeta = zeta0, NG_a = 1, NG_a_grid = grid, hyperprior = TRUE,
                           zeta_prior_shape = 2, zeta_prior_scale = 0.5))
    v <- as.vector(res$V_i)
    psi <- 1 / zeta0
    u[r, 1:2] <- 1 - p_inverse_gaussian(1 / v, sqrt(psi / b^2), psi)
    # 1/zeta ~ Gamma(n a + shape, rate (a/2) sum v + scale)
    u[r, 3] <- pgamma(1 / res$zeta, 2 * 1 + 2, rate = 0.5 * sum(v) + 0.5)
    # the grid index: randomised probability integral transform of its
    # conditional distribution given the local variances and the new zeta
    lw <- vapply(grid, function(g) sum(dgamma(v, g, scale = 2 * res$zeta / g, log = TRUE)), 0)
    p <- exp(lw - max(lw))
    p <- p / sum(p)
    k <- match(res$NG_a, grid)
    u[r, 4] <- sum(p[seq_len(k - 1)]) + runif(1) * p[k]
  }
  pvals <- apply(u, 2, ks_uniform)
  expect_true(all(pvals > 1e-3), label = paste(signif(pvals, 2), collapse = " "))
})

test_that("a chain of normal-gamma updates with the hyperprior targets the exact posterior", {
  # Small model with the joint posterior of (a, zeta) given the coefficients
  # computed exactly: the chain's P(a = g) and E[log zeta | a = g] must match.
  b <- c(0.3, 2.5, -0.8, 0.05, 1.2)
  grid <- c(0.1, 0.3, 1, 3)
  exact <- normal_gamma_posterior(b, grid, shape0 = 10, scale0 = 1)
  iters <- 30000
  theta_tilde <- rep(1, length(b))
  zeta <- 1
  a <- 1
  a_chain <- numeric(iters)
  log_zeta <- numeric(iters)
  set.seed(123)
  for (r in seq_len(iters)) {
    res <- sample_variances_normal_gamma(b, theta_tilde, zeta, a, grid, 10, 1, TRUE, 0)
    zeta <- res$zeta
    a <- res$NG_a
    a_chain[r] <- a
    log_zeta[r] <- log(zeta)
  }
  keep <- -seq_len(1000)
  a_chain <- a_chain[keep]
  log_zeta <- log_zeta[keep]
  for (j in seq_along(grid)) {
    hit <- a_chain == grid[j]
    label <- paste("a =", grid[j])
    se_p <- batch_se(hit)
    expect_lt(abs(mean(hit) - exact$p[j]), 4.5 * se_p + 1e-3, label = paste("P", label))
    if (exact$p[j] > 0.05) {
      # E[log zeta 1{a = g}] / P(a = g), with the batch-means error of the numerator
      se_m <- batch_se(ifelse(hit, log_zeta - exact$mean_log_zeta[j], 0)) / mean(hit)
      expect_lt(abs(mean(log_zeta[hit]) - exact$mean_log_zeta[j]), 4.5 * se_m + 1e-3,
                label = paste("E[log zeta |", label, "]"))
    }
  }
})
