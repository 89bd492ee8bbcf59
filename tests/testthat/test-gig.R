# Generalised inverse Gaussian and scaled inverse chi-square samplers.

# Draws of f() after set.seed(seed), with the stream state left behind.
after_seed <- function(seed, f) {
  set.seed(seed)
  value <- f()
  list(value = value, state = stream_state())
}

# ---- univar_rgig_newapproach1 -------------------------------------------------

test_that("univar_rgig_newapproach1 reproduces the three-piece sampler draw by draw", {
  # lambda, lambda0, omega, alpha; the last three rows reach the branch
  # x0 >= 2 / omega (x0 = 2 = 2 / omega, x0 = 5 >= 4, x0 = 10 >= 2), where the
  # middle piece is empty.
  cases <- rbind(
    c(0,    0,   0.5,  1),
    c(0,   -1,   0.5,  2),     # alpha / X
    c(0,    0,   0.01, 3),
    c(0.3,  0,   0.2,  1),     # lambda != 0 in the middle piece
    c(0.3, -2,   0.7,  0.5),
    c(0.2,  0,   1,    1),     # omega = 1 is allowed
    c(0.5,  0,   1,    1),
    c(0.9,  0,   0.5,  1.5),
    c(0.9, -1,   1,    1),
    # 1 - lambda < omega^2 / 16: the constant piece ends at 2 / omega
    c(0.97,        -1, 1,    2),
    c(1 - 1e-16,    0, 0.5,  1)
  )
  pieces_seen <- vector("list", nrow(cases))
  for (i in seq_len(nrow(cases))) {
    p <- cases[i, ]
    got <- after_seed(i, function() replicate(300, univar_rgig_newapproach1(p[1], p[2], p[3], p[4])))
    want <- after_seed(i, function() lapply(1:300, function(j) r_rgig_newapproach1(p[1], p[2], p[3], p[4])))
    expect_identical(got$value, vapply(want$value, c, 0), label = paste("draws for case", i))
    expect_identical(got$state, want$state, label = paste("stream after case", i))
    pieces_seen[[i]] <- sort(unique(unlist(lapply(want$value, attr, "pieces"))))
  }
  # Every piece is used where it exists; none from the middle when it is empty.
  for (i in 1:6) expect_identical(pieces_seen[[i]], 1:3)
  for (i in 7:11) expect_identical(pieces_seen[[i]], c(1L, 3L))
})

test_that("univar_rgig_newapproach1 consumes two uniforms per proposal", {
  set.seed(11)
  x <- univar_rgig_newapproach1(0.2, 0, 0.4, 1)
  after_call <- runif(1)
  set.seed(11)
  n <- length(attr(r_rgig_newapproach1(0.2, 0, 0.4, 1), "pieces"))
  set.seed(11)
  runif(2 * n)
  expect_identical(after_call, runif(1))
})

test_that("univar_rgig_newapproach1 refuses parameters outside its region before drawing", {
  bad <- list(
    c(1, 0, 0.5, 1), c(0.5, 0, 1.5, 1), c(2, 0, 0.5, 1),  # lambda >= 1 or omega > 1
    c(0, 0, 0, 1), c(0, 0, -0.5, 1), c(0, 0, NaN, 1),     # omega <= 0 or NaN
    c(-0.5, 0, 0.5, 1), c(NaN, 0, 0.5, 1), c(-Inf, 0, 0.5, 1)
  )
  for (p in bad) {
    set.seed(5)
    before <- stream_state()
    # (the routine itself: its R function refuses NaN and Inf first, naming
    # the argument, see test-r-functions.R)
    expect_error(native("univar_rgig_newapproach1")(p[1], p[2], p[3], p[4]), "^invalid parameters$",
                 label = paste(p, collapse = ", "))
    expect_identical(stream_state(), before)
  }
})

# Set by the first test below: whether those calls end, so that the law tests
# are skipped rather than left hanging when they do not.
tiny_calls <- new.env()
tiny_calls$end <- FALSE

test_that("univar_rgig_newapproach1 ends for tiny lambda and omega", {
  # These once looped for ever (a NaN middle area rejected every proposal);
  # run them where a loop cannot stall the suite.
  skip_if_not_installed("callr")
  out <- in_child(function() {
    set.seed(1)
    c(univar_rgig_newapproach1(1e-309, 0, 0.5, 1), univar_rgig_newapproach1(5e-324, 0, 0.5, 1),
      univar_rgig_newapproach1(0, 0, 5e-324, 1e-300), univar_rgig_newapproach1(0.5, -1, 5e-324, 1e300),
      univar_rgig_newapproach1(1e-17, 0, 5e-324, 1e-300))
  }, timeout = 60)
  expect_false(inherits(out, "error"), label = "the calls ended without an error")
  expect_false(anyNA(out))
  tiny_calls$end <- !inherits(out, "error")
})

test_that("univar_rgig_newapproach1 ends quickly as lambda -> 1 and draws the law there", {
  # The splitting point omega / (1 - lambda) ran off to infinity with the
  # constant piece's area: 1 - 1e-16 never returned.  Run where a loop
  # cannot stall the suite.
  skip_if_not_installed("callr")
  out <- in_child(function() {
    set.seed(1)
    c(replicate(2000, univar_rgig_newapproach1(1 - 1e-16, 1, 0.5, 1)),
      replicate(2000, univar_rgig_newapproach1(1 - 1e-10, 0, 1, 1)))
  }, timeout = 60)
  expect_false(inherits(out, "error"), label = "the calls ended without an error")
  skip_if(inherits(out, "error"))
  expect_true(all(is.finite(out) & out > 0))

  # The law, by KS on log(Y), and the mean, on both sides of the switch of
  # the splitting point.
  set.seed(43)
  n <- 20000
  for (p in list(c(1 - 1e-16, 0.5), c(1 - 1e-10, 0.01), c(0.97, 1), c(0.9, 1))) {
    y <- replicate(n, univar_rgig_newapproach1(p[1], 0, p[2], 1))
    label <- paste0("lambda = 1 - ", 1 - p[1], ", omega = ", p[2])
    expect_gt(ks.test(log(y), log_gig_cdf(p[1], p[2]))$p.value, 1e-3, label = label)
    expect_lt(abs(mean(y) - gig_mean(p[1], p[2], p[2])), 4 * sd(y) / sqrt(n), label = label)
  }
  # Expected proposals per draw near lambda = 1: bounded (about 1.2 to 1.4).
  for (p in list(c(1 - 1e-16, 1), c(1 - 1e-16, 1e-6), c(1 - 0.0624, 1))) {
    set.seed(44)
    invisible(replicate(1000, univar_rgig_newapproach1(p[1], 0, p[2], 1)))
    end <- stream_state()
    set.seed(44)
    k <- 0
    while (!identical(stream_state(), end) && k < 1e5) {
      runif(2)
      k <- k + 1
    }
    expect_lt(k / 1000, 3, label = paste("proposals per draw at", p[1], p[2]))
  }
})

