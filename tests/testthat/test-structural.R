size_message <- "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD"

# ---- orthogonal complement ------------------------------------------------------

test_that("orthogonal_complement_matrix_QK returns the Householder basis of the complement", {
  x <- matrix(c(1, 2, 3), 3)
  K <- orthogonal_complement_matrix_QK(x)
  expect_equal(dim(K), c(3L, 2L))
  expect_equal(crossprod(K), diag(2), tolerance = 1e-12)
  expect_equal(drop(crossprod(K, x)), c(0, 0), tolerance = 1e-12)
  # The signs are LAPACK's: equal to R's LAPACK QR of a single column and to
  # an unpivoted Householder QR written out in R.
  expect_equal(K, qr.Q(qr(x, LAPACK = TRUE), complete = TRUE)[, 2:3], tolerance = 1e-12)
  set.seed(11)
  tall <- matrix(rnorm(12), 6, 2)
  expect_equal(orthogonal_complement_matrix_QK(tall), r_complement(tall), tolerance = 1e-12)
})

test_that("orthogonal_complement_matrix_QK handles square, empty and wide inputs", {
  expect_equal(dim(orthogonal_complement_matrix_QK(matrix(c(2, 1, 1, 3), 2))), c(2L, 0L))
  expect_identical(orthogonal_complement_matrix_QK(matrix(0, 4, 0)), diag(4))
  expect_error(orthogonal_complement_matrix_QK(matrix(1:6, 2)),
               "Mat::tail_cols(): size out of bounds", fixed = TRUE)
})

# ---- sign-normalised QR ----------------------------------------------------------

test_that("qr_sign_cpp fixes the column signs so that Q^T x has a non-negative diagonal", {
  expect_identical(qr_sign_cpp(diag(3)), diag(3))
  # every R(i,i) is -1 and the Householder Q is the identity: all columns flip
  expect_identical(qr_sign_cpp(-diag(3)), -diag(3))
  expect_equal(crossprod(qr_sign_cpp(-diag(3)), -diag(3)), diag(3))
  set.seed(2)
  for (dims in list(c(4, 4), c(6, 3))) {
    x <- matrix(rnorm(prod(dims)), dims[1])
    Q <- qr_sign_cpp(x)
    expect_equal(dim(Q), as.integer(dims))
    expect_equal(crossprod(Q), diag(dims[2]), tolerance = 1e-12)
    R <- crossprod(Q, x)
    expect_equal(R[lower.tri(R)], rep(0, sum(lower.tri(R))), tolerance = 1e-12)
    expect_true(all(diag(R) > 0))
  }
})

test_that("qr_sign_cpp fails on wide matrices and on more than 65535 rows", {
  expect_error(qr_sign_cpp(matrix(1:6, 2)), "Mat::operator(): index out of bounds", fixed = TRUE)
  expect_error(qr_sign_cpp(matrix(0, 65536, 2)), size_message, fixed = TRUE)
})

# ---- Haar draws ----------------------------------------------------------------

# R version: the normal fill, R's QR, then the same sign normalisation (the
# sign-normalised factor of a full-rank square matrix is unique).
r_rhaar1 <- function(n) {
  x <- matrix(r_randn_fill(n * n), n)
  q <- qr(x)
  qr.Q(q) %*% diag(sign(diag(qr.R(q))), n)
}

test_that("rhaar1 reproduces the normal fill followed by the sign-normalised QR", {
  for (n in c(1, 3, 4)) {  # single value only; pairs and a single value; pairs only
    set.seed(100 + n)
    M <- rhaar1(n)
    after <- stream_state()
    set.seed(100 + n)
    expected <- r_rhaar1(n)
    expect_equal(M, expected, tolerance = 1e-12)
    expect_identical(after, stream_state())
  }
  set.seed(7)
  expect_equal(abs(rhaar1(1)), matrix(1))
  set.seed(1)
  first <- rhaar1(4)
  set.seed(1)
  expect_identical(rhaar1(4), first)
})

