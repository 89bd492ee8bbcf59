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
      expect_identical(got, plain_vectors(want), label = name)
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

test_that("results come back as plain vectors, named after the input", {
  b <- c(ar1 = 0.3, ar2 = -2, const = 1)
  set.seed(31)
  hs <- sample_variances_horseshoe(b, c(1, 2, 3), 0.5, c(1, 0.5, 2), 1)
  for (name in c("V_i", "theta", "nu")) {
    expect_null(dim(hs[[name]]), label = name)
    expect_named(hs[[name]], names(b), label = name)
  }
  expect_identical(unname(hs$V_i), unname(hs$theta) * hs$zeta)
  # theta and nu with names of their own (or longer than the coefficients)
  # keep theirs.
  set.seed(31)
  own <- sample_variances_horseshoe(b, c(t1 = 1, t2 = 2, t3 = 3, t4 = 9), 0.5, c(1, 0.5, 2), 1)
  expect_named(own$theta, c("t1", "t2", "t3", "t4"))
  expect_named(own$nu, names(b))
  expect_identical(unname(own$theta[1:3]), unname(hs$theta))
  # One-column matrices (such as earlier results) are accepted as vectors.
  set.seed(31)
  expect_identical(sample_variances_horseshoe(b, matrix(c(1, 2, 3)), 0.5, matrix(c(1, 0.5, 2)), 1),
                   hs)
  set.seed(32)
  ng <- sample_variances_normal_gamma(b, c(1, 2, 3), 0.5, 1, c(0.5, 1, 2), 1, 1, TRUE, 0)
  for (name in c("V_i", "theta_tilde")) {
    expect_null(dim(ng[[name]]), label = name)
    expect_named(ng[[name]], names(b), label = name)
  }
  # Unnamed input: unnamed results.
  set.seed(31)
  expect_null(names(sample_variances_horseshoe(unname(b), c(1, 2, 3), 0.5, c(1, 0.5, 2), 1)$V_i))

  # The coordinates of the truncated multivariate normal draws.
  S <- matrix(c(1, 0.5, 0.5, 2), 2)
  x <- rtmvnorm(c(y = 0, z = 1), S, diag(2), c(-1, -1), c(1, 2), c(0, 0), 2)
  expect_named(x, c("y", "z"))
  m <- matrix(0, 3, 2, dimnames = list(NULL, c("y", "z")))
  expect_identical(colnames(rtmvnorm(m, S, diag(2), c(-1, -1), c(1, 2), c(0, 0), 2)), c("y", "z"))
  h <- rtmvnorm_hmc(3, c(y = 0, z = 1), S, c(0.5, 1.5), diag(2), c(0, 0), 1)
  expect_identical(colnames(h), c("y", "z"))
  # One HMC draw is a 1 x d matrix, as n draws are n x d (the count keeps
  # the shape, as in rtmvnorm with a one-row matrix mean).
  set.seed(33)
  one <- rtmvnorm_hmc(1, c(0, 1), S, c(0.5, 1.5), diag(2), c(0, 0), 1)
  expect_identical(dim(one), c(1L, 2L))
  set.seed(33)
  expect_identical(one, rtmvnorm_hmc(2, c(0, 1), S, c(0.5, 1.5), diag(2), c(0, 0), 1)[1, , drop = FALSE])
  expect_identical(dim(rtmvnorm(matrix(c(0, 1), 1), S, diag(2), c(-1, -1), c(1, 2), c(0, 0), 2)),
                   c(1L, 2L))
})

test_that("rtnormcpp's one-step check and draw matches its checked path, draws and errors alike", {
  # The checked path: the argument checks in R, then the entry points.
  checked <- Morvantiquelax:::.rtnormcpp_checked_in_r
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
    list(c(0, 0), 1, c(-1, NA), 1), list(1:3 + 0.5, 1, -1, Inf),
    list(0, 1, c(-1, 0, 1), c(1, 2, 3)), list(c(0, 0, 0), 1, c(-1, 0), 1), list(0, 1, c(0, 0, 0), c(1, 1)),
    list(c(0, 1, 2), 1, c(0, 2, 1), 3), list(c(0, 1), 1, -1, c(2, 1)), list(c(0, 1), 1, c(0, 1), c(0.5, 0.5)))
  for (args in cases) {
    expect_identical(outcome(rtnormcpp, args), outcome(checked, args),
                     label = paste("rtnormcpp", deparse(args)))
  }
  expect_null(dim(rtnormcpp(matrix(0), 1, -1, 1)))
})

