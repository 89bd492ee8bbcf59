# Stochastic volatility against the CRAN package stochvol, side by side in one
# run.
#
# Part "full" (the comparison that matters to a user): one full update of an
# SV model -- the latent states, then (mu, phi, sigma) with interweaving --
# on the daily DAX log returns (EuStockMarkets, T = 1,859, demeaned), one
# series, the default priors on both sides (mu ~ N(0, 100^2), (phi + 1) / 2 ~
# Beta(5, 1.5), sigma^2 ~ Gamma(1/2, rate 1/2)):
#   ours (R)   : sample_sv(y, h, h0, mu, phi, sigma) in an R loop
#   ours (C++) : Morvantiquelax::sample_sv() through the installed header, in
#                a C++ loop under one Morvantiquelax::RNGScope
#   stochvol   : svsample(y, draws = D, burnin = 0, keeptime = "last"),
#                time / D (its default sampler: ASIS, both parametrisations)
# and the effective sample size per CPU second (posterior::ess_basic) of mu,
# phi, sigma and the median over t of that of h[t], from chains of D draws
# after a burn-in.  N = 20 series of T = 500 in one call of ours against
# twenty svsample runs.  Goals: time per update <= 0.5 x stochvol's; ESS/s
# >= 2 x stochvol's for each; N = 20: <= 0.5 x.
#
# Part "latent": the latent update alone, with (mu, phi, sigma) held
# constant, against stochvol doing the same latent update:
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
# BENCH_SV_PART selects "full", "latent" or "both" (default);
# BENCH_SV_FULL_DRAWS the draws per chain of part "full" (default 20000).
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

source("bench/cpu.R")
cat(cpu_description(), "\n")
cat("uptime:", system("uptime", intern = TRUE), "\n")
part <- Sys.getenv("BENCH_SV_PART", "both")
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

