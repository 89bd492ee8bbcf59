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
  # (NaN or Inf given to the R functions is refused: see test-r-functions.R;
  # the routines carry it through.)
  forward_algorithm <- native("forward_algorithm")
  backward_algorithm <- native("backward_algorithm")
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

# ---- Gaussian draws in precision form: dense and block-tridiagonal ----------------------

# A random symmetric positive definite k x k matrix, well conditioned.
random_precision <- function(k) {
  A <- matrix(rnorm(2 * k * k), 2 * k)
  crossprod(A) / (2 * k) + diag(0.5, k)
}

# Random blocks of a positive definite block-tridiagonal precision: T periods
# of k x k blocks, diagonally dominant by construction.
random_blocks <- function(k, T) {
  D <- array(0, c(k, k, T))
  S <- array(0, c(k, k, max(T - 1, 0)))
  for (t in seq_len(T)) D[, , t] <- random_precision(k) + diag(2, k)
  for (t in seq_len(T - 1)) S[, , t] <- matrix(runif(k * k, -0.5, 0.5), k) / k
  list(D = D, S = S, b = rnorm(k * T))
}

# The dense kT x kT matrix of the blocks, written out entry by entry.
assemble_blocks <- function(D, S) {
  k <- dim(D)[1]
  T <- dim(D)[3]
  P <- matrix(0, k * T, k * T)
  rows <- function(t) (t - 1) * k + seq_len(k)
  for (t in seq_len(T)) P[rows(t), rows(t)] <- D[, , t]
  for (t in seq_len(T - 1)) {
    P[rows(t + 1), rows(t)] <- S[, , t]
    P[rows(t), rows(t + 1)] <- t(S[, , t])
  }
  P
}

# Independent version of a draw given the normals: x = L'^-1 (L^-1 b + e).
draw_given_normals <- function(b, P, e) {
  L <- t(chol(P))
  backsolve(t(L), forwardsolve(L, b) + e)
}

# Mean and covariance z-scores of draws (rows) against the exact mu and
# Sigma: every entry of the mean and of the lower triangle of the covariance.
moment_z <- function(draws, mu, Sigma) {
  N <- nrow(draws)
  z_mean <- (colMeans(draws) - mu) / sqrt(diag(Sigma) / N)
  se_cov <- sqrt((outer(diag(Sigma), diag(Sigma)) + Sigma^2) / N)
  z_cov <- ((cov(draws) - Sigma) / se_cov)[lower.tri(Sigma, diag = TRUE)]
  c(z_mean, z_cov)
}

test_that("dense draws are L'^-1 (L^-1 b + z), one normal fill of k values per draw", {
  set.seed(40)
  for (case in list(c(k = 1, n = 1), c(k = 1, n = 4), c(k = 2, n = 1), c(k = 3, n = 3),
                    c(k = 5, n = 2), c(k = 8, n = 5))) {
    k <- case[["k"]]; n <- case[["n"]]
    P <- random_precision(k)
    b <- rnorm(k)
    label <- paste0("k = ", k, ", n = ", n)
    set.seed(41)
    x <- rmvnorm_precision(b, P, n)
    after <- stream_state()
    set.seed(41)
    want <- t(vapply(seq_len(n), function(i) draw_given_normals(b, P, r_randn_fill(k)),
                     numeric(k)))
    if (k == 1) want <- t(want)
    expect_identical(stream_state(), after, label = label)
    if (n == 1) {
      expect_null(dim(x))
      expect_equal(x, c(want), tolerance = 1e-12, label = label)
    } else {
      expect_identical(dim(x), c(as.integer(n), as.integer(k)), label = label)
      expect_equal(x, want, tolerance = 1e-12, label = label)
      # n draws are those of n successive calls with n = 1
      set.seed(41)
      one_by_one <- t(vapply(seq_len(n), function(i) rmvnorm_precision(b, P), numeric(k)))
      if (k == 1) one_by_one <- t(one_by_one)
      expect_equal(x, one_by_one, tolerance = 1e-14, label = label)
    }
  }
  # n = 0: an empty 0 x k matrix and no draw; a number is a 1 x 1 precision
  set.seed(42)
  before <- stream_state()
  expect_identical(rmvnorm_precision(c(1, 2), diag(2), 0), matrix(0, 0, 2))
  expect_identical(stream_state(), before)
  set.seed(43)
  x <- rmvnorm_precision(3, 4)
  set.seed(43)
  expect_equal(x, (3 / 2 + r_randn_fill(1)) / 2)
  # The lower triangle is used: an asymmetry within the tolerance is accepted.
  P <- random_precision(3)
  Q <- P
  Q[1, 3] <- Q[1, 3] * (1 + 1e-10)
  set.seed(44)
  a <- rmvnorm_precision(1:3, P)
  set.seed(44)
  expect_identical(rmvnorm_precision(1:3, Q), a)
})

test_that("dense draws have mean P^-1 b, covariance P^-1 and whitened normal projections", {
  set.seed(45)
  P <- random_precision(4)
  P[1, 2] <- P[2, 1] <- -0.6 * sqrt(P[1, 1] * P[2, 2])  # a strong correlation
  b <- c(1, -2, 0.5, 3)
  N <- 1e5
  X <- rmvnorm_precision(b, P, N)
  mu <- solve(P, b)
  Sigma <- solve(P)
  expect_lt(max(abs(moment_z(X, mu, Sigma))), 4.5)
  # x - mu = L'^-1 z: whitened, the draws are independent standard normals
  Z <- sweep(X, 2, mu) %*% t(chol(P))
  for (j in 1:4) expect_gt(ks.test(Z[, j], "pnorm")$p.value, 1e-3)
  u <- c(0.3, -0.5, 0.6, 0.55)
  expect_gt(ks.test(Z %*% u / sqrt(sum(u^2)), "pnorm")$p.value, 1e-3)
  # each coordinate against its exact normal margin
  for (j in 1:4) {
    expect_gt(ks.test(X[, j], "pnorm", mu[j], sqrt(Sigma[j, j]))$p.value, 1e-3)
  }
})

test_that("block draws are the draws of the assembled precision for the same normals", {
  # One fill of k T normals, period by period, in the order of the result:
  # the normals of the dense draw of the assembled kT x kT precision.
  set.seed(46)
  for (case in list(c(k = 1, T = 1), c(k = 1, T = 6), c(k = 2, T = 1), c(k = 3, T = 4),
                    c(k = 4, T = 3), c(k = 5, T = 5), c(k = 6, T = 2), c(k = 9, T = 3))) {
    k <- case[["k"]]; T <- case[["T"]]
    blk <- random_blocks(k, T)
    P <- assemble_blocks(blk$D, blk$S)
    label <- paste0("k = ", k, ", T = ", T)
    set.seed(47)
    x <- rmvnorm_block_precision(blk$b, blk$D, blk$S)
    after <- stream_state()
    set.seed(47)
    expect_equal(x, draw_given_normals(blk$b, P, r_randn_fill(k * T)), tolerance = 1e-11,
                 label = label)
    expect_identical(stream_state(), after, label = label)
    set.seed(47)
    expect_equal(x, rmvnorm_precision(blk$b, P), tolerance = 1e-11, label = label)
    expect_null(dim(x))
  }
  # T = 1: the dense case; no sub-diagonal block, given as NULL or empty
  P <- random_precision(3)
  set.seed(48)
  a <- rmvnorm_block_precision(1:3, P, NULL)
  set.seed(48)
  expect_identical(rmvnorm_block_precision(1:3, array(P, c(3, 3, 1)), array(0, c(3, 3, 0))), a)
  set.seed(48)
  expect_equal(a, rmvnorm_precision(1:3, P), tolerance = 1e-12)
})

test_that("with k = 1 and a constant off-diagonal the draw is the scalar sampler's", {
  for (T in c(1, 2, 3, 10, 101)) {
    set.seed(50 + T)
    d <- runif(T, 2.5, 4)
    b <- rnorm(T)
    set.seed(60 + T)
    x <- rmvnorm_block_precision(b, d, rep(-1.1, T - 1))
    after <- stream_state()
    set.seed(60 + T)
    expect_equal(x, rmvnorm1_precision_sampler(b, d, -1.1), tolerance = 1e-13,
                 label = paste("T =", T))
    expect_identical(stream_state(), after)
  }
})

