# Demonstration: three Bayesian samplers built from the package's routines, on
# data that ships with R.
#
# 1. A structural VAR for UK road safety (datasets::Seatbelts, monthly
#    1969-1984): log petrol price, log kilometres driven and log drivers
#    killed, with exclusion restrictions on the contemporaneous matrix.
#    Gibbs sampler: the restricted structural matrix row by row (rgennorm),
#    the lag coefficients given it, and their shrinkage variances, once with a
#    horseshoe prior (sample_variances_horseshoe) and once with a normal-gamma
#    prior with a hyperprior on its shape (sample_variances_normal_gamma, which
#    draws generalised inverse Gaussian variates).  The draws are brought to
#    one sign convention by the Waggoner-Zha normalisation
#    (normalisation_wz2003).  Reported: the effect of the 1983 seat-belt law,
#    and impulse responses to a petrol-price shock.
# 2. A regression of drivers killed on kilometres, petrol prices, the law and
#    the season, with sign restrictions on three coefficients: the
#    coefficients' conditional posterior is a truncated multivariate normal,
#    drawn once by exact Hamiltonian Monte Carlo (rtmvnorm_hmc) and once by
#    Gibbs sampling (rtmvnorm); the error variance by rig2.
# 3. A local-level model for the flow of the Nile (datasets::Nile): the trend
#    is drawn in linear time from its tridiagonal precision
#    (rmvnorm1_precision_sampler), the two variances from their inverse-gamma
#    conditionals (rig2).
#
# Every sampler runs several chains in parallel with the future framework:
# each chain is one future, and future.apply gives each its own L'Ecuyer-CMRG
# random-number stream (future.seed = TRUE), so the results are reproducible
# and do not depend on how many workers run them or where.  Convergence across
# chains is reported as R-hat and effective sample sizes (posterior package).
# By default the chains run in background R sessions on this machine
# (plan(multisession)); on a cluster only the plan() line below changes.
#
# Results are printed; the plot goes to demo-output/demo.png (the website's
# home page shows a copy, man/figures/demo.png).  A progress bar follows the
# iterations of all chains across the workers (progressr).
#
#   Rscript tools/demo.R [iterations per chain] [chains]

# The arguments are checked before anything is installed or built.
usage <- "usage: Rscript tools/demo.R [iterations per chain, 50 to 1e6; default 2000] [chains, 1 to 64; default 4]"
args <- commandArgs(trailingOnly = TRUE)
if (any(args %in% c("-h", "--help"))) {
  cat(usage, "\n")
  quit(status = 0)
}
count_arg <- function(i, what, default, lo, hi) {
  if (length(args) < i) return(default)
  v <- suppressWarnings(as.numeric(args[i]))
  if (is.na(v) || v != round(v) || v < lo || v > hi) {
    message(sprintf("tools/demo.R: the %s must be a whole number from %s to %s, not \"%s\"\n%s",
                    what, formatC(lo, format = "d"), formatC(hi, format = "d", big.mark = ","), args[i], usage))
    quit(status = 2)
  }
  as.integer(v)
}
if (length(args) > 2) {
  message("tools/demo.R: at most two arguments\n", usage)
  quit(status = 2)
}
n_iter <- count_arg(1, "number of iterations per chain", 2000L, 50, 1e6)
n_chains <- count_arg(2, "number of chains", 4L, 1, 64)

source(file.path(local({
  a <- commandArgs(trailingOnly = FALSE)
  dirname(sub("^--file=", "", a[grep("^--file=", a)][1]))
}), "deps.R"))
lib <- install_morvantiquelax(extra = c("future", "future.apply", "posterior", "progressr"))
# Background R sessions find the freshly built package through R_LIBS.
Sys.setenv(R_LIBS = paste(unique(c(lib, .libPaths())), collapse = .Platform$path.sep))
suppressPackageStartupMessages({
  library(Morvantiquelax)
  library(future)
  library(future.apply)
  library(posterior)
  library(progressr)
})
# A text progress bar (cli's where installed) on standard error, when that is
# a terminal (progressr reports nothing under Rscript unless enabled; logs get
# no bar).
options(progressr.enable = isatty(stderr()))
handlers(if (requireNamespace("cli", quietly = TRUE)) "cli" else "txtprogressbar")

n_burn <- n_iter %/% 4L
out_dir <- file.path(root_dir(), "demo-output")
dir.create(out_dir, showWarnings = FALSE)

