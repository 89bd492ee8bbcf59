# Time per update of the log-volatilities of a stochastic-volatility model with
# all parameters (mu, phi, sigma) held constant, against the CRAN package
# stochvol doing the same latent update.
#
#   ours (R)   : sample_log_volatility(y, h, mu, phi, sigma), called in an R loop
#   ours (C++) : Morvantiquelax::sample_log_volatility() through the installed
#                header, in a C++ loop under one Morvantiquelax::RNGScope
#   stochvol   : stochvol::svsample_general_cpp(y, draws = D, burnin = 0,
#                priorspec = specify_priors(mu = sv_constant(mu),
#                  phi = sv_constant(phi), sigma2 = sv_constant(sigma^2)), ...),
#                time / D.  Its fast sampler refuses a constant sigma ("Constant
#                prior for sigma not implemented in fast sv"), so this is its
#                general sampler.  Timed with keeptime = "last" (the update
#                without storing the path: the cheaper of its two ways, used
#                for the goals) and with keeptime = "all" (its default, every
#                path stored), for information.
#
# Goals: one series, T = 1,000 and T = 10,000: ours <= 0.5 x stochvol per
# update; N = 20 series of T = 500 in one call <= 0.5 x twenty separate
# stochvol updates.
#
# Run from the repository root after the tests have built ./lib:
#   Rscript bench/sv.R
# BENCH_SV_DRAWS sets the number of updates per timing (default 10000 for
# T = 1,000; a tenth of it for T = 10,000 and for the N = 20 case);
# BENCH_SV_ROUNDS the number of interleaved rounds (default 3).  Times are CPU
# seconds of this process (user + system), shown as the range over the
# rounds; the ratios use the best round of each side.
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
install_missing("stochvol")
suppressPackageStartupMessages({
  library(Morvantiquelax)
  library(stochvol)
})
options(width = 160)

draws <- as.integer(Sys.getenv("BENCH_SV_DRAWS", "10000"))
rounds <- as.integer(Sys.getenv("BENCH_SV_ROUNDS", "3"))

cat("uptime:", system("uptime", intern = TRUE), "\n")
cat("stochvol", format(packageVersion("stochvol")), "; Morvantiquelax",
    format(packageVersion("Morvantiquelax")), "\n\n")

message("Compiling the C++ loop against the installed header ...")
Rcpp::sourceCpp(code = '
// [[Rcpp::plugins(cpp17)]]
// [[Rcpp::depends(RcppArmadillo, RcppEigen, Morvantiquelax)]]
#include <Morvantiquelax.h>

// `draws` updates of h (T x N), each one call through the header, as a
// sampler written in C++ would make them; returns the last state.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericMatrix header_loop(const arma::mat& y, Rcpp::NumericMatrix h_start,
                                const arma::vec& mu, const arma::vec& phi,
                                const arma::vec& sigma, int draws) {
  Morvantiquelax::RNGScope scope;
  const arma::vec none;  // stationary initial state
  Rcpp::NumericMatrix h = Rcpp::clone(h_start);
  for (int it = 0; it < draws; ++it) {
    const arma::mat current(h.begin(), h.nrow(), h.ncol(), false, true);
    Rcpp::List out =
        Morvantiquelax::sample_log_volatility(y, current, mu, phi, sigma, none, none, 0.0);
    h = Rcpp::NumericMatrix(out["h"]);
  }
  return h;
}
')

cpu <- function(expr) {
  t <- system.time(expr)
  t[["user.self"]] + t[["sys.self"]]
}

simulate <- function(T, N, mu, phi, sigma) {
  y <- matrix(0, T, N)
  for (i in seq_len(N)) y[, i] <- svsim(T, mu = mu, phi = phi, sigma = sigma)$y
  y
}

constant_prior <- function(mu, phi, sigma) {
  specify_priors(mu = sv_constant(mu), phi = sv_constant(phi), sigma2 = sv_constant(sigma^2))
}

# stochvol: D updates of one series; CPU seconds in all.
stochvol_time <- function(y, mu, phi, sigma, D, keeptime) {
  sp <- list(mu = mu, phi = phi, sigma = sigma, nu = Inf, rho = 0, beta = 0, latent0 = mu)
  cpu(svsample_general_cpp(y, draws = D, burnin = 0, priorspec = constant_prior(mu, phi, sigma),
                           startpara = sp, startlatent = rep(mu, length(y)), keeptime = keeptime))
}