test_that("block draws have mean P^-1 b and covariance P^-1", {
  # k = 2 with strong coupling across periods, and k = 1 with an off-diagonal
  # that changes from period to period (beyond the scalar sampler).
  cases <- list(
    local({
      D <- array(c(2, 0.5, 0.5, 1.5, 3, -0.8, -0.8, 2, 2.5, 0.3, 0.3, 1.2), c(2, 2, 3))
      S <- array(c(-0.9, 0.2, -0.4, -0.6, 0.5, -0.3, 0.1, 0.7), c(2, 2, 2))
      list(D = D, S = S, b = c(1, -1, 0.5, 2, -0.3, 0.8))
    }),
    list(D = c(2, 3, 2.5, 4, 1.5), S = c(-0.9, 1.2, -0.3, 0.6), b = c(0.5, -1, 2, 0, 1)))
  set.seed(70)
  for (case in cases) {
    D <- if (is.null(dim(case$D))) array(case$D, c(1, 1, length(case$D))) else case$D
    S <- if (is.null(dim(case$S))) array(case$S, c(1, 1, length(case$S))) else case$S
    P <- assemble_blocks(D, S)
    mu <- solve(P, case$b)
    Sigma <- solve(P)
    N <- 1e5
    X <- t(vapply(seq_len(N), function(i) rmvnorm_block_precision(case$b, case$D, case$S),
                  numeric(length(case$b))))
    expect_lt(max(abs(moment_z(X, mu, Sigma))), 4.5)
    Z <- sweep(X, 2, mu) %*% t(chol(P))
    expect_gt(ks.test(Z[, 1], "pnorm")$p.value, 1e-3)
    expect_gt(ks.test(rowSums(Z) / sqrt(ncol(Z)), "pnorm")$p.value, 1e-3)
  }
})

test_that("a T = 200, k = 3 state draw has the mean and covariance computed through Matrix", {
  skip_if_not_installed("Matrix")
  set.seed(71)
  k <- 3
  T <- 200
  # The state precision of a TVP regression y_t = x_t' beta_t + e_t, with
  # random-walk states: D_t = x_t x_t' / s2 + (2 or 1) Q^-1, S_t = -Q^-1.
  Qinv <- solve(matrix(c(0.2, 0.05, 0, 0.05, 0.1, 0.02, 0, 0.02, 0.3), 3))
  X <- matrix(rnorm(k * T), k)
  D <- array(0, c(k, k, T))
  for (t in seq_len(T)) D[, , t] <- tcrossprod(X[, t]) / 0.5 + (if (t < T) 2 else 1) * Qinv
  D[, , 1] <- D[, , 1] + diag(0.1, k)  # the prior of the first state
  S <- array(-Qinv, c(k, k, T - 1))
  b <- as.vector(X %*% diag(rnorm(T, sd = 2))) / 0.5
  # the sparse precision, from triplets of its blocks
  idx <- expand.grid(i = seq_len(k), j = seq_len(k))
  tri_i <- c(rep(idx$i, T) + rep((seq_len(T) - 1) * k, each = k * k),
             rep(idx$i, T - 1) + rep(seq_len(T - 1) * k, each = k * k))
  tri_j <- c(rep(idx$j, T) + rep((seq_len(T) - 1) * k, each = k * k),
             rep(idx$j, T - 1) + rep((seq_len(T - 1) - 1) * k, each = k * k))
  Ps <- Matrix::sparseMatrix(i = c(tri_i, tri_j[-seq_len(k * k * T)]),
                             j = c(tri_j, tri_i[-seq_len(k * k * T)]),
                             x = c(as.vector(D), as.vector(S), as.vector(S)), dims = c(k * T, k * T))
  mu <- as.vector(Matrix::solve(Ps, b))
  Sigma <- as.matrix(Matrix::solve(Ps))
  N <- 4000
  draws <- t(vapply(seq_len(N), function(i) rmvnorm_block_precision(b, D, S), numeric(k * T)))
  centred <- draws - rep(mu, each = N)
  # every mean and variance, and the whole covariance of the first, middle
  # and last five periods
  z_mean <- colMeans(centred) / sqrt(diag(Sigma) / N)
  z_var <- (colMeans(centred^2) - diag(Sigma)) / (sqrt(2 / N) * diag(Sigma))
  some <- c(1:15, 295:309, 586:600)
  expect_lt(max(abs(c(z_mean, z_var, moment_z(draws[, some], mu[some], Sigma[some, some])))), 5)
  # whitened by the sparse Cholesky factor (P = L L'), the draws are
  # independent standard normals
  L <- as(Matrix::Cholesky(Ps, LDL = FALSE, perm = FALSE), "Matrix")
  W <- as.matrix(centred[1:1000, ] %*% L)
  expect_gt(ks.test(as.vector(W), "pnorm")$p.value, 1e-3)
  expect_gt(ks.test(W %*% rep(1, k * T) / sqrt(k * T), "pnorm")$p.value, 1e-3)
  expect_gt(ks.test(W[, 300], "pnorm")$p.value, 1e-3)
})

