# Exact Hamiltonian Monte Carlo: whitening transforms and checks, the
# trajectory (hit times, reflections, one transition) and the driver.

wall_x1 <- matrix(c(1, 0), 1)  # the wall z1 + 1 >= 0 with g = 1

# A 3-d problem with general walls around a feasible start.
poly <- local({
  F <- rbind(c(1, 0, 0), c(0, 1, 0), c(-1, -1, -1), c(1, -2, 0.5), c(0.3, 0.2, -1))
  list(F = F, g = c(0.5, 1, 2, 1.5, 1), mean = c(0.2, -0.1, 0.3),
       covariance = matrix(c(2, 0.6, -0.3, 0.6, 1, 0.4, -0.3, 0.4, 1.5), 3),
       initial = c(0, 0, 0))
})

test_that("symmetrise averages a matrix with its transpose", {
  expect_identical(symmetrise(matrix(c(1, 4, 2, 3), 2)), matrix(c(1, 3, 3, 3), 2))
  set.seed(11)
  A <- matrix(rnorm(25), 5)
  S <- symmetrise(A)
  expect_identical(S, t(S))
  expect_equal(S, (A + t(A)) / 2, tolerance = 1e-15)
  B <- crossprod(A)
  expect_identical(symmetrise(B), B)
})

test_that("the whitening transforms give the worked values and plain vectors", {
  L <- matrix(c(2, 1, 0, 1), 2)
  expect_identical(transform_initial_point(L, c(1, 1), c(3, 4)), c(1, 2))
  L_upper_junk <- matrix(c(2, 1, 5, 1), 2)
  expect_identical(transform_initial_point(L_upper_junk, c(1, 1), c(3, 4)), c(1, 2))
  expect_identical(transform_constraint_offset(diag(2), c(1, 2), c(0, 0)), c(1, 2))
  expect_equal(transform_constraint_offset(poly$F, poly$mean, poly$g),
               drop(poly$g + poly$F %*% poly$mean), tolerance = 1e-15)
  Lc <- t(chol(poly$covariance))
  expect_equal(transform_constraint_matrix(poly$F, Lc), poly$F %*% Lc, tolerance = 1e-15)
  expect_equal(dim(transform_constraint_matrix(poly$F, Lc)), c(5L, 3L))
  # A point maps into whitened coordinates and back.
  z <- transform_initial_point(Lc, poly$mean, c(1, -2, 0.5))
  expect_equal(drop(Lc %*% z) + poly$mean, c(1, -2, 0.5), tolerance = 1e-14)
})

test_that("verify_constraints accepts violations up to 1e-8", {
  F <- rbind(c(1, 0), c(0, 1))
  cases <- list(
    list(x = c(0, 3), g = c(0, 0), ok = TRUE),          # on a wall
    list(x = c(-5e-9, 3), g = c(0, 0), ok = TRUE),
    list(x = c(3, -2e-8), g = c(0, 0), ok = FALSE),
    list(x = c(NaN, 1), g = c(0, 0), ok = TRUE),        # a NaN wall value holds
    list(x = c(1, 0), g = c(NaN, -1), ok = FALSE),
    list(x = c(NaN, -1), g = c(0, 0), ok = TRUE),       # 0 * NaN makes both NaN
    list(x = c(1, 1), g = c(-2, NaN), ok = FALSE)
  )
  for (case in cases) {
    expect_identical(verify_constraints(case$x, F, case$g), case$ok, info = deparse(case$x))
  }
  expect_true(verify_constraints(c(-100, 7), matrix(0, 0, 2), numeric(0)))
})

