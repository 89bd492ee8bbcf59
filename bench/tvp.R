# The states of time-varying-parameter models, as a Gibbs sampler's state step
# calls them (the variances change between draws, so every method forms and
# factorises anew, except where said):
#
# 1. A regression on Seatbelts (T = 192, k = 3 random-walk coefficients,
#    per-period error variances as a stochastic-volatility step gives them):
#      whole   : sample_tvp_states(y, X, Q, m0, V0, sigma2 = s2)
#      draw    : rmvnorm_block_precision(b, D, S) with the blocks given
#      R+draw  : the blocks built in R with the help page's idiom, then the draw
#      KFAS    : KFAS::simulateSSM(model, "states") with the model built once
#                (its error variances replaced in place before each call)
#    Goals: whole <= 1.3 x draw, whole <= 0.1 x KFAS.
# 2. n = 100 draws from one call against 100 calls (the same regression).
#    Goal: <= 0.3.
# 3. A TVP-VAR with N = 3 equations, two lags and a constant (p = 7 shared
#    regressors, k = 21 states per period), T = 10,000 periods, time-varying
#    diagonal Sigma[t]: one draw (goal: under a second) and its memory (peak
#    resident memory of a child R process, before and during the call).
#
# Run from the repository root after the tests have built ./lib:
#   Rscript bench/tvp.R
.libPaths(c("lib", .libPaths()))
suppressPackageStartupMessages({
  library(Morvantiquelax)
  library(KFAS)
})
source("bench/cpu.R")
cat(cpu_description(), "\n")
cat(R.version.string, "; KFAS", format(packageVersion("KFAS")), "\n\n")

source("bench/timing.R")  # per_call()

# Interleaved rounds of several methods: a matrix rounds x methods.
rounds <- function(methods, n_rounds = 7, min_time = 0.3) {
  out <- matrix(NA_real_, n_rounds, length(methods), dimnames = list(NULL, names(methods)))
  for (r in seq_len(n_rounds)) {
    for (m in names(methods)) out[r, m] <- per_call(methods[[m]], min_time, max_reps = 1e6)
  }
  out
}

show <- function(times, unit = 1e6, label = "us") {
  for (m in colnames(times)) {
    cat(sprintf("  %-8s median %8.1f %s  range %8.1f - %8.1f\n", m, median(times[, m]) * unit,
                label, min(times[, m]) * unit, max(times[, m]) * unit))
  }
}

ratio <- function(times, a, b) {
  r <- times[, a] / times[, b]
  sprintf("%s / %s: median %.3f, range %.3f - %.3f", a, b, median(r), min(r), max(r))
}

# ---- 1. the Seatbelts regression ---------------------------------------------------------
y <- as.numeric(log(Seatbelts[, "drivers"]))
X <- cbind(const = 1, petrol = log(as.numeric(Seatbelts[, "PetrolPrice"])),
           law = as.numeric(Seatbelts[, "law"]))
T <- length(y)
k <- ncol(X)
set.seed(1)
s2 <- 0.01 * exp(cumsum(rnorm(T, sd = 0.05)))   # a volatility path
Q <- c(1e-4, 1e-3, 1e-4)
m0 <- c(7, 0, 0)
V0 <- c(10, 10, 10)

blocks_in_r <- function(y, X, s2, Q, m0, V0) {
  T <- length(y)
  k <- ncol(X)
  Qinv <- diag(1 / Q)
  D <- array(apply(X / sqrt(s2), 1, tcrossprod), c(k, k, T))
  D <- D + array(2 * Qinv, c(k, k, T))
  D[, , 1] <- D[, , 1] - Qinv + diag(1 / V0)
  D[, , T] <- D[, , T] - Qinv
  S <- array(-Qinv, c(k, k, T - 1))
  b <- as.vector(t(X * (y / s2)))
  b[1:k] <- b[1:k] + m0 / V0
  list(D = D, S = S, b = b)
}
blk <- blocks_in_r(y, X, s2, Q, m0, V0)

model <- SSModel(y ~ -1 + SSMregression(~ -1 + X, Q = diag(Q), a1 = m0, P1 = diag(V0),
                                        P1inf = matrix(0, k, k)),
                 H = array(s2, c(1, 1, T)))