test_that("refused arguments stop before any draw, with a message naming them", {
  P <- matrix(c(2, 0.5, 0.1, 0.5, 1, 0.2, 0.1, 0.2, 1.5), 3)
  blk <- local({
    set.seed(72)
    random_blocks(2, 4)
  })
  D <- blk$D
  S <- blk$S
  b <- blk$b
  asym <- P
  asym[3, 1] <- 0.1 + 1e-6
  notpd <- diag(c(1, -1, 1))
  D_asym <- D
  D_asym[2, 1, 3] <- D_asym[2, 1, 3] + 1e-3
  D_nan <- D
  D_nan[1, 2, 2] <- NaN
  S_inf <- S
  S_inf[2, 2, 1] <- -Inf
  S_big <- S
  S_big[, , 2] <- 10 * diag(2)  # makes the Schur complement of period 3 indefinite
  D_first <- D
  D_first[2, 2, 1] <- -1
  cases <- list(
    list(quote(rmvnorm_precision(c(1, 2), P)),
         "`location` must have one element per row of `precision` (3), not 2"),
    list(quote(rmvnorm_precision(1:2, matrix(1, 2, 3))),
         "`precision` must be a square matrix with at least one row, not 2 x 3"),
    list(quote(rmvnorm_precision(numeric(0), matrix(0, 0, 0))),
         "`precision` must be a square matrix with at least one row, not 0 x 0"),
    list(quote(rmvnorm_precision(1:3, 1:9)), "`precision` must be a square matrix"),
    list(quote(rmvnorm_precision(c(1, NA, 3), P)),
         "`location` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(rmvnorm_precision(c(1, Inf, 3), P)),
         "`location` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(rmvnorm_precision(1:3, replace(P, 5, NaN))),
         "`precision` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(rmvnorm_precision(1:3, asym)),
         "`precision` must be symmetric: entries [3, 1] = 0.100001 and [1, 3] = 0.1 differ by more than a relative 1e-8"),
    list(quote(rmvnorm_precision(1:3, notpd)),
         "`precision` must be positive definite: its leading minor of order 2 is not"),
    list(quote(rmvnorm_precision(1:3, P, -1)), "`n` must be non-negative"),
    list(quote(rmvnorm_precision(1:3, P, 1.5)), "`n` must be a whole number"),
    list(quote(rmvnorm_precision(1:3, P, NA)), "`n` must not contain NA or NaN"),
    list(quote(rmvnorm_precision(c("1", "2", "3"), P)), "`location` must be numeric"),
    list(quote(rmvnorm_block_precision(b[-1], D, S)),
         "`location` must have k T = 8 elements (k = 2 values in each of T = 4 periods), not 7"),
    list(quote(rmvnorm_block_precision(b, D, S[, , 1:2])),
         "`subdiagonal_blocks` must be a k x k x (T - 1) array, here 2 x 2 x 3, not 2 x 2 x 2"),
    list(quote(rmvnorm_block_precision(b, D, array(0, c(3, 3, 3)))),
         "`subdiagonal_blocks` must be a k x k x (T - 1) array, here 2 x 2 x 3, not 3 x 3 x 3"),
    list(quote(rmvnorm_block_precision(b, array(1, c(2, 1, 8)), S)),
         "`diagonal_blocks` must be a k x k x T array (square blocks, k >= 1, T >= 1), not 2 x 1 x 8"),
    list(quote(rmvnorm_block_precision(numeric(0), array(0, c(2, 2, 0)), NULL)),
         "`diagonal_blocks` must be a k x k x T array (square blocks, k >= 1, T >= 1), not 2 x 2 x 0"),
    list(quote(rmvnorm_block_precision(b, D[, , 1:2, drop = FALSE], S)),
         "`subdiagonal_blocks` must be a k x k x (T - 1) array, here 2 x 2 x 1, not 2 x 2 x 3"),
    list(quote(rmvnorm_block_precision(b, matrix(1, 2, 3), S)),
         "`diagonal_blocks` must be a k x k x T array of blocks (or a vector of 1 x 1 blocks)"),
    list(quote(rmvnorm_block_precision(replace(b, 3, NaN), D, S)),
         "`location` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(rmvnorm_block_precision(b, D_nan, S)),
         "`diagonal_blocks` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(rmvnorm_block_precision(b, D, S_inf)),
         "`subdiagonal_blocks` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(rmvnorm_block_precision(b, D_asym, S)),
         sprintf("`diagonal_blocks` must hold symmetric blocks: entries [2, 1, 3] = %s and [1, 2, 3] = %s differ by more than a relative 1e-8",
                 format(D_asym[2, 1, 3], digits = 10), format(D_asym[1, 2, 3], digits = 10))),
    list(quote(rmvnorm_block_precision(b, D, S_big)),
         paste("`diagonal_blocks` and `subdiagonal_blocks` must form a positive definite precision:",
               "the block of period 3 fails to factorise (its leading minor of order 1 is not",
               "positive definite once the periods before it are eliminated)")),
    list(quote(rmvnorm_block_precision(b, D_first, S)),
         paste("`diagonal_blocks` and `subdiagonal_blocks` must form a positive definite precision:",
               "the block of period 1 fails to factorise (its leading minor of order 2 is not",
               "positive definite)")),
    list(quote(rmvnorm_block_precision(b, as.character(D), S)), "`diagonal_blocks` must be numeric")
  )
  set.seed(73)
  before <- stream_state()
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
    expect_identical(stream_state(), before, label = deparse(case[[1]]))
  }
  # The period named is the first whose block fails: period 3 of the
  # assembled matrix is where its leading minors stop being positive.
  P_big <- assemble_blocks(D, S_big)
  minors <- vapply(seq_len(8), function(m) det(P_big[1:m, 1:m, drop = FALSE]), 0)
  expect_identical(which(minors <= 0)[1], 5L)  # coordinate 1 of period 3
  # The native routines refuse alike, without drawing (their own messages).
  expect_error(native("rmvnorm_precision")(1:2, P, 1), "`location` must have one element",
               fixed = TRUE)
  expect_error(native("rmvnorm_precision")(1:3, P, -1),
               "n must be a single number between 0 and 4294967295", fixed = TRUE)
  expect_error(native("rmvnorm_precision")(1:3, diag(3), 2^31),
               "`n` draws of 3 values each do not fit in one matrix (at most 4294967295 values)",
               fixed = TRUE)
  # a factorisation that would run for minutes in one LAPACK call
  expect_error(native("rmvnorm_precision")(numeric(7000), diag(7000), 1),
               "rmvnorm_precision: `precision` (7000 x 7000) is too large: its Cholesky factorisation needs about 1.1e+11 floating-point operations",
               fixed = TRUE)
  expect_error(native("rmvnorm_block_precision")(b, D, array(0, c(2, 2, 0))),
               "`subdiagonal_blocks` must be a k x k x (T - 1) array", fixed = TRUE)
  expect_error(native("rmvnorm_block_precision")(b, D, S[, , 1]),
               "Error converting object to arma::Cube<T>", fixed = TRUE)
  expect_identical(stream_state(), before)
})

test_that("the R functions leave their arguments alone and accept integer and logical storage", {
  P <- diag(3) + 0.5
  P_copy <- P + 0
  b <- c(1L, 2L, 3L)
  set.seed(74)
  a <- rmvnorm_precision(b, P, 2)
  expect_identical(P, P_copy)
  set.seed(74)
  expect_identical(rmvnorm_precision(as.double(b), P, 2), a)
  # one-column location (as crossprod(X, y) gives it)
  set.seed(74)
  expect_identical(rmvnorm_precision(matrix(as.double(b)), P, 2), a)
  # 1 x 1 blocks as vectors, logical storage coerced
  set.seed(75)
  x <- rmvnorm_block_precision(c(TRUE, FALSE), c(2L, 3L), -1L)
  set.seed(75)
  expect_identical(x, rmvnorm_block_precision(c(1, 0), array(c(2, 3), c(1, 1, 2)),
                                              array(-1, c(1, 1, 1))))
})

test_that("long draws stop at a user interrupt", {
  skip_on_os("windows")
  skip_if_not_installed("callr")
  # Each call would take seconds; SIGINT arrives after 0.3 s and the poll
  # between chunks of back substitutions (dense) or between periods (block)
  # must end the call.
  child <- callr::r(function() {
    library(Morvantiquelax)
    interrupt_soon <- function() {
      system(sprintf("(sleep 0.3; kill -INT %d) >/dev/null 2>&1 &", Sys.getpid()))
    }
    outcome <- function(expr) {
      interrupt_soon()
      t0 <- proc.time()[["elapsed"]]
      r <- tryCatch({
        force(expr)
        "finished"
      }, interrupt = function(e) "interrupt")
      tryCatch(Sys.sleep(0.5), interrupt = function(e) NULL)  # one after a finished call
      c(r, proc.time()[["elapsed"]] - t0)
    }
    k <- 1000
    P <- diag(k) + 0.1
    dense <- outcome(rmvnorm_precision(numeric(k), P, 5000))
    k <- 400
    T <- 40
    D <- array(diag(3, k), c(k, k, T))
    S <- array(-diag(k), c(k, k, T - 1))
    block <- outcome(rmvnorm_block_precision(numeric(k * T), D, S))
    list(dense = dense, block = block)
  }, timeout = 120)
  for (r in child) {
    if (r[1] == "finished") skip("the call finished before the interrupt arrived")
    expect_identical(r[1], "interrupt")
  }
})

test_that("a block draw with large blocks looks for an interrupt within each factorisation", {
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  # k = 3000: each factorisation of a period is 9e9 multiply-adds and more,
  # seconds of work; SIGINT one second into the call must end it within two.
  calls <- list(block = function(D, S) rmvnorm_block_precision(numeric(3000 * 3), D, S))
  outcome <- interrupt_each_call(calls, setup = function() {
    k <- 3000
    list(D = array(diag(3, k), c(k, k, 3)), S = array(-diag(k), c(k, k, 2)))
  })$block
  expect_true(outcome$running, label = "the draw was running when interrupted")
  expect_true(outcome$interrupted, label = paste("interrupted; child", outcome$child))
  expect_lt(outcome$seconds, 2, label = "seconds after SIGINT")
})