test_that("tiny positive lambda has the law of its lambda -> 0 limit", {
  # The middle area (2/omega)^lambda - x0^lambda cancels to 0 below
  # lambda = 1e-16 and its quotient by lambda overflows below about 1e-308;
  # the exact law is barely different from lambda = 0 (mean 1.80 here, not
  # the 2.15 of a sampler that skips the middle piece).
  skip_if_not(tiny_calls$end, "calls with tiny lambda do not end")
  ks <- function(x, lambda, chi, psi) suppressWarnings(ks.test(x, gig_cdf(lambda, chi, psi))$p.value)
  set.seed(41)
  n <- 5000
  for (lambda in c(1e-17, 1e-309, 5e-324)) {
    x <- replicate(n, univar_rgig_newapproach1(lambda, 0, 0.5, 1))
    expect_gt(ks(x, lambda, 0.5, 0.5), 1e-3, label = paste("lambda =", lambda))
    expect_lt(abs(mean(x) - besselK(0.5, 1) / besselK(0.5, 0)), 4 * sd(x) / sqrt(n))
  }
  # Just below the switch to the log-scale set-up, and with the reciprocal.
  x <- replicate(n, univar_rgig_newapproach1(3e-7, -1, 0.2, 2))
  expect_gt(ks(x, -3e-7, 0.4, 0.1), 1e-3)
  x <- replicate(n, univar_rgig_newapproach1(2e-6, 0, 0.2, 2))
  expect_gt(ks(x, 2e-6, 0.4, 0.1), 1e-3)
})

test_that("omega down to the smallest double gives the exact law of log(Y)", {
  skip_if_not(tiny_calls$end, "calls with tiny omega do not end")
  set.seed(42)
  n <- 1e4
  omega <- 5e-324
  # lambda = 1/2: alpha / Y stays in range with alpha = 1e300.
  y <- replicate(n, univar_rgig_newapproach1(0.5, -1, omega, 1e300))
  expect_true(all(is.finite(y) & y > 0))
  expect_gt(ks.test(log(1e300) - log(y), log_gig_cdf(0.5, omega))$p.value, 1e-3)
  # lambda = 0 (and 1e-17): log(Y) is spread over about [-745, 745], wider
  # than the doubles reach, so the draws are binned, 0 and Inf in the end bins.
  breaks <- c(-Inf, seq(-700, 700, by = 100), Inf)
  for (lambda in c(0, 1e-17)) {
    F <- log_gig_cdf(lambda, omega)
    y <- replicate(n, univar_rgig_newapproach1(lambda, 0, omega, 1))
    expect_false(anyNA(y))
    counts <- table(cut(log(y), breaks))
    p <- diff(c(0, F(breaks[2:(length(breaks) - 1)]), 1))
    expect_gt(chisq.test(counts, p = p)$p.value, 1e-3, label = paste("lambda =", lambda))
  }
  # omega = 1e-310 with lambda = 0.3 on the alpha * Y side.
  y <- replicate(n, univar_rgig_newapproach1(0.3, 0, 1e-310, 1e-10))
  expect_true(all(is.finite(y) & y > 0))
  expect_gt(ks.test(log(y) - log(1e-10), log_gig_cdf(0.3, 1e-310))$p.value, 1e-3)
})

# ---- rgig1 -------------------------------------------------------------------

test_that("rgig1 follows its limits, its own sampler and GIGrvg, draw for draw", {
  tiny <- 2.4424906541753444e-15      # the small-parameter threshold
  below <- tiny * (1 - 2^-52)         # the double just below it
  dmin <- 2.2250738585072014e-308     # replaces chi = 0
  gam <- function(shape, scale) function() r_gamma_draw(shape, scale)
  inv <- function(shape, scale) function() 1 / r_gamma_draw(shape, scale)
  own <- function(chi, psi, lambda = 0) {
    function() c(r_rgig_newapproach1(abs(lambda), lambda, sqrt(chi * psi), sqrt(chi / psi)))
  }
  gig <- function(lambda, chi, psi) function() GIGrvg::rgig(1, lambda, chi, psi)
  cases <- list(
    # psi = 0: inverse-gamma limit (chi = 0 replaced first)
    list(c(-3, 1, 0), inv(3, 2)),
    list(c(-2, 1e-300, 0), inv(2, 2 / 1e-300)),
    # chi below the threshold (chi = 0 replaced) with lambda != 0
    list(c(2, 0, 1), gam(2, 2)),
    list(c(1.5, 1e-16, 4), gam(1.5, 0.5)),
    list(c(-1.5, 1e-16, 2), inv(1.5, 2 / 1e-16)),
    list(c(-0.5, 0, 3), inv(0.5, 2 / dmin)),
    list(c(0.3, 1e-300, 1), gam(0.3, 2)),          # 2 lambda log(2 / omega) = 415
    list(c(-0.2, 1e-300, 1), inv(0.2, 2 / 1e-300)),
    list(c(0.06, 1e-300, 1e-5), gam(0.06, 2 / 1e-5)),    # 2 lambda log(2 / omega) = 84
    list(c(2, 1e-300, 1e-300), gam(2, 2 / 1e-300)),       # omega^2 / 4 underflows
    list(c(-1.5, 1e-200, 1e-200), inv(1.5, 2 / 1e-200)),
    # chi * psi small, but the limit is declined (2 lambda log(2 / omega) below
    # about 35): the own sampler draws the GIG law
    list(c(0.4, below, 0.5), own(below, 0.5, 0.4)),
    list(c(0.01, 1e-20, 1), own(1e-20, 1, 0.01)),
    # psi below the threshold with lambda != 0
    list(c(1.5, 3, 1e-16), gam(1.5, 2 / 1e-16)),
    list(c(0.5, 3, 1e-16), own(3, 1e-16, 0.5)),
    list(c(-0.5, 0.25, below), own(0.25, below, -0.5)),
    # one parameter below the threshold but chi * psi not small: no limit
    list(c(0.4, below, 2), gig(0.4, below, 2)),
    list(c(-0.5, 3, below), gig(-0.5, 3, below)),
    list(c(0.5, 1e20, 1e-15), gig(0.5, 1e20, 1e-15)),
    list(c(-1.5, 1e-16, 1e16), gig(-1.5, 1e-16, 1e16)),
    # at the threshold itself neither limit applies
    list(c(2, tiny, 1), gig(2, tiny, 1)),
    list(c(-2, 1, tiny), gig(-2, 1, tiny)),
    # lambda = 0 and 0 < omega < 1: own sampler, also for tiny or zero chi
    list(c(0, 0.25, 1), own(0.25, 1)),
    list(c(0, 0.81, 1), own(0.81, 1)),
    list(c(0, 1e-16, 1), own(1e-16, 1)),
    list(c(0, 0, 1), own(dmin, 1)),
    list(c(0, 3, 1e-16), own(3, 1e-16)),
    # everything else: GIGrvg
    list(c(0, 1, 1), gig(0, 1, 1)),            # omega = 1
    list(c(0, 4, 1), gig(0, 4, 1)),
    list(c(0.7, 1, 1), gig(0.7, 1, 1)),
    list(c(0.7, 1, 3), gig(0.7, 1, 3)),
    list(c(-1.3, 5, 0.2), gig(-1.3, 5, 0.2))
  )
  for (i in seq_along(cases)) {
    p <- cases[[i]][[1]]
    got <- after_seed(100 + i, function() c(rgig1(p[1], p[2], p[3]), rgig1(p[1], p[2], p[3])))
    want <- after_seed(100 + i, function() c(cases[[i]][[2]](), cases[[i]][[2]]()))
    label <- paste0("rgig1(", paste(p, collapse = ", "), ")")
    expect_identical(got$value, want$value, label = label)
    expect_identical(got$state, want$state, label = paste("stream after", label))
  }
})