# Where the chains run.  Background R sessions on this machine by default; the
# same code runs elsewhere by changing only this line, for example
#   plan(future.callr::callr)                           # fresh R processes
#   plan(future.mirai::mirai_multisession)              # mirai daemons
#   plan(cluster, workers = c("node1", "node2"))        # other machines, over SSH
#   plan(future.batchtools::batchtools_slurm)           # Slurm jobs (also _sge, _torque, _lsf)
plan(multisession, workers = max(1L, min(n_chains, parallelly::availableCores())))
# The generator is named: some backends change it when they start (mirai's
# daemons switch the session to L'Ecuyer-CMRG), which would make a bare
# set.seed() give other streams on them.
set.seed(20261215, kind = "L'Ecuyer-CMRG")

# Runs `chain(k, tick)` for k = 1..n_chains in parallel, one random-number
# stream per chain, and returns the list of results with the wall time.  A
# chain calls tick() after each iteration; every `tick_every` iterations the
# worker reports them to the progress bar, which counts the iterations of all
# chains.
tick_every <- max(1L, n_iter %/% 40L)
run_chains <- function(chain, label) {
  t0 <- proc.time()[["elapsed"]]
  res <- with_progress({
    p <- progressor(steps = n_chains * n_iter, label = label)
    future_lapply(seq_len(n_chains), function(k) {
      done <- 0L
      tick <- function() {
        done <<- done + 1L
        step <- if (done %% tick_every == 0L) tick_every else if (done == n_iter) done %% tick_every else 0L
        if (step > 0L) p(amount = step, message = sprintf("%s, chain %d", label, k))
      }
      chain(k, tick)
    }, future.seed = TRUE, future.packages = "Morvantiquelax")
  })
  list(chains = res, seconds = proc.time()[["elapsed"]] - t0)
}

# Chains x iterations summaries: iterations x chains x variables for posterior.
as_draws <- function(chains, vars) {
  arr <- simplify2array(lapply(chains, function(x) x[, vars, drop = FALSE]))
  arr <- aperm(arr, c(1, 3, 2))
  dimnames(arr) <- list(NULL, NULL, vars)
  as_draws_array(arr)
}
report <- function(draws, labels = variables(draws), digits = 3) {
  s <- summarise_draws(draws, median, ~ quantile(.x, c(0.05, 0.95)), rhat, ess_bulk, ess_tail)
  fmt <- paste0("    %-26s %8.", digits, "f [%8.", digits, "f, %8.", digits,
                "f]   R-hat %.3f   ESS bulk %5.0f, tail %5.0f\n")
  for (j in seq_len(nrow(s))) {
    cat(sprintf(fmt, labels[j], s$median[j], s$`5%`[j], s$`95%`[j], s$rhat[j],
                s$ess_bulk[j], s$ess_tail[j]))
  }
  invisible(s)
}
quantiles <- function(x, probs = c(0.05, 0.5, 0.95)) quantile(x, probs, names = FALSE)

cat(sprintf("%d chains of %d iterations (%d burn-in) per sampler, on %d parallel workers\n",
            n_chains, n_iter, n_burn, nbrOfWorkers()))

# ---------------------------------------------------------------------------
# 1. Structural VAR on Seatbelts
# ---------------------------------------------------------------------------
sb <- datasets::Seatbelts
y_all <- 100 * log(cbind(petrol = sb[, "PetrolPrice"], kms = sb[, "kms"],
                         killed = sb[, "DriversKilled"]))
p <- 2L                                   # lags
N <- ncol(y_all)
T_all <- nrow(y_all)
Y <- y_all[(p + 1):T_all, ]
lags <- do.call(cbind, lapply(seq_len(p), function(j) y_all[(p + 1 - j):(T_all - j), ]))
colnames(lags) <- paste0(rep(colnames(y_all), p), ".l", rep(seq_len(p), each = N))
month <- factor(cycle(sb)[(p + 1):T_all])
seasonal <- model.matrix(~ month)[, -1]   # 11 month dummies
law <- sb[(p + 1):T_all, "law"]
X <- cbind(lags, const = 1, seasonal, law = law)
Tn <- nrow(Y)
K <- ncol(X)
n_lag <- N * p                            # shrunk coefficients: the lags
law_col <- which(colnames(X) == "law")

