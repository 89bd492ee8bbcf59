# Tridiagonal Cholesky factor, substitutions and the precision sampler.

# Dense tridiagonal matrix with diagonal d and constant off-diagonal c.
tridiag <- function(d, c) {
  n <- length(d)
  m <- diag(d, n)
  m[abs(row(m) - col(m)) == 1] <- c
  m
}

# Dense lower bidiagonal factor from its two vectors.
bidiag <- function(l, o) {
  n <- length(l)
  m <- diag(l, n)
  if (n > 1) m[cbind(2:n, 1:(n - 1))] <- o[1:(n - 1)]
  m
}

# A random well-conditioned case: diagonally dominant, positive definite.
random_case <- function(n) {
  list(d = runif(n, 2.5, 5), c = runif(1, -1.2, 1.2), b = rnorm(n))
}

test_that("worked examples give exact numbers, names and n x 1 shapes", {
  f1 <- cholesky_tridiagonal(4, 7)
  expect_identical(f1, list(chol_diag = matrix(2), chol_offdiag = matrix(0)))
  expect_identical(forward_algorithm(2, 0, 6), matrix(3))
  expect_identical(backward_algorithm(2, 0, 6), matrix(3))

  f3 <- cholesky_tridiagonal(c(4, 5, 5), 2)
  expect_identical(names(f3), c("chol_diag", "chol_offdiag"))
  expect_identical(f3$chol_diag, matrix(c(2, 2, 2), 3, 1))
  expect_identical(f3$chol_offdiag, matrix(c(1, 1, 0), 3, 1))
  y <- forward_algorithm(f3$chol_diag, f3$chol_offdiag, c(2, 5, 5))
  expect_identical(y, matrix(c(1, 2, 1.5), 3, 1))
  z <- backward_algorithm(f3$chol_diag, f3$chol_offdiag, y)
  expect_identical(z, matrix(c(0.1875, 0.625, 0.75), 3, 1))
  expect_equal(z[, 1], solve(tridiag(c(4, 5, 5), 2), c(2, 5, 5)))

  # a zero off-diagonal: square roots of the diagonal and a zero sub-diagonal
  f0 <- cholesky_tridiagonal(c(9, 2, 0.25), 0)
  expect_identical(f0$chol_diag[, 1], sqrt(c(9, 2, 0.25)))
  expect_identical(f0$chol_offdiag[, 1], c(0, 0, 0))
})

test_that("the recurrences follow their order of operations exactly", {
  set.seed(11)
  k <- random_case(9)
  n <- 9
  l <- numeric(n); o <- numeric(n)
  l[1] <- sqrt(k$d[1])
  for (i in 1:(n - 1)) {
    o[i] <- k$c / l[i]
    l[i + 1] <- sqrt(k$d[i + 1] - o[i] * o[i])
  }
  y <- numeric(n); y[1] <- k$b[1] / l[1]
  for (i in 2:n) y[i] <- (k$b[i] - y[i - 1] * o[i - 1]) / l[i]
  z <- numeric(n); z[n] <- k$b[n] / l[n]
  for (i in (n - 1):1) z[i] <- (k$b[i] - z[i + 1] * o[i]) / l[i]

  f <- cholesky_tridiagonal(k$d, k$c)
  expect_identical(f$chol_diag[, 1], l)
  expect_identical(f$chol_offdiag[, 1], o)
  expect_identical(forward_algorithm(l, o, k$b)[, 1], y)
  expect_identical(backward_algorithm(l, o, k$b)[, 1], z)
})

test_that("factor and substitutions agree with dense linear algebra", {
  set.seed(2)
  for (n in c(1, 2, 5, 40)) {
    k <- random_case(n)
    Omega <- tridiag(k$d, k$c)
    f <- cholesky_tridiagonal(k$d, k$c)
    L <- bidiag(f$chol_diag[, 1], f$chol_offdiag[, 1])
    expect_equal(L, t(chol(Omega)), tolerance = 1e-12)
    y <- forward_algorithm(f$chol_diag, f$chol_offdiag, k$b)
    expect_equal(y[, 1], forwardsolve(L, k$b), tolerance = 1e-12)
    expect_equal(backward_algorithm(f$chol_diag, f$chol_offdiag, k$b)[, 1],
                 backsolve(t(L), k$b), tolerance = 1e-12)
    expect_equal(backward_algorithm(f$chol_diag, f$chol_offdiag, y)[, 1],
                 solve(Omega, k$b), tolerance = 1e-10)
  }
})

test_that("extra entries of chol_offdiag and rhs are ignored", {
  f <- cholesky_tridiagonal(c(4, 5, 5), 2)
  want_y <- matrix(c(1, 2, 1.5), 3, 1)
  want_z <- backward_algorithm(f$chol_diag, f$chol_offdiag, c(2, 5, 5))
  # n - 1 sub-diagonal entries suffice; n = 1 needs none
  expect_identical(forward_algorithm(f$chol_diag, c(1, 1), c(2, 5, 5)), want_y)
  expect_identical(backward_algorithm(f$chol_diag, c(1, 1), c(2, 5, 5)), want_z)
  expect_identical(forward_algorithm(2, numeric(0), 6), matrix(3))
  expect_identical(backward_algorithm(2, numeric(0), 6), matrix(3))
  # a longer rhs and a longer sub-diagonal: only the first entries count
  expect_identical(forward_algorithm(f$chol_diag, c(1, 1, 0, 99), c(2, 5, 5, 1e6)), want_y)
  expect_identical(backward_algorithm(f$chol_diag, c(1, 1, 0, 99), c(2, 5, 5, 1e6)), want_z)
})