test_that("each gamma limit of rgig1 consumes exactly one uniform", {
  for (p in list(c(2, 0, 1), c(-3, 1, 0), c(-1.5, 3, 1e-16))) {
    set.seed(7)
    rgig1(p[1], p[2], p[3])
    after_call <- runif(1)
    set.seed(7)
    expect_identical(runif(2)[2], after_call)
  }
})

test_that("the native rgig1 fails on invalid input before drawing, with its own message", {
  bad <- list(c(1, 1, 0), c(0, 1, 0), c(0, 0, 0), c(0.5, -1, 1), c(0.5, 1, -1),
              c(Inf, 1, 1), c(-Inf, 1, 1), c(0, 1, NaN), c(NA, 1, 1),
              c(0, Inf, 1), c(0, 1, Inf), c(0, NaN, 1))
  for (p in bad) {
    set.seed(9)
    before <- stream_state()
    expect_error(native("rgig1")(p[1], p[2], p[3]), "^do_rgig1 invalid input\\.$",
                 label = paste(p, collapse = ", "))
    expect_error(native("rgig_n")(3L, c(1, p[1]), p[2], p[3]), "^do_rgig1 invalid input\\.$")
    expect_identical(stream_state(), before)
  }
})

test_that("rgig1 and dgig name the argument and the rule, before drawing", {
  tiny_mode <- "chi is too small for lambda and psi: the GIG draws would fall below the smallest positive double"
  cases <- list(
    list(quote(rgig1(NA, 1, 1)), "`lambda` must not contain NA or NaN"),
    list(quote(rgig1(1, NaN, 1)), "`chi` must not contain NA or NaN"),
    list(quote(rgig1(Inf, 1, 1)), "`lambda` must contain finite numbers only"),
    list(quote(rgig1(1, 1, Inf)), "`psi` must contain finite numbers only"),
    list(quote(rgig1(0.5, -1, 1)), "`chi` must be non-negative"),
    list(quote(rgig1(0.5, 1, c(1, -1))), "`psi` must be non-negative"),
    list(quote(rgig1(1, 1, 0)), "`psi` must be positive where `lambda` >= 0 (psi = 0 needs lambda < 0)"),
    list(quote(rgig1(c(-1, 0), 1, 0, n = 2)), "`psi` must be positive where `lambda` >= 0"),
    list(quote(rgig1(-1, 0, 0)), "`chi` must be positive where `psi` is 0 (chi = psi = 0 is not a proper law)"),
    list(quote(rgig1("a", 1, 1)), "`lambda` must be numeric"),
    list(quote(rgig1(numeric(0), 1, 1)), "`lambda` must not be empty"),
    list(quote(rgig1(1, 1, 1, n = -1)), "`n` must be non-negative"),
    list(quote(rgig1(1, 1, 1, n = 2.5)), "`n` must be a whole number"),
    list(quote(rgig1(1, 1, 1, n = NA)), "`n` must not contain NA or NaN"),
    list(quote(rgig1(2, 1, 1e-320)), "psi is too small for lambda and chi: the GIG draws would exceed the largest double"),
    list(quote(rgig1(-1e30, 1e-300, 1)), tiny_mode),
    list(quote(rgig1(c(1, -1e30), 1e-300, 1, n = 2)), tiny_mode),
    list(quote(dgig(1, 1, 1, 0)), "`psi` must be positive where `lambda` >= 0"),
    list(quote(dgig(1, -1, 0, 0)), "`chi` must be positive where `psi` is 0"),
    list(quote(dgig(1, 1, -2, 1)), "`chi` must be non-negative"),
    list(quote(dgig("1", 1, 1, 1)), "`x` must be numeric"),
    list(quote(dgig(1, 1, 1, 1, log = NA)), "`log` must be TRUE or FALSE")
  )
  for (case in cases) {
    set.seed(9)
    before <- stream_state()
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
    expect_identical(stream_state(), before, label = deparse(case[[1]]))
  }
  # chi = 0 with psi > 0 stays the documented stand-in, as for a zero coefficient
  # in the normal-gamma update.
  expect_true(rgig1(-0.45, 0, 2) > 0)
})

# ---- distribution checks -------------------------------------------------------