# Contemporaneous restrictions, row i of B0 = b_i V_i:
#   petrol price: predetermined within the month (own coefficient only);
#   kilometres:   respond to petrol prices at once;
#   deaths:       respond to kilometres, not directly to petrol prices.
restrictions <- list(
  matrix(c(1, 0, 0), 1),
  rbind(c(1, 0, 0), c(0, 1, 0)),
  rbind(c(0, 1, 0), c(0, 0, 1))
)

XtX <- crossprod(X)
XtY <- crossprod(X, Y)
YtY <- crossprod(Y)
deterministic_var <- 1e6                  # effectively flat on constants, seasonals, law

# Conditional posterior of the lag block given the structural rows, for
# equation i: precision K_i = X'X + D_i^-1, mean K_i^-1 X'Y b_i'.
row_posterior <- function(prior_var) {
  Kp <- XtX + diag(1 / prior_var)
  R <- chol(Kp)
  Kinv_XtY <- backsolve(R, forwardsolve(t(R), XtY))
  list(R = R, Kinv_XtY = Kinv_XtY, Omega = YtY - crossprod(XtY, Kinv_XtY))
}

# One chain of the SVAR sampler.  Every routine returns the new state, which
# is carried from one iteration to the next.
svar_chain <- function(chain, prior, tick) {
  B0 <- diag(N) * 0.1
  Bp <- matrix(0, N, K)
  state <- lapply(seq_len(N), function(i) list(
    theta = rep(1, n_lag), zeta = 1, nu = rep(1, n_lag), varpi = 1,
    NG_a = 0.5, V = rep(1, n_lag)))
  kept <- n_iter - n_burn
  B0_draws <- array(0, c(N, N, kept))
  Bp_draws <- array(0, c(N, K, kept))
  NG_a_draws <- matrix(NA_real_, kept, N)
  for (it in seq_len(n_iter)) {
    post <- lapply(seq_len(N), function(i) row_posterior(c(state[[i]]$V, rep(deterministic_var, K - n_lag))))
    Omega <- array(unlist(lapply(post, `[[`, "Omega")), c(N, N, N))
    # B0 | shrinkage variances, the lag coefficients integrated out: one sweep.
    B0 <- attr(rgennorm(1L, B0, Omega, Tn + N, restrictions, FALSE), "B")
    for (i in seq_len(N)) {
      # B+ row i | B0, variances.
      mean_i <- post[[i]]$Kinv_XtY %*% B0[i, ]
      Bp[i, ] <- mean_i + backsolve(post[[i]]$R, rnorm(K))
      s <- state[[i]]
      beta <- Bp[i, seq_len(n_lag)]
      if (prior == "horseshoe") {
        upd <- sample_variances_horseshoe(beta, s$theta, s$zeta, s$nu, s$varpi)
        s$theta <- upd$theta; s$nu <- upd$nu; s$zeta <- upd$zeta; s$varpi <- upd$varpi
      } else {
        upd <- sample_variances_normal_gamma(beta, s$V, s$zeta, s$NG_a, seq(0.1, 1, by = 0.1),
                                             0.01, 0.01, TRUE, 0)
        s$zeta <- upd$zeta; s$NG_a <- upd$NG_a
      }
      s$V <- c(upd$V_i)
      state[[i]] <- s
    }
    if (it > n_burn) {
      k <- it - n_burn
      B0_draws[, , k] <- B0
      Bp_draws[, , k] <- Bp
      if (prior == "normal-gamma") NG_a_draws[k, ] <- vapply(state, `[[`, 0, "NG_a")
    }
    tick()
  }
  list(B0 = B0_draws, Bp = Bp_draws, NG_a = NG_a_draws)
}

# One sign convention for the draws of all chains together: positive diagonal
# on average, then the Waggoner-Zha choice of row signs closest to that
# benchmark.  The same row signs apply to B+.
normalise_chains <- function(chains) {
  B0_all <- do.call(abind3, lapply(chains, `[[`, "B0"))
  signed <- B0_all
  for (k in seq_len(dim(signed)[3])) signed[, , k] <- diag(sign(diag(signed[, , k]))) %*% signed[, , k]
  benchmark <- apply(signed, c(1, 2), mean)
  lapply(chains, function(ch) {
    B0 <- normalisation_wz2003(ch$B0, benchmark)
    Bp <- ch$Bp
    for (k in seq_len(dim(B0)[3])) {
      s <- sign(diag(B0[, , k] %*% solve(ch$B0[, , k])))
      Bp[, , k] <- diag(s) %*% Bp[, , k]
    }
    list(B0 = B0, Bp = Bp, NG_a = ch$NG_a, flipped_before = sum(ch$B0[1, 1, ] < 0))
  })
}
abind3 <- function(...) {
  parts <- list(...)
  array(unlist(parts), c(dim(parts[[1]])[1:2], sum(vapply(parts, function(a) dim(a)[3], 0))))
}

