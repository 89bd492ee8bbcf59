# Standardised intervals reaching every branch of the sampler choice, with the
# branch each must take.
region_table <- data.frame(
  a = c(-Inf, -0.5, 0, 0.1, 0.2569599, 0.25696, 3, 8,
        -Inf, -Inf, -Inf, -Inf, -Inf, -Inf, -Inf,
        -1, -1, -1,
        0, 0.1, 0.25696, 0.25696, 0.3, 3, 3, 3, 10, 10,
        -0.31, -0.5, -5, -5, -0.5, -5, -10, -3.2),
  b = c(Inf, Inf, Inf, Inf, Inf, Inf, Inf, Inf,
        10, 0.5, 0, -0.1, -0.2569599, -0.25696, -3,
        1, -1 + 2.5066282746310002, 5,
        0.5, 5, 0.5, 5, 0.31, 3.2, 3.5, 10, 10.05, 10.2,
        -0.3, 0, 0, -0.25696, -0.25696, -0.1, -3, -3),
  branch = c("normal", "normal", "halfnormal", "halfnormal", "halfnormal", "exponential",
             "exponential", "exponential",
             "-normal", "-normal", "-halfnormal", "-halfnormal", "-halfnormal",
             "-exponential", "-exponential",
             "uniform", "uniform", "normal",
             "uniform", "halfnormal", "uniform", "halfnormal", "uniform", "uniform",
             "exponential", "exponential", "uniform", "exponential",
             "-uniform", "-uniform", "-halfnormal", "-halfnormal", "-uniform", "-halfnormal",
             "-exponential", "-uniform"),
  stringsAsFactors = FALSE
)

# Just below and just above the length thresholds of the uniform proposals
# (relative margins far above rounding, so the rows hold on any platform).
t1 <- function(a) a + 1.2533141373155001 * exp(a^2 / 2)
t2 <- function(a) {
  t <- sqrt(a^2 + 4)
  a + exp((a^2 - a * t) / 4 + 0.5) / ((a + t) / 2)
}
below <- 1 - 1e-12
above <- 1 + 1e-12
region_table <- rbind(region_table, data.frame(
  a = c(0.1, 0.1, 3, 3, -t1(0.1) * below, -t1(0.1) * above, -t2(3) * below, -t2(3) * above,
        -1),
  b = c(t1(0.1) * below, t1(0.1) * above, t2(3) * below, t2(3) * above, -0.1, -0.1, -3, -3,
        -1 + 2.5066282746310002 * above),
  branch = c("uniform", "halfnormal", "uniform", "exponential",
             "-uniform", "-halfnormal", "-uniform", "-exponential", "normal"),
  stringsAsFactors = FALSE
))

test_that("the table of intervals reaches every branch", {
  branches <- mapply(r_tnorm_branch, region_table$a, region_table$b)
  expect_identical(unname(branches), region_table$branch)
  expect_setequal(branches, c(outer(c("", "-"),
                                    c("normal", "halfnormal", "uniform", "exponential"),
                                    paste0)))
})

test_that("rtnormcpp reproduces the R version draw for draw in every region", {
  n <- 30
  for (i in seq_len(nrow(region_table))) {
    a <- region_table$a[i]
    b <- region_table$b[i]
    label <- sprintf("[%g, %g] (%s)", a, b, region_table$branch[i])
    set.seed(100 + i)
    got <- rtnormcpp(rep(0, n), 1, a, b)
    after <- stream_state()
    set.seed(100 + i)
    expect_equal(got, r_rtnorm(rep(0, n), 1, a, b), tolerance = 1e-14, label = label)
    expect_identical(after, stream_state(), label = label)
    expect_true(all(got >= a & got <= b), label = label)
  }
})

test_that("means, sd and per-element bounds are applied element after element", {
  mean <- c(1, -2, 0.5, 10, 3, 0)
  lower <- c(2, -Inf, 0.5, 2, -1, -0.2)
  upper <- c(Inf, -8, 0.6, 4, 7, 0.3)
  set.seed(7)
  got <- rtnormcpp(mean, 2, lower, upper)
  next_draw <- runif(1)
  set.seed(7)
  expect_equal(got, r_rtnorm(mean, 2, lower, upper), tolerance = 1e-14)
  expect_identical(runif(1), next_draw)

  # One interval for every element; bounds may come as a column matrix.
  set.seed(8)
  got <- rtnormcpp(1:5, 0.5, 2, 2.5)
  set.seed(8)
  expect_equal(got, r_rtnorm(1:5, 0.5, 2, 2.5), tolerance = 1e-14)
  set.seed(8)
  expect_identical(rtnormcpp(1:5, 0.5, matrix(2), matrix(2.5)), got)
})

