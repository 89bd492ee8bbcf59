# The log-volatility update of stochastic-volatility models.

test_that("one update draws what the model's own R version draws, draw for draw", {
  set.seed(3)
  y7 <- matrix(rnorm(21), 7, 3)
  h7 <- matrix(rnorm(21, -0.5), 7, 3)
  y7[2, 3] <- 0  # with an offset
  cases <- list(
    list(y = y7[, 1], h = h7[, 1], mu = -0.5, phi = 0.9, sigma = 0.3),
    list(y = y7[1, 1], h = 2, mu = 0, phi = 0.5, sigma = 1),                      # T = 1
    list(y = y7[1:2, 1], h = c(-1, 30), mu = 0.3, phi = -0.7, sigma = 2),         # T = 2
    list(y = y7, h = h7, mu = c(-0.5, 0.2, 1), phi = c(0.9, 0.5, 0), sigma = c(0.3, 1.1, 0.2),
         offset = 1e-4),
    list(y = y7, h = h7, mu = NA, phi = 1, sigma = 0.4, h0_mean = 0, h0_var = 10,
         offset = 1e-4),                                                           # random walks
    list(y = y7[, 1:2], h = h7[, 1:2], mu = c(0, NA), phi = c(-1, 1), sigma = 0.5,
         h0_mean = c(1, -1), h0_var = c(0.5, 3)),
    list(y = y7[, 1:2], h = h7[, 1:2], mu = 1, phi = 0.95, sigma = 0.1, h0_mean = 3, h0_var = 0.2),
    list(y = rnorm(50, sd = 0.01), h = rep(-9, 50), mu = -9, phi = 0.98, sigma = 0.15)
  )
  for (k in seq_along(cases)) {
    args <- cases[[k]]
    set.seed(100 + k)
    got <- do.call(sample_log_volatility, args)
    after <- stream_state()
    set.seed(100 + k)
    want <- do.call(r_sample_log_volatility, args)
    expect_identical(stream_state(), after, label = paste("stream, case", k))
    shape <- if (is.null(dim(args$h))) length else dim
    expect_identical(c(got$indicators), c(want$indicators), label = paste("indicators, case", k))
    expect_equal(c(got$h), c(want$h), tolerance = 1e-9, label = paste("h, case", k))
    expect_equal(got$h0, want$h0, tolerance = 1e-9, label = paste("h0, case", k))
    expect_identical(shape(got$h), shape(args$h))
    expect_identical(shape(got$indicators), shape(args$h))
    expect_type(got$indicators, "integer")
  }
})

test_that("N series in one call draw what N calls of one series draw", {
  set.seed(4)
  y <- matrix(rnorm(40), 10, 4)
  h <- matrix(rnorm(40), 10, 4)
  mu <- c(-1, 0, 1, 2)
  phi <- c(0.9, 0.2, -0.3, 0.99)
  set.seed(5)
  all <- sample_log_volatility(y, h, mu, phi, 0.5)
  set.seed(5)
  one <- lapply(1:4, function(i) sample_log_volatility(y[, i], h[, i], mu[i], phi[i], 0.5))
  expect_identical(all$h, sapply(one, `[[`, "h"))
  expect_identical(all$h0, vapply(one, `[[`, 0, "h0"))
  expect_identical(all$indicators, sapply(one, `[[`, "indicators"))
})

test_that("the indicators follow their exact categorical law", {
  # 10^5 elements with the same y* - h in one call: 10^5 independent
  # indicators, against p_j N(r - m_j; 0, v_j) normalised.
  n <- 1e5
  for (r in c(-12, -4, -1, 0.5, 3)) {
    set.seed(round(1000 + 10 * r))
    s <- sample_log_volatility(rep(1, n), rep(-r, n), 0, 0.5, 1)$indicators
    expect_true(all(s >= 1L & s <= 10L))
    prob <- sv_indicator_probs(r)
    counts <- tabulate(s, 10)
    # cells with fewer than 5 expected draws are pooled with their neighbours
    keep <- n * prob >= 5
    obs <- c(counts[keep], sum(counts[!keep]))
    exp_ <- c(prob[keep], sum(prob[!keep]))
    if (exp_[length(exp_)] == 0) {
      expect_identical(obs[length(obs)], 0L, label = paste("draws of impossible components, r =", r))
      obs <- obs[-length(obs)]
      exp_ <- exp_[-length(exp_)]
    }
    p <- suppressWarnings(chisq.test(obs, p = exp_ / sum(exp_))$p.value)
    expect_gt(p, 1e-3, label = paste("chi-square p-value, r =", r))
  }
})