impulse_responses <- function(B0, Bp, shock = 1, horizon = 24) {
  A0inv <- solve(B0)
  Phi <- lapply(seq_len(p), function(j) A0inv %*% Bp[, (j - 1) * N + seq_len(N)])
  Theta <- vector("list", horizon + 1)
  Theta[[1]] <- A0inv
  for (h in seq_len(horizon)) {
    acc <- matrix(0, N, N)
    for (j in seq_len(min(h, p))) acc <- acc + Phi[[j]] %*% Theta[[h + 1 - j]]
    Theta[[h + 1]] <- acc
  }
  # Response of every variable to the shock, scaled to a 1% rise in petrol prices on impact.
  sapply(Theta, function(Th) Th[, shock] / A0inv[1, shock])
}

# Per chain: a matrix of scalar summaries (iterations x variables) and the
# impulse responses (variables x horizons x iterations).
summarise_svar_chain <- function(fit) {
  kept <- dim(fit$B0)[3]
  law <- sapply(seq_len(kept), function(k) (solve(fit$B0[, , k]) %*% fit$Bp[, , k])[3, law_col])
  irf <- array(0, c(N, 25, kept))
  for (k in seq_len(kept)) irf[, , k] <- impulse_responses(fit$B0[, , k], fit$Bp[, , k])
  scalars <- cbind(petrol_petrol = fit$B0[1, 1, ], kms_petrol = fit$B0[2, 1, ],
                   kms_kms = fit$B0[2, 2, ], killed_kms = fit$B0[3, 2, ],
                   killed_killed = fit$B0[3, 3, ], law = law, killed_12m = irf[3, 13, ])
  list(scalars = scalars, irf = irf)
}

cat("\nStructural VAR(", p, ") for Seatbelts, ", Tn, " months\n", sep = "")
fits <- list()
for (prior in c("horseshoe", "normal-gamma")) {
  run <- run_chains(function(chain, tick) svar_chain(chain, prior, tick), paste("SVAR,", prior))
  chains <- normalise_chains(run$chains)
  summaries <- lapply(chains, summarise_svar_chain)
  fits[[prior]] <- list(irf = do.call(abind3, lapply(summaries, `[[`, "irf")))
  cat(sprintf("\n== %s prior (%.1f s wall time for %d chains)\n", prior, run$seconds, n_chains))
  # The likelihood does not identify the sign of each structural equation:
  # the sampler wanders between the signs, and the Waggoner-Zha normalisation
  # maps every draw to the signs closest to a benchmark.
  flipped <- sum(vapply(chains, `[[`, 0, "flipped_before"))
  kept <- n_chains * (n_iter - n_burn)
  cat(sprintf(paste0("  sign normalisation: the petrol equation's sign was flipped in %d of %d draws (%.0f%%);\n",
                     "    the likelihood leaves each equation's sign free, so about half is expected\n"),
              flipped, kept, 100 * flipped / kept))
  cat("  posterior median [5%, 95%], convergence across chains:\n")
  report(as_draws(lapply(summaries, `[[`, "scalars"),
                  c("petrol_petrol", "kms_petrol", "kms_kms", "killed_kms", "killed_killed")),
         c("B0: petrol <- petrol", "B0: kms <- petrol", "B0: kms <- kms", "B0: killed <- kms",
           "B0: killed <- killed"))
  report(as_draws(lapply(summaries, `[[`, "scalars"), c("law", "killed_12m")),
         c("seat-belt law, % killed", "killed 12m after, %"), digits = 2)
  if (prior == "normal-gamma") {
    NG_a <- do.call(rbind, lapply(chains, `[[`, "NG_a"))
    cat("  normal-gamma shape a by equation, posterior mean:", sprintf("%.2f", colMeans(NG_a)), "\n")
  }
}