test_that("a standard deviation per element, and arguments recycled to the longest", {
  # Every region, several elements each, with runs of equal mean and sd (the
  # batched loops) and changes of sd alone (a new region choice).
  n <- nrow(region_table)
  sds <- c(0.5, 2, 2, 1, 3, 3, 3, 0.25)
  mean <- rep(c(0, 1, -1), length.out = 4 * n)
  sd <- rep(sds, length.out = 4 * n)
  lower <- rep(region_table$a, each = 4) * sd + mean
  upper <- rep(region_table$b, each = 4) * sd + mean
  set.seed(501)
  got <- rtnormcpp(mean, sd, lower, upper)
  after <- stream_state()
  set.seed(501)
  expect_equal(got, r_rtnorm(mean, sd, lower, upper), tolerance = 1e-14)
  expect_identical(stream_state(), after)
  expect_true(all(got >= lower & got <= upper))
  # Shared bounds, runs of equal (mean, sd) pairs.
  set.seed(502)
  got <- rtnormcpp(rep(c(0, 0.5), each = 6), rep(c(1, 1, 2), 4), -0.3, Inf)
  set.seed(502)
  expect_equal(got, r_rtnorm(rep(c(0, 0.5), each = 6), rep(c(1, 1, 2), 4), -0.3, Inf),
               tolerance = 1e-14)

  # One sd repeated draws exactly what the one sd draws.
  for (bounds in list(c(-Inf, Inf), c(-0.5, Inf), c(1, 1.2), c(3, Inf))) {
    set.seed(503)
    one <- rtnormcpp(rep(0.25, 50), 1.5, bounds[1], bounds[2])
    set.seed(503)
    expect_identical(rtnormcpp(rep(0.25, 50), rep(1.5, 50), bounds[1], bounds[2]), one)
  }
  # A single mean or sd with longer bounds: recycled.
  set.seed(504)
  a <- rtnormcpp(0.5, c(1, 2, 3), c(-1, 0, 1), 4)
  set.seed(504)
  expect_identical(a, rtnormcpp(rep(0.5, 3), c(1, 2, 3), c(-1, 0, 1), c(4, 4, 4)))
  set.seed(505)
  b <- rtnormcpp(0, 1, c(-1, 0, 1), c(0, 1, 2))
  set.seed(505)
  expect_identical(b, rtnormcpp(c(0, 0, 0), 1, c(-1, 0, 1), c(0, 1, 2)))

  # The native routine keeps its contract: sd of length 1 or of mean.
  set.seed(506)
  expect_identical(c(native("rtnormcpp_sds")(1:3, 2, 0, Inf)), {
    set.seed(506)
    c(native("rtnormcpp")(1:3, 2, 0, Inf))
  })
  set.seed(506)
  before <- stream_state()
  for (case in list(list(list(1:3, c(1, 2), 0, 1), "`sd` must have length 1 or the length of `mean`"),
                    list(list(1:3, c(1, 0, 1), 0, 1), "`sd` must contain positive finite numbers only"),
                    list(list(c(0, Inf), c(1, 1), 0, 1), "`mean` must not contain infinite values"),
                    list(list(1:3, c(1, 1, 1), c(0, 0), 1),
                         "lower must be a row vector or have the same number of rows as mean"),
                    list(list(1:2, c(1, 1), c(0, 2), c(1, 1)),
                         "lower bound must be smaller than upper bound"))) {
    expect_error(do.call(native("rtnormcpp_sds"), case[[1]]), case[[2]], fixed = TRUE)
  }
  expect_identical(stream_state(), before)
})

test_that("draws with a standard deviation per element follow the exact law", {
  # Each draw mapped through its own exact CDF is uniform on (0, 1).
  set.seed(510)
  n <- 30000
  kind <- sample(6, n, replace = TRUE)
  mean <- rnorm(n)
  sd <- exp(rnorm(n))
  z_lo <- c(-Inf, -0.5, 0.1, 3, -1, 8)[kind]
  z_up <- c(Inf, Inf, 5, Inf, 1, 8.5)[kind]
  lower <- mean + z_lo * sd
  upper <- mean + z_up * sd
  x <- rtnormcpp(mean, sd, lower, upper)
  u <- mapply(p_tnorm, x, lower, upper, mean, sd)
  expect_gt(ks.test(u, "punif")$p.value, 1e-3)
  for (k in 1:6) expect_gt(ks.test(u[kind == k], "punif")$p.value, 1e-3, label = paste("kind", k))
})