test_that("univar_rgig_newapproach1 and rgig1 follow the GIG distribution", {
  ks <- function(x, lambda, chi, psi) suppressWarnings(ks.test(x, gig_cdf(lambda, chi, psi))$p.value)
  n <- 1e4
  set.seed(21)
  # alpha * Y with Y ~ GIG(lambda, omega, omega) is GIG(lambda, alpha omega, omega / alpha);
  # alpha / Y is GIG(-lambda, alpha omega, omega / alpha).
  expect_gt(ks(replicate(n, univar_rgig_newapproach1(0, 0, 0.5, 2)), 0, 1, 0.25), 1e-3)
  expect_gt(ks(replicate(n, univar_rgig_newapproach1(0.3, -1, 0.2, 2)), -0.3, 0.4, 0.1), 1e-3)
  expect_gt(ks(replicate(n, univar_rgig_newapproach1(0.9, 0, 0.5, 1)), 0.9, 0.5, 0.5), 1e-3)
  expect_gt(ks(replicate(n, rgig1(0, 0.25, 1)), 0, 0.25, 1), 1e-3)
  expect_gt(ks(replicate(n, rgig1(0.7, 1, 3)), 0.7, 1, 3), 1e-3)
  # inverse-gamma limit: 1 / G with G gamma(3, scale 2)
  x <- replicate(n, rgig1(-3, 1, 0))
  p <- ks.test(x, function(q) pgamma(1 / q, 3, scale = 2, lower.tail = FALSE))$p.value
  expect_gt(p, 1e-3)
})

test_that("rgig1 with a tiny nonzero lambda ends and draws the GIG law", {
  # GIGrvg's sampler for omega < 1 loses the middle piece of its dominating
  # function for such lambda (mean 3.18 instead of 0.913 below) and never
  # ends for subnormal lambda; the own sampler takes these cases.
  skip_if_not_installed("callr")
  out <- in_child(function() {
    set.seed(3)
    c(rgig1(1e-309, 0.0027, 0.297), rgig1(-5e-324, 0.0027, 0.297), rgig1(5e-324, 1e-3, 1e-3))
  }, timeout = 60)
  expect_false(inherits(out, "error"), label = "the calls ended without an error")
  skip_if(inherits(out, "error"))
  expect_true(all(is.finite(out) & out > 0))

  chi <- 0.0027
  psi <- 0.297
  omega <- sqrt(chi * psi)
  n <- 4000
  set.seed(77)
  for (lambda in c(1e-300, -1e-300, 1e-12, -3e-9)) {
    x <- replicate(n, rgig1(lambda, chi, psi))
    exact_mean <- sqrt(chi / psi) * besselK(omega, lambda + 1) / besselK(omega, lambda)
    expect_lt(abs(mean(x) - exact_mean), 4 * sd(x) / sqrt(n), label = paste("mean, lambda =", lambda))
    p <- suppressWarnings(ks.test(x, gig_cdf(lambda, chi, psi))$p.value)
    expect_gt(p, 1e-3, label = paste("KS p-value, lambda =", lambda))
  }
  # Above the switch, and for omega >= 1, GIGrvg still draws, value for value.
  for (p in list(c(2e-8, chi, psi), c(-1e-300, 2, 3))) {
    got <- after_seed(9, function() rgig1(p[1], p[2], p[3]))
    want <- after_seed(9, function() GIGrvg::rgig(1, p[1], p[2], p[3]))
    expect_identical(got$value, want$value)
  }
})

test_that("rgig1 takes no limit where only one parameter is tiny: the law matches GIGrvg", {
  # X / alpha is GIG(lambda, omega, omega) with omega = sqrt(chi psi) and
  # alpha = sqrt(chi / psi); its mean is K_(lambda+1)(omega) / K_lambda(omega).
  n <- 3000
  set.seed(23)
  for (p in list(c(0.5, 1e20, 1e-15), c(-1.5, 1e-16, 1e16), c(2, 1e-18, 1e20))) {
    omega <- sqrt(p[2] * p[3])
    alpha <- sqrt(p[2] / p[3])
    y <- replicate(n, rgig1(p[1], p[2], p[3])) / alpha
    label <- paste0("rgig1(", paste(p, collapse = ", "), ")")
    ks <- ks.test(y, gig_cdf(p[1], omega, omega))$p.value
    expect_gt(ks, 1e-3, label = label)
    mean_exact <- besselK(omega, p[1] + 1) / besselK(omega, p[1])
    expect_lt(abs(mean(y) - mean_exact), 5 * sd(y) / sqrt(n), label = label)
    # and the same law as GIGrvg's sampler
    z <- GIGrvg::rgig(n, p[1], p[2], p[3]) / alpha
    expect_gt(suppressWarnings(ks.test(y, z)$p.value), 1e-3, label = label)
  }
})

test_that("lambda = 0 with omega^2 below 2 / DBL_MAX gives finite draws of the right law", {
  # log(2 / omega^2) overflows there; chi = 0 (replaced by the smallest normal
  # double) with psi <= 0.5 lands in that range.
  dmin <- 2.2250738585072014e-308
  n <- 4000
  set.seed(22)
  for (psi in c(0.4, 1e-3)) {
    omega <- sqrt(dmin * psi)
    x <- replicate(n, rgig1(0, 0, psi))
    expect_true(all(is.finite(x) & x > 0), label = paste("rgig1(0, 0,", psi, ")"))
    u <- log(x) - log(sqrt(dmin / psi))
    expect_gt(ks.test(u, log_gig0_cdf(omega))$p.value, 1e-3)
  }
  y <- replicate(n, univar_rgig_newapproach1(0, -1, 1e-160, 3))
  expect_true(all(is.finite(y) & y > 0))
  expect_gt(ks.test(log(3) - log(y), log_gig0_cdf(1e-160))$p.value, 1e-3)
})

test_that("rgig1 declines a limit that does not hold and draws the GIG law, and its mirror", {
  # With chi * psi below 11 * 2^-52 the gamma (inverse-gamma) limit was taken
  # for every lambda != 0; its distance from the law, about
  # (omega / 2)^(2 |lambda|), is far from negligible here (KS distance 1,
  # 0.95, 0.62, 0.18 for the first four).  The fifth lies just above the old
  # switch (GIGrvg's sampler); the last is declined at omega = 1e-300.
  # Mirror: 1 / X for X ~ GIG(lambda, chi, psi) is GIG(-lambda, psi, chi),
  # drawn from the same uniforms.
  n <- 20000
  cases <- list(c(1e-9, 1e-20, 1), c(0.001, 1e-20, 1), c(0.01, 1e-20, 1),
                c(0.05, 1e-15, 2.44), c(0.05, 1e-15, 2.45), c(0.02, 1e-300, 1e-300))
  for (i in seq_along(cases)) {
    p <- cases[[i]]
    for (mirror in c(FALSE, TRUE)) {
      q <- if (mirror) c(-p[1], p[3], p[2]) else p
      label <- paste0("rgig1(", paste(q, collapse = ", "), ")")
      set.seed(60 + i)
      x <- rgig1(q[1], q[2], q[3], n = n)
      expect_true(all(is.finite(x) & x > 0), label = label)
      expect_gt(gig_ks_log(x, q[1], q[2], q[3]), 1e-3, label = label)
      if (i <= 4) {
        expect_lt(abs(mean(x) / gig_mean(q[1], q[2], q[3]) - 1), 5 * sd(x) / mean(x) / sqrt(n),
                  label = paste("mean of", label))
      }
      if (mirror) {
        set.seed(60 + i)
        expect_equal(x, 1 / rgig1(p[1], p[2], p[3], n = n), tolerance = 1e-13, label = label)
      }
    }
  }
  # chi * psi underflowing to 0: omega = sqrt(chi) sqrt(psi) = 1e-300 (this
  # stopped with GIGrvg's "parameters must satisfy lambda>=0 and omega>0.").
  set.seed(68)
  x <- rgig1(0, 1e-300, 1e-300, n = n)
  expect_gt(gig_ks_log(x, 0, 1e-300, 1e-300), 1e-3)
  # The limit is kept where it holds (2 |lambda| log(2 / omega) above about
  # 35): the gamma law itself.
  set.seed(69)
  x <- rgig1(0.06, 1e-300, 1e-5, n = n)
  expect_gt(suppressWarnings(ks.test(x, pgamma, 0.06, scale = 2e5)$p.value), 1e-3)
})