test_that("validate_dimensions stops on the first inconsistent shape", {
  ok <- list(covariance = diag(2), mean = c(0, 0), initial = c(1, 1),
             F = matrix(1, 4, 2), g = rep(0, 4))
  expect_null(do.call(validate_dimensions, ok))
  cases <- list(
    list(change = list(covariance = matrix(1, 2, 3), mean = 1, initial = 1:5,
                       F = matrix(1, 1, 7), g = 1:3),
         message = "Covariance must be a square matrix."),
    list(change = list(covariance = diag(3), initial = 1:4),
         message = "Dimensions of mean and covariance do not match."),
    list(change = list(initial = 1:3, F = matrix(1, 4, 3)),
         message = "Dimensions of mean and initial value do not match."),
    list(change = list(F = matrix(1, 4, 3), g = 1:2),
         message = "Dimensions of mean and columns of F do not match."),
    list(change = list(g = 1:3), message = "Inconsistent dimensions of F and g.")
  )
  for (case in cases) {
    args <- modifyList(ok, case$change)
    expect_error(do.call(validate_dimensions, args), case$message, fixed = TRUE)
  }
})

test_that("get_next_linear_hit_time gives the worked hit times", {
  hit <- get_next_linear_hit_time(c(-2, 0), c(0, 0), wall_x1, 1, -1L)
  expect_identical(names(hit), c("hit_time", "cn"))
  expect_identical(hit$cn, 0L)
  expect_equal(hit$hit_time, pi / 6, tolerance = 1e-15)
  # Moving away: the wall is met only after 7 pi / 6, beyond a transition.
  hit <- get_next_linear_hit_time(c(2, 0), c(0, 0), wall_x1, 1, -1L)
  expect_equal(hit$hit_time, 7 * pi / 6, tolerance = 1e-15)
  expect_identical(hit$cn, 0L)
  # The wall just hit: the later crossing.
  hit <- get_next_linear_hit_time(c(-2, 0), c(0, 0), wall_x1, 1, 0L)
  expect_equal(hit$hit_time, 5 * pi / 6, tolerance = 1e-15)
  # Unreachable walls (|g| >= u, or NaN) leave cn as it was.
  for (g in c(2, -2, 3, NaN)) {
    expect_identical(get_next_linear_hit_time(c(-2, 0), c(0, 0), wall_x1, g, 7L),
                     list(hit_time = -1, cn = 7L), info = g)
  }
  expect_identical(get_next_linear_hit_time(c(1, 1), c(0, 0), matrix(0, 0, 2), numeric(0), -1L),
                   list(hit_time = -1, cn = -1L))
  # Ties go to the smaller index; an unreachable wall in front changes nothing.
  F <- rbind(c(0, 1), c(1, 0), c(2, 0), c(1, 0))
  hit <- get_next_linear_hit_time(c(-2, 0), c(0, 0), F, c(5, 1, 2, 1), -1L)
  expect_identical(hit$cn, 1L)
  expect_equal(hit$hit_time, pi / 6, tolerance = 1e-15)
})

test_that("get_next_linear_hit_time agrees with an R version on random paths", {
  set.seed(2)
  got <- want <- matrix(0, 200, 2)
  for (k in 1:200) {
    d <- sample(1:4, 1)
    m <- sample(1:5, 1)
    F <- matrix(rnorm(m * d), m, d)
    g <- rnorm(m)
    x <- rnorm(d)
    v <- rnorm(d)
    cn <- sample(-1:(m - 1), 1)
    if (k %% 3 != 2) {  # start on a wall: just hit it, or not
      w <- sample(m, 1)
      g[w] <- -sum(F[w, ] * x)
      cn <- if (k %% 3 == 0) w - 1 else -1
    }
    got[k, ] <- unlist(get_next_linear_hit_time(v, x, F, g, as.integer(cn)))
    want[k, ] <- unlist(r_hit_time(v, x, F, g, cn))
  }
  expect_equal(got, want, tolerance = 1e-9)
  # Every kind of outcome occurs: no wall, a wall now (0), a wall later.
  expect_true(any(got[, 1] == -1) && any(got[, 1] == 0) && any(got[, 1] > 0))
})

test_that("reflect_velocity mirrors a velocity in a wall", {
  expect_identical(reflect_velocity(c(1, 0), c(-3, 2)), c(3, 2))
  expect_identical(reflect_velocity(c(1, 1), c(1, 0)), c(0, -1))
  f <- c(0.3, -1.2, 2)
  v <- c(1, 2, -0.5)
  r <- reflect_velocity(f, v)
  expect_null(dim(r))
  expect_equal(sum(f * r), -sum(f * v), tolerance = 1e-14)
  expect_equal(sum(r * r), sum(v * v), tolerance = 1e-14)
})