test_that("dtnorm and ptnorm are accurate far in the tails, in log space", {
  # Standardised intervals on both sides, out to 1e3, with points inside.
  intervals <- list(c(-1, 2), c(0, 1e-8), c(-1e-9, 2e-9), c(-3, 40), c(0.5, Inf),
                    c(8, Inf), c(8, 8 + 1e-6), c(8, 8.1), c(8, 9), c(8, 12),
                    c(40, Inf), c(40, 40 + 1e-9), c(40, 40.01), c(40, 41),
                    c(1e3, Inf), c(1e3, 1e3 + 1e-10), c(1e3, 1e3 + 1e-3), c(1e3, 1e3 + 1))
  intervals <- c(intervals, lapply(intervals, function(ab) -rev(ab)))
  worst_d <- worst_p <- 0
  for (ab in intervals) {
    a <- ab[1]
    b <- ab[2]
    # Points where the density is not negligible: within 20 / |c| of the
    # end c nearest to zero (20 of zero when the interval contains it).
    c <- nearest_zero(a, b)
    reach <- 20 / max(1, abs(c))
    from <- max(a, c - reach)
    to <- min(b, c + reach)
    points <- pmin(pmax(from + (to - from) * c(0, 1e-6, 0.1, 0.5, 0.9, 1), a), b)
    for (x in points) {
      d <- dtnorm(x, 0, 1, a, b, log = TRUE)
      worst_d <- max(worst_d, abs(d - ref_log_dtnorm(x, a, b)) / max(1, abs(d)))
      if (x > a && x < b) {
        # The integrals give the smaller tail to a relative accuracy; the
        # larger one, near 1, is its complement.
        low <- ref_log_ptnorm(x, a, b, lower.tail = TRUE)
        up <- ref_log_ptnorm(x, a, b, lower.tail = FALSE)
        if (low < up) up <- log1p(-exp(low)) else low <- log1p(-exp(up))
        for (tail in c(TRUE, FALSE)) {
          p <- ptnorm(x, 0, 1, a, b, lower.tail = tail, log.p = TRUE)
          want <- if (tail) low else up
          worst_p <- max(worst_p, abs(p - want) / abs(want))
        }
      }
    }
  }
  expect_lt(worst_d, 1e-9)
  expect_lt(worst_p, 1e-8)
  # Semi-infinite tails against the Mills ratio's asymptotic series: the
  # density at the bound is 1 / M(a), and P(X > a + t) = exp(-t (2a + t)/2)
  # M(a + t) / M(a).
  for (a in c(8, 40, 1e3, 1e8)) {
    expect_equal(dtnorm(a, 0, 1, a, Inf, log = TRUE), -log(mills_series(a)), tolerance = 1e-13)
    expect_equal(dtnorm(-a, 0, 1, -Inf, -a, log = TRUE), -log(mills_series(a)), tolerance = 1e-13)
    t <- (a + 1 / a) - a  # the step as a + 1 / a is represented
    expect_equal(ptnorm(a + t, 0, 1, a, Inf, lower.tail = FALSE, log.p = TRUE),
                 -t * (2 * a + t) / 2 + log(mills_series(a + t)) - log(mills_series(a)),
                 tolerance = 1e-12)
  }
  # On a general scale the density is divided by sd and the bounds move with
  # the mean; the far tail does not underflow.
  expect_equal(dtnorm(3 + 2 * 40, 3, 2, 3 + 2 * 40, Inf, log = TRUE),
               -log(mills_series(40)) - log(2), tolerance = 1e-13)
  expect_equal(dtnorm(1e6 + 1, 0, 1, 1e6, Inf), 0)
  expect_gt(dtnorm(1e6, 0, 1, 1e6, Inf), 1e5)
})

test_that("dtnorm and ptnorm agree with the plain formulas and with truncnorm where those hold", {
  set.seed(520)
  n <- 400
  mean <- rnorm(n)
  sd <- exp(rnorm(n) / 2)
  lower <- mean + sd * runif(n, -3, 2)
  upper <- lower + sd * rexp(n)
  upper[1:50] <- Inf
  lower[51:100] <- -Inf
  x <- ifelse(is.finite(lower), lower, upper - 3 * sd) +
    runif(n) * (ifelse(is.finite(upper), upper, lower + 3 * sd) -
                  ifelse(is.finite(lower), lower, upper - 3 * sd))
  mass <- pnorm(upper, mean, sd) - pnorm(lower, mean, sd)
  expect_equal(dtnorm(x, mean, sd, lower, upper), dnorm(x, mean, sd) / mass, tolerance = 1e-10)
  expect_equal(ptnorm(x, mean, sd, lower, upper),
               (pnorm(x, mean, sd) - pnorm(lower, mean, sd)) / mass, tolerance = 1e-10)
  expect_equal(ptnorm(x, mean, sd, lower, upper, lower.tail = FALSE),
               (pnorm(upper, mean, sd) - pnorm(x, mean, sd)) / mass, tolerance = 1e-10)
  skip_if_not_installed("truncnorm")
  expect_equal(dtnorm(x, mean, sd, lower, upper), truncnorm::dtruncnorm(x, lower, upper, mean, sd),
               tolerance = 1e-10)
  expect_equal(ptnorm(x, mean, sd, lower, upper), truncnorm::ptruncnorm(x, lower, upper, mean, sd),
               tolerance = 1e-10)
})

test_that("dtnorm and ptnorm are vectorised and recycled like dnorm", {
  # Outside the interval, at its ends, missing values and infinities.
  x <- c(-2, -1, 0, 1, 2, NA, NaN, -Inf, Inf)
  expect_identical(dtnorm(x, 0, 1, -1, 1)[c(1, 5, 8, 9)], c(0, 0, 0, 0))
  expect_identical(dtnorm(x, 0, 1, -1, 1, log = TRUE)[c(1, 5)], c(-Inf, -Inf))
  expect_equal(dtnorm(c(-1, 1), 0, 1, -1, 1), rep(dnorm(1) / (2 * pnorm(1) - 1), 2))
  expect_identical(dtnorm(x, 0, 1, -1, 1)[6:7], c(NA, NaN))
  expect_identical(ptnorm(x, 0, 1, -1, 1)[c(1, 2, 5, 8, 9)], c(0, 0, 1, 0, 1))
  expect_identical(ptnorm(x, 0, 1, -1, 1, lower.tail = FALSE)[c(1, 2, 5)], c(1, 1, 0))
  expect_identical(ptnorm(x, 0, 1, -1, 1)[6:7], c(NA, NaN))
  expect_equal(ptnorm(0, 0, 1, -1, 1), 0.5)
  expect_identical(ptnorm(c(-1, 1), 0, 1, -1, 1, log.p = TRUE), c(-Inf, 0))
  # Recycling to the longest argument; the attributes of the first one of
  # that length, as dnorm takes them.
  expect_equal(dtnorm(0.5, c(0, 1), 1, c(-1, 0), 2),
               c(dtnorm(0.5, 0, 1, -1, 2), dtnorm(0.5, 1, 1, 0, 2)))
  expect_equal(ptnorm(1:4, 0, c(1, 2), 0, Inf), c(ptnorm(1, 0, 1, 0, Inf), ptnorm(2, 0, 2, 0, Inf),
                                                  ptnorm(3, 0, 1, 0, Inf), ptnorm(4, 0, 2, 0, Inf)))
  expect_identical(dtnorm(numeric(0)), numeric(0))
  expect_identical(ptnorm(1, mean = numeric(0)), numeric(0))
  expect_named(dtnorm(c(a = 0, b = 1)), c("a", "b"))
  expect_named(ptnorm(1, mean = c(u = 0, v = 1)), c("u", "v"))
  m <- matrix(c(0.1, 0.2, 0.3, 0.4), 2)
  expect_identical(dim(dtnorm(m, 0, 1, 0, 1)), c(2L, 2L))
  expect_identical(dim(ptnorm(m, 0, 1, 0, 1)), c(2L, 2L))
  # The density integrates to 1 and is the derivative of the distribution
  # function, on a general interval.
  expect_equal(integrate(dtnorm, 1, 4, mean = 0.5, sd = 2, lower = 1, upper = 4)$value, 1,
               tolerance = 1e-10)
  h <- 1e-5
  expect_equal((ptnorm(2 + h, 0.5, 2, 1, 4) - ptnorm(2 - h, 0.5, 2, 1, 4)) / (2 * h),
               dtnorm(2, 0.5, 2, 1, 4), tolerance = 1e-8)
})