test_that("the normal-gamma update draws a local variance near a zero coefficient from its law", {
  # sample_variances_normal_gamma draws rgig1(a - 0.5, beta^2, a / zeta): with
  # beta = 1e-9 and a = 0.55 that is GIG(0.05, 1e-18, 0.55), once a gamma
  # limit at KS distance 0.12 from it.
  set.seed(70)
  n <- 20000
  v <- vapply(seq_len(n), function(i) {
    sample_variances_normal_gamma(c(1e-9, 1), c(1, 1), 1, 0.55, numeric(0), 1, 1, FALSE, 0)$theta_tilde[1]
  }, 0)
  expect_gt(gig_ks_log(v, 0.05, 1e-18, 0.55), 1e-3)
  expect_lt(abs(mean(v) / gig_mean(0.05, 1e-18, 0.55) - 1), 5 * sd(v) / mean(v) / sqrt(n))
})

test_that("extreme finite parameters give finite positive draws of the law, or an error", {
  # Once NaN: omega or lambda far beyond GIGrvg's reach.  The law of log(X)
  # has width (lambda^2 + omega^2)^(-1/4), below the doubles' resolution
  # here: every draw is the mode, (|lambda| + sqrt(lambda^2 + chi psi)) / psi.
  mode <- function(l, chi, psi) if (l >= 0) (l + sqrt(l^2 + chi * psi)) / psi else chi / (-l + sqrt(l^2 + chi * psi))
  set.seed(71)
  expect_equal(rgig1(0.5, 1e300, 1e300, n = 50), rep(1, 50), tolerance = 1e-15)
  expect_equal(rgig1(2, 1e308, 1e308, n = 50), rep(1, 50), tolerance = 1e-15)
  expect_equal(rgig1(-2, 1e308, 1e308, n = 50), rep(1, 50), tolerance = 1e-15)
  expect_equal(rgig1(1e300, 1, 1, n = 50), rep(2e300, 50), tolerance = 1e-15)
  expect_equal(rgig1(-1e300, 1, 1, n = 50), rep(0.5e-300, 50), tolerance = 1e-15)
  expect_equal(rgig1(1e20, 3, 0.5, n = 5), rep(mode(1e20, 3, 0.5), 5), tolerance = 1e-8)  # width 1e-10
  # Where the width is resolved: KS of log(Y) against the law integrated
  # around its mode (the log-scale sampler for omega > 1e7 or |lambda| > 1e5).
  n <- 20000
  for (p in list(c(0.5, 1e8, 1e8), c(-3, 1e10, 1e10), c(2e5, 1, 1), c(-2e5, 3, 0.5),
                 c(0, 1e12, 1e12), c(1e6, 1e7, 1e7))) {
    label <- paste0("rgig1(", paste(p, collapse = ", "), ")")
    omega <- sqrt(p[2] * p[3])
    nu <- abs(p[1])
    t <- asinh(nu / omega)
    sd <- (nu^2 + omega^2)^(-1 / 4)
    x <- rgig1(p[1], p[2], p[3], n = n)
    u <- gig_log_y(x, p[1], p[2], p[3])
    F <- log_gig_cdf_local(nu, omega, t, 12 * sd)
    expect_gt(suppressWarnings(ks.test(u, F)$p.value), 1e-3, label = label)
  }
})

test_that("a grid of extreme parameters gives finite positive draws or a named error, in bounded time", {
  skip_if_not_installed("callr")
  out <- in_child(function() {
    lam <- c(-1e308, -1e300, -1e10, -2e5, -2, -(1 - 1e-16), -0.5, -1e-300, 0, 1e-300, 0.5,
             1 - 1e-16, 2, 2e5, 1e10, 1e300, 1e308)
    cp <- c(0, 5e-324, 1e-300, 1e-20, 1, 1e20, 1e300, 1.7e308)
    set.seed(1)
    res <- list()
    for (l in lam) for (ch in cp) for (ps in cp) {
      res[[length(res) + 1]] <- tryCatch(rgig1(l, ch, ps, n = 5), error = conditionMessage)
    }
    res
  }, timeout = 120)
  expect_false(inherits(out, "error"), label = "the grid ended without an error")
  skip_if(inherits(out, "error"))
  draws <- unlist(Filter(is.numeric, out))
  expect_true(all(is.finite(draws) & draws > 0))
  messages <- unique(unlist(Filter(is.character, out)))
  expect_setequal(sub("; the arguments are \\(lambda, chi, psi, n\\)$", "", sub(":.*", "", messages)),
                  c("`psi` must be positive where `lambda` >= 0 (psi = 0 needs lambda < 0)",
                    "`chi` must be positive where `psi` is 0 (chi = psi = 0 is not a proper law)",
                    "psi is too small for lambda and chi", "chi is too small for lambda and psi",
                    "lambda is too large for chi and psi"))
})