test_that("sample_next reproduces an R transition draw for draw", {
  Lc <- t(chol(poly$covariance))
  Fz <- poly$F %*% Lc
  gz <- poly$g + drop(poly$F %*% poly$mean)
  set.seed(5)
  z <- c(0.1, 0.2, -0.1)
  got <- matrix(0, 40, 3)
  for (k in 1:40) got[k, ] <- z <- sample_next(z, 3L, Fz, gz)
  after <- stream_state()
  set.seed(5)
  z <- c(0.1, 0.2, -0.1)
  want <- matrix(0, 40, 3)
  for (k in 1:40) want[k, ] <- z <- r_sample_next(z, Fz, gz)
  expect_equal(got, want, tolerance = 1e-10)
  expect_identical(after, stream_state())
  expect_true(all(apply(got, 1, function(z) verify_constraints(z, Fz, gz))))
  expect_null(dim(sample_next(z, 3L, Fz, gz)))
})

test_that("sample_next redraws attempts that leave from a wall", {
  # Starting on a wall or in a corner, every velocity pointing out is an
  # abandoned attempt whose draws stay consumed.
  F <- rbind(c(1, 0), c(0, 1), c(-1, -1))
  g <- c(0, 0, 3)
  for (start in list(c(0, 1), c(0, 0))) {
    set.seed(12)
    got <- t(replicate(30, sample_next(start, 2L, F, g)))
    after <- stream_state()
    set.seed(12)
    want <- lapply(1:30, function(k) r_sample_next(start, F, g))
    expect_equal(got, do.call(rbind, lapply(want, as.vector)), tolerance = 1e-10)
    expect_identical(after, stream_state())
    expect_gt(sum(sapply(want, attr, "attempts")), 40)
  }
})

test_that("sample_next without walls makes a single attempt", {
  set.seed(8)
  x <- c(5, -3, 1)
  y <- sample_next(x, 3L, matrix(0, 0, 3), numeric(0))
  set.seed(8)
  v <- rnorm(3)
  expect_identical(y, x * cos(pi / 2) + v)
  expect_identical(runif(1), {set.seed(8); rnorm(3); runif(1)})
})

test_that("a transition that cannot succeed stops after 501 attempts", {
  # From 0 the wall x >= 10 cannot be reached in time: every final point fails.
  set.seed(3)
  expect_error(sample_next(0, 1L, matrix(1), -10), "Too many loops.", fixed = TRUE)
  after <- stream_state()
  set.seed(3)
  rnorm(501)
  expect_identical(after, stream_state())
  # Two walls that no point satisfies, in the driver.
  set.seed(3)
  expect_error(native("rtmvnorm_hmc")(1L, c(0, 0), diag(2), c(0, 0), rbind(c(1, 0), c(-1, 0)),
                            c(-1, -1), 0L),
               "Too many loops.", fixed = TRUE)
  after <- stream_state()
  set.seed(3)
  rnorm(2 * 501)
  expect_identical(after, stream_state())
})

test_that("rtmvnorm_hmc reproduces an R chain, burn-in included", {
  for (case in list(c(n = 3, burnin = 2), c(n = 25, burnin = 0), c(n = 0, burnin = 4))) {
    set.seed(21)
    got <- rtmvnorm_hmc(case[["n"]], poly$mean, poly$covariance, poly$initial, poly$F, poly$g,
                        case[["burnin"]])
    after <- stream_state()
    set.seed(21)
    want <- r_rtmvnorm_hmc(case[["n"]], poly$mean, poly$covariance, poly$initial, poly$F,
                           poly$g, case[["burnin"]])
    expect_identical(dim(got), c(as.integer(case[["n"]]), 3L))
    expect_equal(got, want, tolerance = 1e-10)
    expect_identical(after, stream_state())
  }
  # Burn-in 2 then 3 kept: the states after transitions 3, 4 and 5.
  set.seed(4)
  five <- rtmvnorm_hmc(5, poly$mean, poly$covariance, poly$initial, poly$F, poly$g, 0)
  set.seed(4)
  kept <- rtmvnorm_hmc(3, poly$mean, poly$covariance, poly$initial, poly$F, poly$g, 2)
  expect_identical(kept, five[3:5, ])
})

