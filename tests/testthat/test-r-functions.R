# The R functions: they never change their caller's objects, return the new
# state instead, accept the shapes a user passes, and check their arguments
# before anything is drawn.

# A copy that shares no storage with `x`.
deep_copy <- function(x) unserialize(serialize(x, NULL))

structural_args <- function() {
  set.seed(3)
  A <- matrix(rnorm(9), 3)
  list(B = diag(3) + 0.1, row_precisions = array(crossprod(A) + diag(3), c(3, 3, 3)), nu = 6L,
       restrictions = list(diag(3), rbind(c(1, 0, 0), c(0, 1, 1)), matrix(c(0.5, -1, 2), 1)))
}

test_that("no R function writes into its caller's objects; the new state comes back", {
  s <- structural_args()
  cases <- list(
    horseshoe = list(fun = sample_variances_horseshoe, native = "sample_variances_horseshoe",
                     args = list(coefficients = c(0.3, -2, 1), theta = c(1, 2, 3, 9), zeta = 0.5,
                                 nu = c(1, 0.5, 2), varpi = 1)),
    normal_gamma = list(fun = sample_variances_normal_gamma, native = "sample_variances_normal_gamma",
                        args = list(coefficients = c(0.3, -2, 1), theta_tilde = c(1, 2, 3),
                                    zeta = 0.5, NG_a = 1, NG_a_grid = c(0.5, 1, 2),
                                    zeta_prior_shape = 1, zeta_prior_scale = 1,
                                    hyperprior = TRUE, min_share = 0.1)),
    rgennorm = list(fun = rgennorm, native = "rgennorm",
                    args = list(S = 2L, B = s$B, row_precisions = s$row_precisions, nu = s$nu,
                                restrictions = s$restrictions, normalise = TRUE)),
    normalisation = list(fun = normalisation_wz2003, native = "normalisation_wz2003",
                         args = list(draws = array(c(-1, 0.2, 0.1, -2, 3, 0.5, 0, 1), c(2, 2, 2)),
                                     benchmark = diag(2)))
  )
  for (name in names(cases)) {
    cs <- cases[[name]]
    before <- deep_copy(cs$args)
    aliases <- cs$args                       # other names bound to the same objects
    set.seed(21)
    got <- do.call(cs$fun, cs$args)
    after_r <- stream_state()
    expect_identical(cs$args, before, label = name)
    expect_identical(aliases, before, label = name)
    # The same draws as the native routine, which writes its state into the
    # (copied) arguments: the R function returns that state.
    native_args <- deep_copy(cs$args)
    set.seed(21)
    want <- do.call(native(cs$native), native_args)
    expect_identical(stream_state(), after_r, label = name)
    if (name == "rgennorm") {
      expect_identical(attr(got, "B"), native_args$B)
      expect_identical(got[, , ], want[, , ])
    } else if (name == "normalisation") {
      expect_identical(got, native_args$draws)
    } else {
      expect_identical(got, want, label = name)
    }
  }
  # rgennorm: the returned B continues the chain.
  set.seed(22)
  two <- rgennorm(2L, s$B, s$row_precisions, s$nu, s$restrictions, FALSE)
  set.seed(22)
  one <- rgennorm(1L, s$B, s$row_precisions, s$nu, s$restrictions, FALSE)
  more <- rgennorm(1L, attr(one, "B"), s$row_precisions, s$nu, s$restrictions, FALSE)
  expect_identical(more[, , 1], two[, , 2])
  expect_identical(attr(two, "B"), two[, , 2])
})

test_that("constants in a function body and shared vectors stay as written", {
  # A literal is one object for every evaluation of the function body.
  f <- function() {
    th <- 1
    nu <- 1
    sample_variances_horseshoe(0.5, th, 1, nu, 1)
    c(th, nu)
  }
  expect_identical(f(), c(1, 1))
  expect_identical(f(), c(1, 1))
  # One vector passed as both theta and nu: each argument is read as given.
  v <- c(1, 2)
  set.seed(23)
  same <- sample_variances_horseshoe(c(0.5, -1), v, 1, v, 1)
  set.seed(23)
  apart <- sample_variances_horseshoe(c(0.5, -1), c(1, 2), 1, c(1, 2), 1)
  expect_identical(same, apart)
  expect_identical(v, c(1, 2))
})