test_that("untruncated and one-sided edge cases", {
  # No bounds: exactly R's own normal draws, one per element.
  set.seed(9)
  got <- rtnormcpp(c(0, 1, 5), 3, -Inf, Inf)
  after <- stream_state()
  set.seed(9)
  expect_equal(got, rnorm(3, c(0, 1, 5), 3), tolerance = 1e-14)
  expect_identical(stream_state(), after)

  # Upper bound far above the mean: the first normal draw, negated.
  set.seed(10)
  got <- rtnormcpp(c(0, 2), 1.5, -Inf, 10)
  set.seed(10)
  expect_equal(got, c(0, 2) - 1.5 * rnorm(2), tolerance = 1e-14)

  # No means: an empty result and no draw.
  set.seed(11)
  before <- stream_state()
  expect_identical(rtnormcpp(numeric(0), 1, 0, 1), numeric(0))
  expect_identical(rtnormcpp(numeric(0), 1, numeric(0), numeric(0)), numeric(0))
  expect_identical(stream_state(), before)
})

test_that("the elementary samplers reproduce the R versions and their stream use", {
  cases <- list(
    list(norm_rej, r_norm_rej, -1, 2), list(norm_rej, r_norm_rej, 1, Inf),
    list(norm_rej, r_norm_rej, -Inf, -0.5),
    list(halfnorm_rej, r_halfnorm_rej, 0.5, 2), list(halfnorm_rej, r_halfnorm_rej, -1, 0.5),
    list(halfnorm_rej, r_halfnorm_rej, 0, Inf),
    list(unif_rej, r_unif_rej, -1, 1), list(unif_rej, r_unif_rej, 0.3, 0.31),
    list(unif_rej, r_unif_rej, -0.31, -0.3), list(unif_rej, r_unif_rej, -2, 0),
    list(unif_rej, r_unif_rej, 1, 3),
    list(exp_rej, r_exp_rej, 3, 3.5), list(exp_rej, r_exp_rej, 0.5, Inf),
    list(exp_rej, r_exp_rej, -1, 2)
  )
  for (i in seq_along(cases)) {
    case <- cases[[i]]
    a <- case[[3]]
    b <- case[[4]]
    set.seed(200 + i)
    got <- replicate(25, case[[1]](a, b))
    after <- stream_state()
    set.seed(200 + i)
    label <- sprintf("case %d on [%g, %g]", i, a, b)
    expect_equal(got, replicate(25, case[[2]](a, b)), tolerance = 1e-14, label = label)
    expect_identical(stream_state(), after, label = label)
  }
})

test_that("exp_rej draws both variates on passes rejected for z > b", {
  # A version that skips the uniform once z > b falls out of step with the
  # stream; with this seed such passes occur, so its draws differ.
  lazy_exp_rej <- function(a, b) {
    lambda <- (a + sqrt(a^2 + 4)) / 2
    repeat {
      z <- rweibull(1, 1, 1 / lambda) + a
      if (z > b) next
      if (runif(1) <= exp(-(z - lambda)^2 / 2)) return(z)
    }
  }
  set.seed(300)
  got <- replicate(20, exp_rej(3, 3.5))
  after <- stream_state()
  set.seed(300)
  expect_equal(got, replicate(20, r_exp_rej(3, 3.5)), tolerance = 1e-14)
  expect_identical(stream_state(), after)
  set.seed(300)
  expect_false(isTRUE(all.equal(got, replicate(20, lazy_exp_rej(3, 3.5)))))
})