test_that("rhaar1 of order 0 draws nothing, and bad orders fail before drawing", {
  set.seed(5)
  before <- stream_state()
  expect_identical(rhaar1(0), matrix(0, 0, 0))
  expect_identical(stream_state(), before)
  expect_error(native("rhaar1")(-1), "rhaar1: `n` must be a non-negative order, not -1",
               fixed = TRUE)
  expect_error(native("rhaar1")(NA_integer_), "rhaar1: `n` must be a non-negative order, not NA",
               fixed = TRUE)
  expect_error(native("rhaar1")(65536), size_message, fixed = TRUE)
  expect_identical(stream_state(), before)
})

test_that("rhaar1 is orthogonal and Haar distributed", {
  set.seed(3)
  M <- rhaar1(50)
  expect_equal(crossprod(M), diag(50), tolerance = 1e-12)
  # Under Haar measure every entry is a coordinate of a uniform point on the
  # sphere S^(n-1): P(m <= t) = 1/2 + sign(t) pbeta(t^2, 1/2, (n-1)/2) / 2.
  # Without the sign normalisation M[1,1] would always be negative.
  n <- 3
  draws <- replicate(4000, rhaar1(n))
  entry_cdf <- function(t) 0.5 + sign(t) * pbeta(t^2, 0.5, (n - 1) / 2) / 2
  expect_gt(ks.test(draws[1, 1, ], entry_cdf)$p.value, 1e-3)
  expect_gt(ks.test(draws[2, 3, ], entry_cdf)$p.value, 1e-3)
  expect_gt(ks.test(sqrt(50) * replicate(2000, rhaar1(50)[1, 1]), "pnorm")$p.value, 1e-3)
  # Both components of the orthogonal group are equally likely.
  dets <- apply(draws, 3, det)
  expect_gt(binom.test(sum(dets > 0), length(dets))$p.value, 1e-3)
})

# ---- WZ2003 normalisation --------------------------------------------------------

test_that("normalisation_wz2003_s picks the closest pattern, ties to the lower row", {
  I2 <- diag(2)
  full <- r_sign_table(2)
  expect_identical(r_sign_table(2), rbind(c(-1, -1), c(-1, 1), c(1, -1), c(1, 1)))
  expect_equal(sapply(1:4, function(k) r_wz_distance(I2, I2, I2, full[k, ])), c(8, 4, 4, 0))
  expect_identical(normalisation_wz2003_s(I2, I2, I2, full), matrix(c(1, 1), 1))
  # without (+1, +1): a mixed pattern (distance 4) beats (-1, -1) (distance 8),
  # and of the two mixed ones the lower row wins
  expect_identical(normalisation_wz2003_s(I2, I2, I2, full[c(1, 3, 2, 1), ]), matrix(c(1, -1), 1))
  expect_identical(normalisation_wz2003_s(I2, I2, I2, full[c(1, 1, 1, 2), ]), matrix(c(-1, 1), 1))
  # N = 1, both distances 1: the first row
  expect_identical(normalisation_wz2003_s(matrix(1), matrix(0), matrix(1), matrix(c(-1, 1))),
                   matrix(-1))
  # infinite distances are never below the starting minimum: row 0
  expect_identical(normalisation_wz2003_s(matrix(1e-200), matrix(0), matrix(1), matrix(c(1, -1))),
                   matrix(1))
  # rows are used as given, whatever their values
  expect_identical(normalisation_wz2003_s(I2, I2, I2, rbind(c(2, 2), c(-1, 1), c(1, 1), c(3, 1))),
                   matrix(c(1, 1), 1))
})

test_that("normalisation_wz2003_s minimises trace(E W E^T) over the patterns", {
  set.seed(21)
  table <- r_sign_table(3)
  for (rep in 1:5) {
    candidate <- matrix(rnorm(9), 3)
    H <- matrix(rnorm(9), 3)
    W <- matrix(rnorm(9), 3)
    W <- crossprod(W) + W  # not symmetric: rows e_n of E must meet W as e_n W e_n^T
    d <- apply(table, 1, function(p) r_wz_distance(candidate, H, W, p))
    expect_identical(normalisation_wz2003_s(candidate, H, W, table), table[which.min(d), , drop = FALSE])
  }
})