test_that("a chain of updates has the exact posterior of (h0, h1, h2) for T = 2", {
  # Under the mixture model the posterior given y* is a mixture of 100
  # Gaussians (helper-volatility.R); each coordinate's draws, thinned, against
  # its exact distribution function.
  cases <- list(
    stationary = list(mu = -1, phi = 0.9, sigma = 0.6, h0_mean = NULL, h0_var = NULL),
    random_walk = list(mu = 0, phi = 1, sigma = 0.5, h0_mean = 0.5, h0_var = 2)
  )
  ystar <- c(-2.5, 0.8)
  y <- exp(ystar / 2)
  n <- 40000
  thin <- 8
  for (name in names(cases)) {
    case <- cases[[name]]
    post <- do.call(sv_exact_posterior, c(list(ystar = ystar), case))
    set.seed(7)
    h <- c(0, 0)
    keep <- matrix(0, n / thin, 3)
    for (it in seq_len(n)) {
      o <- sample_log_volatility(y, h, case$mu, case$phi, case$sigma, case$h0_mean, case$h0_var)
      h <- o$h
      if (it %% thin == 0) keep[it / thin, ] <- c(o$h0, o$h)
    }
    for (j in 1:3) {
      p <- ks.test(keep[, j], sv_posterior_cdf(post, j))$p.value
      expect_gt(p, 1e-3, label = sprintf("%s: KS p-value of h%d", name, j - 1))
    }
  }
})

test_that("posterior means and 5% / 95% quantiles agree with stochvol's sampler", {
  skip_if_not_installed("stochvol")
  # Both chains with mu, phi and sigma held constant (stochvol's sv_constant
  # priors; its general sampler), on one simulated series of T = 1000; per
  # t, the difference of the estimates over its standard error from 30 batch
  # estimates of each chain.
  set.seed(42)
  T <- 1000
  mu <- -1
  phi <- 0.95
  sigma <- 0.25
  y <- stochvol::svsim(T, mu = mu, phi = phi, sigma = sigma)$y
  n <- 6000
  burn <- 500
  h <- rep(mu, T)
  ours <- matrix(0, n, T)
  for (it in seq_len(n + burn)) {
    h <- sample_log_volatility(y, h, mu, phi, sigma)$h
    if (it > burn) ours[it - burn, ] <- h
  }
  theirs <- stochvol::svsample_general_cpp(
    y, draws = n, burnin = burn,
    priorspec = stochvol::specify_priors(mu = stochvol::sv_constant(mu),
                                         phi = stochvol::sv_constant(phi),
                                         sigma2 = stochvol::sv_constant(sigma^2)),
    startpara = list(mu = mu, phi = phi, sigma = sigma, nu = Inf, rho = 0, beta = 0, latent0 = mu),
    startlatent = rep(mu, T))$latent
  # quantiles of type 7 of every column, from one ordering of the matrix
  col_quantile <- function(x, p) {
    m <- nrow(x)
    sorted <- matrix(x[order(col(x), x)], m)
    pos <- (m - 1) * p + 1
    lo <- floor(pos)
    sorted[lo, ] + (pos - lo) * (sorted[min(lo + 1, m), ] - sorted[lo, ])
  }
  batches <- split(seq_len(n), rep(1:30, each = n / 30))
  z_scores <- function(f, a, b) {
    batch_var <- function(x) apply(sapply(batches, function(i) f(x[i, ])), 1, var)
    (f(a) - f(b)) / sqrt((batch_var(a) + batch_var(b)) / 30)
  }
  every4 <- seq(1, T, by = 4)  # quantiles at every fourth t, to save time
  for (stat in list(list("mean", colMeans, seq_len(T)),
                    list("5% quantile", function(x) col_quantile(x, 0.05), every4),
                    list("95% quantile", function(x) col_quantile(x, 0.95), every4))) {
    z <- z_scores(stat[[2]], ours[, stat[[3]]], theirs[, stat[[3]]])
    expect_lt(max(abs(z)), 5.5, label = paste(stat[[1]], ": largest |z|"))
    expect_lt(mean(abs(z) > 3), 0.02, label = paste(stat[[1]], ": share of |z| > 3"))
    expect_true(mean(z^2) > 0.5 && mean(z^2) < 2, label = paste(stat[[1]], ": mean z^2"))
  }
})