test_that("rgig1(..., n) gives the draws of n single calls, with the parameters recycled", {
  # One case per sampler: gamma and inverse-gamma limits (drawn 32 at a time),
  # own sampler (direct and log scale), GIGrvg, the log-scale sampler at the mode.
  for (p in list(c(2, 0, 1), c(0.3, 0, 4), c(-3, 1, 0), c(0, 0.25, 1), c(0, 1e-300, 1),
                 c(0.7, 1, 3), c(0.5, 1e8, 1e8), c(-1e-9, 1, 1e-20))) {
    label <- paste0("rgig1(", paste(p, collapse = ", "), ")")
    got <- after_seed(80, function() rgig1(p[1], p[2], p[3], n = 70))
    want <- after_seed(80, function() vapply(1:70, function(i) rgig1(p[1], p[2], p[3]), 0))
    expect_identical(got$value, want$value, label = label)
    expect_identical(got$state, want$state, label = label)
  }
  l <- c(-1, 0.5, 2)
  chi <- c(1, 0)
  psi <- c(1, 2, 3, 0.5)
  got <- after_seed(81, function() rgig1(l, chi, psi, n = 13))
  want <- after_seed(81, function() {
    vapply(0:12, function(i) rgig1(l[i %% 3 + 1], chi[i %% 2 + 1], psi[i %% 4 + 1]), 0)
  })
  expect_identical(got$value, want$value)
  expect_identical(got$state, want$state)
  # n = 0 draws nothing; a vector n counts as its length, as in rnorm.
  set.seed(82)
  before <- stream_state()
  expect_identical(rgig1(1, 1, 1, n = 0), numeric(0))
  expect_identical(stream_state(), before)
  expect_length(rgig1(1, 1, 1, n = c(5, 6, 7)), 3)
  expect_null(dim(rgig1(1, 1, 1, n = 4)))
  # Integer and logical arguments take the checked path and give the same draws.
  expect_identical(after_seed(83, function() rgig1(1L, 2L, TRUE, n = 3L))$value,
                   after_seed(83, function() rgig1(1, 2, 1, n = 3))$value)
})

# ---- dgig ------------------------------------------------------------------------

# log density of GIG(lambda, chi, psi) at x by numerical integration of the
# unnormalised density of w = log(x / alpha), lambda w - omega cosh w, taken
# relative to its mode w0 as lambda d - 2 omega sinh(w0 + d / 2) sinh(d / 2).
dgig_reference <- function(x, lambda, chi, psi) {
  omega <- sqrt(chi) * sqrt(psi)
  la <- 0.5 * (log(chi) - log(psi))
  w0 <- asinh(lambda / omega)
  sd <- min((lambda^2 + omega^2)^(-1 / 4), 50)
  h <- function(d) lambda * d - 2 * omega * sinh(w0 + d / 2) * sinh(d / 2)
  f <- function(d) exp(h(d))
  W <- min(60 * sd + 60 / max(abs(lambda), 1e-3), 3000)
  edges <- sort(unique(c(-W, seq(-10 * sd, 10 * sd, length.out = 21), W)))
  J <- sum(mapply(function(a, b) integrate(f, a, b, rel.tol = 1e-12, abs.tol = 0,
                                           subdivisions = 1000L)$value,
                  edges[-length(edges)], edges[-1]))
  w <- log(x) - la
  h(w - w0) - log(x) - log(J)
}

test_that("dgig matches the integrated density, also where the constant is out of range", {
  # Normalising constants far beyond the doubles: K_2(1e-300) ~ 2e600,
  # K_40(1e-100) ~ 1e4000, K_60(1e-5), K_0.5(1e8) ~ exp(-1e8), Gamma(2e5).
  # Points at the mode of log(X) and 1.5 widths either side; the mirror law
  # GIG(-lambda, psi, chi) of 1 / X at the reciprocal points.
  for (p in list(c(0.7, 1, 3), c(1.3, 0.2, 5), c(2, 1e-300, 1e-300), c(0.3, 1e-300, 1),
                 c(0, 1e-300, 1e-300), c(60, 1e-10, 1), c(2e5, 3, 0.5), c(40, 1e-100, 1e-100),
                 c(0.5, 1e8, 1e8), c(1e-9, 1e-20, 1))) {
    label <- paste0("dgig(., ", paste(p, collapse = ", "), ")")
    omega <- sqrt(p[2]) * sqrt(p[3])
    la <- 0.5 * (log(p[2]) - log(p[3]))
    w0 <- asinh(p[1] / omega)
    sd <- (p[1]^2 + omega^2)^(-1 / 4)
    x <- exp(la + w0 + c(-1.5, 0, 1.5) * min(sd, 3))
    want <- dgig_reference(x, p[1], p[2], p[3])
    expect_lt(max(abs(dgig(x, p[1], p[2], p[3], log = TRUE) - want)), 1e-8, label = label)
    expect_lt(max(abs(dgig(1 / x, -p[1], p[3], p[2], log = TRUE) - (want + 2 * log(x)))), 1e-8,
              label = paste("mirror of", label))
  }
  # Where the law's width is far below the doubles' spacing the density at an
  # exactly representable mode is the peak of the limiting normal law of log(X).
  expect_equal(dgig(1, 0.5, 1e300, 1e300, log = TRUE), 0.5 * log(1e300) - 0.5 * log(2 * pi),
               tolerance = 1e-12)
  expect_equal(dgig(1, 0, 1e308, 1e308, log = TRUE), 0.5 * log(1e308) - 0.5 * log(2 * pi),
               tolerance = 1e-12)
})

test_that("dgig agrees with GIGrvg's density, the gamma and inverse-gamma laws, and is vectorised", {
  x <- c(0.01, 0.3, 1, 2.5, 9)
  for (p in list(c(0.7, 1, 3), c(-1.3, 5, 0.2), c(0, 2, 2), c(3, 0.1, 4))) {
    expect_equal(dgig(x, p[1], p[2], p[3]), GIGrvg::dgig(x, p[1], p[2], p[3]), tolerance = 1e-12)
    total <- integrate(function(z) dgig(z, p[1], p[2], p[3]), 0, Inf, rel.tol = 1e-10)$value
    expect_equal(total, 1, tolerance = 1e-8)
  }
  expect_equal(dgig(x, 2, 0, 3), dgamma(x, 2, rate = 1.5), tolerance = 1e-14)
  expect_equal(dgig(x, -2.5, 4, 0), dgamma(1 / x, 2.5, rate = 2) / x^2, tolerance = 1e-14)
  expect_equal(dgig(x, 2, 0, 3, log = TRUE), dgamma(x, 2, rate = 1.5, log = TRUE), tolerance = 1e-14)
  # recycled like dnorm; x <= 0 and Inf have density 0, NA gives NA
  lam <- c(0.5, -1, 2)
  got <- dgig(c(-1, 0, 0.5, Inf, NA, 2), lam, c(1, 2), 3)
  want <- vapply(1:6, function(i) {
    xi <- c(-1, 0, 0.5, Inf, NA, 2)[i]
    if (is.na(xi)) return(NA_real_)
    GIGrvg::dgig(xi, lam[(i - 1) %% 3 + 1], c(1, 2)[(i - 1) %% 2 + 1], 3)
  }, 0)
  expect_equal(got, want, tolerance = 1e-12)
  expect_identical(dgig(numeric(0), 1, 1, 1), numeric(0))
  expect_identical(dgig(c(-1, 0), 1, 1, 1, log = TRUE), c(-Inf, -Inf))
})