test_that("normalisation_wz2003_s reads only the first 2^N rows and needs all of them", {
  I2 <- diag(2)
  full <- r_sign_table(2)
  worse <- full[c(1, 2, 3, 1), ]  # (+1, +1) only among the extra rows
  extra <- rbind(worse, c(1, 1), c(1, 1), c(1, 1))
  expect_identical(normalisation_wz2003_s(I2, I2, I2, extra),
                   normalisation_wz2003_s(I2, I2, I2, worse))
  expect_error(normalisation_wz2003_s(I2, I2, I2, full[1:3, ]), "Mat::row(): index out of bounds",
               fixed = TRUE)
})

test_that("normalisation_wz2003_s reports ill-shaped arguments in the documented order", {
  I2 <- diag(2)
  cases <- list(
    list(I2, I2, I2, matrix(1, 4, 3), "matrix multiplication: incompatible matrix dimensions: 3x3 and 2x2"),
    list(matrix(1, 2, 3), I2, I2, matrix(1, 4, 2), "inv(): given matrix must be square sized"),
    list(matrix(1, 2, 2), I2, I2, matrix(1, 4, 2), "inv(): matrix is singular"),
    list(I2, diag(3), I2, matrix(1, 4, 2), "subtraction: incompatible matrix dimensions: 2x2 and 3x3"),
    list(I2, I2, diag(3), matrix(1, 4, 2), "matrix multiplication: incompatible matrix dimensions: 1x2 and 3x3")
  )
  for (case in cases) {
    expect_error(normalisation_wz2003_s(case[[1]], case[[2]], case[[3]], case[[4]]), case[[5]], fixed = TRUE)
  }
})

test_that("normalisation_wz2003_s refuses more than 30 equations; normalisation_wz2003 meets the table's size limit", {
  expect_error(normalisation_wz2003_s(diag(31), diag(31), diag(31), matrix(1, 1, 31)),
               "normalisation_wz2003_s: `candidate` has 31 rows; at most 30 equations are supported",
               fixed = TRUE)
  # From 28 equations on the 2^N x N table exceeds the 32-bit size limit, also
  # where 2^N no longer fits a 32-bit count; the benchmark is inverted first.
  for (N in c(28, 31, 33)) {
    expect_error(normalisation_wz2003(array(0, c(N, N, 1)), diag(N)), size_message, fixed = TRUE)
  }
  expect_error(normalisation_wz2003(array(0, c(31, 31, 1)), matrix(1, 31, 31)),
               "inv(): matrix is singular", fixed = TRUE)
  # the same limit when the row sampler normalises its draws
  expect_error(rgennorm(0L, diag(31), array(diag(31), c(31, 31, 31)), 40L, rep(list(diag(31)), 31), TRUE),
               size_message, fixed = TRUE)
})

test_that("normalisation_wz2003 restores the benchmark and writes into a double array", {
  set.seed(8)
  benchmark <- matrix(rnorm(9), 3)
  signs <- r_sign_table(3)[c(1, 4, 6, 8), ]
  draws <- array(0, c(3, 3, 4))
  for (s in 1:4) draws[, , s] <- signs[s, ] * benchmark
  alias <- draws
  out <- native("normalisation_wz2003")(draws, benchmark)
  for (s in 1:4) expect_equal(out[, , s], benchmark)
  expect_identical(draws, out)  # written in place ...
  expect_identical(alias, out)  # ... into the object both names share
  # random slices: the same choice as the exhaustive search in R
  draws <- array(rnorm(45), c(3, 3, 5))
  expect_equal(normalisation_wz2003(draws + 0, benchmark), r_wz2003(draws, benchmark))
})

test_that("normalisation_wz2003 leaves an integer array alone", {
  benchmark <- matrix(c(2L, 1L, 1L, 1L), 2)
  draws <- array(c(-2L, 1L, -1L, 1L), c(2, 2, 1))
  out <- normalisation_wz2003(draws, benchmark)
  expect_identical(out[, , 1], matrix(c(2, 1, 1, 1), 2))
  expect_identical(draws, array(c(-2L, 1L, -1L, 1L), c(2, 2, 1)))
})