test_that("rtmvnorm_hmc without walls draws mean + L v", {
  S <- matrix(c(4, 1, 1, 2), 2)
  set.seed(9)
  x <- rtmvnorm_hmc(4, c(1, -1), S, c(0, 0), matrix(0, 0, 2), numeric(0), 1)
  set.seed(9)
  rnorm(2)
  v <- matrix(rnorm(8), 2)
  expect_equal(x, t(t(chol(S)) %*% v + c(1, -1)), tolerance = 1e-12)
})

test_that("a slightly asymmetric covariance is symmetrised before factorising", {
  S <- matrix(c(2, 0.5, 0.5 + 1e-6, 1), 2)
  set.seed(6)
  a <- rtmvnorm_hmc(5, c(0, 0), S, c(1, 1), diag(2), c(0, 0), 1)
  set.seed(6)
  b <- rtmvnorm_hmc(5, c(0, 0), symmetrise(S), c(1, 1), diag(2), c(0, 0), 1)
  expect_identical(a, b)
})

test_that("rtmvnorm_hmc validates shapes, then burn-in, then n, before any draw", {
  good <- list(n = 2L, mean = c(0, 0), covariance = diag(2), initial = c(1, 1),
               F = diag(2), g = c(0, 0), burnin = 0L)
  cases <- list(
    list(change = list(covariance = diag(3), burnin = -1L, n = -1L),
         message = "Dimensions of mean and covariance do not match."),
    list(change = list(g = 1, burnin = -1L), message = "Inconsistent dimensions of F and g."),
    list(change = list(burnin = -1L, n = -5L), message = "Burn-in must be non-negative."),
    list(change = list(burnin = NA_integer_), message = "Burn-in must not be NA."),
    list(change = list(n = NA_integer_), message = "Number of draws must not be NA."),
    list(change = list(n = -1L, covariance = matrix(c(1, 2, 2, 1), 2)),
         message = "Number of draws must be non-negative."),
    list(change = list(covariance = matrix(c(1, 2, 2, 1), 2)),
         message = "Covariance must be positive definite.")
  )
  for (case in cases) {
    set.seed(1)
    before <- stream_state()
    expect_error(do.call(native("rtmvnorm_hmc"), modifyList(good, case$change)), case$message,
                 fixed = TRUE)
    expect_identical(stream_state(), before)
  }
})