test_that("the exponential sampler still accepts where a * a overflows", {
  # Beyond a of about 1.3e154 the rate formula overflows; the rate is then a
  # itself to double precision and the draw is a.  A child process with a
  # time limit keeps a regression from hanging the test run.
  skip_if_not_installed("callr")
  res <- callr::r(function() {
    library(Morvantiquelax)
    set.seed(3)
    x <- exp_rej(1e160, Inf)
    y <- rtnormcpp(c(0, 0, 1), 1e-300, c(1e-140, -Inf, -1e-140), c(Inf, -1e-140, 1))
    list(x = x, y = y, seed = .Random.seed)
  }, timeout = 20)
  expect_identical(res$x, 1e160)
  expect_equal(c(res$y), c(1e-140, -1e-140, 1))
  # One Weibull and one uniform for the accepted pass of each exponential draw.
  set.seed(3)
  rweibull(1, 1, 1e-160); runif(1)
  for (i in 1:2) { rweibull(1, 1, 1e-160); runif(1) }
  r_rtnorm(1, 1e-300, -1e-140, 1)  # third element: normal draws on [-Inf, Inf]
  expect_identical(res$seed, stream_state())
})

test_that("the rtnormcpp routine reports its three failures before any draw", {
  cases <- list(
    list(list(1:3, 1, c(0, 0), c(1, 1)),
         "lower must be a row vector or have the same number of rows as mean"),
    list(list(1:3, 1, c(0, 0, 0), c(1, 1)), "lower and upper must have the same number of rows"),
    list(list(1:3, 1, c(0, 0, 0), c(1, 1, 0)), "lower bound must be smaller than upper bound"),
    list(list(1:3, 1, 1, 1), "lower bound must be smaller than upper bound"),
    list(list(1:3, 1, Inf, Inf), "lower bound must be smaller than upper bound"),
    list(list(numeric(0), 1, c(0, 1), c(1, 2)),
         "lower must be a row vector or have the same number of rows as mean")
  )
  set.seed(12)
  before <- stream_state()
  for (case in cases) {
    err <- tryCatch(do.call(native("rtnormcpp"), case[[1]]), error = identity)
    expect_identical(conditionMessage(err), case[[2]])
  }
  expect_identical(stream_state(), before)
})

test_that("the R functions refuse intervals the samplers cannot draw from", {
  cases <- list(
    list(quote(norm_rej(1, 1)), "the interval [a, b] is empty: `a` must be smaller than `b`"),
    list(quote(norm_rej(2, 1)), "the interval [a, b] is empty: `a` must be smaller than `b`"),
    list(quote(norm_rej(Inf, Inf)), "the interval [a, b] is empty: `a` must be smaller than `b`"),
    list(quote(norm_rej(NA, 1)), "the bounds `a` and `b` must not be NA or NaN"),
    list(quote(norm_rej(0, NaN)), "the bounds `a` and `b` must not be NA or NaN"),
    list(quote(halfnorm_rej(-2, -1)),
         "`b` must be positive: the half-normal proposal draws no negative values"),
    list(quote(halfnorm_rej(-1, 0)),
         "`b` must be positive: the half-normal proposal draws no negative values"),
    list(quote(halfnorm_rej(3, 2)), "the interval [a, b] is empty: `a` must be smaller than `b`"),
    list(quote(unif_rej(0, Inf)), "the uniform proposal needs finite bounds `a` and `b`"),
    list(quote(unif_rej(-Inf, 0)), "the uniform proposal needs finite bounds `a` and `b`"),
    list(quote(unif_rej(1, 1)), "the interval [a, b] is empty: `a` must be smaller than `b`"),
    list(quote(exp_rej(-Inf, 1)), "the exponential proposal needs a finite lower bound `a`"),
    list(quote(exp_rej(3, 3)), "the interval [a, b] is empty: `a` must be smaller than `b`"),
    list(quote(exp_rej(NaN, Inf)), "the bounds `a` and `b` must not be NA or NaN"),
    list(quote(rtnormcpp(0, 0, -1, 1)), "`sd` must be a positive finite number; the arguments are (mean, sd, lower, upper, n)"),
    list(quote(rtnormcpp(0, -1, -Inf, Inf)), "`sd` must be a positive finite number; the arguments are (mean, sd, lower, upper, n)"),
    list(quote(rtnormcpp(0, NaN, -1, 1)), "`sd` must be a positive finite number; the arguments are (mean, sd, lower, upper, n)"),
    list(quote(rtnormcpp(0, NA, -1, 1)), "`sd` must be a positive finite number; the arguments are (mean, sd, lower, upper, n)"),
    list(quote(rtnormcpp(0, Inf, -1, 1)), "`sd` must be a positive finite number; the arguments are (mean, sd, lower, upper, n)"),
    list(quote(rtnormcpp(c(0, Inf), 1, -Inf, 5)), "`mean` must not contain infinite values; the arguments are (mean, sd, lower, upper, n)")
  )
  set.seed(13)
  before <- stream_state()
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
    expect_null(conditionCall(err))
  }
  expect_identical(stream_state(), before)
  # Arguments that are not single numbers still reach the compiled conversion.
  expect_error(norm_rej(c(0, 1), 2), "Expecting a single value: [extent=2].", fixed = TRUE)
  expect_error(exp_rej("1", 2), "[type=character; target=double]", fixed = TRUE)
  expect_error(native("rtnormcpp")(0, c(1, 2), 0, 1), "Expecting a single value: [extent=2].",
               fixed = TRUE)
})