test_that("normalisation_wz2003 orders its sign table from the leading bit", {
  # Distances 10, 6, 6, 18 for (-1,-1), (-1,+1), (+1,-1), (+1,+1): the tie
  # goes to (-1, +1), the lower of the two rows in the table.
  A <- matrix(c(-2, -1, 1, 0), 2)
  benchmark <- matrix(c(-1, 1, 0, -1), 2)
  d <- apply(r_sign_table(2), 1, function(p) r_wz_distance(A, solve(benchmark), crossprod(benchmark), p))
  expect_equal(d, c(10, 6, 6, 18))
  expect_equal(normalisation_wz2003(array(A, c(2, 2, 1)), benchmark)[, , 1], c(-1, 1) * A)
  # all distances infinite: row 0, all -1
  expect_identical(normalisation_wz2003(array(1e-200 * diag(2), c(2, 2, 1)), diag(2))[, , 1],
                   -1e-200 * diag(2))
})

test_that("normalisation_wz2003 edge cases: N = 1, zero slices, singular benchmark, partial failure", {
  # N = 1: 1/slice is put closest to 1/benchmark, i.e. the benchmark's sign
  expect_identical(normalisation_wz2003(array(c(-3, 2, -0.5), c(1, 1, 3)), matrix(-4)),
                   array(c(-3, -2, -0.5), c(1, 1, 3)))
  expect_identical(normalisation_wz2003(array(0, c(2, 2, 0)), diag(2)), array(0, c(2, 2, 0)))
  expect_error(normalisation_wz2003(array(0, c(2, 2, 0)), matrix(1, 2, 2)), "inv(): matrix is singular",
               fixed = TRUE)
  draws <- array(c(-1, 0, 0, 1), c(2, 2, 2))
  expect_error(normalisation_wz2003(draws, matrix(c(1, 1, 1, 1), 2)), "inv(): matrix is singular", fixed = TRUE)
  expect_identical(draws, array(c(-1, 0, 0, 1), c(2, 2, 2)))
  # shapes that do not fit: the routine's messages (its R function names the
  # argument first, see test-r-functions.R)
  wz <- native("normalisation_wz2003")
  expect_error(wz(array(1, c(2, 3, 1)), diag(2)), "inv(): given matrix must be square sized",
               fixed = TRUE)
  expect_error(wz(array(diag(2), c(2, 2, 1)), matrix(1, 2, 3)),
               "inv(): given matrix must be square sized", fixed = TRUE)
  expect_error(wz(array(diag(2), c(2, 2, 1)), diag(3)),
               "subtraction: incompatible matrix dimensions: 2x2 and 3x3", fixed = TRUE)
  # a failure at slice 2 leaves slice 1 normalised and slices 2, 3 untouched
  draws <- array(c(-1, 0, 0, -1, 1, 1, 1, 1, -2, 0, 0, -2), c(2, 2, 3))
  expect_error(native("normalisation_wz2003")(draws, diag(2)), "inv(): matrix is singular", fixed = TRUE)
  expect_identical(draws, array(c(1, 0, 0, 1, 1, 1, 1, 1, -2, 0, 0, -2), c(2, 2, 3)))
})

# ---- structural row sampler -------------------------------------------------------

structural_fixture <- function() {
  set.seed(31)
  N <- 3
  row_precisions <- array(0, c(N, N, N + 1))  # one slice more than read
  for (i in seq_len(N + 1)) {
    A <- matrix(rnorm(N * N), N)
    row_precisions[, , i] <- crossprod(A) + diag(N)
  }
  restrictions <- list(diag(N), rbind(c(1, 0, 0), c(0, 1, 1)), matrix(c(0.5, -1, 2), 1),
                       matrix(NaN, 5, 7))  # never read
  list(N = N, row_precisions = row_precisions, restrictions = restrictions,
       B = matrix(rnorm(N * N), N) + diag(3, N), nu = 6L)
}