test_that("NaN and infinities propagate without an error", {
  f <- cholesky_tridiagonal(c(-1, 5, 5, 5), 2)
  expect_true(all(is.nan(f$chol_diag)))
  expect_true(all(is.nan(f$chol_offdiag[1:3])))
  expect_identical(f$chol_offdiag[4], 0)
  # a later negative pivot: NaN from there on
  g <- cholesky_tridiagonal(c(1, 1, 5, 5), 2)
  expect_identical(g$chol_diag[1], 1)
  expect_true(all(is.nan(g$chol_diag[2:4])))
  # NaN in the right-hand side spreads forward (and backward)
  y <- forward_algorithm(c(2, 2, 2), c(1, 1), c(1, NaN, 1))
  expect_identical(y[1], 0.5)
  expect_true(all(is.nan(y[2:3])))
  z <- backward_algorithm(c(2, 2, 2), c(1, 1), c(1, NaN, 1))
  expect_identical(z[3], 0.5)
  expect_true(all(is.nan(z[1:2])))
  # a zero pivot divides by zero
  expect_identical(forward_algorithm(c(0, 1), c(1), c(1, 1))[1], Inf)
  # the sampler routine returns NaN rather than failing (its R function
  # refuses the precision: see test-r-functions.R)
  set.seed(3)
  expect_true(all(is.nan(native("rmvnorm1_precision_sampler")(c(1, 2, 3), c(-1, 5, 5), 2))))
})

test_that("sizes that would read outside the arguments are rejected", {
  expect_error(cholesky_tridiagonal(numeric(0), 1),
               "precision_diag must have at least one element", fixed = TRUE)
  for (fun in list(forward_algorithm, backward_algorithm)) {
    expect_error(fun(numeric(0), numeric(0), numeric(0)),
                 "chol_diag must have at least one element", fixed = TRUE)
    expect_error(fun(rep(2, 5), c(1, 1), rep(1, 5)),
                 "chol_offdiag must have at least n - 1 = 4 elements (n = length of chol_diag), but has 2",
                 fixed = TRUE)
    expect_error(fun(rep(2, 2), numeric(0), rep(1, 2)),
                 "chol_offdiag must have at least n - 1 = 1 elements (n = length of chol_diag), but has 0",
                 fixed = TRUE)
    expect_error(fun(rep(2, 5), rep(1, 4), rep(1, 3)),
                 "rhs must have at least n = 5 elements (n = length of chol_diag), but has 3",
                 fixed = TRUE)
    expect_error(fun(2, numeric(0), numeric(0)),
                 "rhs must have at least n = 1 elements (n = length of chol_diag), but has 0",
                 fixed = TRUE)
  }
})

test_that("with identity precision and zero location the draw is the normal fill, bit for bit", {
  # pairs from uniforms on (0, 32767), an odd last value from uniforms on (0, 1)
  for (n in c(1, 2, 3, 4, 7, 100, 101)) {
    set.seed(100 + n)
    x <- rmvnorm1_precision_sampler(numeric(n), rep(1, n), 0)
    after <- stream_state()
    set.seed(100 + n)
    e <- r_randn_fill(n)
    expect_identical(stream_state(), after, label = paste("stream after n =", n))
    expect_identical(x, e, label = paste("draw for n =", n))
  }
})

test_that("the draw is L^-T (L^-1 b + e) with e from the normal fill", {
  set.seed(4)
  cases <- lapply(c(1, 2, 3, 10, 11), random_case)
  for (k in cases) {
    n <- length(k$d)
    set.seed(7)
    x <- rmvnorm1_precision_sampler(k$b, k$d, k$c)
    after <- stream_state()
    set.seed(7)
    e <- r_randn_fill(n)
    expect_identical(stream_state(), after)
    L <- t(chol(tridiag(k$d, k$c)))
    expect_equal(x, backsolve(t(L), forwardsolve(L, k$b) + e), tolerance = 1e-12)
    # same seed, same draw
    set.seed(7)
    expect_identical(rmvnorm1_precision_sampler(k$b, k$d, k$c), x)
  }
  # independent coordinates when the off-diagonal is 0
  set.seed(8)
  x <- rmvnorm1_precision_sampler(c(2, -1, 3), c(4, 0.25, 9), 0)
  set.seed(8)
  e <- r_randn_fill(3)
  expect_equal(x, c(2, -1, 3) / c(4, 0.25, 9) + e / sqrt(c(4, 0.25, 9)))
})