// `draws` full updates of y (T x N), each one call of sample_sv through the
// header, from the same start as the R loop; returns (mu, phi, sigma) of
// every draw (series after series) and, with keep_h, h of series 1.
// [[Rcpp::export(rng = false)]]
Rcpp::List header_full(const arma::mat& y, int draws, int keep_h) {
  Morvantiquelax::RNGScope scope;
  const arma::uword T = y.n_rows, N = y.n_cols;
  const arma::vec none;
  arma::mat h(T, N, arma::fill::zeros);
  arma::vec h0(N, arma::fill::zeros), mu(N, arma::fill::zeros), phi(N), sigma(N);
  phi.fill(0.9);
  sigma.fill(0.3);
  arma::mat prior_mu(2, 1), prior_phi(2, 1), prior_sigma2(2, 1);
  prior_mu(0, 0) = 0.0;
  prior_mu(1, 0) = 100.0;
  prior_phi(0, 0) = 5.0;
  prior_phi(1, 0) = 1.5;
  prior_sigma2.fill(0.5);
  arma::vec nu(1);
  nu[0] = R_PosInf;  // Gaussian errors
  arma::mat para(draws, 3 * N);
  arma::mat hs(keep_h ? draws : 0, keep_h ? T : 0);
  for (int it = 0; it < draws; ++it) {
    Rcpp::List out = Morvantiquelax::sample_sv(y, h, h0, mu, phi, sigma, prior_mu, prior_phi,
                                               prior_sigma2, false, none, none, 0.0, nu, true);
    h = Rcpp::as<arma::mat>(out["h"]);
    h0 = Rcpp::as<arma::vec>(out["h0"]);
    mu = Rcpp::as<arma::vec>(out["mu"]);
    phi = Rcpp::as<arma::vec>(out["phi"]);
    sigma = Rcpp::as<arma::vec>(out["sigma"]);
    for (arma::uword i = 0; i < N; ++i) {
      para(it, 3 * i) = mu[i];
      para(it, 3 * i + 1) = phi[i];
      para(it, 3 * i + 2) = sigma[i];
    }
    if (keep_h) hs.row(it) = h.col(0).t();
  }
  return Rcpp::List::create(Rcpp::Named("para") = para, Rcpp::Named("h") = hs);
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

# ---- part "full": the full update ---------------------------------------------------

full_part <- function() {
  y <- diff(log(EuStockMarkets[, "DAX"]))
  y <- as.numeric(y - mean(y))
  T <- length(y)
  D <- as.integer(Sys.getenv("BENCH_SV_FULL_DRAWS", "20000"))
  burn <- 1000L
  ess_t <- seq(1, T, by = 10)  # h[t] at every tenth t, for the median ESS
  ours_r <- function(D) {
    st <- list(h = rep(0, T), h0 = 0, mu = 0, phi = 0.9, sigma = 0.3)
    para <- matrix(0, D, 3)
    hs <- matrix(0, D, length(ess_t))
    for (it in seq_len(D)) {
      st <- sample_sv(y, st$h, st$h0, st$mu, st$phi, st$sigma)
      para[it, ] <- c(st$mu, st$phi, st$sigma)
      hs[it, ] <- st$h[ess_t]
    }
    list(para = para, h = hs)
  }
  ess <- function(para, h) {
    c(mu = posterior::ess_basic(para[, 1]), phi = posterior::ess_basic(para[, 2]),
      sigma = posterior::ess_basic(para[, 3]), h_median = median(apply(h, 2, posterior::ess_basic)))
  }
  keep <- burn + seq_len(D)
  res <- list(sv = numeric(), r = numeric(), cpp = numeric())
  ess_s <- list(sv = NULL, r = NULL, cpp = NULL)
  for (r in seq_len(rounds)) {
    set.seed(r)
    # stochvol's time per draw with keeptime = "last" (the goals); its ESS from
    # a run of the same length that keeps the paths
    t_last <- cpu(svsample(y, draws = D, burnin = burn, keeptime = "last", quiet = TRUE)) / (D + burn)
    res$sv <- c(res$sv, t_last)
    fit <- svsample(y, draws = D, burnin = burn, quiet = TRUE)
    e <- ess(as.matrix(fit$para[[1]])[, c("mu", "phi", "sigma")], as.matrix(fit$latent[[1]])[, ess_t])
    ess_s$sv <- rbind(ess_s$sv, e / (t_last * D))
    set.seed(r)
    t_r <- cpu(o <- ours_r(D + burn)) / (D + burn)
    res$r <- c(res$r, t_r)
    ess_s$r <- rbind(ess_s$r, ess(o$para[keep, ], o$h[keep, ]) / (t_r * D))
    set.seed(r)
    t_c <- cpu(o <- header_full(matrix(y), D + burn, 1L)) / (D + burn)
    res$cpp <- c(res$cpp, t_c)
    ess_s$cpp <- rbind(ess_s$cpp, ess(o$para[keep, ], o$h[keep, ess_t]) / (t_c * D))
  }
  cat(sprintf("Full update, DAX demeaned, T = %d, one series, default priors; %d draws after %d, %d rounds\n",
              T, D, burn, rounds))
  cat(sprintf("  microseconds per update (range): stochvol, keeptime = \"last\": %s; ours, R: %s; ours, C++: %s\n",
              range_us(res$sv), range_us(res$r), range_us(res$cpp)))
  for (way in c("r", "cpp")) {
    ratio <- median(res[[way]]) / median(res$sv)
    cat(sprintf("  ratio ours %-3s / stochvol (medians) = %.2f (goal <= 0.5): %s\n", way, ratio,
                if (ratio <= 0.5) "met" else "NOT met"))
  }
  cat("  effective sample size per CPU second (range over rounds; ratio of medians):\n")
  for (k in c("mu", "phi", "sigma", "h_median")) {
    f <- function(m) sprintf("%.0f-%.0f", min(m[, k]), max(m[, k]))
    ratio_r <- median(ess_s$r[, k]) / median(ess_s$sv[, k])
    ratio_c <- median(ess_s$cpp[, k]) / median(ess_s$sv[, k])
    cat(sprintf("    %-8s stochvol %s; ours R %s (x%.1f); ours C++ %s (x%.1f) (goal >= 2): %s\n", k,
                f(ess_s$sv), f(ess_s$r), ratio_r, f(ess_s$cpp), ratio_c,
                if (min(ratio_r, ratio_c) >= 2) "met" else "NOT met"))
  }
  # N = 20 series of T = 500 in one call, against twenty svsample runs
  set.seed(99)
  yN <- simulate(500, 20, -9, 0.95, 0.2)
  DN <- max(10L, D %/% 10L)
  resN <- list(sv = numeric(), r = numeric(), cpp = numeric())
  for (r in seq_len(rounds)) {
    resN$sv <- c(resN$sv, sum(vapply(1:20, function(i) {
      cpu(svsample(yN[, i], draws = DN, burnin = 0, keeptime = "last", quiet = TRUE))
    }, 0)) / DN)
    resN$r <- c(resN$r, cpu({
      st <- list(h = matrix(0, 500, 20), h0 = rep(0, 20), mu = rep(0, 20), phi = rep(0.9, 20),
                 sigma = rep(0.3, 20))
      for (it in seq_len(DN)) st <- sample_sv(yN, st$h, st$h0, st$mu, st$phi, st$sigma)
    }) / DN)
    resN$cpp <- c(resN$cpp, cpu(header_full(yN, DN, 0L)) / DN)
  }
  cat(sprintf("N = 20 series of T = 500, microseconds per update (range): 20 x stochvol %s; ours, R: %s; ours, C++: %s\n",
              range_us(resN$sv), range_us(resN$r), range_us(resN$cpp)))
  for (way in c("r", "cpp")) {
    ratio <- median(resN[[way]]) / median(resN$sv)
    cat(sprintf("  ratio ours %-3s / stochvol (medians) = %.2f (goal <= 0.5): %s\n", way, ratio,
                if (ratio <= 0.5) "met" else "NOT met"))
  }
  cat("\n")
}

if (part %in% c("full", "both")) full_part()
if (part %in% c("latent", "both")) {
  report("One series, T = 1,000", one_series(1000, draws))
  report("One series, T = 10,000", one_series(10000, max(10L, draws %/% 10L)))
  report("N = 20 series of T = 500: one call of ours against 20 stochvol updates",
       many_series(500, 20, max(10L, draws %/% 10L)))
}
cat("uptime:", system("uptime", intern = TRUE), "\n")