test_that("rgennorm reproduces an R version of its steps and its use of the stream", {
  f <- structural_fixture()
  for (normalise in c(FALSE, TRUE)) {
    B <- f$B + 0
    set.seed(41)
    out <- native("rgennorm")(4L, B, f$row_precisions, f$nu, f$restrictions[1:3], normalise)
    after <- stream_state()
    set.seed(41)
    expected <- r_rgennorm(4L, f$B, f$row_precisions, f$nu, f$restrictions, normalise)
    expect_identical(stream_state(), after)
    expect_equal(out, expected$draws, tolerance = 1e-9)
    expect_equal(B, expected$B, tolerance = 1e-9)  # the caller's B holds the last, unnormalised draw
    if (!normalise) expect_identical(out[, , 4], B)
  }
})

test_that("rgennorm draws each row in the row space of its restriction", {
  f <- structural_fixture()
  set.seed(42)
  out <- rgennorm(6L, f$B + 0, f$row_precisions, f$nu, f$restrictions, FALSE)
  for (i in seq_len(f$N)) {
    V <- f$restrictions[[i]]
    P <- t(V) %*% solve(V %*% t(V), V)  # projector onto the row space of V
    rows <- t(out[i, , ])
    expect_equal(rows %*% P, rows, tolerance = 1e-10)
  }
})

test_that("rgennorm normalised draws are the unnormalised ones with rows negated", {
  f <- structural_fixture()
  B1 <- f$B + 0
  B2 <- f$B + 0
  set.seed(43)
  raw <- native("rgennorm")(5L, B1, f$row_precisions, f$nu, f$restrictions, FALSE)
  set.seed(43)
  normalised <- native("rgennorm")(5L, B2, f$row_precisions, f$nu, f$restrictions, TRUE)
  expect_identical(B1, B2)
  expect_equal(normalised, r_wz2003(raw, sign(diag(B1)) * B1))
  for (s in 1:5) expect_equal(abs(normalised[, , s]), abs(raw[, , s]))
})

test_that("rgennorm with one equation draws +/- sqrt(q / omega) with q chi-square(nu)", {
  omega <- 2.5
  nu <- 4L
  B <- matrix(1)
  set.seed(44)
  out <- native("rgennorm")(3L, B, array(omega, c(1, 1, 1)), nu, list(matrix(1)), FALSE)
  set.seed(44)
  expected <- sapply(1:3, function(s) {
    q <- sum(r_randn_fill(nu)^2)
    if (runif(1) < 0.5) -sqrt(q / omega) else sqrt(q / omega)
  })
  expect_equal(as.vector(out), expected, tolerance = 1e-12)
  expect_equal(B, matrix(expected[3]), tolerance = 1e-12)
  # distribution: omega * draw^2 is chi-square with nu degrees of freedom, signs balanced
  set.seed(45)
  draws <- as.vector(rgennorm(4000L, matrix(1), array(omega, c(1, 1, 1)), nu, list(matrix(1)), FALSE))
  expect_gt(ks.test(omega * draws^2, "pchisq", df = nu)$p.value, 1e-3)
  expect_gt(binom.test(sum(draws > 0), length(draws))$p.value, 1e-3)
})

test_that("rgennorm puts the generalised-normal coordinate on the determinant direction", {
  # Two equations, no restrictions (V_i = I), Omega_i = I, T = nu - N.  Given
  # row 2 = r2, the conditional of row 1 is proportional to
  # |det B|^T exp(-|row 1|^2 / 2), so with w the unit vector orthogonal to r2,
  # (row 1 . w)^2 is chi-square with T + 1 degrees of freedom, whatever the
  # orientation of r2 (the signs of the Householder basis built for the draw
  # differ between the cases below).
  T <- 20L
  for (r2 in list(c(0.6, 0.8), c(-0.6, 0.8), c(0.8, -0.6), c(1, 0))) {
    w <- c(-r2[2], r2[1])
    set.seed(46)
    proj <- replicate(1500, {
      d <- rgennorm(1L, rbind(c(1, 0), r2), array(diag(2), c(2, 2, 2)), T + 2L,
                    list(diag(2), diag(2)), FALSE)
      sum(d[1, , 1] * w)
    })
    expect_gt(ks.test(proj^2, "pchisq", df = T + 1)$p.value, 1e-3, label = toString(r2))
  }
})