test_that("vectors are accepted where one row is meant; one draw comes back as a vector", {
  S <- matrix(c(1, 0.5, 0.5, 2), 2)
  D <- rbind(c(1, 0), c(1, 1))
  set.seed(24)
  as_matrices <- rtmvnorm(matrix(c(0, 1), 1), S, D, matrix(c(0, -1), 1), matrix(c(Inf, 2), 1),
                          matrix(c(1, 0), 1), 3)
  set.seed(24)
  as_vectors <- rtmvnorm(c(0, 1), S, D, c(0, -1), c(Inf, 2), c(1, 0), 3)
  expect_identical(as_vectors, as_matrices[1, ])
  expect_null(dim(as_vectors))
  # One coordinate: a number for the covariance and for D.
  set.seed(25)
  x <- rtmvnorm(0, 4, 1, 1, 2, 1.5, 0)
  set.seed(25)
  expect_identical(x, c(rtnormcpp(0, 2, 1, 2)))

  # Exact HMC: a number for a 1 x 1 covariance, a vector for one constraint.
  set.seed(26)
  a <- rtmvnorm_hmc(3, 0, 4, 1, 1, 0, 2)
  set.seed(26)
  b <- rtmvnorm_hmc(3, 0, matrix(4), 1, matrix(1), 0, 2)
  expect_identical(a, b)
  expect_identical(dim(a), c(3L, 1L))

  # Vectors of scalar draws and the single draw of the precision sampler.
  shapes <- list(rig2(3, 2, 5), rtnormcpp(1:3, 1, 0, Inf),
                 rmvnorm1_precision_sampler(c(1, 2, 3), c(2, 2, 2), -0.5))
  for (x in shapes) {
    expect_null(dim(x))
    expect_length(x, 3)
  }
})

test_that("rtnormcpp's one-step check and draw matches its checked path, draws and errors alike", {
  # The checked path: the argument checks, then the entry point, dim dropped.
  checked <- function(mean, sd, lower, upper) {
    Morvantiquelax:::.check_rtnormcpp_args(mean, sd, lower, upper)
    c(.Call(Morvantiquelax:::`_Morvantiquelax_rtnormcpp`, mean, sd, lower, upper))
  }
  outcome <- function(f, args) {
    set.seed(41)
    value <- tryCatch(do.call(f, args), error = conditionMessage)
    list(value = value, next_uniform = runif(1))
  }
  cases <- list(
    list(0, 1, -1, 1), list(0.5, 2, 3, Inf), list(-1, 0.5, -Inf, -3), list(0, 1, -Inf, Inf),
    list(2, 1, 8, 8.1), list(0, 1, c(-1, 0), c(1, 2)), list(0L, 1, -1, 1),
    list(structure(0, class = "myclass"), 1, -1, 1), list(matrix(0), matrix(1), -1, 1),
    list(0, 0, -1, 1), list(0, -1, -1, 1), list(0, Inf, -1, 1), list(Inf, 1, -1, 1),
    list(NA_real_, 1, -1, 1), list(0, 1, NA_real_, 1), list(0, 1, -1, NaN), list(0, 1, NA, 1),
    list(0, 1, 1, 1), list(0, 1, 2, 1), list("0", 1, -1, 1), list(0, 1, numeric(0), 1),
    list(numeric(7), 1, -0.5, Inf), list(c(0, 1, 2), 2, c(-1, 0, 1), c(1, 2, 3)),
    list(c(0, 1, Inf), 1, -1, 1), list(c(0, -Inf, 1, 2, 3), 1, -1, 1), list(c(0, NaN), 1, -1, 1),
    list(c(NA, 0, 0, 0, 0), 1, -1, 1), list(numeric(0), 1, -1, 1), list(c(0, 0), c(1, 2), -1, 1),
    list(c(0, 0), 1, c(-1, NA), 1), list(1:3 + 0.5, 1, -1, Inf))
  for (args in cases) {
    expect_identical(outcome(rtnormcpp, args), outcome(checked, args),
                     label = paste("rtnormcpp", deparse(args)))
  }
  expect_null(dim(rtnormcpp(matrix(0), 1, -1, 1)))
})