test_that("arguments are checked before anything is drawn, with messages naming them", {
  s <- structural_args()
  S2 <- diag(2)
  overflow <- "`location` must be small enough for a finite draw (the draw overflows)"
  none <- paste("`D`, `lower` and `upper` must admit a point x with lower < D x < upper:",
                "these constraints admit none (or only within 1e-8 of a bound)")
  expect_refusals(list(
    # truncated normal draws
    refusal(rtnormcpp(rep(0, 5), 1, NA, 1), "`lower` must not contain NA or NaN; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(c(0, NaN), 1, 0, 1), "`mean` must not contain NA or NaN; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(0, 1, 0, c(1, NaN)), "`upper` must not contain NA or NaN; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp("0", 1, 0, 1), "`mean` must be numeric; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(0, "1", 0, 1), "`sd` must be numeric; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(0, 1, list(0), 1), "`lower` must be numeric; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(1:3, c(1, 2), 0, 1),
            "`sd` must have length 1 or 3 (the length of the longest argument); the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(c(0, 0, 0), 1, c(-1, 0), 1),
            "`lower` must have length 1 or 3 (the length of the longest argument); the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(0, 1, c(0, 0, 0), c(1, 1)),
            "`upper` must have length 1 or 3 (the length of the longest argument); the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(numeric(0), 1, c(0, 1), c(1, 2)),
            "`lower` must have length 0 or 1 when `mean` is empty; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(0, 1, 1, 1), "`lower` must be smaller than `upper` (element by element); the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(1:3, 1, c(0, 2, 0), c(1, 1, 1)),
            "`lower` must be smaller than `upper` (element by element); the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(c(0, 0), c(1, 0), 0, 1), "`sd` must contain positive finite numbers only; the arguments are (mean, sd, lower, upper, n)"),
    refusal(rtnormcpp(c(0, 0), c(1, Inf), 0, 1), "`sd` must contain positive finite numbers only; the arguments are (mean, sd, lower, upper, n)"),
    # densities
    refusal(dtnorm("1"), "`x` must be numeric"),
    refusal(dtnorm(1, sd = 0), "`sd` must be a positive finite number"),
    refusal(dtnorm(1, lower = 2, upper = 1), "`lower` must be smaller than `upper` (element by element)"),
    refusal(dtnorm(1, mean = Inf), "`mean` must not contain infinite values"),
    refusal(dtnorm(1, log = NA), "`log` must be TRUE or FALSE"),
    refusal(ptnorm(list(1)), "`q` must be numeric"),
    refusal(ptnorm(1, sd = c(1, -1)), "`sd` must contain positive finite numbers only"),
    refusal(ptnorm(1, lower = NaN), "`lower` must not contain NA or NaN"),
    refusal(ptnorm(1, lower.tail = "yes"), "`lower.tail` must be TRUE or FALSE"),
    refusal(ptnorm(1, log.p = c(TRUE, FALSE)), "`log.p` must be TRUE or FALSE"),
    # Gibbs sampler: numbers, shapes, covariance, constraints and start
    refusal(rtmvnorm(c(0, 0), S2, S2, c(NA, 0), c(1, 1), c(0.5, 0.5), 0),
            "`lower` must not contain NA or NaN"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, NaN), c(0.5, 0.5), 0),
            "`upper` must not contain NA or NaN"),
    refusal(rtmvnorm(c(0, Inf), S2, S2, c(0, 0), c(1, 1), c(0.5, 0.5), 0),
            "`mean` must contain finite numbers only"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, 1), c(0.5, 0.5), 1.5),
            "`burnin` must be a whole number"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, 1), c(0.5, 0.5), -1),
            "`burnin` must be non-negative"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, 1), c(0.5, 0.5), NA),
            "`burnin` must not contain NA or NaN"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, 1), c(0.5, 0.5), 2^32),
            "`burnin` must be at most 4294967295"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(0, 0), c(1, 1), c(0.5, 0.5), c(1, 2)),
            "`burnin` must be a single number"),
    refusal(rtmvnorm(c(0, 0), "a", S2, c(0, 0), c(1, 1), c(0.5, 0.5), 0),
            "`covariance` must be numeric"),
    refusal(rtmvnorm(c(0, 0), matrix(c(1, 0.5, 0, 1), 2), S2, c(-1, -1), c(1, 1), c(0, 0), 0),
            "`covariance` must be symmetric"),
    refusal(rtmvnorm(c(0, 0), matrix(c(1, 2, 2, 1), 2), S2, c(-1, -1), c(1, 1), c(0, 0), 0),
            "`covariance` must be positive definite"),
    refusal(rtmvnorm(c(0, 0), diag(c(1, 1e-40)), S2, c(-1, -1), c(1, 1), c(0, 0), 0),
            paste("`covariance` must be positive definite and not singular to working precision",
                  "(the reciprocal condition number of its Cholesky factor is 1e-20)")),
    refusal(rtmvnorm(0, 0, 1, -1, 1, 0, 0), "`covariance` must be positive definite"),
    refusal(rtmvnorm(c(0, 0), diag(3), S2, c(-1, -1), c(1, 1), c(0, 0), 0),
            "`covariance` must be a 2 x 2 matrix (ncol(mean) = 2)"),
    refusal(rtmvnorm(c(0, 0), S2, matrix(1, 2, 3), c(-1, -1), c(1, 1), c(0, 0), 0),
            "`D` must have ncol(mean) = 2 columns"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(-1, -1, -1), c(1, 1, 1), c(0, 0), 0),
            "`lower` must have nrow(D) = 2 columns"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(-1, -1), matrix(1, 2, 2), c(0, 0), 0),
            "`upper` must have the shape of `lower` (1 x 2)"),
    refusal(rtmvnorm(matrix(0, 3, 2), S2, S2, matrix(c(-1, -2), 2, 2), matrix(1, 2, 2),
                     matrix(0, 2, 2), 0),
            "`lower` must have 1 or nrow(mean) = 3 rows"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(-1, -1), c(1, 1), c(0, 0, 0), 0),
            "`initial` must have nrow(lower) x ncol(mean) = 1 x 2 entries"),
    refusal(rtmvnorm(c(0, 0), S2, S2, c(-1, 1), c(1, 1), c(0, 0), 0),
            "`lower` must be smaller than `upper` (element by element)"),
    refusal(rtmvnorm(matrix(0, 3, 1), 1, matrix(c(1, 1), 2), c(0, 2), c(1, 3), 0.5, 0),
            paste("`D` must have one row when `mean` has one column: combine the constraints",
                  "into a single interval for that coordinate")),
    # x1 in [1, 2] and x1 in [-1, 0]: no point at all
    refusal(rtmvnorm(c(0, 0), S2, rbind(c(1, 0), c(1, 0)), c(1, -1), c(2, 0), c(0, 0), 0), none),
    # x1 in [1, 2] and x1 in [0, 1]: only the line x1 = 1, no interior
    refusal(rtmvnorm(c(0, 0), S2, rbind(c(1, 0), c(1, 0)), c(1, 0), c(2, 1), c(0, 0), 0), none),
    # three constraints on x1 + x2, x1 - x2 and x1 that leave no room together
    refusal(rtmvnorm(c(0, 0), S2, rbind(c(1, 1), c(1, -1), c(1, 0)), c(2, 2, -Inf), c(Inf, Inf, 1.5),
                     c(0, 0), 0), none),
    # per-row bounds: the second row's constraints contradict each other
    refusal(rtmvnorm(matrix(0, 2, 2), S2, rbind(c(1, 0), c(1, 0)), rbind(c(-1, -1), c(1, -1)),
                     rbind(c(1, 1), c(2, 0)), matrix(0, 2, 2), 0),
            paste(none, "in row 2 of the bounds")),
    # exact HMC
    refusal(rtmvnorm_hmc(2, c(0, 0), S2, c(-1, 1), S2, c(0, 0), 0),
            "`initial` must satisfy the constraints F initial + g >= 0"),
    refusal(rtmvnorm_hmc(2.5, c(0, 0), S2, c(1, 1), S2, c(0, 0), 0), "`n` must be a whole number"),
    refusal(rtmvnorm_hmc(-1, c(0, 0), S2, c(1, 1), S2, c(0, 0), 0), "`n` must be non-negative"),
    refusal(rtmvnorm_hmc(2, c(0, 0), S2, c(1, 1), S2, c(0, 0), -1), "`burnin` must be non-negative"),
    refusal(rtmvnorm_hmc(2, c(0, 0), diag(c(1, NaN)), c(1, 1), S2, c(0, 0), 0),
            "`covariance` must not contain NA or NaN"),
    refusal(rtmvnorm_hmc(2, c(0, 0), diag(3), c(1, 1), S2, c(0, 0), 0),
            "`covariance` must be a 2 x 2 matrix (length(mean) = 2)"),
    refusal(rtmvnorm_hmc(2, c(0, 0), matrix(c(1, 2, 2, 1), 2), c(1, 1), S2, c(0, 0), 0),
            "`covariance` must be positive definite"),
    refusal(rtmvnorm_hmc(2, c(0, 0), S2, c(1, 1, 1), S2, c(0, 0), 0),
            "`initial` must have length(mean) = 2 elements"),
    refusal(rtmvnorm_hmc(2, c(0, 0), S2, c(1, 1), diag(3), c(0, 0, 0), 0),
            "`F` must be a matrix with length(mean) = 2 columns"),
    refusal(rtmvnorm_hmc(2, c(0, 0), S2, c(1, 1), S2, 0, 0), "`g` must have nrow(F) = 2 elements"),
    # inverse gamma
    refusal(rig2(2.7, 1, 3), "`n` must be a whole number; the arguments are (n, numerator, df)"),
    refusal(rig2(NA, 1, 3), "`n` must not contain NA or NaN; the arguments are (n, numerator, df)"),
    refusal(rig2(1e10, 1, 3), "`n` must be at most 2147483647; the arguments are (n, numerator, df)"),
    refusal(rig2(-1, 1, 3), "`n` must be non-negative; the arguments are (n, numerator, df)"),
    refusal(rig2(2, 1, -3), "`df` must be positive; the arguments are (n, numerator, df)"),
    refusal(rig2(2, 1, 0), "`df` must be positive; the arguments are (n, numerator, df)"),
    refusal(rig2(2, 1, NaN), "`df` must not contain NA or NaN; the arguments are (n, numerator, df)"),
    refusal(rig2(2, -1, 3), "`numerator` must be non-negative; the arguments are (n, numerator, df)"),
    refusal(rig2(2, c(1, -2), 3), "`numerator` must be non-negative; the arguments are (n, numerator, df)"),
    refusal(rig2(2, 1, c(3, 0)), "`df` must be positive; the arguments are (n, numerator, df)"),
    # tridiagonal precision
    refusal(rmvnorm1_precision_sampler(c(1, 2), c(2, 2, 2), 0),
            "`location` must have the length of `precision_diag` (3)"),
    refusal(rmvnorm1_precision_sampler(c(1, NA), c(2, 2), 0),
            "`location` must not contain NA or NaN"),
    refusal(rmvnorm1_precision_sampler(c(1, Inf), c(2, 2), 0),
            "`location` must contain finite numbers only"),
    refusal(rmvnorm1_precision_sampler(c(1, 1), c(2, -Inf), 0),
            "`precision_diag` must contain finite numbers only"),
    refusal(rmvnorm1_precision_sampler(numeric(0), numeric(0), 1),
            "`precision_diag` must not be empty"),
    refusal(rmvnorm1_precision_sampler(c(1, 1), c(2, 2), NA),
            "`precision_offdiag` must not contain NA or NaN"),
    refusal(rmvnorm1_precision_sampler(c(1, 1, 1), c(1, 1, 1), 0.9),
            "`precision_diag` and `precision_offdiag` must give a positive definite precision matrix"),
    refusal(rmvnorm1_precision_sampler(c(1, 1), c(-1, 1), 0),
            "`precision_diag` and `precision_offdiag` must give a positive definite precision matrix"),
    refusal(rmvnorm1_precision_sampler(c(1, 1), c(1, 1), 1),
            "`precision_diag` and `precision_offdiag` must give a positive definite precision matrix"),
    # dense and block draws in precision form whose values overflow (a finite
    # positive definite precision): never a non-finite "draw"
    refusal(rmvnorm_precision(c(1, 1), diag(c(1e-320, 1))), overflow),
    refusal(rmvnorm_precision(c(1e300, 1), diag(c(1e-10, 1))), overflow),
    refusal(rmvnorm_precision(c(1, 2, 3), diag(5e-324, 3)), overflow),
    refusal(rmvnorm_precision(c(1, 2, 3), diag(5e-324, 3), n = 3), overflow),
    refusal(rmvnorm_block_precision(c(1, 1), diag(c(1e-320, 1)), NULL), overflow),
    refusal(rmvnorm_block_precision(c(1, 1e300), c(1, 1e-10), -1e-6), overflow),
    refusal(rmvnorm1_precision_sampler(c(1, 1), c(1e-320, 1), 0), overflow),
    # the lower-level functions: undefined non-finite input
    refusal(cholesky_tridiagonal(c(NaN, 2, 2), -1), "`precision_diag` must not contain NA or NaN"),
    refusal(cholesky_tridiagonal(c(2, 2, 2), NA), "`precision_offdiag` must not contain NA or NaN"),
    refusal(cholesky_tridiagonal(c(2, Inf, 2), 1), "`precision_diag` must contain finite numbers only"),
    refusal(forward_algorithm(c(2, 2), c(Inf, 0), c(1, 1)), "`chol_offdiag` must contain finite numbers only"),
    refusal(forward_algorithm(c(2, 2), 1, c(1, NaN)), "`rhs` must not contain NA or NaN"),
    refusal(backward_algorithm(c(-Inf, 2), 1, c(1, 1)), "`chol_diag` must contain finite numbers only"),
    refusal(qr_sign_cpp(matrix(c(NaN, 1, 2, 3), 2)), "`x` must not contain NA or NaN"),
    refusal(orthogonal_complement_matrix_QK(matrix(c(NA, 1, 2), 3)), "`x` must not contain NA or NaN"),
    refusal(symmetrise(matrix(c(NaN, 1, 2, 3), 2)), "`A` must not contain NA or NaN"),
    refusal(transform_constraint_matrix(diag(2), matrix(c(Inf, 0, 0, 1), 2)),
            "`L` must contain finite numbers only"),
    refusal(transform_constraint_offset(diag(2), c(0, NA), c(1, 1)), "`mean` must not contain NA or NaN"),
    refusal(transform_constraint_offset(diag(2), c(0, 0), c(1, NaN)), "`g` must not contain NA or NaN"),
    refusal(transform_initial_point(diag(2), c(NaN, 0), c(0, 0)), "`mean` must not contain NA or NaN"),
    refusal(sample_next(c(NaN, 0), 2L, diag(2), c(1, 1)), "`position` must not contain NA or NaN"),
    refusal(sample_next(c(0, 0), 2L, diag(c(1, Inf)), c(1, 1)), "`F` must contain finite numbers only"),
    refusal(get_next_linear_hit_time(c(1, Inf), c(0, 0), diag(2), c(1, 1), -1L),
            "`velocity` must contain finite numbers only"),
    refusal(univar_rgig_newapproach1(0.5, 0.5, 0.5, NaN), "`alpha` must not contain NA or NaN"),
    refusal(univar_rgig_newapproach1(0.5, 0.5, Inf, 1), "`omega` must contain finite numbers only"),
    # shrinkage
    refusal(sample_variances_horseshoe(c(1, 2, 3), c(1, 1), 1, c(1, 1, 1), 1),
            "`theta` must have at least length(coefficients) = 3 elements"),
    refusal(sample_variances_horseshoe(c(1, 2), c(1, 1), 1, 1, 1),
            "`nu` must have at least length(coefficients) = 2 elements"),
    refusal(sample_variances_horseshoe(c(1, 2), c(1, 1), 1, c(1, 0), 1), "`nu` must be positive"),
    refusal(sample_variances_horseshoe(c(1, NA), c(1, 1), 1, c(1, 1), 1),
            "`coefficients` must not contain NA or NaN"),
    refusal(sample_variances_horseshoe(c(Inf, 1), c(1, 1), 1, c(1, 1), 1),
            "`coefficients` must contain finite numbers only"),
    refusal(sample_variances_horseshoe(matrix(1:4, 2), rep(1, 4), 1, rep(1, 4), 1),
            "`coefficients` must be a vector (or a one-column matrix), not a 2 x 2 matrix"),
    refusal(sample_variances_horseshoe(c(1, 2), matrix(1, 2, 2), 1, c(1, 1), 1),
            "`theta` must be a vector (or a one-column matrix), not a 2 x 2 matrix"),
    refusal(sample_variances_horseshoe(c(1, 1), c(-1, 1), 1, c(1, 1), 1), "`theta` must be positive"),
    refusal(sample_variances_horseshoe(1, 1, Inf, 1, 1), "`zeta` must contain finite numbers only"),
    refusal(sample_variances_horseshoe(1, 1, 1, 1, -1), "`varpi` must be positive"),
    refusal(sample_variances_normal_gamma(c(1, 2), 1, 1, 1, 1, 1, 1, FALSE, 0),
            "`theta_tilde` must have at least length(coefficients) = 2 elements"),
    refusal(sample_variances_normal_gamma(c(1, Inf), c(1, 1), 1, 1, 1, 1, 1, FALSE, 0),
            "`coefficients` must contain finite numbers only"),
    refusal(sample_variances_normal_gamma(1, -1, 1, 1, 1, 1, 1, FALSE, 0),
            "`theta_tilde` must be positive"),
    refusal(sample_variances_normal_gamma(1, 1, -1, 1, 1, 1, 1, FALSE, 0), "`zeta` must be positive"),
    refusal(sample_variances_normal_gamma(1, 1, 1, 1, 1, 1, 1, NA, 0),
            "`hyperprior` must be TRUE or FALSE"),
    # every hyperparameter before the first draw
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, c(0.5, Inf), 1, 1, TRUE, 0),
            "`NG_a_grid` must contain finite numbers only"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, c(0.5, -1, 2), 1, 1, TRUE, 0),
            "`NG_a_grid` must be positive"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, 0, 1, 1, TRUE, 0),
            "`NG_a_grid` must be positive"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, numeric(0), 1, 1, TRUE, 0),
            "`NG_a_grid` must not be empty when `hyperprior` is TRUE"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, NA, 1, 1, FALSE, 0),
            "`NG_a_grid` must not contain NA or NaN"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, 1, 1, Inf, TRUE, 0),
            "`zeta_prior_scale` must contain finite numbers only"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, 1, 1, 0, TRUE, 0),
            "`zeta_prior_scale` must be positive"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, 1, -1, 1, TRUE, 0),
            "`zeta_prior_shape` must be positive"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, 1, NaN, 1, TRUE, 0),
            "`zeta_prior_shape` must not contain NA or NaN"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, 0.5, 1, 1, 1, TRUE, Inf),
            "`min_share` must be at most 1 (a share of the total)"),
    refusal(sample_variances_normal_gamma(c(.5, -1, 2), rep(1, 3), 1, Inf, 1, 1, 1, TRUE, 0),
            "`NG_a` must contain finite numbers only"),
    # structural tools
    refusal(rhaar1(2.5), "`n` must be a whole number"),
    refusal(rhaar1(-1), "`n` must be non-negative"),
    refusal(rhaar1(70000), "`n` must be at most 65535"),
    refusal(rgennorm(1.5, s$B, s$row_precisions, s$nu, s$restrictions, FALSE),
            "`S` must be a whole number"),
    refusal(rgennorm(1, c(1, 2), s$row_precisions, s$nu, s$restrictions, FALSE), "`B` must be a matrix"),
    refusal(rgennorm(1, s$B, s$row_precisions, s$nu, s$restrictions, NA),
            "`normalise` must be TRUE or FALSE"),
    refusal(rgennorm(2, diag(2), array(c(diag(2), 1, 0, 0, Inf), c(2, 2, 2)), 4,
                     list(diag(2), diag(2)), FALSE),
            "`row_precisions` must contain finite numbers only"),
    refusal(rgennorm(1, s$B, s$row_precisions[, , 1:2], s$nu, s$restrictions, FALSE),
            "`row_precisions` must have N = 3 slices, one per equation"),
    refusal(rgennorm(1, s$B, s$row_precisions[, 1:2, ], s$nu, s$restrictions, FALSE),
            "`row_precisions` must be an N x N x N array (one N x N precision per equation)"),
    refusal(rgennorm(1, diag(2), s$row_precisions, s$nu, s$restrictions, FALSE),
            "`B` must be an N x N matrix, N = 3 (the order of `row_precisions`)"),
    refusal(rgennorm(1, s$B, s$row_precisions, 3L, s$restrictions, FALSE),
            "`nu` must be greater than N = 3 (T = nu - N must be positive)"),
    refusal(rgennorm(1, s$B, s$row_precisions, s$nu, s$restrictions[1:2], FALSE),
            "`restrictions` must be a list of N = 3 matrices, one per equation"),
    refusal(rgennorm(1, s$B, s$row_precisions, s$nu, list(diag(3), diag(2), diag(3)), FALSE),
            "`restrictions[[2]]` must be a matrix with N = 3 columns and at least one row"),
    refusal(rgennorm(1, s$B, s$row_precisions, s$nu, list(diag(3), diag(c(1, NA, 1)), diag(3)), FALSE),
            "`restrictions[[2]]` must not contain NA or NaN"),
    refusal(rgennorm(1, s$B, replace(s$row_precisions, 19:27, -diag(3)), s$nu, s$restrictions, FALSE),
            "`row_precisions` and `restrictions` must give a positive definite V Omega V' for equation 3"),
    # shapes before any work
    refusal(normalisation_wz2003(array(1, c(1, 1, 1)), diag(3)),
            "`benchmark` must be an N x N matrix, N = 1 (the order of the slices of `draws`)"),
    refusal(normalisation_wz2003(array(1, c(2, 3, 1)), diag(2)),
            "`draws` must be an N x N x S array (square slices)"),
    refusal(normalisation_wz2003(array(1, c(2, 2, 1)), diag(c(1, NaN))),
            "`benchmark` must not contain NA or NaN")
  ))
})