# ---------------------------------------------------------------------------
# 2. Sign-restricted regression for drivers killed
# ---------------------------------------------------------------------------
yr <- 100 * log(sb[, "DriversKilled"])
Xr <- cbind(const = 1, model.matrix(~ factor(cycle(sb)))[, -1],
            kms = 100 * log(sb[, "kms"]), petrol = 100 * log(sb[, "PetrolPrice"]),
            law = sb[, "law"])
Kr <- ncol(Xr)
XtX_inv <- chol2inv(chol(crossprod(Xr)))
beta_hat <- c(XtX_inv %*% crossprod(Xr, yr))
signs <- c(kms = 1, petrol = -1, law = -1)     # kms >= 0, petrol <= 0, law <= 0
F_r <- t(sapply(names(signs), function(v) signs[[v]] * (colnames(Xr) == v)))
g_r <- rep(0, nrow(F_r))
ols_feasible <- all(F_r %*% beta_hat >= 0)
restricted_chain <- function(chain, method, tick) {
  beta <- beta_hat
  beta[colnames(Xr) %in% names(signs)] <- 0.01 * signs   # a feasible start
  s2 <- var(yr)
  keep <- matrix(0, n_iter - n_burn, Kr, dimnames = list(NULL, colnames(Xr)))
  for (it in seq_len(n_iter)) {
    Sigma <- s2 * XtX_inv
    beta <- if (method == "exact HMC") {
      rtmvnorm_hmc(1L, beta_hat, Sigma, beta, F_r, g_r, 0L)[1, ]
    } else {
      rtmvnorm(beta_hat, Sigma, F_r, g_r, rep(Inf, nrow(F_r)), beta, 0)
    }
    s2 <- rig2(1L, sum((yr - Xr %*% beta)^2), length(yr))
    if (it > n_burn) keep[it - n_burn, ] <- beta
    tick()
  }
  keep
}
cat(sprintf("\n== Sign-restricted regression of log drivers killed, %d months (OLS %s the restrictions)\n",
            length(yr), if (ols_feasible) "satisfies" else "violates"))
cat(sprintf("  OLS: kms %.3f, petrol %.3f (elasticities, %% per %%), law %.1f%%\n",
            beta_hat[Kr - 2], beta_hat[Kr - 1], beta_hat[Kr]))
restricted <- list()
for (method in c("exact HMC", "Gibbs")) {
  run <- run_chains(function(chain, tick) restricted_chain(chain, method, tick),
                    paste("regression,", method))
  restricted[[method]] <- do.call(rbind, run$chains)
  cat(sprintf("  %s (%.1f s wall time for %d chains):\n", method, run$seconds, n_chains))
  s <- report(as_draws(run$chains, c("kms", "petrol", "law")),
              c("kms", "petrol", "law"))
  cat(sprintf("    bulk ESS per second of wall time: %s\n",
              paste(sprintf("%s %.0f", s$variable, s$ess_bulk / run$seconds), collapse = ", ")))
}

# ---------------------------------------------------------------------------
# 3. Local level of the Nile
# ---------------------------------------------------------------------------
y <- as.numeric(datasets::Nile)
n <- length(y)
a_e <- 2; b_e <- var(y)        # inverse-gamma priors on the two variances
a_u <- 2; b_u <- var(y) / 10
first_diff <- c(1, rep(2, n - 2), 1)      # diagonal of H'H for first differences
nile_chain <- function(chain, tick) {
  s_e <- var(y) / 2; s_u <- var(y) / 20
  kept <- n_iter - n_burn
  out <- matrix(0, kept, n + 2, dimnames = list(NULL, c(paste0("level", seq_len(n)), "noise", "level")))
  for (it in seq_len(n_iter)) {
    precision_diag <- 1 / s_e + first_diff / s_u
    precision_diag[1] <- precision_diag[1] + 1e-8   # nearly flat start
    tau <- rmvnorm1_precision_sampler(y / s_e, precision_diag, -1 / s_u)
    s_e <- rig2(1L, 2 * b_e + sum((y - tau)^2), 2 * a_e + n)
    s_u <- rig2(1L, 2 * b_u + sum(diff(tau)^2), 2 * a_u + n - 1)
    if (it > n_burn) out[it - n_burn, ] <- c(tau, s_e, s_u)
    tick()
  }
  out
}
run <- run_chains(nile_chain, "Nile")
cat(sprintf("\n== Nile local level, %d years (%.1f s wall time for %d chains)\n", n, run$seconds, n_chains))
sds <- lapply(run$chains, function(x) cbind(sd_noise = sqrt(x[, "noise"]), sd_level = sqrt(x[, "level"])))
report(as_draws(sds, c("sd_noise", "sd_level")), c("sd of the noise, 10^8 m^3", "sd of the level, 10^8 m^3"),
       digits = 0)
