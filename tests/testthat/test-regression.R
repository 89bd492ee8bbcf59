# ---- sample_regression_coefficients -------------------------------------------------

test_that("both routes draw the exact posterior of small regressions", {
  cases <- list(
    list(T = 25, k = 4, dense = FALSE, method = "cholesky"),
    list(T = 25, k = 4, dense = TRUE, method = "cholesky"),
    list(T = 25, k = 4, dense = FALSE, method = "woodbury"),
    list(T = 4, k = 7, dense = FALSE, method = "woodbury"),
    list(T = 4, k = 7, dense = FALSE, method = "cholesky")
  )
  for (case in cases) {
    r <- small_regression(case$T, case$k, case$dense, seed = case$T + case$k)
    set.seed(11)
    d <- sample_regression_coefficients(r$y, r$X, r$P, weights = r$w, prior_mean = r$m,
                                        n = 20000, method = case$method)
    expect_identical(dim(d), c(as.integer(case$k), 20000L))
    expect_identical(rownames(d), colnames(r$X))
    expect_law(d, r$mean, r$covariance,
               sprintf("%s T=%d k=%d dense=%s", case$method, case$T, case$k, case$dense))
  }
})

test_that("each route's draws are its formula applied to R's normals, k (+ T) per draw", {
  r <- small_regression(6, 9, seed = 3)
  L <- t(chol(crossprod(r$X * sqrt(r$w)) + diag(r$P)))
  b <- crossprod(r$X, r$w * r$y) + r$P * r$m
  set.seed(4)
  got <- sample_regression_coefficients(r$y, r$X, r$P, r$w, r$m, n = 3, method = "cholesky")
  after <- runif(1)
  set.seed(4)
  want <- sapply(1:3, function(i) backsolve(t(L), forwardsolve(L, b) + r_randn_fill(9)))
  expect_equal(unname(got), want, tolerance = 1e-10)
  expect_identical(runif(1), after)

  # Woodbury: u = D^1/2 z, v = Phi u + delta, beta = m + u + D Phi' M^-1 (alpha - v).
  Phi <- r$X * sqrt(r$w)
  D <- 1 / r$P
  M <- Phi %*% (D * t(Phi)) + diag(6)
  alpha <- sqrt(r$w) * r$y - Phi %*% r$m
  set.seed(4)
  got <- sample_regression_coefficients(r$y, r$X, r$P, r$w, r$m, n = 3, method = "woodbury")
  after <- runif(1)
  set.seed(4)
  want <- sapply(1:3, function(i) {
    u <- sqrt(D) * r_randn_fill(9)
    delta <- r_randn_fill(6)
    r$m + u + D * crossprod(Phi, solve(M, alpha - Phi %*% u - delta))
  })
  expect_equal(unname(got), want, tolerance = 1e-10)
  expect_identical(runif(1), after)
  # "auto" takes Woodbury here (k > T), the same draws.
  set.seed(4)
  auto <- sample_regression_coefficients(r$y, r$X, r$P, r$w, r$m, n = 3)
  expect_identical(auto, got)
})

test_that("k = 2000, T = 100: the moments of projections match the Woodbury identity", {
  set.seed(21)
  T <- 100
  k <- 2000
  X <- matrix(rnorm(T * k), T)
  y <- rnorm(T)
  w <- rexp(T) + 0.5
  P <- 1 / rexp(k, 0.1)  # wide and narrow prior variances
  m <- rnorm(k, sd = 0.1)
  Phi <- X * sqrt(w)
  D <- 1 / P
  M <- Phi %*% (D * t(Phi)) + diag(T)
  sigma_times <- function(v) D * v - D * crossprod(Phi, solve(M, Phi %*% (D * v)))
  mean <- c(sigma_times(crossprod(X, w * y) + P * m))
  directions <- cbind(rnorm(k), replace(numeric(k), 7, 1), D)
  n <- 4000
  d <- sample_regression_coefficients(y, X, P, w, m, n = n)
  for (i in seq_len(ncol(directions))) {
    a <- directions[, i]
    v <- sum(a * sigma_times(a))
    proj <- colSums(a * d)
    expect_lt(abs(mean(proj) - sum(a * mean)) / sqrt(v / n), 4.5, label = paste("mean", i))
    expect_lt(abs(var(proj) / v - 1) / sqrt(2 / n), 4.5, label = paste("variance", i))
    expect_gt(ks.test((proj - sum(a * mean)) / sqrt(v), "pnorm")$p.value, 1e-4)
  }
})