test_that("a refused call leaves no .Random.seed behind in a session that has never drawn", {
  skip_if_not_installed("callr")
  lib <- dirname(find.package("Morvantiquelax"))
  seeds <- callr::r(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    calls <- list(
      quote(rmvnorm_precision(c(1, 2), diag(3))),
      quote(rmvnorm_precision(c(1, 2), diag(c(1, -1)))),
      quote(rmvnorm_precision(c(1, 1), diag(c(1e-320, 1)))),
      quote(sample_log_volatility(c(1, 2), c(0, 0), 0, 0.9, -1)),
      quote(rmvnorm_block_precision(c(1, 1), diag(c(1, -1)), NULL)),
      quote(rmvnorm_block_precision(c(1, 1, 1), diag(2), NULL)),
      quote(.Call(Morvantiquelax:::`_Morvantiquelax_rgig_n`, NA_integer_, 1, 1, 1)))
    c(before = exists(".Random.seed", envir = globalenv()), vapply(calls, function(call) {
      refused <- inherits(tryCatch(eval(call), error = identity), "error")
      refused && !exists(".Random.seed", envir = globalenv())
    }, logical(1)))
  }, args = list(lib = lib), timeout = 60)
  expect_false(seeds[["before"]])
  expect_true(all(seeds[-1]), label = paste(which(!seeds[-1]), collapse = ", "))
  # A call that draws still seeds the generator.
  seeded <- callr::r(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    rmvnorm_precision(c(1, 2), diag(2))
    exists(".Random.seed", envir = globalenv())
  }, args = list(lib = lib), timeout = 60)
  expect_true(seeded)
})