test_that("a size mismatch fails after the normal values were drawn", {
  set.seed(9)
  expect_error(native("rmvnorm1_precision_sampler")(rep(0, 4), rep(1, 3), 0),
               "addition: incompatible matrix dimensions: 3x1 and 4x1", fixed = TRUE)
  after <- stream_state()
  set.seed(9)
  r_randn_fill(4)
  expect_identical(stream_state(), after)

  set.seed(10)
  expect_error(native("rmvnorm1_precision_sampler")(rep(0, 3), rep(1, 4), 0),
               "addition: incompatible matrix dimensions: 4x1 and 3x1", fixed = TRUE)
  after <- stream_state()
  set.seed(10)
  r_randn_fill(3)
  expect_identical(stream_state(), after)
})

test_that("an empty precision is rejected; the fill of location comes first", {
  set.seed(12)
  before <- stream_state()
  expect_error(native("rmvnorm1_precision_sampler")(numeric(0), numeric(0), 1),
               "precision_diag must have at least one element", fixed = TRUE)
  expect_identical(stream_state(), before)

  set.seed(13)
  expect_error(native("rmvnorm1_precision_sampler")(c(1, 2), numeric(0), 1),
               "precision_diag must have at least one element", fixed = TRUE)
  after <- stream_state()
  set.seed(13)
  r_randn_fill(2)
  expect_identical(stream_state(), after)
})

test_that("draws have mean Omega^-1 b, covariance Omega^-1 and normal margins", {
  d <- c(3, 2.5, 4, 2)
  c0 <- -1
  b <- c(1, -2, 0.5, 3)
  Omega <- tridiag(d, c0)
  Sigma <- solve(Omega)
  mu <- solve(Omega, b)
  N <- 4000
  set.seed(14)
  draws <- t(vapply(seq_len(N), function(i) rmvnorm1_precision_sampler(b, d, c0),
                    numeric(4)))
  expect_true(all(abs(colMeans(draws) - mu) < 4 * sqrt(diag(Sigma) / N)))
  se_cov <- sqrt((outer(diag(Sigma), diag(Sigma)) + Sigma^2) / N)
  expect_true(all(abs(cov(draws) - Sigma) < 4 * se_cov))
  # whitened by L', the draws are independent standard normals
  white <- sweep(draws, 2, mu) %*% t(chol(Omega))
  expect_gt(ks.test(as.vector(white), "pnorm")$p.value, 0.001)
  # each coordinate against its exact normal margin
  for (j in 1:4) {
    expect_gt(ks.test(draws[, j], "pnorm", mean = mu[j], sd = sqrt(Sigma[j, j]))$p.value, 0.001)
  }

  # n = 1 draws from the odd branch of the fill: N(b / p, 1 / p)
  set.seed(15)
  x1 <- vapply(seq_len(N), function(i) rmvnorm1_precision_sampler(3, 4, 0.5), 0)
  expect_gt(ks.test(x1, "pnorm", mean = 0.75, sd = 0.5)$p.value, 0.001)
})

test_that("the draw equals the three tridiagonal routines composed, bit for bit", {
  # The sampler fuses the factorisation and both substitutions with the fill;
  # each operation must stay the one of the separate routines.
  for (n in c(1, 2, 5, 1001)) {
    set.seed(20 + n)
    d <- runif(n, 2.5, 4)
    b <- rnorm(n)
    c <- -1.3
    set.seed(30 + n)
    x <- rmvnorm1_precision_sampler(b, d, c)
    set.seed(30 + n)
    e <- r_randn_fill(n)
    f <- cholesky_tridiagonal(d, c)
    y <- forward_algorithm(f$chol_diag, f$chol_offdiag, b)
    expect_identical(x, c(backward_algorithm(f$chol_diag, f$chol_offdiag, y + e)),
                     label = paste("n =", n))
  }
})

test_that("a precision that is not positive definite is refused with R's stream as it was", {
  # The routine draws its normals before it meets the factor's non-positive
  # pivot; the R function puts the generator's state back.
  not_pd <- list(list(c(1, 2, 3), c(-1, 5, 5), 2), list(rep(1, 50), rep(2, 50), -1.01),
                 list(c(1, 1), c(1, 1), -1))
  for (args in not_pd) {
    set.seed(14)
    before <- stream_state()
    expect_error(do.call(rmvnorm1_precision_sampler, args),
                 "`precision_diag` and `precision_offdiag` must give a positive definite precision matrix",
                 fixed = TRUE)
    expect_identical(stream_state(), before)
  }
  # Without a seed yet, none is left behind.
  saved <- stream_state()
  on.exit(assign(".Random.seed", saved, envir = globalenv()), add = TRUE)
  rm(".Random.seed", envir = globalenv())
  expect_error(rmvnorm1_precision_sampler(c(1, 1), c(1, 1), -1), "positive definite", fixed = TRUE)
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
  # Positive definite (just: the smallest eigenvalue 2 - 2 cos(pi / 51) > 0):
  # the routine's draw, unchanged.
  set.seed(15)
  x <- rmvnorm1_precision_sampler(rep(1, 50), rep(2, 50), -1)
  set.seed(15)
  expect_identical(x, c(native("rmvnorm1_precision_sampler")(rep(1, 50), rep(2, 50), -1)))
})