# The three routes give the same law: the means of 20,000 draws agree.
local({
  set.seed(2)
  a <- sample_tvp_states(y, X, Q, m0, V0, sigma2 = s2, n = 20000)
  b <- simulateSSM(model, "states", nsim = 20000)   # T x k x nsim
  ma <- apply(a, c(2, 3), mean)
  mb <- apply(b, c(1, 2), mean)
  sb <- apply(b, c(1, 2), sd)
  z <- (ma - mb) / (sb * sqrt(2 / 20000))
  cat(sprintf("check: sample_tvp_states against simulateSSM, 576 mean z-scores: max |z| %.2f, sd %.2f\n\n",
              max(abs(z)), sd(as.vector(z))))
  stopifnot(max(abs(z)) < 5)
})

H_new <- array(s2, c(1, 1, T))
methods <- list(
  whole = function() sample_tvp_states(y, X, Q, m0, V0, sigma2 = s2),
  draw = function() rmvnorm_block_precision(blk$b, blk$D, blk$S),
  R_draw = function() {
    bb <- blocks_in_r(y, X, s2, Q, m0, V0)
    rmvnorm_block_precision(bb$b, bb$D, bb$S)
  },
  KFAS = function() {
    model$H[] <- H_new
    simulateSSM(model, "states", nsim = 1)
  }
)
cat("1. Seatbelts regression, T = 192, k = 3, one draw per call (CPU time per call):\n")
times <- rounds(methods)
show(times)
cat(" ", ratio(times, "whole", "draw"), "(goal <= 1.3)\n")
cat(" ", ratio(times, "whole", "KFAS"), "(goal <= 0.1)\n")
cat(" ", ratio(times, "R_draw", "draw"), "(the blocks built in R)\n\n")

# ---- 2. n = 100 from one call ------------------------------------------------------------
methods <- list(
  n100 = function() sample_tvp_states(y, X, Q, m0, V0, sigma2 = s2, n = 100),
  calls100 = function() for (i in 1:100) sample_tvp_states(y, X, Q, m0, V0, sigma2 = s2)
)
cat("2. 100 draws of the Seatbelts states (CPU time per 100 draws):\n")
times <- rounds(methods, n_rounds = 5)
show(times, 1e3, "ms")
cat(" ", ratio(times, "n100", "calls100"), "(goal <= 0.3)\n\n")

# ---- 3. a large TVP-VAR ------------------------------------------------------------------
var_setup <- quote({
  set.seed(3)
  N <- 3; T <- 10000; lags <- 2
  Y0 <- matrix(rnorm((T + lags) * N), T + lags, N)
  Y <- Y0[-(1:lags), ]
  x <- cbind(1, Y0[2:(T + 1), ], Y0[1:T, ])          # p = 7
  k <- N * ncol(x)
  Sig <- matrix(exp(rnorm(T * N, -1, 0.3)), T, N)     # diagonal Sigma[t]
  Qv <- rep(1e-4, k); m0v <- numeric(k); V0v <- rep(1, k)
})
eval(var_setup)
cat(sprintf("3. TVP-VAR, N = 3, two lags and a constant (k = %d), T = %d, one draw:\n", k, T))
times <- rounds(list(var = function() sample_tvp_states(Y, x, Qv, m0v, V0v, Sigma = Sig)),
                n_rounds = 5, min_time = 1)
show(times, 1, "s")
cat("  goal: under a second\n")
child <- tempfile(fileext = ".R")
writeLines(c('.libPaths(c("lib", .libPaths())); suppressPackageStartupMessages(library(Morvantiquelax))',
             'hwm <- function() as.numeric(sub("[^0-9]*([0-9]+).*", "\\\\1", grep("VmHWM", readLines("/proc/self/status"), value = TRUE))) / 1024',
             paste(deparse(var_setup), collapse = "\n"),
             'before <- hwm(); s <- sample_tvp_states(Y, x, Qv, m0v, V0v, Sigma = Sig); after <- hwm()',
             'cat(sprintf("  peak resident memory of the child: %.0f MB before the call, %.0f MB during it (+%.0f MB; result %.1f MB, blocks and factor 2 x k x k x T doubles = %.1f MB)\\n", before, after, after - before, 8 * length(s) / 1e6, 16 * k * k * T / 1e6))'),
           child)
system2(file.path(R.home("bin"), "Rscript"), child)
cat("\nload average at the end:", readLines("/proc/loadavg", warn = FALSE), "\n")