test_that("an object whose dimensions do not match its length is refused before it is read", {
  skip_if_not_installed("callr")
  lib <- dirname(find.package("Morvantiquelax"))
  # Made as unserialize makes them: a vector of 4 numbers with the dim
  # attribute of a 2000 x 2000 matrix (R's own dim<- would refuse it).
  got <- callr::r(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    damaged <- function(x, dims) {
      attr(x, "dzm") <- as.integer(dims)
      text <- rawToChar(serialize(x, NULL, ascii = TRUE))
      unserialize(charToRaw(sub("dzm", "dim", text, fixed = TRUE)))
    }
    m <- damaged(c(2, 0, 0, 2), c(2000, 2000))
    cube <- damaged(c(2, 0, 0, 2), c(2000, 2000, 1))
    stopifnot(length(m) == 4L, identical(dim(m), c(2000L, 2000L)))
    native <- function(name, ...) .Call(get(paste0("_Morvantiquelax_", name), asNamespace("Morvantiquelax")), ...)
    outcome <- function(expr) tryCatch({ expr; "no error" }, error = conditionMessage)
    c(dense = outcome(rmvnorm_precision(numeric(2000), m)),
      block = outcome(rmvnorm_block_precision(c(1, 1), cube, NULL)),
      qr = outcome(native("qr_sign_cpp", m)),
      field = outcome(native("rgennorm", 1L, diag(2), array(diag(2), c(2, 2, 2)), 4L,
                             list(diag(2), m), FALSE)),
      hmc = outcome(native("symmetrise", m)),
      gibbs = outcome(rtmvnorm(c(0, 0), damaged(2, c(2, 2)), diag(2), c(-1, -1), c(1, 1),
                               c(0, 0), 0)))
  }, args = list(lib = lib), timeout = 60)
  damaged <- function(name) {
    paste(name, "must have as many elements as its dimensions give, not dimensions 2000 x 2000",
          "with 4 elements (a damaged object)")
  }
  expect_identical(got[["dense"]], damaged("precision"))
  expect_identical(got[["block"]], sub("2000 x 2000", "2000 x 2000 x 1", damaged("diagonal_blocks")))
  expect_identical(got[["qr"]], damaged("x"))
  expect_identical(got[["field"]], damaged("restrictions"))
  expect_identical(got[["hmc"]], damaged("A"))
  expect_identical(got[["gibbs"]], paste("covariance must have as many elements as its dimensions",
                                         "give, not dimensions 2 x 2 with 1 elements (a damaged object)"))
})