test_that("shapes: vectors for one series, matrices with their names, N = 0", {
  set.seed(8)
  y <- rnorm(6)
  h <- rnorm(6)
  out <- sample_log_volatility(y, h, 0, 0.9, 0.3)
  expect_named(out, c("h", "h0", "indicators"))
  expect_null(dim(out$h))
  expect_length(out$h0, 1)
  # a one-column matrix stays a matrix; names and dimnames of h are kept
  ym <- matrix(y, dimnames = list(NULL, "a"))
  hm <- matrix(h, dimnames = list(letters[1:6], "a"))
  out <- sample_log_volatility(ym, hm, 0, 0.9, 0.3)
  expect_identical(dimnames(out$h), dimnames(hm))
  expect_identical(dimnames(out$indicators), dimnames(hm))
  expect_identical(names(out$h0), "a")
  hn <- setNames(h, letters[1:6])
  expect_identical(names(sample_log_volatility(y, hn, 0, 0.9, 0.3)$h), letters[1:6])
  # integer and logical data, a time series, a vector y with a one-column h
  set.seed(9)
  a <- sample_log_volatility(c(1L, -2L, 3L), c(0, 0, 0), 0, 0.5, 1)
  set.seed(9)
  b <- sample_log_volatility(c(1, -2, 3), c(0, 0, 0), 0, 0.5, 1)
  expect_identical(a, b)
  r <- diff(log(EuStockMarkets[1:50, ]))
  expect_identical(dim(sample_log_volatility(r, matrix(-9, 49, 4), -9, 0.9, 0.3, offset = 1e-8)$h),
                   c(49L, 4L))
  expect_identical(dim(sample_log_volatility(y, matrix(h), 0, 0.9, 0.3)$h), c(6L, 1L))
  expect_length(sample_log_volatility(c(TRUE, TRUE), c(0, 0), 0, 0.5, 1)$h, 2)
  # no series: nothing drawn, empty results
  set.seed(10)
  before <- stream_state()
  out <- sample_log_volatility(matrix(0, 5, 0), matrix(0, 5, 0), 0, 0.5, 1)
  expect_identical(stream_state(), before)
  expect_identical(dim(out$h), c(5L, 0L))
  expect_length(out$h0, 0)
  # the caller's objects are not changed
  y0 <- y + 0
  h0 <- h + 0
  sample_log_volatility(y, h, 0, 0.9, 0.3)
  expect_identical(y, y0)
  expect_identical(h, h0)
})