test_that("rgennorm with S = 0 or nu = N changes nothing and draws nothing", {
  f <- structural_fixture()
  B <- f$B + 0
  set.seed(46)
  before <- stream_state()
  expect_identical(native("rgennorm")(0L, B, f$row_precisions, f$nu, f$restrictions, FALSE), array(0, c(3, 3, 0)))
  expect_identical(native("rgennorm")(0L, B, f$row_precisions, f$nu, f$restrictions, TRUE), array(0, c(3, 3, 0)))
  expect_error(native("rgennorm")(0L, matrix(0, 3, 3), f$row_precisions, f$nu, f$restrictions, TRUE),
               "inv(): matrix is singular", fixed = TRUE)
  expect_error(native("rgennorm")(2L, B, f$row_precisions, 3L, f$restrictions, FALSE),
               "chol(): decomposition failed", fixed = TRUE)
  expect_identical(B, f$B)
  expect_identical(stream_state(), before)
})

test_that("rgennorm writes into a double B but not into an integer one", {
  f <- structural_fixture()
  B <- f$B + 0
  alias <- B
  out <- native("rgennorm")(1L, B, f$row_precisions, f$nu, f$restrictions, FALSE)
  expect_identical(B, out[, , 1])
  expect_identical(alias, B)
  B_int <- matrix(c(3L, 1L, 0L, 0L, 2L, 1L, 1L, 0L, 4L), 3)
  native("rgennorm")(1L, B_int, f$row_precisions, f$nu, f$restrictions, FALSE)
  expect_identical(B_int, matrix(c(3L, 1L, 0L, 0L, 2L, 1L, 1L, 0L, 4L), 3))
})

test_that("rgennorm rejects a negative S before anything else", {
  f <- structural_fixture()
  set.seed(47)
  before <- stream_state()
  expect_error(rgennorm(-1L, f$B, f$row_precisions, f$nu, f$restrictions, FALSE),
               "rgennorm: `S` must be a non-negative number of draws, not -1", fixed = TRUE)
  expect_error(rgennorm(NA_integer_, f$B, f$row_precisions, f$nu, f$restrictions, FALSE),
               "rgennorm: `S` must be a non-negative number of draws, not NA", fixed = TRUE)
  expect_identical(stream_state(), before)
})

test_that("rgennorm reports ill-shaped arguments with the dependency's messages", {
  f <- structural_fixture()
  P <- f$row_precisions
  V <- f$restrictions
  B <- diag(3)
  cases <- list(
    list(B, P, V[1:2], "field::operator(): index out of bounds"),
    list(B, P[, , 1:2], V, "Cube::slice(): index out of bounds"),
    list(B, P, list(diag(3), diag(2), diag(3)), "matrix multiplication: incompatible matrix dimensions"),
    list(B, P[1:2, , ], V, "matrix multiplication: incompatible matrix dimensions"),
    list(B, array(-diag(3), c(3, 3, 3)), V, "inv_sympd(): matrix is singular or not positive definite"),
    list(matrix(0, 0, 3), P, V, "Mat::shed_row(): index out of bounds"),
    list(diag(3)[1:2, ], P, V, "Mat::init(): requested size is not compatible with row vector layout"),
    list(rbind(diag(3), 1), P, V, "Mat::init(): requested size is not compatible with row vector layout"),
    list(rbind(diag(3), 1, 1), P, V, "Mat::tail_cols(): size out of bounds"),
    # a square B of the wrong order meets the first product with V_i
    list(diag(2), P, V, "matrix multiplication: incompatible matrix dimensions: 1x2 and 3x3"),
    list(B, P, list(diag(3), matrix(0, 0, 3), diag(3)), "Mat::tail_cols(): size out of bounds"),
    list(B, array(0, c(0, 0, 0)), list(), "Mat::init(): size is fixed and hence cannot be changed")
  )
  for (case in cases) {
    expect_error(native("rgennorm")(1L, case[[1]], case[[2]], f$nu, case[[3]], FALSE), case[[4]], fixed = TRUE)
  }
  # a failure at row 2 keeps row 1, already drawn, in the caller's B
  B <- diag(3)
  expect_error(native("rgennorm")(1L, B, P, f$nu, list(diag(3), matrix(0, 0, 3), diag(3)), FALSE),
               "Mat::tail_cols(): size out of bounds", fixed = TRUE)
  expect_false(identical(B[1, ], c(1, 0, 0)))
  expect_identical(B[2:3, ], diag(3)[2:3, ])
})