test_that("draws follow the exact truncated normal law in every region", {
  # Standardised intervals, one per sampler and side, then two on a general scale.
  ks_cases <- list(
    c(-Inf, Inf), c(-0.5, Inf), c(0.1, Inf), c(0.25696, Inf), c(8, Inf),
    c(-Inf, 0.5), c(-Inf, -0.1), c(-Inf, -8),
    c(-1, 1), c(-1, 5), c(0.1, 5), c(0.3, 0.31), c(0, 0.5), c(3, 10), c(10, 10.05), c(10, 10.2),
    c(-0.31, -0.3), c(-5, -0.1), c(-10, -3),
    c(0, 1, 2, 3), c(-8, -1, 5, 0.5)  # lower, upper, mean, sd
  )
  set.seed(400)
  n <- 5000
  for (case in ks_cases) {
    mean <- if (length(case) == 4) case[3] else 0
    sd <- if (length(case) == 4) case[4] else 1
    x <- c(rtnormcpp(rep(mean, n), sd, case[1], case[2]))
    p <- ks.test(x, p_tnorm, lower = case[1], upper = case[2], mean = mean, sd = sd)$p.value
    expect_gt(p, 1e-3, label = sprintf("KS p-value on [%g, %g]", case[1], case[2]))
  }
})

test_that("the compiled samplers refuse what they cannot draw from, with the R messages", {
  # Straight through .Call, as a compiled caller reaches them: the checks live
  # in the samplers themselves and fail before any draw.  Without them these
  # calls never end, so they run in a child process with a time limit.
  skip_if_not_installed("callr")
  empty <- "the interval [a, b] is empty: `a` must be smaller than `b`"
  nan <- "the bounds `a` and `b` must not be NA or NaN"
  sd_msg <- "`sd` must be a positive finite number"
  mean_msg <- "`mean` must not contain infinite values"
  cases <- list(
    list("norm_rej", list(1, 1), empty), list("norm_rej", list(Inf, Inf), empty),
    list("norm_rej", list(NaN, 1), nan), list("norm_rej", list(0, NA_real_), nan),
    list("halfnorm_rej", list(3, 2), empty),
    list("halfnorm_rej", list(-1, 0),
         "`b` must be positive: the half-normal proposal draws no negative values"),
    list("unif_rej", list(0, Inf), "the uniform proposal needs finite bounds `a` and `b`"),
    list("unif_rej", list(1, 1), empty), list("unif_rej", list(NaN, NaN), nan),
    list("exp_rej", list(-Inf, 1), "the exponential proposal needs a finite lower bound `a`"),
    list("exp_rej", list(3, 3), empty), list("exp_rej", list(3, 2), empty),
    list("rtnormcpp", list(0, 0, -1, 1), sd_msg), list("rtnormcpp", list(0, -1, -1, 1), sd_msg),
    list("rtnormcpp", list(0, NaN, -1, 1), sd_msg), list("rtnormcpp", list(0, Inf, -1, 1), sd_msg),
    list("rtnormcpp", list(c(0, Inf), 1, -Inf, 5), mean_msg),
    list("rtnormcpp", list(-Inf, 1, -1, 1), mean_msg)
  )
  res <- callr::r(function(cases) {
    library(Morvantiquelax)
    set.seed(14)
    before <- .Random.seed
    messages <- lapply(cases, function(case) {
      native <- getNativeSymbolInfo(paste0("_Morvantiquelax_", case[[1]]), "Morvantiquelax")
      c(native = tryCatch(do.call(.Call, c(list(native), case[[2]])), error = conditionMessage),
        r = tryCatch(do.call(case[[1]], case[[2]]), error = conditionMessage))
    })
    list(messages = messages, untouched = identical(before, .Random.seed))
  }, args = list(cases = cases), timeout = 30)
  for (i in seq_along(cases)) {
    label <- paste0(cases[[i]][[1]], "(", paste(cases[[i]][[2]], collapse = ", "), ")")
    # The compiled check and the R function give the same text.
    expect_identical(res$messages[[i]][["native"]], cases[[i]][[3]], label = label)
    # The R function adds the order of its arguments.
    order <- if (cases[[i]][[1]] == "rtnormcpp") "; the arguments are (mean, sd, lower, upper, n)" else ""
    expect_identical(res$messages[[i]][["r"]], paste0(cases[[i]][[3]], order), label = label)
  }
  expect_true(res$untouched)
})

test_that("a standard deviation far below the distance to the interval gives its near bound", {
  # Standardising overflows (sd = 1e-310) or loses the width of the interval
  # (mean -1e20, interval [1, 1e5]).  The law is then concentrated on the
  # bound nearest to the mean: its spread there is about sd^2 / distance,
  # far below one unit in the last place of the bound.  The old loops never
  # ended ([-2, -1]) or returned a value outside the interval; a child
  # process with a time limit keeps such a regression from hanging the run.
  skip_if_not_installed("callr")
  res <- callr::r(function() {
    library(Morvantiquelax)
    native <- getNativeSymbolInfo("_Morvantiquelax_rtnormcpp", "Morvantiquelax")
    set.seed(15)
    overflow <- .Call(native, c(0, 0, 0, 0), 1e-310, c(-2, 1, 5, -Inf), c(-1, 2, Inf, -3))
    seed_after <- .Random.seed
    set.seed(15)
    list(overflow = overflow, untouched = identical(seed_after, .Random.seed),
         far = .Call(native, c(-1e20, 1e20), 1, c(1, -1e5), c(1e5, -1)),
         mixed = .Call(native, c(0, 0), 1e-310, c(-1, 1), c(1, 2)))
  }, timeout = 20)
  expect_identical(c(res$overflow), c(-1, 1, 5, -3))
  expect_true(res$untouched)  # no variate is drawn when the interval collapses
  # The interval keeps a width on the standard scale, so the sampler draws;
  # mapped back, the draw rounds to the mean's scale and is kept on the bound.
  expect_identical(c(res$far), c(1, -1))
  # An interval around the mean still draws: N(0, 1e-310) on [-1, 1].
  expect_true(abs(res$mixed[1]) < 1e-300)
  expect_identical(res$mixed[2], 1)
})