test_that("arguments are checked before anything is drawn, with messages naming them", {
  s <- structural_args()
  S2 <- diag(2)
  cases <- list(
    list(quote(rtnormcpp(rep(0, 5), 1, NA, 1)), "`lower` must not contain NA or NaN"),
    list(quote(rtnormcpp(c(0, NaN), 1, 0, 1)), "`mean` must not contain NA or NaN"),
    list(quote(rtnormcpp(0, 1, 0, c(1, NaN))), "`upper` must not contain NA or NaN"),
    list(quote(rtmvnorm(c(0, 0), S2, S2, c(NA, 0), c(1, 1), c(0.5, 0.5), 0)),
         "`lower` must not contain NA or NaN"),
    list(quote(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, NaN), c(0.5, 0.5), 0)),
         "`upper` must not contain NA or NaN"),
    list(quote(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, 1), c(0.5, 0.5), 1.5)),
         "`burnin` must be a whole number"),
    list(quote(rtmvnorm(c(0, 0), "a", S2, c(0, 0), c(1, 1), c(0.5, 0.5), 0)),
         "`covariance` must be numeric"),
    list(quote(rig2(2.7, 1, 3)), "`n` must be a whole number"),
    list(quote(rig2(2, 1, -3)), "`df` must be positive"),
    list(quote(rig2(2, 1, 0)), "`df` must be positive"),
    list(quote(rig2(2, 1, NaN)), "`df` must not contain NA or NaN"),
    list(quote(rig2(2, -1, 3)), "`numerator` must be non-negative"),
    list(quote(rig2(2, c(1, 2), 3)), "`numerator` must be a single number"),
    list(quote(rmvnorm1_precision_sampler(c(1, 2), c(2, 2, 2), 0)),
         "`location` must have the length of `precision_diag` (3)"),
    list(quote(rmvnorm1_precision_sampler(c(1, NA), c(2, 2), 0)),
         "`location` must not contain NA or NaN"),
    list(quote(sample_variances_horseshoe(c(1, 2, 3), c(1, 1), 1, c(1, 1, 1), 1)),
         "`theta` must have at least length(coefficients) = 3 elements"),
    list(quote(sample_variances_horseshoe(c(1, 2), c(1, 1), 1, 1, 1)),
         "`nu` must have at least length(coefficients) = 2 elements"),
    list(quote(sample_variances_horseshoe(c(1, 2), c(1, 1), 1, c(1, 0), 1)), "`nu` must be positive"),
    list(quote(sample_variances_horseshoe(c(1, NA), c(1, 1), 1, c(1, 1), 1)),
         "`coefficients` must not contain NA or NaN"),
    list(quote(sample_variances_horseshoe(1, 1, 1, 1, -1)), "`varpi` must be positive"),
    list(quote(sample_variances_normal_gamma(c(1, 2), 1, 1, 1, 1, 1, 1, FALSE, 0)),
         "`theta_tilde` must have at least length(coefficients) = 2 elements"),
    list(quote(sample_variances_normal_gamma(1, 1, -1, 1, 1, 1, 1, FALSE, 0)),
         "`zeta` must be positive"),
    list(quote(sample_variances_normal_gamma(1, 1, 1, 1, 1, 1, 1, NA, 0)),
         "`hyperprior` must be TRUE or FALSE"),
    list(quote(rtmvnorm_hmc(2, c(0, 0), S2, c(-1, 1), S2, c(0, 0), 0)),
         "`initial` must satisfy the constraints F initial + g >= 0"),
    list(quote(rtmvnorm_hmc(2.5, c(0, 0), S2, c(1, 1), S2, c(0, 0), 0)), "`n` must be a whole number"),
    list(quote(rtmvnorm_hmc(-1, c(0, 0), S2, c(1, 1), S2, c(0, 0), 0)), "`n` must be non-negative"),
    list(quote(rtmvnorm_hmc(2, c(0, 0), diag(c(1, NaN)), c(1, 1), S2, c(0, 0), 0)),
         "`covariance` must not contain NA or NaN"),
    list(quote(rhaar1(2.5)), "`n` must be a whole number"),
    list(quote(rhaar1(-1)), "`n` must be non-negative"),
    list(quote(rhaar1(70000)), "`n` must be at most 65535"),
    list(quote(rgennorm(1.5, s$B, s$row_precisions, s$nu, s$restrictions, FALSE)),
         "`S` must be a whole number"),
    list(quote(rgennorm(1, c(1, 2), s$row_precisions, s$nu, s$restrictions, FALSE)),
         "`B` must be a matrix"),
    list(quote(rgennorm(1, s$B, s$row_precisions, s$nu, s$restrictions, NA)),
         "`normalise` must be TRUE or FALSE")
  )
  set.seed(27)
  before <- stream_state()
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
    expect_null(conditionCall(err))
  }
  expect_identical(stream_state(), before)
})