# ---- long and large calls -----------------------------------------------------------

test_that("rgennorm with T + 1 beyond one buffer of normals draws as one fill", {
  # T + 1 = nu normals per draw for one equation: two whole buffers, and two
  # buffers and an odd tail drawn by the single-value rule.
  for (nu in c(16384L, 16387L)) {
    set.seed(48)
    out <- rgennorm(2L, matrix(1), array(2, c(1, 1, 1)), nu, list(matrix(1)), FALSE)
    after <- stream_state()
    set.seed(48)
    expected <- sapply(1:2, function(s) {
      q <- sum(r_randn_fill(nu)^2)
      if (runif(1) < 0.5) -sqrt(q / 2) else sqrt(q / 2)
    })
    expect_equal(as.vector(out), expected, tolerance = 1e-12, label = paste("nu =", nu))
    expect_identical(stream_state(), after)
  }
})

test_that("long structural calls stop at an interrupt", {
  if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) skip_on_cran()
  skip_if_not_installed("callr")
  calls <- list(
    # 2^31 - 1 normals for one row
    normals = list(function() rgennorm(1L, matrix(1), array(1, c(1, 1, 1)), .Machine$integer.max,
                                       list(matrix(1)), FALSE)),
    # many sweeps over 30 rows
    sweeps = list(function() rgennorm(100000L, diag(30), array(diag(30), c(30, 30, 30)), 40L,
                                      rep(list(diag(30)), 30), FALSE)),
    # 2^22 inversions for one slice
    wz2003 = list(function() normalisation_wz2003(array(diag(22), c(22, 22, 1)), diag(22)))
  )
  for (name in names(calls)) {
    outcome <- interrupt_child_call(calls[[name]][[1]])
    expect_true(outcome$running, label = paste(name, "was running when interrupted"))
    expect_true(outcome$ended, label = paste(name, "ended after the interrupt"))
    expect_true(outcome$interrupted, label = paste(name, "ended with R's interrupt condition"))
  }
})

test_that("structural calls check their arguments before allocating for them", {
  skip_on_os(c("windows", "mac", "solaris"))  # reads /proc/self/status, limits with ulimit
  # An address-sanitizer runtime reserves terabytes and keeps freed memory.
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "memory figures under a sanitizer")
  # A one-row table for 28 equations: refused before 2^28 distances (2 GB)
  # are set aside.
  res <- limited_child_call("normalisation_wz2003_s(diag(28), diag(28), diag(28), matrix(1, 1, 28))")
  expect_identical(res$error, "Mat::row(): index out of bounds")
  expect_lt(res$peak_mb, 100)
  # No slices to normalise: no table of 2^26 x 26 patterns (14 GB).
  res <- limited_child_call("normalisation_wz2003(array(0, c(26, 26, 0)), diag(26))")
  expect_identical(res$value, array(0, c(26, 26, 0)))
  # Two million 1 x 1 draws (a 16 MB result) need no more than a few copies
  # of the result.
  res <- limited_child_call(
    "dim(rgennorm(2000000L, matrix(1), array(1, c(1, 1, 1)), 3L, list(matrix(1)), FALSE))")
  expect_identical(res$value, c(1L, 1L, 2000000L))
  expect_lt(res$peak_mb, 100)
})