# Ours through the R function: D updates, the state passed back each time.
r_loop <- function(y, h, mu, phi, sigma, D) {
  for (it in seq_len(D)) h <- sample_log_volatility(y, h, mu, phi, sigma)$h
  h
}

mu <- -9
phi <- 0.95
sigma <- 0.2

# Warm-up (byte compilation, the first page faults of the allocator), not timed.
local({
  y <- simulate(1000, 1, mu, phi, sigma)
  invisible(r_loop(y[, 1], rep(mu, 1000), mu, phi, sigma, 300))
  invisible(header_loop(y, matrix(mu, 1000, 1), mu, phi, sigma, 300))
  invisible(stochvol_time(y[, 1], mu, phi, sigma, 300, "last"))
})

# One series: per-update times of each way, rounds interleaved.
one_series <- function(T, D) {
  set.seed(T)
  y <- simulate(T, 1, mu, phi, sigma)
  h <- matrix(mu, T, 1)
  res <- list(sv_last = numeric(), sv_all = numeric(), ours_r = numeric(), ours_cpp = numeric())
  for (r in seq_len(rounds)) {
    res$sv_last <- c(res$sv_last, stochvol_time(y[, 1], mu, phi, sigma, D, "last") / D)
    if (T <= 1000) res$sv_all <- c(res$sv_all, stochvol_time(y[, 1], mu, phi, sigma, D, "all") / D)
    res$ours_r <- c(res$ours_r, cpu(r_loop(y[, 1], h[, 1], mu, phi, sigma, D)) / D)
    res$ours_cpp <- c(res$ours_cpp, cpu(header_loop(y, h, mu, phi, sigma, D)) / D)
  }
  res
}

# N series in one call against N separate stochvol updates.
many_series <- function(T, N, D) {
  set.seed(T + N)
  y <- simulate(T, N, mu, phi, sigma)
  h <- matrix(mu, T, N)
  res <- list(sv_last = numeric(), ours_r = numeric(), ours_cpp = numeric())
  for (r in seq_len(rounds)) {
    res$sv_last <- c(res$sv_last,
                     sum(vapply(seq_len(N), function(i) stochvol_time(y[, i], mu, phi, sigma, D, "last"),
                                0)) / D)
    res$ours_r <- c(res$ours_r, cpu(r_loop(y, h, mu, phi, sigma, D)) / D)
    res$ours_cpp <- c(res$ours_cpp, cpu(header_loop(y, h, mu, phi, sigma, D)) / D)
  }
  res
}

range_us <- function(x) {
  if (!length(x)) return("-")
  sprintf("%.0f-%.0f", 1e6 * min(x), 1e6 * max(x))
}

report <- function(label, res, goal = 0.5) {
  ref <- min(res$sv_last)
  cat(sprintf("%s\n", label))
  cat(sprintf("  microseconds per update (range over %d rounds):\n", rounds))
  cat(sprintf("    stochvol, keeptime = \"last\": %s\n", range_us(res$sv_last)))
  if (length(res$sv_all)) cat(sprintf("    stochvol, keeptime = \"all\":  %s\n", range_us(res$sv_all)))
  cat(sprintf("    ours, R function:            %s\n", range_us(res$ours_r)))
  cat(sprintf("    ours, C++ header loop:       %s\n", range_us(res$ours_cpp)))
  for (way in c("ours_r", "ours_cpp")) {
    ratio <- min(res[[way]]) / ref
    cat(sprintf("  ratio %-8s / stochvol = %.2f (goal <= %.1f): %s\n", way, ratio, goal,
                if (ratio <= goal) "met" else "NOT met"))
  }
  cat("\n")
}

report("One series, T = 1,000", one_series(1000, draws))
report("One series, T = 10,000", one_series(10000, max(10L, draws %/% 10L)))
report("N = 20 series of T = 500: one call of ours against 20 stochvol updates",
       many_series(500, 20, max(10L, draws %/% 10L)))
cat("uptime:", system("uptime", intern = TRUE), "\n")