test_that("the shape guards stop mismatched calls from R", {
  F2 <- diag(2)
  cases <- list(
    list(quote(sample_next(c(0, 0), 1000000L, F2, c(1, 1))),
         "dimension must equal the length of position."),
    list(quote(sample_next(c(0, 0), 1L, F2, c(1, 1))),
         "dimension must equal the length of position."),
    list(quote(sample_next(c(0, 0, 0), 3L, F2, c(1, 1))),
         "Dimensions of position and columns of F do not match."),
    list(quote(sample_next(c(0, 0), 2L, F2, 1)), "Inconsistent dimensions of F and g."),
    list(quote(get_next_linear_hit_time(c(1, 1, 1), c(0, 0), F2, c(1, 1), -1L)),
         "Dimensions of position and velocity do not match."),
    list(quote(get_next_linear_hit_time(c(1, 1, 1), c(0, 0, 0), F2, c(1, 1), -1L)),
         "Dimensions of position and columns of F do not match."),
    list(quote(get_next_linear_hit_time(c(1, 1), c(0, 0), F2, c(1, 1, 1), -1L)),
         "Inconsistent dimensions of F and g."),
    list(quote(reflect_velocity(c(1, 0, 0), c(1, 2))),
         "Dimensions of normal and velocity do not match."),
    list(quote(verify_constraints(c(1, 2, 3), F2, c(0, 0))),
         "Dimensions of x and columns of F do not match."),
    list(quote(verify_constraints(c(1, 2), F2, 0)), "Inconsistent dimensions of F and g."),
    list(quote(symmetrise(matrix(1, 2, 3))), "A must be a square matrix."),
    list(quote(transform_constraint_matrix(F2, matrix(1, 2, 3))), "L must be a square matrix."),
    list(quote(transform_constraint_matrix(matrix(1, 2, 3), F2)),
         "Columns of F and dimension of L do not match."),
    list(quote(transform_constraint_offset(F2, c(1, 2, 3), c(0, 0))),
         "Dimensions of mean and columns of F do not match."),
    list(quote(transform_constraint_offset(F2, c(1, 2), 0)), "Inconsistent dimensions of F and g."),
    list(quote(transform_initial_point(matrix(1, 2, 3), c(0, 0), c(1, 1))),
         "L must be a square matrix."),
    list(quote(transform_initial_point(diag(3), c(0, 0), c(1, 1))),
         "Dimensions of mean and L do not match."),
    list(quote(transform_initial_point(F2, c(0, 0), c(1, 1, 1))),
         "Dimensions of mean and initial value do not match.")
  )
  for (case in cases) {
    set.seed(1)
    before <- stream_state()
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
    expect_identical(stream_state(), before)
  }
  # The checks live in the native routines, so .Call directly is guarded too.
  expect_error(.Call("_Morvantiquelax_sample_next", c(0, 0), 5L, F2, c(1, 1),
                     PACKAGE = "Morvantiquelax"),
               "dimension must equal the length of position.", fixed = TRUE)
})

test_that("d = 1 with x >= 0 gives a half-normal", {
  set.seed(31)
  x <- rtmvnorm_hmc(10000, 0, matrix(4), 1, matrix(1), 0, 10)
  expect_true(all(x >= -1e-8))
  half_normal_cdf <- function(q) pmax(0, 2 * pnorm(q, sd = 2) - 1)
  expect_gt(suppressWarnings(ks.test(x[, 1], half_normal_cdf))$p.value, 0.001)
})

test_that("a correlated box matches the exact marginals of tmvtnorm", {
  skip_if_not_installed("tmvtnorm")
  mean <- c(0.5, -0.2)
  S <- matrix(c(1, 0.7, 0.7, 2), 2)
  lower <- c(-1, 0)
  upper <- c(2, Inf)
  walls <- box_walls(lower, upper)
  set.seed(41)
  x <- rtmvnorm_hmc(20000, mean, S, c(0, 1), walls$F, walls$g, 20)
  expect_true(all(x[, 1] >= -1 - 1e-7 & x[, 1] <= 2 + 1e-7 & x[, 2] >= -1e-7))
  kept <- x[seq(1, nrow(x), by = 4), ]
  # The exact marginal CDFs on a fine grid, interpolated monotonically.
  for (j in 1:2) {
    grid <- seq(lower[j], if (j == 1) upper[j] else 8, length.out = 200)
    exact <- tmvtnorm::ptmvnorm.marginal(grid, j, mean, S, lower, upper)
    cdf <- splinefun(grid, exact, method = "hyman")
    expect_gt(suppressWarnings(ks.test(kept[, j], cdf))$p.value, 0.001)
  }
})

test_that("a long chain in another R process ends with R's interrupt condition", {
  # Under R CMD check this runs only with NOT_CRAN=true; the suite runner runs it.
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  lib <- dirname(find.package("Morvantiquelax"))
  p <- callr::r_bg(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    cat("running\n")
    flush(stdout())
    rtmvnorm_hmc(1L, c(0, 0), diag(2), c(1, 1), diag(2), c(0, 0), .Machine$integer.max)
  }, args = list(lib = lib), stdout = "|", stderr = "|")
  on.exit(if (p$is_alive()) p$kill(), add = TRUE)
  output <- character()
  deadline <- Sys.time() + 30
  while (!any(output == "running") && p$is_alive() && Sys.time() < deadline) {
    p$poll_io(200)
    output <- c(output, p$read_output_lines())
  }
  expect_true(any(output == "running"))
  Sys.sleep(0.3)  # inside the chain, which runs for ever if not interrupted
  expect_true(p$is_alive())
  p$interrupt()
  p$wait(15000)
  expect_false(p$is_alive())
  result <- tryCatch(p$get_result(), error = identity)
  expect_s3_class(result, "error")
  expect_s3_class(result$parent, "interrupt")
})