tau_draws <- do.call(rbind, lapply(run$chains, function(x) x[, seq_len(n)]))
years <- as.numeric(time(datasets::Nile))
before <- mean(tau_draws[, years %in% 1871:1897])
after <- mean(tau_draws[, years %in% 1899:1925])
cat(sprintf("  mean level 1871-1897: %.0f; 1899-1925: %.0f (10^8 m^3 a year; the Aswan dam, 1898)\n",
            before, after))
plan(sequential)

# ---------------------------------------------------------------------------
# Plot
# ---------------------------------------------------------------------------
png_file <- file.path(out_dir, "demo.png")
png(png_file, width = 1800, height = 1100, res = 110)
# Horizontal tick labels; an outer margin at the bottom for the caption.
op <- par(mfrow = c(2, 3), mar = c(4, 4.5, 3, 1), las = 1, oma = c(4, 0, 0, 0))
# Axes fitted to the data; each legend goes to the corner of its panel that
# covers the fewest data points.
key <- function(x, y, ...) {
  corners <- c("topright", "topleft", "bottomright", "bottomleft", "right", "top")
  covered <- vapply(corners, function(where) {
    r <- legend(where, plot = FALSE, bty = "n", cex = 0.9, inset = c(0.01, 0.01), ...)$rect
    sum(x >= r$left & x <= r$left + r$w & y <= r$top & y >= r$top - r$h, na.rm = TRUE)
  }, 0)
  legend(corners[which.min(covered)], bty = "n", cex = 0.9, inset = c(0.01, 0.01), ...)
}
band <- function(x, lo, hi, col, ...) polygon(c(x, rev(x)), c(lo, rev(hi)), col = col, border = NA, ...)

# Impulse responses: the two priors' posteriors side by side at each month,
# as a 90% interval (bar) around the median (point), in contrasting colours.
prior_col <- c(horseshoe = "#0072B2", `normal-gamma` = "#D55E00")
dodge <- c(horseshoe = -0.2, `normal-gamma` = 0.2)
titles <- c("Petrol price", "Kilometres driven", "Drivers killed")
for (v in 1:3) {
  qs <- lapply(fits, function(f) apply(f$irf[v, , ], 1, quantiles))
  plot(NULL, xlim = c(-0.5, 24.5), ylim = range(unlist(qs)),
       xlab = "months after the shock (median: point; 90% interval: bar)", ylab = "% response")
  title(paste(titles[v], "after a 1% petrol-price shock"), line = 1.9)
  abline(h = 0, col = "grey60")
  for (pr in names(fits)) {   # the intervals first, then the medians on top of all of them
    x <- 0:24 + dodge[[pr]]
    segments(x, qs[[pr]][1, ], x, qs[[pr]][3, ], col = adjustcolor(prior_col[[pr]], 0.7),
             lwd = 3.5, lend = "butt")
  }
  for (pr in names(fits)) {
    x <- 0:24 + dodge[[pr]]
    lines(x, qs[[pr]][2, ], col = prior_col[[pr]], lwd = 1.2)
    points(x, qs[[pr]][2, ], pch = 21, bg = "white", col = prior_col[[pr]], cex = 0.85, lwd = 1.5)
  }
  # The bars fill the panel: the legend goes above it, under the title.
  legend(mean(par("usr")[1:2]), par("usr")[4], xjust = 0.5, yjust = 0, horiz = TRUE, xpd = NA,
         bty = "n", cex = 0.9, legend = paste(names(fits), "prior"), col = prior_col, lwd = 3.5,
         pch = 21, pt.bg = "white", pt.lwd = 1.5)
}

tq <- apply(tau_draws, 2, quantiles)
plot(years, y, type = "n", ylim = range(y, tq), xlab = "year",
     ylab = expression(10^8 ~ m^3), main = "Nile: annual flow and its local level")
