# Time per draw of x ~ N(Omega^-1 b, Omega^-1) with a tridiagonal precision
# Omega (diagonal d, constant off-diagonal c), as an MCMC step needs it: the
# precision changes between draws, so every method factorises anew.
#
#   linear  : rmvnorm1_precision_sampler(b, d, c)
#   sparse  : Matrix::bandSparse precision, Matrix::Cholesky, two solves
#   dense   : dense matrix, chol(), forwardsolve / backsolve (n <= 4000)
#
# Run from the repository root after the tests have built ./lib:
#   Rscript bench/precision.R
.libPaths(c("lib", .libPaths()))
if (!requireNamespace("Matrix", quietly = TRUE)) {
  install.packages("Matrix", repos = "https://cloud.r-project.org")
}
suppressPackageStartupMessages({
  library(Morvantiquelax)
  library(Matrix)
})

sparse_draw <- function(b, d, c) {
  n <- length(d)
  Q <- bandSparse(n, k = 0:1, diagonals = list(d, rep(c, n - 1)), symmetric = TRUE)
  L <- Cholesky(Q, perm = FALSE, LDL = FALSE)          # Q = L L'
  y <- solve(L, b, system = "L")                       # L y = b
  as.vector(solve(L, y + rnorm(n), system = "Lt"))     # L' x = y + e
}

dense_draw <- function(b, d, c) {
  n <- length(d)
  Q <- diag(d, n)
  Q[cbind(2:n, 1:(n - 1))] <- c
  Q[cbind(1:(n - 1), 2:n)] <- c
  R <- chol(Q)                                         # Q = R'R, R = L'
  backsolve(R, forwardsolve(R, b, upper.tri = TRUE, transpose = TRUE) + rnorm(n))
}

# CPU seconds (user + system) per call: repeat until at least `min_time`
# seconds were spent.  CPU time rather than wall time, since the machine may
# be shared; every method here runs on one thread (R's reference BLAS).
per_call <- function(f, min_time = 0.5) {
  reps <- 1L
  repeat {
    st <- system.time(for (i in seq_len(reps)) f())
    t <- st[["user.self"]] + st[["sys.self"]]
    if (t >= min_time || reps >= 1e5) return(t / reps)
    reps <- if (t < 0.01) reps * 10L else as.integer(ceiling(reps * min_time / t * 1.1))
  }
}

# The three methods agree on the same normal values (checked once, small n).
local({
  n <- 50; d <- runif(n, 2.5, 4); c <- -1; b <- rnorm(n)
  set.seed(1); e_draw <- sparse_draw(b, d, c)
  set.seed(1); f_draw <- dense_draw(b, d, c)
  stopifnot(isTRUE(all.equal(e_draw, f_draw)))
  # the library's own normal values differ from rnorm's, so compare moments instead
  Q <- diag(d); Q[abs(row(Q) - col(Q)) == 1] <- c
  draws <- replicate(4000, c(rmvnorm1_precision_sampler(b, d, c)))
  stopifnot(max(abs(rowMeans(draws) - solve(Q, b))) < 0.1)
})

# The goal row: one draw at T = 10^6 against rnorm(T), the floor for T
# normal values; best of seven interleaved runs.
local({
  T <- 1e6
  d <- runif(T, 2.5, 4)
  b <- rnorm(T)
  t_lin <- t_rnorm <- Inf
  for (r in 1:7) {
    t_lin <- min(t_lin, system.time(for (i in 1:5) rmvnorm1_precision_sampler(b, d, -1))[["elapsed"]] / 5)
    t_rnorm <- min(t_rnorm, system.time(for (i in 1:5) rnorm(T))[["elapsed"]] / 5)
  }
  cat(sprintf("rmvnorm1_precision_sampler, T = 1e6: %.1f ms; rnorm(T): %.1f ms; ratio %.2f (goal <= 2)\n\n",
              1e3 * t_lin, 1e3 * t_rnorm, t_lin / t_rnorm))
})
if (identical(Sys.getenv("BENCH_GOALS_ONLY"), "1")) quit(save = "no")

sizes <- c(1e3, 4e3, 1e4, 1e5, 1e6)
dense_max <- 4000
set.seed(2024)
rows <- lapply(sizes, function(n) {
  d <- runif(n, 2.5, 4)
  c <- -1
  b <- rnorm(n)
  t_lin <- per_call(function() rmvnorm1_precision_sampler(b, d, c))
  t_sp <- per_call(function() sparse_draw(b, d, c))
  t_de <- if (n <= dense_max) per_call(function() dense_draw(b, d, c), min_time = 0.2) else NA
  data.frame(n = n, linear_ms = 1e3 * t_lin, sparse_ms = 1e3 * t_sp, dense_ms = 1e3 * t_de,
             sparse_over_linear = t_sp / t_lin, dense_over_linear = t_de / t_lin,
             linear_ns_per_elem = 1e9 * t_lin / n)
})
tab <- do.call(rbind, rows)

cat("CPU time per draw (ms) and ratios to rmvnorm1_precision_sampler\n")
print(format(tab, digits = 3), row.names = FALSE)

slope <- function(t) unname(coef(lm(log(t) ~ log(tab$n)))[2])
cat(sprintf("\nlog-log slope of time against n: linear %.2f, sparse %.2f",
            slope(tab$linear_ms), slope(tab$sparse_ms)))
dn <- !is.na(tab$dense_ms)
if (sum(dn) >= 2) {
  cat(sprintf(", dense %.2f (n <= %d)",
              unname(coef(lm(log(tab$dense_ms[dn]) ~ log(tab$n[dn])))[2]), dense_max))
}
cat("\n(1 = linear cost; 3 = cubic)\n")