test_that("the elementary samplers refuse intervals their proposal almost never hits", {
  # Acceptance probability per proposal, written from the proposals' laws:
  # normal and half-normal hit [a, b]; uniform on [a, b] accepted with
  # exp((c - z^2) / 2); a + Exp(lambda) accepted below b with
  # exp(-(z - lambda)^2 / 2).
  mass <- function(a, b) {
    if (a > 0) pnorm(a, lower.tail = FALSE) - pnorm(b, lower.tail = FALSE) else pnorm(b) - pnorm(a)
  }
  accept <- list(
    norm_rej = function(a, b) mass(a, b),
    halfnorm_rej = function(a, b) 2 * mass(max(a, 0), b),
    unif_rej = function(a, b) {
      c <- if (a > 0) a^2 else if (b < 0) b^2 else 0
      integrate(function(z) exp((c - z^2) / 2), a, b)$value / (b - a)
    },
    exp_rej = function(a, b) {
      lambda <- (a + sqrt(a^2 + 4)) / 2
      integrate(function(z) lambda * exp(-lambda * (z - a) - (z - lambda)^2 / 2), a, b,
                rel.tol = 1e-10)$value
    })
  refused <- list(
    list("norm_rej", 6.2, Inf), list("norm_rej", -Inf, -6.2), list("norm_rej", 0, 1e-9),
    list("halfnorm_rej", -1, 5e-10), list("halfnorm_rej", 6.2, 7),
    list("unif_rej", 0, 2e9), list("unif_rej", -1e300, 0.5), list("unif_rej", 0, 1e300),
    list("exp_rej", 1, 1 + 1e-10), list("exp_rej", 0, 1e-10), list("exp_rej", -1e300, 1))
  for (case in refused) {
    if (is.finite(case[[2]]) && abs(case[[2]]) < 1e5 && (case[[3]] - case[[2]]) < 1e10) {
      expect_lt(accept[[case[[1]]]](case[[2]], case[[3]]), 1e-9,
                label = sprintf("%s(%g, %g)", case[[1]], case[[2]], case[[3]]))
    }
  }
  # Without the check these calls would draw for ever: run them where a loop
  # cannot stall the suite.
  skip_if_not_installed("callr")
  lib <- dirname(find.package("Morvantiquelax"))
  out <- tryCatch(callr::r(function(lib, refused) {
    library(Morvantiquelax, lib.loc = lib)
    set.seed(5)
    before <- .Random.seed
    msgs <- vapply(refused, function(case) {
      tryCatch({
        .Call(getNativeSymbolInfo(paste0("_Morvantiquelax_", case[[1]]), "Morvantiquelax"),
              case[[2]], case[[3]])
        "drew"
      }, error = conditionMessage)
    }, "")
    list(msgs = msgs, untouched = identical(.Random.seed, before))
  }, args = list(lib = lib, refused = refused), timeout = 60), error = identity)
  expect_false(inherits(out, "error"), label = "the calls ended")
  skip_if(inherits(out, "error"))
  expect_match(out$msgs, "proposal is almost never accepted on \\[a, b\\]")
  expect_true(out$untouched)
  # Hard but reachable intervals, far tails included, still draw.
  drawn <- list(
    list("norm_rej", 4, Inf), list("norm_rej", 0, 1e-4), list("halfnorm_rej", 4, 4.5),
    list("unif_rej", 40, 41), list("unif_rej", 0, 100), list("exp_rej", 40, Inf),
    list("exp_rej", 1e200, Inf), list("exp_rej", 3, 3 + 1e-4), list("exp_rej", -2, 1))
  for (case in drawn) {
    label <- sprintf("%s(%g, %g)", case[[1]], case[[2]], case[[3]])
    if (abs(case[[2]]) < 1e5) expect_gt(accept[[case[[1]]]](case[[2]], case[[3]]), 1e-6, label = label)
    x <- do.call(native(case[[1]]), unname(case[-1]))
    expect_true(x >= case[[2]] && x <= case[[3]], label = label)
  }
})

test_that("the draws are written straight into the returned vector", {
  # One result's worth of memory: four million draws (30.5 MB) raise the
  # resident peak by less than one and a half results, through the entry
  # point and through the R function alike.
  skip_on_os(c("windows", "mac", "solaris"))  # reads /proc/self/status, limits with ulimit
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "memory figures under a sanitizer")
  for (call in c(".Call('_Morvantiquelax_rtnormcpp', mu, 1, -1, 1, PACKAGE = 'Morvantiquelax')",
                 "rtnormcpp(mu, 1, -1, 1)")) {
    res <- limited_child_call(paste(
      "mu <- numeric(4e6); invisible(gc()); before <- hwm();",
      "x <- ", call, "; c(length(x), hwm() - before)"))
    expect_identical(res$value[1], 4e6, label = call)
    expect_lt(res$value[2], 1.5 * 4e6 * 8 / 2^20, label = call)
  }
})

