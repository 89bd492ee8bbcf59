# Benchmark of the exact HMC sampler rtmvnorm_hmc against other samplers of
# truncated multivariate normals: this package's Gibbs sampler rtmvnorm,
# tmvtnorm's Gibbs sampler and hdtg's exact (harmonic) HMC.  The measure is
# the effective sample size per second of every coordinate; ratios are
# rtmvnorm_hmc's ESS/s over the peer's (above 1: rtmvnorm_hmc is better).
# Run from the repository root after `Rscript tools/run-tests.R` has built ./lib:
#   Rscript bench/hmc.R
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
have_peer <- function(pkg) {
  if (!requireNamespace(pkg, quietly = TRUE)) {
    try(install_missing(pkg), silent = TRUE)
  }
  ok <- requireNamespace(pkg, quietly = TRUE)
  if (!ok) cat(sprintf("note: %s could not be installed here; its column is NA\n", pkg))
  ok
}
has_tmvtnorm <- have_peer("tmvtnorm")
has_hdtg <- have_peer("hdtg")
library(Morvantiquelax)
source("bench/cpu.R")  # the processor, printed beside the figures
cat(cpu_description(), "\n")

# Effective sample size of one chain: n / tau with the integrated
# autocorrelation time tau from Geyer's initial positive sequence
# (autocorrelations by FFT, summed in pairs while the pair sums are positive).
# tau is floored at 1, so an antithetic chain counts as n independent draws.
ess <- function(x) {
  n <- length(x)
  x <- x - mean(x)
  if (!all(is.finite(x)) || sum(x * x) == 0) return(NA_real_)
  transform <- fft(c(x, numeric(n)))
  acov <- Re(fft(Mod(transform)^2, inverse = TRUE))[seq_len(n)]
  rho <- acov / acov[1]
  pairs <- 0
  k <- 0
  while (2 * k + 2 <= n) {
    s <- rho[2 * k + 1] + rho[2 * k + 2]
    if (s <= 0) break
    pairs <- pairs + s
    k <- k + 1
  }
  n / max(1, 2 * pairs - 1)
}

# ESS per second of every coordinate of an n x d chain made in `seconds`.
ess_rate <- function(draws, seconds) apply(draws, 2, ess) / seconds

ar1 <- function(d, rho) rho^abs(outer(seq_len(d), seq_len(d), "-"))

# Problems: mean, covariance, walls F x + g >= 0, and the same walls as
# lower <= D x <= upper for the Gibbs samplers; init is feasible.
make_box <- function(mean, S, lower, upper) {
  d <- length(mean)
  I <- diag(d)
  lo <- is.finite(lower)
  up <- is.finite(upper)
  list(mean = mean, S = S, F = rbind(I[lo, , drop = FALSE], -I[up, , drop = FALSE]),
       g = c(-lower[lo], upper[up]), D = I, lower = lower, upper = upper, box = TRUE,
       init = pmin(pmax(mean, lower + 0.1), upper - 0.1))
}
make_general <- function(mean, S, F, g, init) {
  list(mean = mean, S = S, F = F, g = g, D = F, lower = -g, upper = rep(Inf, length(g)),
       box = FALSE, init = init)
}
set.seed(2024)
F10 <- matrix(rnorm(20 * 10), 20, 10) / sqrt(10)
F50 <- matrix(rnorm(100 * 50), 100, 50) / sqrt(50)
problems <- list(
  "d=2 rho=0.99, x >= 0" = make_box(c(0, 0), matrix(c(1, 0.99, 0.99, 1), 2), c(0, 0),
                                     c(Inf, Inf)),
  "d=10 AR(0.8), box [-0.5, 1]" = make_box(rep(0, 10), ar1(10, 0.8), rep(-0.5, 10), rep(1, 10)),
  "d=10 AR(0.8), 20 random walls" = make_general(rep(0, 10), ar1(10, 0.8), F10, rep(1, 20),
                                                  rep(0, 10)),
  "d=50 AR(0.8), box [-0.5, 1]" = make_box(rep(0, 50), ar1(50, 0.8), rep(-0.5, 50), rep(1, 50)),
  "d=50 AR(0.8), 100 random walls" = make_general(rep(0, 50), ar1(50, 0.8), F50, rep(1, 100),
                                                   rep(0, 50))
)

samplers <- list(
  "rtmvnorm_hmc" = function(p, n, burn) {
    rtmvnorm_hmc(n, p$mean, p$S, p$init, p$F, p$g, burn)
  },
  "Morvantiquelax::rtmvnorm (Gibbs)" = function(p, n, burn) {
    d <- length(p$mean)
    rtmvnorm(matrix(p$mean, n, d, byrow = TRUE), p$S, p$D, matrix(p$lower, 1),
             matrix(p$upper, 1), matrix(p$init, 1), burn)
  },
  "tmvtnorm Gibbs" = function(p, n, burn) {
    if (!has_tmvtnorm) stop("not installed")
    if (p$box) {
      tmvtnorm::rtmvnorm(n, p$mean, p$S, p$lower, p$upper, algorithm = "gibbs",
                         burn.in.samples = burn, start.value = p$init)
    } else {
      tmvtnorm::rtmvnorm2(n, p$mean, p$S, p$lower, p$upper, D = p$D, algorithm = "gibbs",
                          burn.in.samples = burn, start.value = p$init)
    }
  },
  "hdtg::harmonicHMC" = function(p, n, burn) {
    if (!has_hdtg) stop("not installed")
    # The same travel time pi/2 per transition as rtmvnorm_hmc.
    hdtg::harmonicHMC(n, burn, p$mean, chol(p$S), p$F, p$g, p$init, time = pi / 2,
                      precFlg = FALSE, seed = 1)
  }
)

n_draws <- c(100000, 50000, 50000, 10000, 10000)
burn <- 500
rows <- list()
for (k in seq_along(problems)) {
  p <- problems[[k]]
  n <- n_draws[k]
  rates <- list()
  seconds <- list()
  for (s in names(samplers)) {
    set.seed(7)
    t <- system.time(draws <- tryCatch(suppressWarnings(samplers[[s]](p, n, burn)),
                                       error = function(e) NULL))
    seconds[[s]] <- t[["elapsed"]]
    rates[[s]] <- if (is.null(draws)) rep(NA_real_, length(p$mean)) else
      ess_rate(as.matrix(draws), t[["elapsed"]])
    if (!is.null(draws) && !identical(dim(as.matrix(draws)), c(as.integer(n), length(p$mean)))) {
      rates[[s]] <- rep(NA_real_, length(p$mean))
    }
  }
  for (s in names(samplers)) {
    r <- rates[[s]]
    ratio <- rates[["rtmvnorm_hmc"]] / r
    rows[[length(rows) + 1]] <- data.frame(
      problem = names(problems)[k], n = n, sampler = s,
      seconds = if (is.na(r[1])) NA else seconds[[s]],
      min_ess_s = signif(min(r), 3), median_ess_s = signif(median(r), 3),
      ratio_min = signif(min(rates[["rtmvnorm_hmc"]]) / min(r), 3),
      ratio_median_coord = signif(median(ratio), 3)
    )
  }
}
table <- do.call(rbind, rows)
options(width = 180)
cat("ESS per second of each coordinate (min and median over coordinates);\n",
    "ratio_min = min ESS/s of rtmvnorm_hmc / min ESS/s of the sampler,\n",
    "ratio_median_coord = median over coordinates of the per-coordinate ratio.\n", sep = "")
print(table, row.names = FALSE)