test_that("many equations in one call are the separate calls, in equation order", {
  set.seed(8)
  T <- 12
  k <- 3
  N <- 4
  X <- matrix(rnorm(T * k), T, dimnames = list(NULL, c("a", "b", "c")))
  Y <- matrix(rnorm(T * N), T, dimnames = list(NULL, paste0("eq", 1:N)))
  W <- matrix(rexp(T * N) + 0.2, T)
  P <- matrix(rexp(k * N) + 0.1, k)
  m <- matrix(rnorm(k * N), k)
  for (method in c("cholesky", "woodbury")) {
    for (n in c(1, 3)) {
      set.seed(9)
      all <- sample_regression_coefficients(Y, X, P, W, m, n = n, method = method)
      set.seed(9)
      each <- lapply(1:N, function(j) {
        sample_regression_coefficients(Y[, j], X, P[, j], W[, j], m[, j], n = n, method = method)
      })
      if (n == 1) {
        expect_identical(all, do.call(cbind, each) |> `colnames<-`(colnames(Y)))
      } else {
        expect_identical(dim(all), c(3L, 4L, 3L))
        for (j in 1:N) expect_identical(all[, j, ], each[[j]])
      }
    }
  }
  # The recursive form: equation j also has y[, 1:(j - 1)]; the same as the
  # list of its design matrices, and as separate calls.
  Pl <- lapply(1:N, function(j) rexp(k + j - 1) + 0.1)
  set.seed(10)
  rec <- sample_regression_coefficients(Y, X, Pl, W, n = 2, recursive = TRUE)
  set.seed(10)
  listed <- sample_regression_coefficients(Y, lapply(1:N, function(j) cbind(X, Y[, seq_len(j - 1), drop = FALSE])),
                                           Pl, W, n = 2)
  expect_identical(rec, listed)
  expect_identical(names(rec), colnames(Y))
  expect_identical(rownames(rec[[3]]), c("a", "b", "c", "eq1", "eq2"))
  set.seed(10)
  each <- lapply(1:N, function(j) {
    sample_regression_coefficients(Y[, j], cbind(X, Y[, seq_len(j - 1), drop = FALSE]), Pl[[j]],
                                   W[, j], n = 2)
  })
  expect_identical(unname(rec), each)
})

test_that("refused calls name the argument and leave .Random.seed as it was", {
  r <- small_regression(6, 3, seed = 2)
  X <- r$X
  y <- r$y
  bad_X <- replace(X, 2, NA)
  not_pd <- matrix(c(0, 1e4, 0, 1e4, 0, 0, 0, 0, 1), 3)
  Y2 <- cbind(y, y)
  expect_refusals(list(
    refusal(sample_regression_coefficients(y, X, c(1, 1)),
            "`prior_precision` must have length 3 (the coefficients of each equation), or be a list"),
    refusal(sample_regression_coefficients(y, X, 1, weights = rep(1, 5)),
            "`weights` must be a single number, a vector of length 6 or a 6 x 1 matrix"),
    refusal(sample_regression_coefficients(y, X, 1, weights = replace(rep(1, 6), 3, 0)),
            "`weights` must be positive"),
    refusal(sample_regression_coefficients(y, X, c(1, -1, 1)), "`prior_precision` must be positive"),
    refusal(sample_regression_coefficients(y, bad_X, 1),
            "`X` must contain finite numbers only (no NA, NaN or Inf)"),
    refusal(sample_regression_coefficients(replace(y, 1, Inf), X, 1),
            "`y` must contain finite numbers only (no NA, NaN or Inf)"),
    refusal(sample_regression_coefficients(y, X, 1, prior_mean = c(0, NA, 0)),
            "`prior_mean` must contain finite numbers only (no NA, NaN or Inf)"),
    refusal(sample_regression_coefficients(y, X[-1, ], 1),
            "`X` must have one row per observation of `y` (6), not 5"),
    refusal(sample_regression_coefficients(y, X, 1, method = "qr"),
            "`method` must be \"auto\", \"cholesky\" or \"woodbury\""),
    refusal(sample_regression_coefficients(y, X, diag(3), method = "woodbury"),
            "`method` \"woodbury\" needs a diagonal `prior_precision` (a vector of its diagonal)"),
    refusal(sample_regression_coefficients(y, X, 1, n = -1), "`n` must be non-negative"),
    # Found at the factorisation of equation 2, after equation 1 has drawn.
    refusal(sample_regression_coefficients(Y2, X, list(1, not_pd)),
            paste("the posterior precision t(X) %*% diag(weights) %*% X + prior_precision of",
                  "equation 2 must be positive definite: its leading minor of order 2 is not",
                  "(see `prior_precision`)")),
    refusal(sample_regression_coefficients(cbind(y, y * 1e300), X * 1e-200, 1e-300),
            paste("`X`, `y` and `prior_mean` of equation 2 must be small enough, and",
                  "`prior_precision` and `weights` large enough, for a finite draw (the draw overflows)")),
    refusal(sample_regression_coefficients(y * 1e300, X * 1e-200, 1e-300, method = "woodbury"),
            paste("`X`, `y` and `prior_mean` must be small enough, and `prior_precision` and",
                  "`weights` large enough, for a finite draw (the draw overflows)")),
    refusal(sample_regression_coefficients(Y2, X, diag(2)),
            "`prior_precision` must be a k x N matrix (3 x 2) or a list of 2 entries"),
    refusal(sample_regression_coefficients(y, matrix(0, 6, 7000), 1, method = "cholesky"),
            paste("sample_regression_coefficients: the regression (6 x 7000) is too large: the",
                  "Cholesky factorisation of its 7000 x 7000 posterior precision needs about 1.1e+11",
                  "floating-point operations and 392 MB of memory in one call of the linear-algebra",
                  "libraries, which cannot be interrupted (the limit is 1e+11 operations, about a",
                  "minute with R's reference BLAS)"))
  ))
  # With no generator state yet, a refused call does not create one.
  saved <- .Random.seed
  rm(.Random.seed, envir = globalenv())
  expect_error(sample_regression_coefficients(Y2, X, list(1, not_pd)), "positive definite")
  expect_false(exists(".Random.seed", envir = globalenv()))
  assign(".Random.seed", saved, envir = globalenv())
})