test_that("sizes too large for one uninterrupted step are refused before any factorisation", {
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "timings under a sanitizer")
  lib <- dirname(find.package("Morvantiquelax"))
  # Each call factorised or multiplied for 40 s to minutes, deaf to an
  # interrupt, before it refused (or did not refuse) the size.
  got <- callr::r(function(lib) {
    library(Morvantiquelax, lib.loc = lib)
    # CPU seconds (the machine may be shared).
    cpu <- function() sum(proc.time()[c("user.self", "sys.self")])
    timed <- function(expr) {
      t0 <- cpu()
      message <- tryCatch({ expr; "no error" }, error = conditionMessage)
      list(message = message, seconds = cpu() - t0)
    }
    p <- 6700
    C <- matrix(0.5, p, p)  # dense (the reference BLAS skips zeros)
    diag(C) <- 1
    out <- list(
      rtmvnorm = timed(rtmvnorm(numeric(p), C, matrix(1, 1, p), -1, 1, numeric(p), 0)),
      rtmvnorm_hmc = timed(rtmvnorm_hmc(1, numeric(p), C, numeric(p), matrix(1, 1, p), 1, 0)))
    rm(C)
    B <- matrix(1, 5000, 5000)
    out$normalisation <- timed(normalisation_wz2003(array(1, c(1, 1, 1)), B))
    rm(B)
    F <- matrix(1, 6000, 6000)
    out$transform <- timed(Morvantiquelax:::transform_constraint_matrix(F, F))
    out
  }, args = list(lib = lib), timeout = 300)
  limit <- paste("in one call of the linear-algebra libraries, which cannot be interrupted",
                 "(the limit is 1e+11 operations, about a minute with R's reference BLAS)")
  expect_identical(got$rtmvnorm$message, paste(
    "rtmvnorm: covariance (6700 x 6700) is too large: its Cholesky factorisation needs about",
    "1e+11 floating-point operations and 1.08 GB of memory", limit))
  expect_identical(got$rtmvnorm_hmc$message, paste(
    "rtmvnorm_hmc: covariance (6700 x 6700) is too large: its Cholesky factorisation needs about",
    "1e+11 floating-point operations and 1.08 GB of memory", limit))
  expect_identical(got$normalisation$message,
                   "`benchmark` must be an N x N matrix, N = 1 (the order of the slices of `draws`)")
  expect_identical(got$transform$message, paste(
    "transform_constraint_matrix: F (6000 x 6000) is too large: the product of F with L needs",
    "about 4.3e+11 floating-point operations and 864 MB of memory", limit))
  # (Copying the arguments into the matrices of the routines takes a second
  # or two of this.)
  for (name in names(got)) expect_lt(got[[name]]$seconds, 5, label = paste(name, "CPU seconds"))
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

# ---- the namespace ----------------------------------------------------------------

test_that("the namespace exports the documented functions and keeps the internals out", {
  root <- normalizePath(file.path(testthat::test_path(), "..", ".."), mustWork = FALSE)
  skip_if(!file.exists(file.path(root, "NAMESPACE")), "the package sources are not beside the tests")
  ns <- asNamespace("Morvantiquelax")
  exported <- getNamespaceExports("Morvantiquelax")
  # The aliases of the help pages, those of pages marked internal apart.
  pages <- lapply(list.files(file.path(root, "man"), pattern = "\\.Rd$", full.names = TRUE), function(f) {
    rd <- tools::parse_Rd(f)
    tags <- vapply(rd, attr, "", "Rd_tag")
    text <- function(tag) trimws(vapply(rd[tags == tag], function(x) paste(unlist(x), collapse = ""), ""))
    list(aliases = text("\\alias"), internal = "internal" %in% text("\\keyword"))
  })
  functions <- function(names) names[vapply(names, function(n) exists(n, ns, inherits = FALSE) &&
                                               is.function(get(n, ns)), TRUE)]
  documented <- functions(unlist(lapply(Filter(function(p) !p$internal, pages), `[[`, "aliases")))
  internal <- functions(unlist(lapply(Filter(function(p) p$internal, pages), `[[`, "aliases")))
  expect_setequal(exported, documented)
  expect_length(intersect(exported, internal), 0L)
  # The internals named generically are reachable with ::: and documented.
  generic <- c("symmetrise", "validate_dimensions", "sample_next", "verify_constraints", "reflect_velocity",
               "transform_constraint_matrix", "transform_constraint_offset", "transform_initial_point",
               "get_next_linear_hit_time")
  expect_true(all(generic %in% internal))
  expect_false(any(generic %in% exported))
  expect_identical(Morvantiquelax:::symmetrise(matrix(c(1, 4, 2, 3), 2)), matrix(c(1, 3, 3, 3), 2))
  # Every function of the namespace is either exported or documented as internal
  # (objects whose names begin with a dot are helpers of the R code).
  all <- functions(ls(ns))
  expect_setequal(setdiff(all, exported), internal)
  # NAMESPACE lists one export per line.
  lines <- readLines(file.path(root, "NAMESPACE"))
  expect_false(any(grepl("exportPattern", lines)))
  expect_setequal(sub("^export\\((.*)\\)$", "\\1", grep("^export\\(", lines, value = TRUE)), exported)
})