test_that("dgig is accurate to 1e-10 within 10 sd of the mode for omega up to 1e30 and alpha far from 1", {
  skip_if_not_installed("Rmpfr")
  # The log density at the exact doubles x, chi and psi, in 320-bit
  # arithmetic: K_nu(omega) = sqrt(pi / (2 omega)) exp(-omega) S(omega), S
  # its asymptotic series (terms below 1e-40 for omega >= 100 and these nu).
  ref_log_dgig <- function(x, lambda, chi, psi, bits = 320) {
    X <- Rmpfr::mpfr(x, bits)
    C <- Rmpfr::mpfr(chi, bits)
    P <- Rmpfr::mpfr(psi, bits)
    nu <- abs(lambda)
    W <- sqrt(C * P)
    term <- Rmpfr::mpfr(1, bits)
    S <- term
    k <- 0
    repeat {
      k <- k + 1
      term <- term * (4 * nu^2 - (2 * k - 1)^2) / (k * 8 * W)
      if (abs(Rmpfr::asNumeric(term)) < 1e-40) break
      S <- S + term
    }
    Rmpfr::asNumeric(lambda / 2 * log(P / C) - log(Rmpfr::mpfr(2, bits)) -
                       0.5 * log(Rmpfr::Const("pi", bits) / (2 * W)) - log(S) +
                       (lambda - 1) * log(X) - ((C / X + P * X) / 2 - W))
  }
  # The audit's case: 3 sd from the mode at omega = 1e30, alpha = 1e5.
  expect_lte(abs(dgig(100000.00000000031, 0.5, 1e35, 1e25, log = TRUE) -
                   ref_log_dgig(100000.00000000031, 0.5, 1e35, 1e25)), 1e-10)
  expect_lt(abs(dgig(100000.00000000031, 0.5, 1e35, 1e25, log = TRUE) - 17.249425), 1e-5)
  grid <- expand.grid(omega = c(1e2, 1e4, 1e8, 1e15, 1e20, 1e30),
                      alpha = c(1e-150, 1e-20, 1e-5, 1, 1e5, 1e20, 1e150), lambda = c(0.5, -2.5, 3))
  err <- vapply(seq_len(nrow(grid)), function(i) {
    g <- grid[i, ]
    chi <- g$omega * g$alpha
    psi <- g$omega / g$alpha
    mode <- ((g$lambda - 1) + sqrt((g$lambda - 1)^2 + g$omega^2)) / psi
    x <- mode * exp((-10:10) / sqrt(g$omega))  # log X has sd about 1 / sqrt(omega)
    # |log f - log f_ref| is the relative error of the density
    max(abs(dgig(x, g$lambda, chi, psi, log = TRUE) - ref_log_dgig(x, g$lambda, chi, psi)))
  }, 0)
  expect_lte(max(err), 1e-10, label = paste(format(grid[which.max(err), ]), collapse = " "))
})

# ---- rig2 ----------------------------------------------------------------------

test_that("rig2 divides the numerator by one chi-square fill", {
  for (case in list(c(50, 3, 5), c(40, 1, 0.7), c(7, 2.5, 2), c(1, 1, 1e3))) {
    got <- after_seed(31, function() rig2(case[1], case[2], case[3]))
    want <- after_seed(31, function() case[2] / r_chi2_fill(case[1], case[3]))
    expect_identical(length(got$value), as.integer(case[1]))
    expect_identical(c(got$value), want$value)
    expect_identical(got$state, want$state)
  }
  # One uniform per call, whatever n is, so the next call differs.
  set.seed(32)
  a <- rig2(3, 1, 4)
  b <- rig2(3, 1, 4)
  after_call <- runif(1)
  set.seed(32)
  expect_identical(runif(3)[3], after_call)
  expect_false(identical(a, b))
  expect_identical(rig2(3, 0, 4), c(0, 0, 0))
})

test_that("gamma and chi-square variates match the standard engine over many seeds", {
  # The library writes out the generator and Marsaglia and Tsang's method; the
  # reference runs std::mt19937_64 and std::gamma_distribution of the C++
  # library itself.  The first outputs of the generator come from the seed
  # words, later ones from the engine: fills of up to 700 elements run past
  # both stretches and past the engine's first twist.  Shapes below one take an
  # extra uniform per variate.
  set.seed(33)
  for (df in c(0.1, 0.3, 1, 2, 7, 80)) {
    for (n in c(1, 2, 3, 9, 40, 200, 700)) {
      state <- .Random.seed
      got <- rig2(n, 1, df)
      assign(".Random.seed", state, envir = globalenv())
      want <- 1 / r_chi2_fill(n, df)
      expect_identical(c(got), want, label = paste0("rig2(", n, ", 1, ", df, ")"))
    }
  }
  for (shape in c(0.01, 0.05, 0.5, 0.999, 1, 1.001, 3.5, 400, 1e6)) {
    got <- after_seed(34, function() replicate(2000, rgig1(shape, 0, 2)))
    seeds <- after_seed(34, function() replicate(2000, r_seed()))
    want <- cpp_random()$gamma_from_seed(seeds$value, shape, 1)
    # Variates below the doubles (shape 0.01: probability 6e-4) come back as a
    # positive double instead of 0.
    zero <- want == 0
    expect_identical(got$value[!zero], want[!zero], label = paste("shape", shape))
    expect_true(all(got$value[zero] > 0 & got$value[zero] < 1e-300))
    expect_identical(got$state, seeds$state)
  }
})

test_that("gamma variates are continuous: every draw is a new value, with the exact law", {
  # The seed is the whole 32-bit word behind one uniform, so repeats among
  # 1e5 draws are as rare as repeats among 1e5 such words (about one).
  # Those one or two repeated seeds are the only ties, far too few to move the
  # KS statistic; its warning about them is muffled.
  ks <- function(x, ...) suppressWarnings(ks.test(x, ...)$p.value)
  set.seed(37)
  x <- replicate(1e5, rgig1(2, 0, 1))  # one generator per draw: gamma(2, scale 2)
  expect_gte(length(unique(x)), 1e5 - 3)
  expect_gt(ks(x, pgamma, 2, scale = 2), 1e-3)
  y <- replicate(1e5, rgig1(0.3, 0, 4))  # shape below one: gamma(0.3, scale 0.5)
  expect_gt(ks(y, pgamma, 0.3, scale = 0.5), 1e-3)
  z <- 1 / c(rig2(1e5, 1, 3))  # one generator for the whole fill: chi-square(3)
  expect_identical(length(unique(z)), 1e5L)
  expect_gt(ks.test(z, pchisq, 3)$p.value, 1e-3)
})