test_that("decompositions too long to run uninterrupted are refused before drawing", {
  # One QR decomposition is one LAPACK call, which R cannot interrupt; above
  # 1e11 floating-point operations (a minute with R's reference BLAS) the
  # size is refused, with the work and memory it needs.
  limit <- paste0("in one call of the linear-algebra libraries, which cannot be interrupted ",
                  "(the limit is 1e+11 operations, about a minute with R's reference BLAS)")
  cases <- list(
    list(quote(rhaar1(4000)),
         paste("rhaar1: n = 4000 is too large: the QR decomposition of the 4000 x 4000 matrix",
               "of normals needs about 1.7e+11 floating-point operations and 512 MB of memory",
               limit)),
    list(quote(native("rhaar1")(65535L)),
         paste("rhaar1: n = 65535 is too large: the QR decomposition of the 65535 x 65535 matrix",
               "of normals needs about 7.5e+14 floating-point operations and 137 GB of memory",
               limit)),
    list(quote(qr_sign_cpp(matrix(0, 3400, 3400))),
         paste("qr_sign_cpp: x (3400 x 3400) is too large: its QR decomposition needs about",
               "1e+11 floating-point operations and 277 MB of memory", limit)),
    list(quote(orthogonal_complement_matrix_QK(matrix(0, 5000, 2500))),
         paste("orthogonal_complement_matrix_QK: x (5000 x 2500) is too large: its full QR",
               "decomposition, with an orthogonal factor of 5000 x 5000, needs about 2e+11",
               "floating-point operations and 500 MB of memory", limit)),
    # Every row draw decomposes the other rows of B: the order is checked up
    # front, before B's rows or the precisions are read.
    list(quote(native("rgennorm")(1L, diag(2), array(0, c(3400, 1, 1)), 3405L,
                                  list(diag(2)), FALSE)),
         paste("rgennorm: N = 3400 is too large: the QR decomposition of the 3400 x 3399 matrix",
               "of the other rows, made for every row drawn, needs about 1e+11 floating-point",
               "operations and 277 MB of memory", limit))
  )
  set.seed(8)
  before <- stream_state()
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
  }
  expect_identical(stream_state(), before)
  # Just below the limit the factor is computed.
  expect_identical(dim(qr_sign_cpp(matrix(1, 3, 1))), c(3L, 1L))
})

test_that("rgennorm refuses a non-finite B and arrays of draws it cannot hold, before drawing", {
  f <- structural_fixture()
  set.seed(9)
  before <- stream_state()
  for (bad in c(Inf, -Inf, NaN)) {
    B <- f$B
    B[2, 1] <- bad
    expect_error(native("rgennorm")(2L, B, f$row_precisions, f$nu, f$restrictions, FALSE),
                 "rgennorm: `B` must contain finite numbers only", fixed = TRUE,
                 label = format(bad))
  }
  expect_error(rgennorm(2L, f$B * Inf, f$row_precisions, f$nu, f$restrictions, FALSE),
               "rgennorm: `B` must contain finite numbers only", fixed = TRUE)
  expect_error(native("rgennorm")(2000000000L, f$B, f$row_precisions, f$nu, f$restrictions, FALSE),
               paste("rgennorm: S = 2000000000 is too large: the 3 x 3 x 2000000000 array of draws",
                     "has 1.8e+10 elements (144 GB), more than the 4294967295 that an array of",
                     "this library can hold"), fixed = TRUE)
  expect_identical(stream_state(), before)
})

test_that("a size that cannot be allocated fails with the memory it needs, before any draw", {
  skip_on_os(c("windows", "mac", "solaris"))  # limits with ulimit
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "memory figures under a sanitizer")
  # The child's address space is limited to 1.5 GB.
  res <- limited_child_failure(paste(
    "rgennorm(1000000000L, diag(2), array(diag(2), c(2, 2, 2)), 5L, list(diag(2), diag(2)),",
    "FALSE)"))
  expect_identical(res$message, paste("rgennorm: the 2 x 2 x 1000000000 array of draws needs",
                                      "32 GB of memory, which could not be allocated"))
  expect_true(res$stream_untouched)
})