test_that("bad arguments stop with a message naming them, before any draw", {
  y <- c(0.5, -1, 2)
  h <- c(0, 0, 0)
  slv <- function(...) sample_log_volatility(...)
  cases <- list(
    list(quote(slv(c(0.5, NA, 2), h, 0, 0.9, 1)), "`y` must contain finite numbers only (row 2, column 1)"),
    list(quote(slv(c(0.5, Inf, 2), h, 0, 0.9, 1)), "`y` must contain finite numbers only (row 2, column 1)"),
    list(quote(slv(y, c(0, NaN, 0), 0, 0.9, 1)), "`h` must contain finite numbers only (row 2, column 1)"),
    list(quote(slv(c(0.5, 0, 2), h, 0, 0.9, 1)),
         "`y` must not be 0 when `offset` is 0, since log(y^2 + offset) is then -Inf (row 2, column 1); set `offset` to a small positive number"),
    list(quote(slv(c(0.5, 1e-200, 2), h, 0, 0.9, 1)), "`y` must not be 0 when `offset` is 0"),
    list(quote(slv(c(0.5, 1e200, 2), h, 0, 0.9, 1)), "`y` must have a finite square (row 2, column 1)"),
    list(quote(slv(y, h, 0, 0.9, 0)), "`sigma` must be positive and finite"),
    list(quote(slv(y, h, 0, 0.9, -1)), "`sigma` must be positive and finite"),
    list(quote(slv(y, h, 0, 0.9, Inf)), "`sigma` must be positive and finite"),
    list(quote(slv(y, h, 0, 0.9, NA)), "`sigma` must be positive and finite"),
    list(quote(slv(y, h, 0, 0.9, 1e-160)), "`sigma` must lie between 1e-150 and 1e150"),
    list(quote(slv(y, h, 0, 0.9, 1e160)), "`sigma` must lie between 1e-150 and 1e150"),
    list(quote(slv(y, h, 1e200, 0.9, 1e-140)),
         "`mu` or `h0_mean` must be nearer to 0, given `sigma` (series 1: the location of its states is beyond 1e300)"),
    list(quote(slv(y, h, 0, 1, 1, h0_mean = 0, h0_var = 1e-310)),
         "`h0_var` must lie between 1e-300 and 1e300"),
    list(quote(slv(y, h, 0, 0.9, 1, h0_mean = 1e300, h0_var = 1e-200)),
         "`mu` or `h0_mean` must be nearer to 0, given `sigma`"),
    list(quote(slv(y, h, 0, 1.01, 1)), "`phi` must lie in [-1, 1]"),
    list(quote(slv(y, h, 0, -1.5, 1)), "`phi` must lie in [-1, 1]"),
    list(quote(slv(y, h, 0, NaN, 1)), "`phi` must lie in [-1, 1]"),
    list(quote(slv(y, h, 0, 1, 1)),
         "`h0_mean` and `h0_var` must be given when `phi` is 1 or -1 (the states then have no stationary distribution)"),
    list(quote(slv(y, h, 0, -1, 1)), "`h0_mean` and `h0_var` must be given when `phi` is 1 or -1"),
    list(quote(slv(y, h, NA, 0.9, 1)), "`mu` must be finite (it is ignored, and may be NA, only where `phi` is 1)"),
    list(quote(slv(y, h, 0, 0.9, 1, h0_mean = 0)), "`h0_mean` and `h0_var` must be given together"),
    list(quote(slv(y, h, 0, 0.9, 1, h0_var = 1)), "`h0_mean` and `h0_var` must be given together"),
    list(quote(slv(y, h, 0, 1, 1, h0_mean = 0, h0_var = 0)), "`h0_var` must be positive and finite"),
    list(quote(slv(y, h, 0, 1, 1, h0_mean = 0, h0_var = -2)), "`h0_var` must be positive and finite"),
    list(quote(slv(y, h, 0, 1, 1, h0_mean = NA, h0_var = 1)), "`h0_mean` must be finite"),
    list(quote(slv(y, h, 0, 1, 1, h0_mean = numeric(0), h0_var = 1)),
         "`h0_mean` must be NULL or have length 1 or ncol(y)"),
    list(quote(slv(y, h, 0, 0.9, 1, offset = -1e-8)), "`offset` must be a finite non-negative number"),
    list(quote(slv(y, h, 0, 0.9, 1, offset = NA)), "`offset` must be a finite non-negative number"),
    list(quote(slv(y, h, 0, 0.9, 1, offset = c(0, 1))), "`offset` must be a single number"),
    list(quote(slv(y, c(0, 0), 0, 0.9, 1)), "`h` must have the shape of `y`, 3 x 1, not 2 x 1"),
    list(quote(slv(matrix(1, 3, 2), matrix(0, 2, 3), 0, 0.9, 1)),
         "`h` must have the shape of `y`, 3 x 2, not 2 x 3"),
    list(quote(slv(numeric(0), numeric(0), 0, 0.9, 1)),
         "`y` must have at least one row (one observation per series)"),
    list(quote(slv(matrix(1, 3, 2), matrix(0, 3, 2), c(0, 0, 0), 0.9, 1)),
         "`mu` must have length 1 or ncol(y) = 2, not 3"),
    list(quote(slv(matrix(1, 3, 2), matrix(0, 3, 2), 0, numeric(0), 1)),
         "`phi` must have length 1 or ncol(y) = 2, not 0"),
    list(quote(slv(matrix(1, 3, 2), matrix(0, 3, 2), 0, 0.9, 1, h0_mean = 1:3, h0_var = 1)),
         "`h0_mean` must have length 1 or ncol(y) = 2, not 3"),
    list(quote(slv("a", h, 0, 0.9, 1)), "`y` must be numeric"),
    list(quote(slv(data.frame(a = 1:3), h, 0, 0.9, 1)), "`y` must be numeric"),
    list(quote(slv(y, list(0, 0, 0), 0, 0.9, 1)), "`h` must be numeric"),
    list(quote(slv(array(1, c(3, 1, 1)), h, 0, 0.9, 1)),
         "`y` must be a vector or a matrix (one series per column)"),
    list(quote(slv(y, h, "0", 0.9, 1)), "`mu` must be numeric"),
    list(quote(slv(y, h, 0, 0.9, 1, h0_mean = "1", h0_var = 1)), "`h0_mean` must be numeric")
  )
  for (case in cases) {
    set.seed(1)
    before <- stream_state()
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
    expect_identical(stream_state(), before, label = deparse(case[[1]]))
  }
  # the native routine checks alike, for callers from C++
  native_slv <- native("sample_log_volatility")
  expect_error(native_slv(matrix(1, 3, 1), matrix(0, 3, 1), 0, 0.9, 0, numeric(0), numeric(0), 0),
               "`sigma` must be positive and finite", fixed = TRUE)
  expect_error(native_slv(matrix(0, 3, 1), matrix(0, 3, 1), 0, 0.9, 1, numeric(0), numeric(0), 0),
               "set `offset`", fixed = TRUE)
})