test_that("rig2 with n = 0 draws one uniform; with df <= 0 none", {
  set.seed(33)
  empty <- rig2(0, 1, 3)
  expect_identical(empty, numeric(0))
  after_call <- runif(1)
  set.seed(33)
  expect_identical(runif(2)[2], after_call)

  for (df in c(0, -1, NaN, NA)) {
    set.seed(34)
    before <- stream_state()
    expect_identical(native("rig2")(5, 2, df), matrix(NaN, 5, 1))
    expect_identical(stream_state(), before)
  }
})

test_that("rig2 rejects a negative or missing count before drawing", {
  set.seed(35)
  before <- stream_state()
  expect_error(rig2(-1, 1, 3), "^`n` must be non-negative; the arguments are \\(n, numerator, df\\)$")
  expect_error(rig2(NA_integer_, 1, 3), "^`n` must not contain NA or NaN; the arguments are \\(n, numerator, df\\)$")
  expect_error(native("rig2")(-1, 1, 3), "^n must be non-negative$")
  expect_error(native("rig2")(NA_integer_, 1, 3), "^n must be a non-negative count, not NA$")
  expect_identical(stream_state(), before)
})

test_that("rig2 follows the inverse-gamma distribution", {
  set.seed(36)
  for (case in list(c(3, 5), c(0.5, 0.7))) {
    x <- c(rig2(1e4, case[1], case[2]))
    cdf <- function(q) pgamma(case[1] / q, case[2] / 2, scale = 2, lower.tail = FALSE)
    expect_gt(ks.test(x, cdf)$p.value, 1e-3)
  }
})

test_that("every form of the gamma engine gives the C++ library's variates", {
  # The package picks the form of the block steps for the processor at its
  # first call, and the draw-for-draw tests see only that one; the forms for
  # other processors are checked here, each compiled on its own: AVX2, the
  # x86-64 baseline, and the portable C++.
  # (Where the processor lacks a form's instruction set, the next one down
  # runs; elsewhere than x86-64 each is the portable one.)
  for (up_to in c(1L, 0L, -1L)) {
    out <- gamma_engine_check(sprintf("-DMORVANTIQUELAX_CLONES_UP_TO=%d", up_to))
    if (is.null(out)) skip("no source tree or C++ compiler")
    expect_identical(out, "mismatches: 0 of 640000", label = sprintf("form up to %d", up_to))
  }
})

test_that("rig2 stops at an interrupt from its first moment", {
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  # 1.5e8 draws (1.2 GB): the draws go into the result as they are made, so
  # no unpolled pass over the memory comes first (or last).
  outcome <- interrupt_each_call(list(rig2 = function() rig2(1.5e8, 1, 2)))$rig2
  expect_true(outcome$running)
  expect_true(outcome$interrupted, label = paste("interrupted; child", outcome$child))
  expect_lt(outcome$seconds, 2)
})

test_that("rgig1's check of recycled parameters stops at an interrupt", {
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  # lambda and chi of coprime lengths: the triples do not repeat within n,
  # so all 2e8 recycled triples are checked, seconds of work, before any
  # draw.  (Lengths 2, 1, 1 need only the first two triples checked.  The
  # check that recycled every parameter to length n needed some 7 GB here.)
  outcome <- interrupt_each_call(
    list(rgig1 = function(lambda, chi) rgig1(lambda, chi, 1, n = 2e8)),
    setup = function() list(lambda = rep(c(0.5, 2), length.out = 100003), chi = rep(1, 100019))
  )$rgig1
  expect_true(outcome$running)
  expect_true(outcome$interrupted, label = paste("interrupted; child", outcome$child))
  expect_lt(outcome$seconds, 2)
  # The period of the recycled triples bounds the check, and every triple in
  # it is checked.
  expect_error(rgig1(c(0.5, 2), c(1, 1, 2), c(1, 0), n = 1e7),
               "`psi` must be positive where `lambda` >= 0 (psi = 0 needs lambda < 0)", fixed = TRUE)
  # chi = psi = 0 first in triple 6 (of a period of 6)
  for (n in c(6, 1e7)) {
    expect_error(rgig1(c(0.5, -2), c(1, 1, 0), c(1, 0), n = n),
                 "`chi` must be positive where `psi` is 0 (chi = psi = 0 is not a proper law)",
                 fixed = TRUE)
  }
  expect_length(rgig1(c(0.5, -2), c(1, 1, 0), c(1, 0), n = 5), 5)
})

test_that("rig2 recycles vector numerator and df to n: draw i is rig2(1, numerator[i], df[i])", {
  set.seed(81)
  got <- rig2(5, c(1, 10), c(3, 4, 5, 6, 7))
  set.seed(81)
  want <- c(rig2(1, 1, 3), rig2(1, 10, 4), rig2(1, 1, 5), rig2(1, 10, 6), rig2(1, 1, 7))
  expect_identical(got, want)
  # One uniform per draw.
  set.seed(82)
  rig2(4, c(1, 2), 3)
  after <- runif(1)
  set.seed(82)
  expect_identical(runif(5)[5], after)
  # The law: numerator / chi-square(df) for each (numerator, df).
  set.seed(83)
  x <- rig2(20000, c(2, 5), c(3, 10))
  expect_gt(ks.test(x[c(TRUE, FALSE)], function(q) pchisq(2 / q, 3, lower.tail = FALSE))$p.value, 1e-3)
  expect_gt(ks.test(x[c(FALSE, TRUE)], function(q) pchisq(5 / q, 10, lower.tail = FALSE))$p.value, 1e-3)
  expect_error(rig2(3, c(1, -1), 2),
               "`numerator` must be non-negative; the arguments are (n, numerator, df)", fixed = TRUE)
})

test_that("rgig1's refusals end with the order of its arguments", {
  expect_error(rgig1(1, 1, 1, n = 2.5),
               "^`n` must be a whole number; the arguments are \\(lambda, chi, psi, n\\)$")
  expect_error(rgig1(1, -1, 1), "^`chi` must be non-negative; the arguments are \\(lambda, chi, psi, n\\)$")
})
