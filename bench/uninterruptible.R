# How long one step of 1e11 floating-point operations takes here: the limit
# above which a routine refuses a single uninterruptible LAPACK/BLAS call
# (src/include/sizes.h).  Times the dense Gaussian draw in precision form,
# rmvnorm_precision(location, P) with P of order k, whose work is one
# Cholesky factorisation (k^3 / 3 operations, one dpotrf call of R's
# LAPACK), and scales the time per operation to 1e11 (k = 6694).  Also R's
# own chol() of the same matrix, for comparison.
#
# Run from the repository root after the tests have built ./lib:
#   Rscript bench/uninterruptible.R
# BENCH_UNINT_ORDERS sets the orders (default "3000,4000,5000"),
# BENCH_UNINT_ROUNDS the number of interleaved rounds (default 3).  Times are
# CPU seconds of this process (user + system) and elapsed seconds, as ranges
# over the rounds.
.libPaths(c("lib", .libPaths()))
suppressMessages(library(Morvantiquelax))
source("bench/cpu.R")
cat(cpu_description(), "\n")
cat("BLAS:", sessionInfo()$BLAS, "\nLAPACK:", sessionInfo()$LAPACK, "\n\n")

orders <- as.numeric(strsplit(Sys.getenv("BENCH_UNINT_ORDERS", "3000,4000,5000"), ",")[[1]])
rounds <- as.integer(Sys.getenv("BENCH_UNINT_ROUNDS", "3"))
cpu <- function() sum(proc.time()[c("user.self", "sys.self")])
timed <- function(expr) {
  c0 <- cpu()
  e0 <- proc.time()[["elapsed"]]
  force(expr)
  c(cpu = cpu() - c0, elapsed = proc.time()[["elapsed"]] - e0)
}
set.seed(1)
for (k in orders) {
  P <- crossprod(matrix(rnorm(k * k), k)) / k + diag(k)
  b <- rnorm(k)
  ours <- theirs <- matrix(NA_real_, rounds, 2)
  for (r in seq_len(rounds)) {
    ours[r, ] <- timed(rmvnorm_precision(b, P))
    theirs[r, ] <- timed(chol(P))
  }
  flops <- k^3 / 3
  per_1e11 <- function(t) 1e11 / flops * t
  cat(sprintf(paste0("k = %d (%.2g operations): rmvnorm_precision %.1f-%.1f s CPU (%.1f-%.1f s elapsed),",
                     " chol() %.1f-%.1f s CPU; 1e11 operations: %.0f-%.0f s CPU (%.0f-%.0f s elapsed)\n"),
              k, flops, min(ours[, 1]), max(ours[, 1]), min(ours[, 2]), max(ours[, 2]),
              min(theirs[, 1]), max(theirs[, 1]), per_1e11(min(ours[, 1])), per_1e11(max(ours[, 1])),
              per_1e11(min(ours[, 2])), per_1e11(max(ours[, 2]))))
  rm(P)
}
cat("\n", system("uptime", intern = TRUE), "\n")