band(years, tq[1, ], tq[3, ], adjustcolor("steelblue", 0.3))
lines(years, tq[2, ], col = "steelblue", lwd = 2)
points(years, y, pch = 16, cex = 0.6, col = "grey30")
abline(v = 1898, lty = 2, col = "firebrick")
key(c(years, years, years, years), c(y, tq[1, ], tq[2, ], tq[3, ]),
    legend = c("annual flow", "local level: median", "local level: 90% band", "1898: Aswan dam"),
    pch = c(16, NA, 15, NA), pt.cex = c(0.8, NA, 2.2, NA), lwd = c(NA, 2, NA, 1),
    lty = c(NA, 1, NA, 2), col = c("grey30", "steelblue", adjustcolor("steelblue", 0.3), "firebrick"))

# The kilometres coefficient is restricted to be non-negative: its posterior
# is cut at 0, which a histogram shows as it is (a kernel density would
# smooth the cut into a false peak).
hmc_col <- c(`exact HMC` = "#D55E00", Gibbs = "#0072B2")
hist_col <- setNames(adjustcolor(hmc_col, 0.4), names(hmc_col))
kms <- lapply(restricted, function(r) r[, "kms"])
breaks <- seq(0, max(unlist(kms), beta_hat[Kr - 2]) * 1.001, length.out = 41)
hists <- lapply(kms, hist, breaks = breaks, plot = FALSE)
plot(NULL, xlim = range(breaks, beta_hat[Kr - 2]),
     ylim = c(0, max(sapply(hists, function(h) max(h$density)))),
     xlab = "elasticity of drivers killed to kilometres driven (restricted >= 0)",
     ylab = "posterior density", main = "Sign-restricted regression: kilometres coefficient")
# HMC filled, Gibbs as an outline on top, so that both stay visible.
plot(hists[["exact HMC"]], freq = FALSE, add = TRUE, border = NA, col = hist_col[["exact HMC"]])
plot(hists[["Gibbs"]], freq = FALSE, add = TRUE, border = hmc_col[["Gibbs"]], col = NA, lwd = 1.5)
abline(v = beta_hat[Kr - 2], lty = 2)
key(unlist(lapply(hists, `[[`, "mids")), unlist(lapply(hists, `[[`, "density")),
    legend = c(paste(names(hists), "(histogram)"), "OLS"),
    fill = c(hist_col[["exact HMC"]], NA, NA), border = c(NA, hmc_col[["Gibbs"]], NA),
    lty = c(NA, NA, 2), col = c(NA, NA, "black"))

# Why exact HMC mixes worse than Gibbs here, in one line under the figure.
lag1 <- vapply(restricted, function(r) acf(r[seq_len(n_iter - n_burn), "kms"], lag.max = 1,
                                            plot = FALSE)$acf[2, 1, 1], 0)
caption <- c(
  paste("Bottom centre and right: the OLS estimate of the kilometres coefficient is below 0, so its",
        "restricted posterior presses against the wall at 0."),
  paste("One exact-HMC transition (a path of fixed length pi/2) keeps reflecting off that wall and ends",
        "near where it began, while a Gibbs sweep redraws the"),
  paste0("coordinate from its exact truncated conditional: hence the slower decay of the HMC ",
         "autocorrelation (lag 1: ", paste(sprintf("%s %.2f", names(lag1), lag1), collapse = ", "), ").")
)

# Autocorrelation: lines through the points, as the legend shows them.
acfs <- lapply(restricted, function(r) acf(r[seq_len(n_iter - n_burn), "kms"], lag.max = 30,
                                           plot = FALSE)$acf[, 1, 1])
plot(NULL, xlim = c(0, 30), ylim = range(0, unlist(acfs)), xlab = "lag",
     ylab = "autocorrelation", main = "Kilometres coefficient: autocorrelation of one chain")
abline(h = 0, col = "grey60")
for (m in names(acfs)) lines(0:30, acfs[[m]], type = "o", pch = 16, cex = 0.7, col = hmc_col[[m]], lwd = 2)
key(rep(0:30, length(acfs)), unlist(acfs), legend = names(acfs), col = hmc_col, lwd = 2, pch = 16, pt.cex = 0.7)
for (k in seq_along(caption)) {
  mtext(caption[k], side = 1, outer = TRUE, line = 0.3 + 1.1 * (k - 1), adj = 0, at = 0.01, cex = 0.8, las = 0)
}
par(op)
invisible(dev.off())
cat("\nPlot written to", png_file, "\n")