# ---- conjugate draws ------------------------------------------------------------

test_that("Wishart draws: mean df S, the known variances, Bartlett chi-square diagonals", {
  S <- matrix(c(2, 0.5, -0.3, 0.5, 1, 0.2, -0.3, 0.2, 0.7), 3)
  df <- 6.5
  n <- 20000
  set.seed(30)
  W <- rwishart(n, df, S)
  expect_identical(dim(W), c(3L, 3L, 20000L))
  m <- apply(W, 1:2, mean)
  v <- df * (S^2 + outer(diag(S), diag(S)))
  expect_lt(max(abs(m - df * S) / sqrt(v / n)), 4.5)
  s2 <- apply(W, 1:2, var)
  expect_lt(max(abs(s2 / v - 1)), 0.1)
  # Identity scale: the Cholesky factor of a draw is the Bartlett factor,
  # whose diagonal entries squared are chi^2(df - i + 1).
  I <- rwishart(5000, df, diag(3))
  diagonals <- apply(I, 3, function(x) diag(chol(x))^2)
  for (i in 1:3) {
    expect_gt(ks.test(diagonals[i, ], "pchisq", df = df - i + 1)$p.value, 1e-3, label = paste("diag", i))
  }
  # Law agreement with stats::rWishart (two-sample tests on entries and the trace).
  set.seed(31)
  R <- stats::rWishart(5000, df, S)
  ours <- rwishart(5000, df, S)
  for (f in list(function(x) x[1, 1], function(x) x[2, 3], function(x) sum(diag(x)),
                 function(x) det(x))) {
    expect_gt(suppressWarnings(ks.test(apply(ours, 3, f), apply(R, 3, f))$p.value), 1e-3)
  }
  expect_identical(dim(rwishart(1, df, S)), c(3L, 3L))
})

test_that("inverse-Wishart draws: mean S / (df - p - 1), inverse Wishart of the inverse", {
  S <- matrix(c(1.5, 0.4, 0.4, 0.8), 2)
  df <- 9
  n <- 20000
  set.seed(32)
  draws <- rinvwishart(n, df, S)
  m <- apply(draws, 1:2, mean)
  se <- apply(draws, 1:2, sd) / sqrt(n)
  expect_lt(max(abs(m - S / (df - 2 - 1)) / se), 4.5)
  inverses <- apply(draws, 3, solve)
  expect_lt(max(abs(rowMeans(inverses) - c(df * solve(S))) / (apply(inverses, 1, sd) / sqrt(n))), 4.5)
  # The (1, 1) entry of an IW(S, df) draw is IW(S11, df - p + 1) in one
  # dimension: S11 / chi^2(df - 1).
  expect_gt(ks.test(S[1, 1] / draws[1, 1, ], "pchisq", df = df - 1)$p.value, 1e-3)
})

