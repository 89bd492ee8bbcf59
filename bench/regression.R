# The coefficient step of Bayesian regressions and VARs, and the conjugate
# draws, against what a user runs today, side by side in one run:
#
# 1. T = 200, k = 10,000, diagonal prior precision, one draw:
#    sample_regression_coefficients() (Woodbury route) against its arithmetic
#    floor (the T x T product X P^-1 X' by BLAS's dsyrk plus a T x T LAPACK
#    Cholesky, compiled here with Rcpp and timed alone) and against the same
#    algorithm written in R (crossprod / chol / backsolve).
# 2. T = 1,000, k = 200, Cholesky route, one draw: against the R route
#    (crossprod of the weighted design, chol, two triangular solves).
# 3. Recursive structural VAR, N = 20 equations, 4 lags (k = 81 + j - 1),
#    T = 250, one draw of every equation: one call against a loop of the best
#    R route, and against one dense draw of all 1,620 coefficients
#    (rmvnorm_precision of the 1,620 x 1,620 system precision, given).
# 4. p = 20, k = 81: rinvwishart and rmniw against the mniw package,
#    rwishart against stats::rWishart (100 draws per call).
# 5. Where "auto" switches: the Cholesky and Woodbury routes side by side for
#    T = 50 and 200 and k around T.
#
# CPU time per call (user + system), interleaved rounds; medians and ranges.
# Run from the repository root after the tests have built ./lib:
#   Rscript bench/regression.R
# BENCH_SECTIONS=1,4 (any of 1 to 5) runs only those sections.
Sys.setenv(OMP_NUM_THREADS = "1")  # one thread for every method (CPU time)
.libPaths(c("lib", .libPaths()))
source("bench/cpu.R")
suppressPackageStartupMessages({
  library(Morvantiquelax)
  invisible(loadNamespace("mniw"))  # not attached: it has functions of the same names
})
cat(cpu_description(), "\n")
cat(sprintf("%s; BLAS: %s; LAPACK: %s\n", R.version.string, extSoftVersion()[["BLAS"]], La_library()))
cat("load average at start:", readLines("/proc/loadavg", warn = FALSE), "\n\n")