test_that("runs of normal and half-normal rejection follow an independent R reference", {
  # R's own normals, one after another, each element taking proposals until
  # one falls in its interval (standardised, and mirrored when the interval
  # lies on the negative side), then mapped back and clamped.
  reference <- function(mean, sd, lower, upper, half, mirrored) {
    vapply(seq_along(mean), function(i) {
      a <- (lower - mean[i]) / sd
      b <- (upper - mean[i]) / sd
      if (mirrored) {
        tmp <- a
        a <- -b
        b <- -tmp
      }
      repeat {
        z <- rnorm(1)
        if (half) z <- abs(z)
        if (!(a > z || z > b)) break
      }
      if (mirrored) z <- -z
      min(max(z * sd + mean[i], lower), upper)
    }, 0)
  }
  cases <- list(
    list(mean = numeric(600), sd = 1, lower = -0.5, upper = Inf, half = FALSE, mirrored = FALSE),
    list(mean = rep(c(0.2, 1), each = 300), sd = 2, lower = -1, upper = 6, half = FALSE,
         mirrored = FALSE),
    list(mean = numeric(500), sd = 1, lower = 0.1, upper = Inf, half = TRUE, mirrored = FALSE),
    list(mean = numeric(400), sd = 1, lower = -Inf, upper = 0.5, half = FALSE, mirrored = TRUE),
    list(mean = numeric(400), sd = 1, lower = -5, upper = -0.1, half = TRUE, mirrored = TRUE))
  for (case in cases) {
    label <- sprintf("[%g, %g], sd %g", case$lower, case$upper, case$sd)
    set.seed(71)
    ours <- rtnormcpp(case$mean, case$sd, case$lower, case$upper)
    after <- runif(1)
    set.seed(71)
    ref <- reference(case$mean, case$sd, case$lower, case$upper, case$half, case$mirrored)
    expect_identical(ours, ref, label = label)
    expect_identical(after, runif(1), label = paste(label, "stream"))
  }
})

test_that("elements sharing an interval and mean draw what they draw one call at a time", {
  # Runs of elements with a normal or half-normal proposal are drawn
  # together; one call per element takes the one-element path.  Same draws,
  # same stream afterwards, across batch and polling-block boundaries.
  one_by_one <- function(mean, sd, lower, upper) {
    lower <- rep_len(lower, length(mean))
    upper <- rep_len(upper, length(mean))
    vapply(seq_along(mean), function(i) rtnormcpp(mean[i], sd, lower[i], upper[i]), 0)
  }
  cases <- list(
    normal = list(numeric(700), 1, -0.5, Inf),
    mirrored = list(numeric(300), 2, -Inf, 0.5),
    half_normal = list(numeric(600), 1, 0.1, Inf),
    two_sided = list(numeric(513), 1, -1, 5),
    mirrored_half = list(rep(1, 257), 1, -4, 0.9),
    mixed_means = list(rep(c(0, 0, 0, 1, 1, 0.5, 2), 40), 1, -0.5, 3),
    per_element = list(rep(0, 9), 1, c(-1, -1, -1, 0.1, 0.1, -2, -2, -2, -2),
                       c(5, 5, 5, Inf, Inf, 3, 3, 3, 9)),
    past_polling_block = list(numeric(65540), 1, -0.5, Inf))
  for (name in names(cases)) {
    args <- cases[[name]]
    set.seed(61)
    together <- do.call(rtnormcpp, args)
    after_together <- runif(1)
    set.seed(61)
    single <- do.call(one_by_one, args)
    expect_identical(together, single, label = name)
    expect_identical(after_together, runif(1), label = paste(name, "stream"))
  }
})

test_that("rtnormcpp takes the number of draws last, as n, and names the argument order in its refusals", {
  set.seed(77)
  a <- rtnormcpp(0, 1, -1, 1, n = 5)
  set.seed(77)
  b <- rtnormcpp(rep(0, 5), 1, -1, 1)
  expect_identical(a, b)
  set.seed(78)
  a <- rtnormcpp(c(0, 1, 2), c(1, 2, 3), -1, c(1, 2, 3), n = 3)
  set.seed(78)
  expect_identical(a, rtnormcpp(c(0, 1, 2), c(1, 2, 3), -1, c(1, 2, 3)))
  expect_identical(formals(rtnormcpp)$n,
                   quote(max(length(mean), length(sd), length(lower), length(upper))))
  set.seed(79)
  before <- stream_state()
  expect_identical(rtnormcpp(0, 1, -1, 1, n = 0), numeric(0))
  expect_identical(stream_state(), before)
  order <- "; the arguments are (mean, sd, lower, upper, n)"
  expect_refusals(list(
    refusal(rtnormcpp(5, 0, 1, 2), paste0("`sd` must be a positive finite number", order)),
    refusal(rtnormcpp(0, 1, -1, 1, n = -1), paste0("`n` must be non-negative", order)),
    refusal(rtnormcpp(0, 1, -1, 1, n = 2.5), paste0("`n` must be a whole number", order)),
    refusal(rtnormcpp(0, 1, -1, 1, n = c(1, 2)), paste0("`n` must be a single number", order)),
    refusal(rtnormcpp(c(0, 1), 1, -1, 1, n = 3), paste0("`mean` must have length 1 or `n` (3)", order)),
    refusal(rtnormcpp(0, 1, c(-1, 0), 1, n = 3), paste0("`lower` must have length 1 or `n` (3)", order)),
    refusal(rtnormcpp(0, 0, -1, 1, n = 0), paste0("`sd` must be a positive finite number", order)),
    refusal(rtnormcpp(0, 1, 1, -1, n = 4),
            paste0("`lower` must be smaller than `upper` (element by element)", order))
  ))
})