test_that("matrix-normal draws have covariance kron(col_var, row_var), in both forms", {
  U <- matrix(c(1, 0.6, 0.6, 2), 2)
  V <- matrix(c(1, -0.3, 0.1, -0.3, 0.5, 0, 0.1, 0, 2), 3)
  M <- matrix(1:6, 2)
  n <- 20000
  want <- kronecker(V, U)
  for (form in 1:3) {
    set.seed(33)
    d <- switch(form, rmatnorm(n, M, row_var = U, col_var = V),
                rmatnorm(n, M, row_precision = solve(U), col_var = V),
                rmatnorm(n, M, row_var = U, col_precision = solve(V)))
    x <- matrix(d, 6)
    expect_law(x, c(M), want, paste("form", form))
  }
  expect_identical(dim(rmatnorm(1, M, U, V)), c(2L, 3L))
})

test_that("rmniw: B | Sigma matrix normal, Sigma inverse Wishart", {
  M <- matrix(c(1, -1, 0.5, 2), 2)
  U <- matrix(c(1, 0.2, 0.2, 0.5), 2)
  S <- matrix(c(1, 0.3, 0.3, 2), 2)
  df <- 10
  n <- 20000
  set.seed(34)
  d <- rmniw(n, M, U, S, df)
  expect_identical(names(d), c("B", "Sigma"))
  expect_lt(max(abs(apply(d$Sigma, 1:2, mean) - S / (df - 3)) /
                (apply(d$Sigma, 1:2, sd) / sqrt(n))), 4.5)
  # Given Sigma, B is MN(M, U, Sigma): whitened by Sigma's and U's factors,
  # its entries are independent standard normals.
  z <- sapply(seq_len(n), function(s) {
    forwardsolve(t(chol(U)), t(forwardsolve(t(chol(d$Sigma[, , s])), t(d$B[, , s] - M))))
  })
  expect_lt(max(abs(rowMeans(z)) * sqrt(n)), 4.5)
  expect_lt(max(abs(cov(t(z)) - diag(4))), 5 * sqrt(2 / n))
  for (i in 1:4) expect_gt(ks.test(z[i, ], "pnorm")$p.value, 1e-3)
})

test_that("conjugate draws refuse bad arguments before drawing, naming them", {
  S <- diag(2)
  expect_refusals(list(
    refusal(rwishart(2, 0.5, S), "`df` must be a finite number greater than p - 1 = 1"),
    refusal(rwishart(2, 3, matrix(c(1, 2, 2, 1), 2)), "`scale` must be positive definite"),
    refusal(rinvwishart(2, 3, matrix(c(1, 0.5, 0, 1), 2)),
            "`scale` must be symmetric: entries [2, 1] = 0.5 and [1, 2] = 0 differ by more than a relative 1e-8"),
    refusal(rinvwishart(2, 3, matrix(1:6, 2)), "`scale` must be a square matrix with at least one row, not 2 x 3"),
    refusal(rmatnorm(2, matrix(0, 2, 2), row_var = S), "`col_var` and `col_precision` must be given, one of them"),
    refusal(rmatnorm(2, matrix(0, 2, 2), row_var = S, row_precision = S, col_var = S),
            "`row_var` and `row_precision` must be given, one of them"),
    refusal(rmatnorm(2, matrix(0, 2, 3), S, S), "`col_var` must be 3 x 3 (the columns of `mean`), not 2 x 2"),
    refusal(rmatnorm(2, matrix(NA_real_, 2, 2), S, S),
            "`mean` must contain finite numbers only (no NA, NaN or Inf)"),
    refusal(rmniw(2, matrix(0, 3, 2), S, S, 4), "`row_var` must be 3 x 3 (the rows of `mean`), not 2 x 2"),
    refusal(rmniw(2, matrix(0, 2, 2), S, S, Inf), "`df` must be a finite number greater than p - 1 = 1"),
    refusal(rwishart(2, 5, diag(2) * 1.7e308),  "`scale` must be small enough for a finite draw (the draw overflows)")
  ))
})