Rcpp::cppFunction(depends = "RcppArmadillo", includes = "#include <RcppArmadillo.h>", code = '
double floor_seconds(const arma::mat& Psi, int reps) {
  // Psi = X P^-1/2 (T x k), scaled beforehand: the T x T product by dsyrk
  // and its Cholesky by dpotrf, nothing else.
  arma::blas_int T = Psi.n_rows, k = Psi.n_cols;
  arma::mat M(T, T);
  const double one = 1.0, zero = 0.0;
  char uplo = \'L\', trans = \'N\';
  Rcpp::Function proc("proc.time");
  Rcpp::NumericVector t0 = proc();
  for (int r = 0; r < reps; ++r) {
    arma::blas::syrk<double>(&uplo, &trans, &T, &k, &one, Psi.memptr(), &T, &zero, M.memptr(), &T);
    M.diag() += 1.0;
    arma::blas_int info = 0;
    arma::lapack::potrf(&uplo, &T, M.memptr(), &T, &info);
  }
  Rcpp::NumericVector t1 = proc();
  return ((t1[0] + t1[1]) - (t0[0] + t0[1])) / reps;
}')

source("bench/timing.R")  # per_call()

# Interleaved rounds of the named functions (or of numbers of seconds given by
# a function returning them); a table of medians and ranges in ms.
rounds <- function(fs, n_rounds = 5) {
  times <- matrix(NA_real_, n_rounds, length(fs), dimnames = list(NULL, names(fs)))
  for (r in seq_len(n_rounds)) {
    for (i in seq_along(fs)) {
      f <- fs[[i]]
      times[r, i] <- if (isTRUE(attr(f, "seconds"))) f() else per_call(f)
    }
  }
  times * 1000
}
seconds <- function(f) structure(f, seconds = TRUE)
show <- function(times) {
  for (nm in colnames(times)) {
    x <- times[, nm]
    cat(sprintf("  %-34s %9.3f ms  (%.3f - %.3f)\n", nm, median(x), min(x), max(x)))
  }
}
ratio <- function(times, a, b, goal, how = "<=") {
  r <- median(times[, a]) / median(times[, b])
  rr <- range(times[, a]) / rev(range(times[, b]))
  ok <- if (how == "<=") r <= goal else r >= goal
  cat(sprintf("  %s / %s = %.3f (%.3f - %.3f); goal %s %g: %s\n", a, b, r, rr[1], rr[2], how, goal,
              if (ok) "met" else "NOT met"))
}

# The algorithm of Bhattacharya, Chakraborty and Mallick in R.
r_woodbury <- function(y, X, p, w) {
  Tn <- nrow(X)
  d <- 1 / p
  Phi <- X * sqrt(w)
  u <- sqrt(d) * rnorm(ncol(X))
  delta <- rnorm(Tn)
  v <- Phi %*% u + delta
  M <- tcrossprod(Phi * rep(sqrt(d), each = Tn))
  diag(M) <- diag(M) + 1
  R <- chol(M)
  wv <- backsolve(R, forwardsolve(R, sqrt(w) * y - v, upper.tri = TRUE, transpose = TRUE))
  c(u + d * crossprod(Phi, wv))
}
# The Cholesky route in R.
r_cholesky <- function(y, X, p, w) {
  A <- crossprod(X * sqrt(w))
  diag(A) <- diag(A) + p
  R <- chol(A)
  b <- crossprod(X, w * y)
  c(backsolve(R, forwardsolve(R, b, upper.tri = TRUE, transpose = TRUE) + rnorm(ncol(X))))
}

sections <- strsplit(Sys.getenv("BENCH_SECTIONS", "1,2,3,4,5"), ",")[[1]]
set.seed(1)
if ("1" %in% sections) {
cat("1. T = 200, k = 10,000, diagonal prior precision, one draw\n")
local({
  Tn <- 200; k <- 10000
  X <- matrix(rnorm(Tn * k), Tn); y <- rnorm(Tn); w <- rexp(Tn) + 0.5; p <- 1 / rexp(k)
  Psi <- X * rep(1 / sqrt(p), each = Tn)
  t1 <- rounds(list(
    sample_regression_coefficients = function() sample_regression_coefficients(y, X, p, w),
    floor_syrk_potrf = seconds(function() floor_seconds(Psi, 3L)),
    R_same_algorithm = function() r_woodbury(y, X, p, w)))
  show(t1)
  ratio(t1, "sample_regression_coefficients", "floor_syrk_potrf", 1.2)
  ratio(t1, "sample_regression_coefficients", "R_same_algorithm", 0.5)
})

}
if ("2" %in% sections) {
cat("\n2. T = 1,000, k = 200, Cholesky route, one draw\n")
local({
  Tn <- 1000; k <- 200
  X <- matrix(rnorm(Tn * k), Tn); y <- rnorm(Tn); w <- rexp(Tn) + 0.5; p <- rexp(k) + 0.1
  t2 <- rounds(list(
    sample_regression_coefficients = function() sample_regression_coefficients(y, X, p, w),
    R_cholesky_route = function() r_cholesky(y, X, p, w)))
  show(t2)
  ratio(t2, "sample_regression_coefficients", "R_cholesky_route", 0.7)
})

}
if ("3" %in% sections) {
cat("\n3. Recursive structural VAR: N = 20, 4 lags (k = 81 + j - 1), T = 250, one draw\n")
local({
  N <- 20; Tn <- 250; lags <- 4
  X <- cbind(1, matrix(rnorm(Tn * N * lags), Tn))
  Y <- matrix(rnorm(Tn * N), Tn)
  W <- matrix(exp(-rnorm(Tn * N, sd = 0.3)), Tn)
  P <- lapply(1:N, function(j) rexp(ncol(X) + j - 1) + 0.1)
  loop_r <- function() {
    lapply(1:N, function(j) {
      r_cholesky(Y[, j], cbind(X, Y[, seq_len(j - 1)]), P[[j]], W[, j])
    })
  }
  # The whole system's precision (block diagonal, given) and one dense draw.
  K <- sum(ncol(X) + 0:(N - 1))
  big <- matrix(0, K, K)
  at <- 0
  for (j in 1:N) {
    Xj <- cbind(X, Y[, seq_len(j - 1)])
    idx <- at + seq_len(ncol(Xj))
    big[idx, idx] <- crossprod(Xj * sqrt(W[, j])) + diag(P[[j]])
    at <- at + ncol(Xj)
  }
  b <- rnorm(K)
  t3 <- rounds(list(
    one_call_all_equations = function() sample_regression_coefficients(Y, X, P, W, recursive = TRUE),
    loop_R_cholesky_route = loop_r,
    one_dense_draw_1620 = function() rmvnorm_precision(b, big)), n_rounds = 3)
  show(t3)
  ratio(t3, "one_call_all_equations", "loop_R_cholesky_route", 0.5)
  ratio(t3, "one_dense_draw_1620", "one_call_all_equations", 20, how = ">=")
})

}
if ("4" %in% sections) {
cat("\n4. Conjugate draws, p = 20, k = 81, 100 draws per call\n")
local({
  p <- 20; k <- 81; n <- 100
  S <- crossprod(matrix(rnorm(p * p), p)) / p + diag(p)
  M <- matrix(rnorm(k * p), k)
  U <- crossprod(matrix(rnorm(k * k), k)) / k + diag(k)
  df <- p + 5
  t4 <- rounds(list(
    rinvwishart = function() Morvantiquelax::rinvwishart(n, df, S),
    mniw_riwish = function() mniw::riwish(n, S, df),
    rmniw = function() Morvantiquelax::rmniw(n, M, U, S, df),
    mniw_rMNIW = function() mniw::rMNIW(n, M, U, S, df),
    rwishart = function() Morvantiquelax::rwishart(n, df, S),
    stats_rWishart = function() stats::rWishart(n, df, S)))
  show(t4)
  ratio(t4, "rinvwishart", "mniw_riwish", 0.5)
  ratio(t4, "rmniw", "mniw_rMNIW", 0.5)
  ratio(t4, "rwishart", "stats_rWishart", 1)
})

}
if ("5" %in% sections) {
cat("\n5. Where \"auto\" switches: Cholesky / Woodbury time, one draw\n")
local({
  for (Tn in c(50, 200)) {
    for (k in round(Tn * c(0.5, 0.75, 1, 1.25, 1.5, 2))) {
      X <- matrix(rnorm(Tn * k), Tn); y <- rnorm(Tn); w <- rexp(Tn) + 0.5; p <- rexp(k) + 0.1
      t5 <- rounds(list(
        cholesky = function() sample_regression_coefficients(y, X, p, w, method = "cholesky"),
        woodbury = function() sample_regression_coefficients(y, X, p, w, method = "woodbury")),
        n_rounds = 3)
      cat(sprintf("  T = %4d, k = %4d (k/T = %.2f): cholesky %.3f ms, woodbury %.3f ms, ratio %.2f\n",
                  Tn, k, k / Tn, median(t5[, 1]), median(t5[, 2]),
                  median(t5[, 1]) / median(t5[, 2])))
    }
  }
})
}
cat("\nload average at end:", readLines("/proc/loadavg", warn = FALSE), "\n")