test_that("chains run in parallel give the same draws with 1 and with 2 workers", {
  skip_if_not_installed("future.apply")
  # A small Gibbs sampler: a positive mean with a horseshoe-scaled prior and an
  # inverse-gamma noise variance.
  chain <- function(id) {
    y <- c(0.8, 1.4, 0.3, 2.1, 1.1)
    mu <- 1; s2 <- 1; theta <- 1; nu <- 1; zeta <- 1; varpi <- 1
    out <- matrix(0, 30, 2)
    for (it in 1:30) {
      prec <- length(y) / s2 + 1 / (theta * zeta)
      mu <- Morvantiquelax::rtnormcpp(sum(y) / s2 / prec, 1 / sqrt(prec), 0, Inf)
      s2 <- Morvantiquelax::rig2(1, sum((y - mu)^2) + 1, length(y) + 2)
      u <- Morvantiquelax::sample_variances_horseshoe(mu, theta, zeta, nu, varpi)
      theta <- u$theta; nu <- u$nu; zeta <- u$zeta; varpi <- u$varpi
      out[it, ] <- c(mu, s2)
    }
    out
  }
  run <- function(workers) {
    future::plan(future::multisession, workers = workers, rscript_libs = .libPaths())
    on.exit(future::plan(future::sequential), add = TRUE)
    set.seed(20261216)  # future.seed = TRUE derives one stream per chain from this
    future.apply::future_lapply(1:2, chain, future.seed = TRUE,
                                future.packages = "Morvantiquelax")
  }
  one <- run(1L)
  two <- run(2L)
  expect_identical(one, two)
  expect_false(identical(one[[1]], one[[2]]))  # each chain has its own stream
})

test_that("every formula in the help pages has a plain-text form", {
  db <- tools::Rd_db("Morvantiquelax")
  skip_if(length(db) == 0, "help pages not installed")
  latex_only <- character()
  walk <- function(x, page) {
    tag <- attr(x, "Rd_tag")
    if (identical(tag, "\\eqn") || identical(tag, "\\deqn")) {
      if (length(x) < 2) latex_only <<- c(latex_only, paste0(page, ": ", paste(unlist(x), collapse = "")))
    } else if (is.list(x)) {
      for (y in x) walk(y, page)
    }
  }
  for (page in names(db)) walk(db[[page]], page)
  expect_identical(latex_only, character())
  expect_true("Morvantiquelax-package.Rd" %in% names(db))
})