test_that("a long update in another R process ends with R's interrupt condition", {
  skip_on_os("windows")
  skip_if_not_installed("callr")
  # 2 * 10^7 elements in one call: seconds of work, polled for an interrupt
  outcome <- interrupt_child_call(function() {
    sample_log_volatility(matrix(1, 1e4, 2000), matrix(0, 1e4, 2000), 0, 0.9, 0.3)
  }, after = 0.6)
  expect_true(outcome$running)
  expect_true(outcome$ended)
  expect_true(outcome$interrupted)
})

test_that("every compiled form of the indicator step gives the indicators of the scalar form", {
  # The package picks the form for the processor at load time, and the tests
  # above see only that one; the others are compiled here on their own.
  avx2 <- any(grepl("\\bavx2\\b", tryCatch(readLines("/proc/cpuinfo"), error = function(e) "")))
  forms <- list(dispatched = character(0), baseline = "-DMORVANTIQUELAX_MIXTURE_CLONES=")
  if (avx2) forms$avx2 <- c("-mavx2", "-DMORVANTIQUELAX_MIXTURE_CLONES=")
  for (name in names(forms)) {
    out <- mixture_kernel_check(forms[[name]])
    if (is.null(out)) skip("no source tree or C++ compiler")
    expect_identical(out, c("indicator mismatches: 0 of 1048576",
                            "exp within 2 units in the last place: yes"), label = name)
  }
})
