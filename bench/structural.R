# Benchmarks of the structural matrix tools against what an R user would
# otherwise write.  Run from the repository root after the package has been
# built into ./lib (Rscript tools/run-tests.R):  Rscript bench/structural.R
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
install_missing("pracma")
suppressPackageStartupMessages(library(Morvantiquelax))
source("bench/cpu.R")  # the processor, printed beside the figures
cat(cpu_description(), "\n")

# Seconds per evaluation: the expression is run in batches that double in
# size until one batch takes at least `min_time` seconds (the clock ticks in
# milliseconds); the best of three such batches is reported.
time_it <- function(expr, min_time = 0.2) {
  f <- eval(substitute(function() expr), parent.frame())
  reps <- 1
  repeat {
    elapsed <- system.time(for (r in seq_len(reps)) f())[["elapsed"]]
    if (elapsed >= min_time) break
    reps <- reps * 2
  }
  if (elapsed > 5) return(elapsed / reps)  # expensive: one batch is enough
  best <- elapsed
  for (b in 1:2) best <- min(best, system.time(for (r in seq_len(reps)) f())[["elapsed"]])
  best / reps
}

show <- function(rows) {
  out <- do.call(rbind, rows)
  print(out, row.names = FALSE, digits = 3)
  cat("\n")
}

# ---- Haar draws -------------------------------------------------------------
# R construction: normal matrix, QR, columns signed by the diagonal of R.
r_haar <- function(n) {
  q <- qr(matrix(rnorm(n * n), n))
  qr.Q(q) %*% diag(sign(diag(qr.R(q))), n)
}

cat("rhaar1(n): seconds per draw\n")
rows <- list()
for (n in c(10, 100, 500)) {
  t_lib <- time_it(rhaar1(n))
  t_pracma <- time_it(pracma::randortho(n, type = "orthonormal"))
  t_r <- time_it(r_haar(n))
  rows[[length(rows) + 1]] <- data.frame(
    n = n, rhaar1 = t_lib, pracma_randortho = t_pracma, R_qr = t_r,
    ratio_pracma = t_pracma / t_lib, ratio_R_qr = t_r / t_lib)
}
show(rows)

# ---- WZ2003 normalisation ------------------------------------------------------
# R version: the same exhaustive search over all 2^N sign patterns.
r_wz2003 <- function(draws, benchmark) {
  N <- nrow(benchmark)
  H <- solve(benchmark)
  W <- crossprod(benchmark)
  k <- seq_len(2^N) - 1
  table <- sapply(seq_len(N), function(i) ifelse((k %/% 2^(N - i)) %% 2 == 1, 1, -1))
  for (s in seq_len(dim(draws)[3])) {
    A <- draws[, , s]
    d <- apply(table, 1, function(p) {
      E <- solve(p * A) - H
      sum(diag(E %*% W %*% t(E)))
    })
    draws[, , s] <- table[which.min(d), ] * A
  }
  draws
}

cat("normalisation_wz2003: 1000 slices of N x N\n")
set.seed(1)
rows <- list()
for (N in c(4, 8, 12)) {
  benchmark <- matrix(rnorm(N * N), N) + diag(3, N)
  draws <- array(rnorm(N * N * 1000), c(N, N, 1000))
  t_lib <- time_it(normalisation_wz2003(draws + 0, benchmark))
  # the R loop is timed on fewer slices and scaled to 1000
  slices <- c(`4` = 100, `8` = 5, `12` = 1)[[as.character(N)]]
  t_r <- time_it(r_wz2003(draws[, , seq_len(slices), drop = FALSE], benchmark)) * 1000 / slices
  rows[[length(rows) + 1]] <- data.frame(
    N = N, patterns = 2^N, seconds = t_lib, us_per_pattern_and_slice = 1e6 * t_lib / (1000 * 2^N),
    R_loop_seconds = t_r, ratio_R_loop = t_r / t_lib)
}
show(rows)

# ---- structural row sampler ---------------------------------------------------------
# R loop over the same steps: complements from R's qr(), normals from rnorm().
r_complement <- function(x) {
  qr.Q(qr(x), complete = TRUE)[, ncol(x) + seq_len(nrow(x) - ncol(x)), drop = FALSE]
}
r_gennorm <- function(S, B, row_precisions, nu, restrictions) {
  N <- dim(row_precisions)[1]
  T <- nu - N
  U <- lapply(seq_len(N), function(i) {
    Q <- restrictions[[i]] %*% row_precisions[, , i] %*% t(restrictions[[i]])
    chol(T * solve((Q + t(Q)) / 2))
  })
  out <- array(0, c(N, N, S))
  for (s in seq_len(S)) {
    for (i in seq_len(N)) {
      V <- restrictions[[i]]
      r <- nrow(V)
      w <- r_complement(t(B[-i, , drop = FALSE]))
      w1 <- t(w) %*% t(V) %*% t(U[[i]])
      w1n <- w1 / sqrt(sum(w1^2))
      W <- if (r == 1) w1n else cbind(t(w1n), r_complement(t(w1n)))
      beta <- sqrt(sum(rnorm(T + 1)^2) / T)
      if (runif(1) < 0.5) beta <- -beta
      if (r > 1) beta <- c(beta, rnorm(r - 1) / sqrt(T))
      B[i, ] <- t(beta) %*% t(W) %*% U[[i]] %*% V
    }
    out[, , s] <- B
  }
  out
}

cat("rgennorm: 500 sweeps, unnormalised\n")
set.seed(2)
rows <- list()
for (N in c(3, 6, 10)) {
  row_precisions <- array(0, c(N, N, N))
  for (i in seq_len(N)) row_precisions[, , i] <- crossprod(matrix(rnorm(N * N), N)) + diag(N)
  # lower-triangular restrictions: row i has i free coefficients (at least 2)
  restrictions <- lapply(seq_len(N), function(i) diag(N)[seq_len(max(i, 2)), , drop = FALSE])
  nu <- N + 5L
  t_lib <- time_it(rgennorm(500L, diag(N), row_precisions, nu, restrictions, FALSE))
  t_r <- time_it(r_gennorm(500L, diag(N), row_precisions, nu, restrictions))
  rows[[length(rows) + 1]] <- data.frame(N = N, rgennorm = t_lib, R_loop = t_r, ratio_R_loop = t_r / t_lib)
}
show(rows)