test_that("the length-n loops stop at an interrupt", {
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  # 10^8 entries (0.8 GB a vector, made in the child): seconds of work in one
  # pass, which has to look for an interrupt as it goes.  SIGINT one second
  # into the call must end it within a second or two.
  calls <- list(
    cholesky_tridiagonal = function(d) cholesky_tridiagonal(d, 0.5),
    forward_algorithm = function(d) forward_algorithm(d, d, d),
    backward_algorithm = function(d) backward_algorithm(d, d, d),
    rmvnorm1_precision_sampler = function(d) rmvnorm1_precision_sampler(d, d, 0.5)
  )
  outcomes <- interrupt_each_call(calls, setup = function() list(d = rep(2, 1e8)))
  for (name in names(calls)) {
    expect_true(outcomes[[name]]$running, label = paste(name, "was running when interrupted"))
    expect_true(outcomes[[name]]$interrupted,
                label = paste(name, "ended with R's interrupt condition; child",
                              outcomes[[name]]$child))
    expect_lt(outcomes[[name]]$seconds, 2, label = paste(name, "seconds after SIGINT"))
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


# ---- The log-volatility update of stochastic-volatility models (its Gaussian step is the tridiagonal draw above).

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
    list(quote(slv(c(0.5, 1e-200, 2), h, 0, 0.9, 1)),
         paste("`y` must have a square above 0 when `offset` is 0: y^2 underflows to 0 (row 2,",
               "column 1), so that log(y^2 + offset) is -Inf; set `offset` to a small positive number")),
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

test_that("sigma is accepted over its documented range; tiny y is said to underflow", {
  # sigma near 1e-150 with phi = 0.9 puts (1 + phi^2) / sigma^2 above 1e300 in
  # the precision of the states: finite, and the draw with it.
  y <- matrix(c(0.5, -1, 2, 0.3, 1, -0.2, 0.7, 1.5, -2, 0.1), 5)
  for (sigma in c(1e-150, 1.2e-150, 1.35e-150)) {
    set.seed(5)
    out <- sample_log_volatility(y, 0 * y, 0, 0.9, sigma)
    expect_true(all(is.finite(out$h)) && all(is.finite(out$h0)), label = paste("sigma =", sigma))
    # the states are then their mean, 0, to within a few sigma
    expect_lt(max(abs(out$h)), 1e-145)
  }
  # and with phi = 1 and the tightest h0_var
  set.seed(5)
  out <- sample_log_volatility(y, 0 * y, 0, 1, 1e-150, h0_mean = 0, h0_var = 1e-300)
  expect_true(all(is.finite(out$h)))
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

test_that("?sample_log_volatility shows the mixture table that the sampler uses", {
  root <- normalizePath(file.path(testthat::test_path(), "..", ".."), mustWork = FALSE)
  header <- file.path(root, "src", "precision", "mixture_indicators.h")
  skip_if(!file.exists(header), "the package sources are not beside the tests")
  code <- paste(readLines(header, warn = FALSE), collapse = " ")
  constants <- function(name) {
    body <- regmatches(code, regexpr(sprintf("double %s\\[components\\] = \\{[^}]*\\}", name), code))
    as.numeric(strsplit(sub(".*\\{(.*)\\}", "\\1", body), ",")[[1]])
  }
  text <- paste(capture.output(tools::Rd2txt(file.path(root, "man", "sample_log_volatility.Rd"),
                                             options = list(underline_titles = FALSE))), collapse = "\n")
  rows <- regmatches(text, gregexpr("\n +([0-9]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) *(?=\n)", text, perl = TRUE))[[1]]
  table <- do.call(rbind, lapply(strsplit(trimws(rows), " +"), as.numeric))
  expect_identical(table[, 1], as.numeric(1:10))
  expect_identical(table[, 2], constants("weight"))
  expect_identical(table[, 3], constants("mean"))
  expect_identical(table[, 4], constants("variance"))
})

# ---- Several draws from one factorisation; the states of a TVP model ----------------------

# The smoothed moments of the states of y[t] = X[t] beta[t] + e[t],
# e[t] ~ N(0, Sigma[t]), beta[t] = beta[t - 1] + u[t], u[t] ~ N(0, Q),
# beta[1] ~ N(m0, V0), by a Kalman filter and a Rauch-Tung-Striebel smoother:
# the means (T x k) and the covariances (k x k x T) of beta[t] given all y.
# Xt(t) is the N x k matrix X[t], St(t) the N x N matrix Sigma[t].
kalman_smoother <- function(Y, Xt, St, Q, m0, V0) {
  T <- nrow(Y)
  k <- length(m0)
  a_pred <- matrix(0, T, k); P_pred <- array(0, c(k, k, T))
  a_filt <- matrix(0, T, k); P_filt <- array(0, c(k, k, T))
  a <- m0; P <- V0
  for (t in seq_len(T)) {
    a_pred[t, ] <- a; P_pred[, , t] <- P
    X <- Xt(t)
    F <- X %*% P %*% t(X) + St(t)
    K <- P %*% t(X) %*% solve(F)
    a <- a + K %*% (Y[t, ] - X %*% a)
    P <- P - K %*% X %*% P
    P <- (P + t(P)) / 2
    a_filt[t, ] <- a; P_filt[, , t] <- P
    P <- P + Q
  }
  mu <- a_filt; V <- P_filt
  for (t in rev(seq_len(T - 1))) {
    J <- P_filt[, , t] %*% solve(P_pred[, , t + 1])
    mu[t, ] <- a_filt[t, ] + J %*% (mu[t + 1, ] - a_pred[t + 1, ])
    V[, , t] <- P_filt[, , t] + J %*% (V[, , t + 1] - P_pred[, , t + 1]) %*% t(J)
  }
  list(mean = mu, var = V)
}

# The block-tridiagonal precision of the states written out in R, block by
# block, as the help page of rmvnorm_block_precision gives it.
tvp_blocks <- function(Y, Xt, St, Q, m0, V0) {
  T <- nrow(Y)
  k <- length(m0)
  Qi <- solve(Q)
  D <- array(0, c(k, k, T))
  b <- matrix(0, k, T)
  for (t in seq_len(T)) {
    X <- Xt(t)
    Si <- solve(St(t))
    D[, , t] <- t(X) %*% Si %*% X + ((t > 1) + (t < T)) * Qi
    b[, t] <- t(X) %*% Si %*% Y[t, ]
  }
  D[, , 1] <- D[, , 1] + solve(V0)
  b[, 1] <- b[, 1] + solve(V0, m0)
  list(D = D, S = array(-Qi, c(k, k, T - 1)), b = b)
}

# Small fixtures: a regression with per-period variances (T = 40, k = 3) and
# a VAR with two equations, intercept and two lags (p = 5 regressors per
# equation, k = 10 states, T = 50) with a time-varying Sigma[t].
tvp_regression_case <- function() {
  set.seed(301)
  T <- 40
  X <- cbind(intercept = 1, trend = seq_len(T) / T, x = rnorm(T))
  beta <- apply(matrix(rnorm(T * 3, sd = 0.1), T), 2, cumsum) + rep(c(1, -0.5, 0.3), each = T)
  sigma2 <- exp(rnorm(T, -1, 0.5))
  y <- rowSums(X * beta) + rnorm(T, sd = sqrt(sigma2))
  list(y = y, X = X, sigma2 = sigma2, Q = c(0.01, 0.02, 0.005), m0 = c(0, 0, 0), V0 = c(4, 4, 4),
       Xt = function(t) X[t, , drop = FALSE], St = function(t) matrix(sigma2[t]))
}

tvp_var_case <- function() {
  set.seed(302)
  T <- 50
  N <- 2
  Y0 <- matrix(rnorm((T + 2) * N), T + 2, N)
  for (t in 3:(T + 2)) Y0[t, ] <- 0.5 * Y0[t - 1, ] - 0.2 * Y0[t - 2, ] + Y0[t, ]
  Y <- Y0[3:(T + 2), ]
  colnames(Y) <- c("gdp", "inflation")
  x <- cbind(const = 1, gdp.l1 = Y0[2:(T + 1), 1], inflation.l1 = Y0[2:(T + 1), 2],
             gdp.l2 = Y0[1:T, 1], inflation.l2 = Y0[1:T, 2])
  Sigma <- array(0, c(N, N, T))
  for (t in seq_len(T)) {
    s <- exp(c(0.3, -0.2) * sin(t / 8))
    Sigma[, , t] <- diag(s) %*% matrix(c(1, 0.4, 0.4, 1), 2) %*% diag(s)
  }
  k <- N * ncol(x)
  Q <- diag(seq(0.002, 0.02, length.out = k))
  Q[1, 2] <- Q[2, 1] <- 0.001
  list(y = Y, X = x, Sigma = Sigma, Q = Q, m0 = rep(0.1, k), V0 = diag(2, k),
       Xt = function(t) kronecker(diag(N), t(x[t, ])), St = function(t) Sigma[, , t])
}

test_that("n draws from one factorisation are the draws of n calls", {
  set.seed(303)
  blk <- random_blocks(3, 6)
  set.seed(8)
  many <- rmvnorm_block_precision(blk$b, blk$D, blk$S, n = 4)
  after_many <- runif(1)
  set.seed(8)
  calls <- t(replicate(4, rmvnorm_block_precision(blk$b, blk$D, blk$S)))
  expect_identical(many, calls)
  expect_identical(runif(1), after_many)
  # the tridiagonal sampler: odd and even lengths (the fill's last pair)
  for (m in c(5, 6)) {
    set.seed(9)
    many <- rmvnorm1_precision_sampler(rnorm(m), rep(3, m), -1.2, n = 5)
    after_many <- runif(1)
    set.seed(9)
    b <- rnorm(m)
    calls <- t(replicate(5, rmvnorm1_precision_sampler(b, rep(3, m), -1.2)))
    expect_identical(many, calls, label = m)
    expect_identical(runif(1), after_many, label = m)
  }
  # the states: n x T x k, draw i that of call i
  case <- tvp_var_case()
  set.seed(10)
  many <- sample_tvp_states(case$y, case$X, case$Q, case$m0, case$V0, Sigma = case$Sigma, n = 3)
  after_many <- runif(1)
  set.seed(10)
  for (i in 1:3) {
    one <- sample_tvp_states(case$y, case$X, case$Q, case$m0, case$V0, Sigma = case$Sigma)
    expect_identical(many[i, , ], one)
  }
  expect_identical(runif(1), after_many)
  expect_identical(dim(many), c(3L, 50L, 10L))
  expect_identical(colnames(one)[c(1, 6, 10)], c("gdp:const", "inflation:const", "inflation:inflation.l2"))
  # n = 0: nothing drawn
  set.seed(11)
  expect_identical(dim(rmvnorm_block_precision(blk$b, blk$D, blk$S, n = 0)), c(0L, 18L))
  expect_identical(dim(sample_tvp_states(case$y, case$X, case$Q, case$m0, case$V0,
                                         Sigma = case$Sigma, n = 0)), c(0L, 50L, 10L))
  expect_identical(runif(1), {set.seed(11); runif(1)})
})

test_that("the states are the block draw of the precision assembled in R, in every form", {
  reg <- tvp_regression_case()
  var <- tvp_var_case()
  N <- 2
  T <- 50
  Xarr <- array(0, c(N, 10, T))
  for (t in seq_len(T)) Xarr[, , t] <- var$Xt(t)
  sd2 <- matrix(exp(sin(seq_len(T * N))), T, N)
  cases <- list(
    regression = list(call = quote(sample_tvp_states(reg$y, reg$X, reg$Q, reg$m0, reg$V0,
                                                     sigma2 = reg$sigma2)),
                      model = reg),
    constant_variance = list(call = quote(sample_tvp_states(reg$y, reg$X, diag(reg$Q), reg$m0,
                                                            diag(reg$V0), sigma2 = 0.3)),
                             model = modifyList(reg, list(St = function(t) matrix(0.3)))),
    shared_full = list(call = quote(sample_tvp_states(var$y, var$X, var$Q, var$m0, var$V0,
                                                      Sigma = var$Sigma)),
                       model = var),
    per_period_full = list(call = quote(sample_tvp_states(var$y, Xarr, var$Q, var$m0, var$V0,
                                                          Sigma = var$Sigma)),
                           model = var),
    shared_diagonal = list(call = quote(sample_tvp_states(var$y, var$X, var$Q, var$m0, var$V0,
                                                          Sigma = sd2)),
                           model = modifyList(var, list(St = function(t) diag(sd2[t, ])))),
    per_period_diagonal = list(call = quote(sample_tvp_states(var$y, Xarr, var$Q, var$m0, var$V0,
                                                              Sigma = sd2)),
                               model = modifyList(var, list(St = function(t) diag(sd2[t, ]))))
  )
  for (name in names(cases)) {
    m <- cases[[name]]$model
    Q <- if (is.null(dim(m$Q))) diag(m$Q) else m$Q
    V0 <- if (is.null(dim(m$V0))) diag(m$V0) else m$V0
    blk <- tvp_blocks(as.matrix(m$y), m$Xt, m$St, Q, m$m0, V0)
    set.seed(304)
    states <- eval(cases[[name]]$call)
    after <- runif(1)
    set.seed(304)
    ref <- rmvnorm_block_precision(blk$b, blk$D, blk$S)
    expect_identical(runif(1), after, label = name)
    expect_equal(as.vector(t(states)), ref, tolerance = 1e-10, label = name)
  }
  expect_identical(colnames(eval(cases$regression$call)), c("intercept", "trend", "x"))
})

test_that("the states have the law of the Kalman smoother's moments", {
  n <- 1e5
  for (case in list(tvp_regression_case(), tvp_var_case())) {
    Y <- as.matrix(case$y)
    Q <- if (is.null(dim(case$Q))) diag(case$Q) else case$Q
    V0 <- if (is.null(dim(case$V0))) diag(case$V0) else case$V0
    sm <- kalman_smoother(Y, case$Xt, case$St, Q, case$m0, V0)
    T <- nrow(Y)
    k <- length(case$m0)
    # three periods whose states are whitened by the smoother's covariance
    periods <- c(1, T %/% 2, T)
    whiten <- lapply(periods, function(t) solve(t(chol(sm$var[, , t]))))
    total <- matrix(0, T, k)
    squares <- matrix(0, n, length(periods))
    first <- matrix(0, n, length(periods))
    set.seed(305)
    chunk <- 1e4
    for (c0 in seq(0, n - chunk, by = chunk)) {
      draws <- if (is.null(case$Sigma)) {
        sample_tvp_states(case$y, case$X, case$Q, case$m0, case$V0, sigma2 = case$sigma2, n = chunk)
      } else {
        sample_tvp_states(case$y, case$X, case$Q, case$m0, case$V0, Sigma = case$Sigma, n = chunk)
      }
      total <- total + colSums(draws)
      for (j in seq_along(periods)) {
        w <- (draws[, periods[j], ] - rep(sm$mean[periods[j], ], each = chunk)) %*% t(whiten[[j]])
        squares[c0 + seq_len(chunk), j] <- rowSums(w^2)
        first[c0 + seq_len(chunk), j] <- w[, 1]
      }
    }
    sds <- sqrt(apply(sm$var, 3, diag))  # k x T
    z <- (total / n - sm$mean) / t(sds) * sqrt(n)
    # (the z-scores of neighbouring periods are strongly correlated: their
    # spread is not that of independent ones, their maximum is bounded alike)
    expect_lt(max(abs(z)), 4.5)
    for (j in seq_along(periods)) {
      expect_gt(suppressWarnings(ks.test(squares[, j], "pchisq", df = k))$p.value, 1e-4)
      expect_gt(suppressWarnings(ks.test(first[, j], "pnorm"))$p.value, 1e-4)
    }
  }
})

test_that("arguments in a shape that would be misread are refused, naming them", {
  set.seed(306)
  blk <- random_blocks(3, 5)
  b <- blk$b
  D <- blk$D
  S <- blk$S
  # k x T is read as period after period, as the vector
  set.seed(12)
  a <- rmvnorm_block_precision(matrix(b, 3), D, S)
  set.seed(12)
  expect_identical(a, rmvnorm_block_precision(b, D, S))
  set.seed(12)
  expect_identical(rmvnorm_block_precision(matrix(b), D, S), a)
  # names of a dense draw's location name its coordinates
  x <- rmvnorm_precision(c(a = 1, b = 2), diag(2))
  expect_identical(names(x), c("a", "b"))
  expect_identical(colnames(rmvnorm_precision(c(a = 1, b = 2), diag(2), n = 3)), c("a", "b"))
  expect_identical(dim(rmvnorm_precision(matrix(1:3, 1), diag(3) + 0, n = 2)), c(2L, 3L))
  reg <- tvp_regression_case()
  var <- tvp_var_case()
  Q_notpd <- matrix(c(1, 2, 2, 1), 2)
  Sigma_bad <- var$Sigma
  Sigma_bad[, , 7] <- matrix(c(1, 2, 2, 1), 2)
  y_var <- var$y
  expect_refusals(list(
    refusal(rmvnorm_block_precision(t(matrix(b, 3)), D, S),
            "`location` must be k x T (3 x 5) or a vector of length 15, not 5 x 3"),
    refusal(rmvnorm_block_precision(array(b, c(3, 5, 1)), D, S),
            "`location` must be k x T (3 x 5) or a vector of length 15, not 3 x 5 x 1"),
    refusal(rmvnorm_block_precision(b, D, S, n = -1), "`n` must be non-negative"),
    refusal(rmvnorm_precision(matrix(1, 2, 2), diag(4)),
            "`location` must be a vector of length 4 (or a one-row or one-column matrix), not 2 x 2"),
    refusal(rmvnorm1_precision_sampler(matrix(1, 2, 2), rep(3, 4), -1),
            "`location` must be a vector of length 4 (or a one-row or one-column matrix), not 2 x 2"),
    refusal(rmvnorm1_precision_sampler(rep(1, 4), matrix(3, 2, 2), -1),
            "`precision_diag` must be a vector of length 4 (or a one-row or one-column matrix), not 2 x 2"),
    refusal(rmvnorm1_precision_sampler(rep(1, 4), rep(3, 4), -1, n = 1.5), "`n` must be a whole number"),
    refusal(sample_log_volatility(t(reg$y), t(reg$y * 0), 0, 0.9, 0.2),
            "`y` must be a vector or a T x N matrix (one series per column), not 1 x 40: give a single series as a vector"),
    refusal(rtmvnorm_hmc(2, matrix(0, 2, 2), diag(4), rep(1, 4), diag(4), rep(0, 4), 0),
            "`mean` must be a vector (or a one-row or one-column matrix), not 2 x 2"),
    refusal(rtmvnorm_hmc(2, rep(0, 4), diag(4), matrix(1, 2, 2), diag(4), rep(0, 4), 0),
            "`initial` must be a vector of length 4 (or a one-row or one-column matrix), not 2 x 2"),
    # the states
    refusal(sample_tvp_states(reg$y, t(reg$X), reg$Q, reg$m0, reg$V0, sigma2 = reg$sigma2),
            "`X` must be a T x k matrix (T = 40 = length(y)), not 3 x 40"),
    refusal(sample_tvp_states(reg$y, reg$X, reg$Q, reg$m0, reg$V0),
            "`sigma2` must be given for a regression (or `Sigma` for N equations)"),
    refusal(sample_tvp_states(reg$y, reg$X, reg$Q, reg$m0, reg$V0, sigma2 = reg$sigma2[-1]),
            "`sigma2` must have length T = 40 (= length(y)) or 1, not 39"),
    refusal(sample_tvp_states(reg$y, reg$X, reg$Q, reg$m0, reg$V0, sigma2 = replace(reg$sigma2, 4, 0)),
            "`sigma2` must contain positive variances only"),
    refusal(sample_tvp_states(reg$y, reg$X, reg$Q, reg$m0, reg$V0, sigma2 = replace(reg$sigma2, 4, NA)),
            "`sigma2` must not contain NA or NaN"),
    refusal(sample_tvp_states(reg$y, reg$X, reg$Q, reg$m0, reg$V0, sigma2 = 1, Sigma = diag(1)),
            "`sigma2` and `Sigma` must not both be given (`sigma2` for a regression, `Sigma` for N equations)"),
    refusal(sample_tvp_states(var$y, t(var$X), var$Q, var$m0, var$V0, Sigma = var$Sigma),
            "`X` must be an N x k x T array or a T x p matrix shared by the N equations (N = 2, T = 50), not 5 x 50"),
    refusal(sample_tvp_states(var$y, var$X, var$Q, var$m0, var$V0, sigma2 = 1),
            "`sigma2` must go with a vector `y` (a regression): for a T x N `y` (here 50 x 2) give `Sigma`"),
    refusal(sample_tvp_states(var$y, var$X, var$Q, var$m0, var$V0, Sigma = var$Sigma, n = -2),
            "`n` must be non-negative"),
    refusal(sample_tvp_states(var$y, var$X, var$Q, var$m0, var$V0, Sigma = matrix(1, 2, 50)),
            "`Sigma` must be an N x N x T array or a T x N matrix of variances (N = 2, T = 50), not 2 x 50")
  ))
  # The routine's own refusals (they come with its call, as those of the
  # other precision draws): before any draw, naming the argument.
  native_cases <- list(
    list(quote(sample_tvp_states(replace(reg$y, 3, Inf), reg$X, reg$Q, reg$m0, reg$V0, sigma2 = 1)),
            "`y` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(sample_tvp_states(reg$y, replace(reg$X, 7, NA), reg$Q, reg$m0, reg$V0, sigma2 = 1)),
            "`X` must contain finite numbers only (no NA, NaN or Inf)"),
    list(quote(sample_tvp_states(reg$y, reg$X, reg$Q[-1], reg$m0, reg$V0, sigma2 = 1)),
            "`Q` must be a k x k matrix or a vector of length k (its diagonal), k = 3, not 2 x 1"),
    list(quote(sample_tvp_states(reg$y, reg$X, c(0.1, -1, 0.1), reg$m0, reg$V0, sigma2 = 1)),
            "`Q` must be positive definite: its diagonal entry 2 is not positive"),
    list(quote(sample_tvp_states(reg$y, reg$X[, 1:2], Q_notpd, reg$m0[1:2], reg$V0[1:2], sigma2 = 1)),
            "`Q` must be positive definite: its leading minor of order 2 is not"),
    list(quote(sample_tvp_states(reg$y, reg$X[, 1:2], diag(2), reg$m0[1:2], Q_notpd, sigma2 = 1)),
            "`V0` must be positive definite: its leading minor of order 2 is not"),
    list(quote(sample_tvp_states(reg$y, reg$X, reg$Q, reg$m0[-1], reg$V0, sigma2 = 1)),
            "`m0` must have k = 3 elements, not 2"),
    list(quote(sample_tvp_states(var$y, var$X, var$Q, var$m0, var$V0, Sigma = Sigma_bad)),
            "`Sigma` must be positive definite in every period: in period 7 its leading minor of order 2 is not"),
    list(quote(sample_tvp_states(var$y, var$X, var$Q, var$m0, var$V0, Sigma = replace(matrix(1, 50, 2), 9, -1))),
            "`Sigma` must be positive definite in every period: in period 9 the variance of equation 1 is not positive"),
    list(quote(sample_tvp_states(var$y, array(1, c(3, 10, 50)), var$Q, var$m0, var$V0, Sigma = var$Sigma)),
            "`X` must be an N x k x T array or a T x p matrix shared by the N equations (N = 2, T = 50), not 3 x 10 x 50"),
    list(quote(sample_tvp_states(reg$y * 1e300, reg$X * 1e10, reg$Q, reg$m0, reg$V0, sigma2 = 1e-300)),
            "`X` and `y` must be small enough against the variances for a finite precision: X[t]' Sigma[t]^-1 X[t] or X[t]' Sigma[t]^-1 y[t] overflows in period 1")
  )
  set.seed(307)
  before <- stream_state()
  for (case in native_cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
    expect_identical(stream_state(), before, label = deparse(case[[1]]))
  }
})

# ---- the SV parameters and the full update ------------------------------------------

test_that("the parameter step draws what its R version draws, for every kind of prior", {
  set.seed(3)
  T <- 40
  cases <- list(
    list(mu = c(0, 100), phi = c(5, 1.5), sigma2 = c(0.5, 0.5)),
    list(mu = c(-1, 2), phi = c(3, 2), sigma2 = c(2, 0.3), ig = TRUE, h0 = c(0, 4)),
    list(mu = -1, phi = c(5, 1.5), sigma2 = c(1.5, 2)),
    list(mu = c(-1, 1), phi = 0.9, sigma2 = 0.04),
    list(mu = c(-1, 1), phi = 1, sigma2 = c(0.5, 0.5), h0 = c(0, 1)))
  for (k in seq_along(cases)) {
    pr <- cases[[k]]
    for (rep in 1:5) {
      st <- sv_prior_draw(T, modifyList(pr, list(phi = if (length(pr$phi) == 1L) pr$phi else 0.9)))
      x <- c(st$h0, st$h)
      mu0 <- -1 + rep / 10
      phi0 <- 0.8
      seed <- 100 * k + rep
      set.seed(seed)
      got <- do.call(sample_sv_parameters, c(list(st$h, st$h0, mu0, phi0, 0.3), sv_prior_args(pr)))
      after <- runif(1)
      set.seed(seed)
      want <- r_sv_parameters(x, mu0, phi0, 0.3, pr)
      expect_equal(got, want, tolerance = 1e-10, label = sprintf("case %d, repetition %d", k, rep))
      expect_identical(runif(1), after, label = sprintf("stream after case %d", k))
    }
  }
  # N series in one call draw what N calls draw; h and h0 are left alone.
  h <- matrix(rnorm(3 * T, -1, 0.5), T, 3)
  h_copy <- h + 0
  set.seed(9)
  all <- sample_sv_parameters(h, c(-1, 0, 1), c(-1, 0, 1), 0.9, 0.3, prior_mu = cbind(c(0, 10), c(0, 1), c(1, 1)))
  set.seed(9)
  one <- lapply(1:3, function(i) sample_sv_parameters(h[, i], i - 2, i - 2, 0.9, 0.3,
                                                      prior_mu = list(c(0, 10), c(0, 1), c(1, 1))[[i]]))
  for (nm in c("mu", "phi", "sigma", "accepted")) {
    expect_identical(all[[nm]], vapply(one, `[[`, one[[1]][[nm]], nm), label = nm)
  }
  expect_identical(h, h_copy)
})

test_that("the full update is the latent step, the centred step and the non-centred step, draw for draw", {
  set.seed(4)
  T <- 60
  y <- matrix(rnorm(2 * T) * exp(rnorm(2 * T, -1, 0.5) / 2), T, 2)
  h <- matrix(-1, T, 2)
  for (iw in c(TRUE, FALSE)) {
    set.seed(11)
    got <- sample_sv(y, h, c(0, 0), c(-1, -0.5), 0.9, c(0.3, 0.2), interweave = iw)
    after <- runif(1)
    set.seed(11)
    want <- list(h = h, h0 = numeric(2), mu = numeric(2), phi = numeric(2), sigma = numeric(2),
                 indicators = matrix(0L, T, 2))
    for (i in 1:2) {
      lat <- sample_log_volatility(y[, i], h[, i], c(-1, -0.5)[i], 0.9, c(0.3, 0.2)[i])
      p <- sample_sv_parameters(lat$h, lat$h0, c(-1, -0.5)[i], 0.9, c(0.3, 0.2)[i])
      x <- c(lat$h0, lat$h)
      mu <- p$mu
      sigma <- p$sigma
      if (iw) {
        # (mu, sigma) given htilde: normal prior of mu, N(0, 1 / (2 * 0.5)) of sigma
        ht <- (x - mu) / sigma
        o <- log(y[, i]^2) - sv_mix$m[lat$indicators]
        Z <- cbind(1, ht[-1])
        W <- 1 / sv_mix$v[lat$indicators]
        P <- crossprod(Z, W * Z) + diag(c(1 / 100^2, 1))
        L <- t(chol(P))
        b <- backsolve(t(L), forwardsolve(L, crossprod(Z, W * o)) + r_randn_fill(2))
        x <- b[1] + b[2] * ht
        mu <- b[1]
        sigma <- abs(b[2])
      }
      want$h[, i] <- x[-1]
      want$h0[i] <- x[1]
      want$mu[i] <- mu
      want$phi[i] <- p$phi
      want$sigma[i] <- sigma
      want$indicators[, i] <- lat$indicators
    }
    # Gaussian errors: tau is 1 and nu stays Inf
    want$tau <- matrix(1, T, 2)
    want$nu <- c(Inf, Inf)
    expect_equal(got, want, tolerance = 1e-9, label = paste("interweave =", iw))
    expect_identical(runif(1), after)
  }
})

test_that("Geweke's joint-distribution test: successive-conditional and prior simulation agree", {
  # T = 20; the data from the auxiliary mixture model (for which the update
  # is exact); z statistics of the first two moments of mu, phi, sigma and
  # h[T], Bonferroni-corrected over every statistic of every case at the 1%
  # level.  The parameter step alone alternates with fresh paths from the
  # prior given the parameters.  The Beta priors of phi keep the fourth
  # moment of h[T] finite (it is infinite when b <= 2, and the z statistics
  # of h[T]^2 then meaningless).
  skip_if_not_installed("posterior")
  cases <- list(
    gamma_stationary = list(mu = c(-1, 1), phi = c(5, 3), sigma2 = c(0.5, 2)),
    inverse_gamma_given_h0 = list(mu = c(0, 0.5), phi = c(3, 3), sigma2 = c(5, 1), ig = TRUE,
                                  h0 = c(0, 2)),
    mu_fixed_gamma_shape = list(mu = 0.5, phi = c(5, 3), sigma2 = c(1.5, 3)),
    phi_fixed = list(mu = c(-1, 1), phi = 0.8, sigma2 = c(0.5, 2)))
  set.seed(2024)
  n <- 20000
  z <- unlist(lapply(cases, function(pr) {
    c(params = sv_geweke(20, pr, 2 * n, full = FALSE), full = sv_geweke(20, pr, n, full = TRUE))
  }))
  limit <- qnorm(1 - 0.01 / (2 * length(z)))
  expect_lt(max(abs(z)), limit, label = paste("largest |z| (", names(z)[which.max(abs(z))], ")"))
})

test_that("Student-t errors: tau from the inverse-gamma kernel, then nu, then the update on y / sqrt(tau)", {
  # Two series (the second Gaussian): after set.seed, series 1 draws tau as
  # (nu + y^2 exp(-h)) times rig2's draws with df nu + 1, then two uniforms
  # for nu, then the update of the Gaussian model on y / sqrt(tau); series 2
  # is the Gaussian update.
  set.seed(11)
  T <- 40
  y <- matrix(rnorm(2 * T, sd = 1.5), T, 2)
  h <- matrix(rnorm(2 * T, sd = 0.3), T, 2)
  args <- list(h0 = c(0.1, -0.2), mu = c(0, 0.3), phi = c(0.9, 0.8), sigma = c(0.3, 0.2))
  nu <- 7.5
  set.seed(12)
  got <- do.call(sample_sv, c(list(y, h), args, list(nu = c(nu, Inf))))
  after <- runif(1)
  set.seed(12)
  tau <- (nu + y[, 1]^2 * exp(-h[, 1])) * rig2(T, 1, nu + 1)
  u <- runif(2)
  one <- sample_sv(y[, 1] / sqrt(tau), h[, 1], 0.1, 0, 0.9, 0.3)
  two <- sample_sv(y[, 2], h[, 2], -0.2, 0.3, 0.8, 0.2)
  expect_identical(runif(1), after)
  expect_equal(got$tau[, 1], tau, tolerance = 1e-14)
  expect_identical(got$tau[, 2], rep(1, T))
  for (k in c("h", "indicators")) expect_equal(got[[k]], cbind(one[[k]], two[[k]]), tolerance = 1e-12)
  for (k in c("h0", "mu", "phi", "sigma")) expect_equal(got[[k]], c(one[[k]], two[[k]]), tolerance = 1e-12)
  expect_identical(got$nu[2], Inf)
  expect_true(got$nu[1] > 2)
  # the proposal comes from the first uniform: over seeds, nu moves in most calls
  moved <- vapply(1:40, function(s) {
    set.seed(s)
    sample_sv(y[, 1], h[, 1], 0.1, 0, 0.9, 0.3, nu = nu)$nu != nu
  }, TRUE)
  expect_gt(mean(moved), 0.5)
})

test_that("sample_sv draws the same for y as a plain vector, a time series or a named vector", {
  set.seed(3)
  y <- rnorm(30)
  h <- rnorm(30, sd = 0.2)
  run <- function(yy) {
    set.seed(5)
    sample_sv(yy, h, 0, -0.5, 0.9, 0.2, nu = 8)
  }
  plain <- run(y)
  expect_identical(run(ts(y, start = 2000, frequency = 12)), plain)
  expect_identical(run(setNames(y, paste0("t", 1:30))), plain)
  expect_identical(run(matrix(y)), plain)  # the shapes follow h
  expect_error(run(structure(y, class = "Date")), "`y` must be numeric", fixed = TRUE)
})

test_that("Geweke's test with Student-t errors: nu, mu, phi, sigma and h[T] agree with their prior", {
  skip_if_not_installed("posterior")
  set.seed(2025)
  pr <- list(mu = c(-1, 1), phi = c(5, 3), sigma2 = c(0.5, 2), t = TRUE)
  z <- sv_geweke(30, pr, 15000, full = TRUE)
  limit <- qnorm(1 - 0.01 / (2 * length(z)))
  expect_lt(max(abs(z)), limit, label = paste("largest |z| (", names(z)[which.max(abs(z))], ")"))
})

test_that("the DAX posterior with Student-t errors agrees with stochvol's (priornu = 0.1)", {
  skip_if_not_installed("stochvol")
  skip_if_not_installed("posterior")
  y <- sv_dax_returns()
  n <- 12000
  burn <- 1000
  ours <- sv_dax_chain(y, n, burn, 8, function(st) c(st$mu, st$phi, st$sigma, st$nu), nu = 10)
  res <- stochvol::svsample(y, draws = n, burnin = burn, priornu = 0.1, quiet = TRUE,
                            keeptime = "last")
  theirs <- as.matrix(res$para[[1]])[, c("mu", "phi", "sigma", "nu")]
  # stochvol's t errors have variance 1 (tau ~ IG(nu / 2, (nu - 2) / 2)):
  # its h is ours plus log(nu / (nu - 2)), the same model under the flat
  # prior of mu
  ours[, 1] <- ours[, 1] + log(ours[, 4] / (ours[, 4] - 2))
  z <- vapply(1:4, function(j) {
    (mean(ours[, j]) - mean(theirs[, j])) /
      sqrt(posterior::mcse_mean(ours[, j])^2 + posterior::mcse_mean(theirs[, j])^2)
  }, 0)
  expect_lt(max(abs(z)), qnorm(1 - 0.005 / 4), label = "posterior means of mu, phi, sigma, nu: largest |z|")
})

test_that("the DAX posterior of the full update agrees with stochvol's (same priors)", {
  skip_if_not_installed("stochvol")
  skip_if_not_installed("posterior")
  y <- sv_dax_returns()
  T <- length(y)
  n <- 12000
  burn <- 1000
  ours <- sv_dax_chain(y, n, burn, 7, function(st) c(st$mu, st$phi, st$sigma, exp(st$h / 2)))
  res <- stochvol::svsample(y, draws = n, burnin = burn, quiet = TRUE)
  theirs <- cbind(as.matrix(res$para[[1]])[, c("mu", "phi", "sigma")], exp(as.matrix(res$latent[[1]]) / 2))
  cols <- c(1:3, 3 + seq(1, T, by = 37))
  for (stat in list(list("mean", mean, posterior::mcse_mean),
                    list("5% quantile", function(x) quantile(x, 0.05), function(x) posterior::mcse_quantile(x, 0.05)),
                    list("95% quantile", function(x) quantile(x, 0.95), function(x) posterior::mcse_quantile(x, 0.95)))) {
    z <- vapply(cols, function(j) {
      (stat[[2]](ours[, j]) - stat[[2]](theirs[, j])) / sqrt(stat[[3]](ours[, j])^2 + stat[[3]](theirs[, j])^2)
    }, 0)
    expect_lt(max(abs(z[1:3])), 4, label = paste(stat[[1]], "of mu, phi, sigma: largest |z|"))
    expect_lt(max(abs(z)), qnorm(1 - 0.005 / length(z)), label = paste(stat[[1]], ": largest |z|"))
  }
})

test_that("the SV parameter step and the full update refuse bad arguments before any draw", {
  y <- c(0.5, -1, 2)
  h <- c(0, -0.5, 0.3)
  ss <- function(...) sample_sv(y, h, 0, 0, 0.9, 0.3, ...)
  sp <- function(...) sample_sv_parameters(h, 0, 0, 0.9, 0.3, ...)
  cases <- list(
    list(quote(ss(prior_mu = c(0, 0))), "`prior_mu` must hold a finite mean and a positive finite standard deviation"),
    list(quote(sp(prior_mu = c(NA, 1))), "`prior_mu` must not contain NA or NaN"),
    list(quote(sp(prior_mu = 1:3)), "`prior_mu` must be a pair of numbers (a prior), a single number (a fixed value)"),
    list(quote(sp(prior_mu = matrix(1, 3, 1))), "`prior_mu` must be a 2 x 1 matrix of priors or a 1 x N matrix of fixed values, not of dimensions 3 x 1"),
    list(quote(sp(prior_phi = c(0, 1.5))), "`prior_phi` must hold two positive finite Beta parameters"),
    list(quote(ss(prior_phi = 1.2)), "`prior_phi` must lie in [-1, 1] when it fixes `phi`"),
    list(quote(sp(prior_phi = 1)), "`h0_mean` and `h0_var` must be given when `prior_phi` fixes `phi` at 1 or -1"),
    list(quote(sp(prior_sigma2 = c(0.5, -1))), "`prior_sigma2` must hold a positive finite shape and rate (gamma)"),
    list(quote(sp(prior_sigma2 = list(inverse_gamma = c(2, 0)))), "`prior_sigma2` must hold a positive finite shape and scale (inverse gamma)"),
    list(quote(sp(prior_sigma2 = list(inverse_gamma = 2))), "`prior_sigma2` must hold a pair of numbers or a 2 x N matrix"),
    list(quote(sp(prior_sigma2 = list(gamma = c(2, 1)))), "`prior_sigma2` must be numbers or list(inverse_gamma = c(shape, scale))"),
    list(quote(sp(prior_sigma2 = 0)), "`prior_sigma2` must be positive and finite (between 1e-300 and 1e300) when it fixes sigma^2"),
    list(quote(sp(prior_mu = "a")), "`prior_mu` must be numeric"),
    list(quote(sp(h0_mean = 0)), "`h0_mean` and `h0_var` must be given together"),
    list(quote(sample_sv_parameters(c(0, NA), 0, 0, 0.9, 0.3)), "`h` must contain finite numbers only (row 2, column 1)"),
    list(quote(sample_sv_parameters(h, c(0, 1), 0, 0.9, 0.3)), "`h0` must have one element per column of `h`, 1, not 2"),
    list(quote(sample_sv_parameters(h, NA, 0, 0.9, 0.3)), "`h0` must contain finite numbers only"),
    list(quote(sample_sv_parameters(h, 0, 0, 2, 0.3)), "`phi` must lie in [-1, 1]"),
    list(quote(sample_sv_parameters(h, 0, NA, 0.9, 0.3)), "`mu` must be finite (it may be NA only where `prior_mu` fixes it or `phi` is 1)"),
    list(quote(sample_sv_parameters(h, 0, 0, 0.9, -1)), "`sigma` must be positive and finite"),
    list(quote(sample_sv_parameters(numeric(0), numeric(0), 0, 0.9, 1)), "`h` must have at least one row"),
    list(quote(sample_sv(y, h, numeric(0), 0, 0.9, 0.3)), "`h0` must have one element per column of `y`, 1, not 0"),
    list(quote(sample_sv(y, h, 0, 0, 0.9, 0)), "`sigma` must be positive and finite"),
    list(quote(sample_sv(c(0, 1, 2), h, 0, 0, 0.9, 0.3)), "`y` must not be 0 when `offset` is 0"),
    list(quote(ss(interweave = NA)), "`interweave` must be TRUE or FALSE"),
    list(quote(ss(interweave = "yes")), "`interweave` must be TRUE or FALSE"),
    list(quote(ss(nu = 2)), "`nu` must be greater than 2 (or Inf for normal errors)"),
    list(quote(ss(nu = NA)), "`nu` must be greater than 2 (or Inf for normal errors)"),
    list(quote(ss(nu = "a")), "`nu` must be numeric"),
    list(quote(ss(nu = c(5, 5))), "`nu` must have length 1 or ncol(y) = 1, not 2"))
  for (case in cases) {
    set.seed(1)
    before <- stream_state()
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
    expect_identical(stream_state(), before, label = deparse(case[[1]]))
  }
  # fixed values: phi at 1 (random walk) with an initial prior, mu and sigma^2 fixed
  set.seed(2)
  out <- sample_sv(y, h, 0, 0, 0.9, 0.3, prior_mu = 0, prior_phi = 1, prior_sigma2 = 0.04,
                   h0_mean = 0, h0_var = 1)
  expect_identical(c(out$mu, out$phi, out$sigma), c(0, 1, 0.2))
  # names of the series are kept
  hm <- matrix(0, 3, 2, dimnames = list(NULL, c("a", "b")))
  out <- sample_sv(cbind(y, y), hm, c(0, 0), 0, 0.9, 0.3)
  expect_identical(colnames(out$h), c("a", "b"))
  expect_identical(names(out$sigma), c("a", "b"))
})