test_that("reflect_velocity refuses a normal that gives no direction, and scales extreme ones", {
  cases <- list(
    list(c(0, 0), c(1, 2), "Normal must not be zero."),
    list(c(Inf, 0), c(1, 2), "Normal must be finite."),
    list(c(NaN, 1), c(1, 2), "Normal must be finite."),
    list(c(1, 0), c(-Inf, 2), "Velocity must be finite."),
    list(c(1, 0, 0), c(1, 2), "Dimensions of normal and velocity do not match.")
  )
  for (case in cases) {
    expect_error(reflect_velocity(case[[1]], case[[2]]), case[[3]], fixed = TRUE,
                 label = deparse(case[1:2]))
  }
  # f . f overflowing or underflowing, or f . v overflowing: the mirror of a
  # normal of ordinary length.
  expect_equal(reflect_velocity(c(1e200, 1e200), c(1, 0)), c(0, -1), tolerance = 1e-15)
  expect_equal(reflect_velocity(c(1e-200, 1e-200), c(1, 0)), c(0, -1), tolerance = 1e-15)
  expect_equal(reflect_velocity(c(1e150, 0), c(1e160, 1)), c(-1e160, 1), tolerance = 1e-15)
})

test_that("rtmvnorm_hmc refuses infinite and NaN numbers that give no draws of the law", {
  good <- list(n = 2L, mean = c(0, 0), covariance = diag(2), initial = c(1, 1), F = diag(2),
               g = c(0, 0), burnin = 0L)
  cases <- list(
    list(list(covariance = matrix(Inf, 2, 2)), "Covariance must be positive definite."),
    list(list(covariance = matrix(c(1, NaN, NaN, 1), 2)), "Covariance must be positive definite."),
    list(list(covariance = diag(c(1, Inf))), "Covariance must be positive definite."),
    list(list(mean = c(Inf, 0)), "Mean must be finite."),
    list(list(initial = c(1, NaN)), "Initial value must be finite."),
    list(list(F = matrix(c(1, 0, Inf, 1), 2)), "F must be finite."),
    list(list(g = c(0, NaN)), "g must not be NaN.")
  )
  set.seed(17)
  before <- stream_state()
  for (case in cases) {
    expect_error(do.call(native("rtmvnorm_hmc"), modifyList(good, case[[1]])), case[[2]],
                 fixed = TRUE, label = case[[2]])
  }
  expect_identical(stream_state(), before)
  # g = +Inf is a wall that always holds: the chain of the other walls alone.
  set.seed(18)
  with_wall <- rtmvnorm_hmc(5, c(0, 0), diag(2), c(1, 1), diag(2), c(Inf, 0), 2)
  set.seed(18)
  expect_identical(with_wall, rtmvnorm_hmc(5, c(0, 0), diag(2), c(1, 1), matrix(c(0, 1), 1), 0, 2))
})

test_that("rtmvnorm_hmc sets its draws' memory aside before the burn-in moves the stream", {
  skip_on_os(c("windows", "mac", "solaris"))  # limits with ulimit
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "memory figures under a sanitizer")
  # 2^31 - 1 draws of a pair need 34 GB; the child's address space is 1.5 GB.
  res <- limited_child_failure(paste(
    "rtmvnorm_hmc(.Machine$integer.max, c(0, 0), diag(2), c(1, 1), diag(2), c(0, 0), 1000L)"))
  expect_identical(res$message, paste("rtmvnorm_hmc: the 2147483647 x 2 matrix of draws needs",
                                      "34.4 GB of memory, which could not be allocated"))
  expect_true(res$stream_untouched)
})
