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
# Results are printed; the plot goes to demo-output/demo.png.
#
#   Rscript tools/demo.R [iterations]

source(file.path(local({
  a <- commandArgs(trailingOnly = FALSE)
  dirname(sub("^--file=", "", a[grep("^--file=", a)][1]))
}), "deps.R"))
invisible(install_morvantiquelax())
suppressPackageStartupMessages(library(Morvantiquelax))

args <- commandArgs(trailingOnly = TRUE)
n_iter <- if (length(args)) as.integer(args[1]) else 4000L
n_burn <- n_iter %/% 4L
out_dir <- file.path(root_dir(), "demo-output")
dir.create(out_dir, showWarnings = FALSE)
set.seed(20261215)

quantiles <- function(x, probs = c(0.05, 0.5, 0.95)) quantile(x, probs, names = FALSE)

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

run_svar <- function(prior = c("horseshoe", "normal-gamma")) {
  prior <- match.arg(prior)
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
    B0 <- rgennorm(1L, B0 + 0, Omega, Tn + N, restrictions, FALSE)[, , 1]
    dim(B0) <- c(N, N)
    for (i in seq_len(N)) {
      # B+ row i | B0, variances.
      mean_i <- post[[i]]$Kinv_XtY %*% B0[i, ]
      Bp[i, ] <- mean_i + backsolve(post[[i]]$R, rnorm(K))
      s <- state[[i]]
      beta <- Bp[i, seq_len(n_lag)]
      if (prior == "horseshoe") {
        upd <- sample_variances_horseshoe(beta, s$theta + 0, s$zeta, s$nu + 0, s$varpi)
        s$theta <- c(upd$theta); s$nu <- c(upd$nu); s$zeta <- upd$zeta; s$varpi <- upd$varpi
      } else {
        upd <- sample_variances_normal_gamma(beta, s$V + 0, s$zeta, s$NG_a, seq(0.1, 1, by = 0.1),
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
  }
  # One sign convention for all draws: positive diagonal on average, then the
  # Waggoner-Zha choice of row signs closest to that benchmark.
  signed <- B0_draws
  for (k in seq_len(kept)) signed[, , k] <- diag(sign(diag(B0_draws[, , k]))) %*% B0_draws[, , k]
  benchmark <- apply(signed, c(1, 2), mean)
  flipped_before <- sum(B0_draws[1, 1, ] < 0)
  B0_norm <- normalisation_wz2003(B0_draws + 0, benchmark)
  # The same row signs apply to B+.
  for (k in seq_len(kept)) {
    s <- sign(diag(B0_norm[, , k] %*% solve(B0_draws[, , k])))
    Bp_draws[, , k] <- diag(s) %*% Bp_draws[, , k]
  }
  list(prior = prior, B0 = B0_norm, Bp = Bp_draws, NG_a = NG_a_draws,
       flipped_before = flipped_before)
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

summarise_svar <- function(fit) {
  kept <- dim(fit$B0)[3]
  law_effect <- sapply(seq_len(kept), function(k) (solve(fit$B0[, , k]) %*% fit$Bp[, , k])[3, law_col])
  irf <- array(0, c(N, 25, kept))
  for (k in seq_len(kept)) irf[, , k] <- impulse_responses(fit$B0[, , k], fit$Bp[, , k])
  free <- rbind(fit$B0[1, 1, ], fit$B0[2, 1, ], fit$B0[2, 2, ], fit$B0[3, 2, ], fit$B0[3, 3, ])
  list(law = law_effect, irf = irf, free = free)
}

cat("Structural VAR(", p, ") for Seatbelts, ", Tn, " months, ", n_iter, " iterations (",
    n_burn, " burn-in) per prior\n", sep = "")
fits <- list()
for (prior in c("horseshoe", "normal-gamma")) {
  t0 <- proc.time()[["elapsed"]]
  fit <- run_svar(prior)
  secs <- proc.time()[["elapsed"]] - t0
  fits[[prior]] <- c(fit, summarise_svar(fit))
  s <- fits[[prior]]
  cat(sprintf("\n== %s prior (%.1f s, %.0f iterations per second)\n", prior, secs, n_iter / secs))
  cat(sprintf("  draws with a negative petrol-equation sign before normalisation: %d of %d\n",
              fit$flipped_before, dim(fit$B0)[3]))
  cat("  free elements of B0, posterior median [5%, 95%]:\n")
  labels <- c("petrol <- petrol", "kms <- petrol", "kms <- kms", "killed <- kms", "killed <- killed")
  for (j in seq_along(labels)) {
    q <- quantiles(s$free[j, ])
    cat(sprintf("    %-17s % .3f [% .3f, % .3f]\n", labels[j], q[2], q[1], q[3]))
  }
  q <- quantiles(s$law)
  cat(sprintf("  seat-belt law, impact on drivers killed: %.1f%% [%.1f%%, %.1f%%]\n", q[2], q[1], q[3]))
  q <- quantiles(s$irf[3, 13, ])
  cat(sprintf("  drivers killed 12 months after a 1%% petrol-price shock: %.2f%% [%.2f%%, %.2f%%]\n",
              q[2], q[1], q[3]))
  if (prior == "normal-gamma") {
    cat("  normal-gamma shape a by equation, posterior mean:",
        sprintf("%.2f", colMeans(fit$NG_a)), "\n")
  }
}

# ---------------------------------------------------------------------------
# 2. Sign-restricted regression for drivers killed
# ---------------------------------------------------------------------------
# Effective sample size from the initial positive sequence of autocorrelations.
ess <- function(x) {
  n <- length(x)
  if (var(x) == 0) return(n)
  rho <- acf(x, lag.max = min(n - 1, 500), plot = FALSE)$acf[-1]
  pairs <- rho[seq(1, length(rho) - 1, 2)] + rho[seq(2, length(rho), 2)]
  k <- which(pairs <= 0)[1]
  if (is.na(k)) k <- length(pairs) + 1
  n / (1 + 2 * sum(rho[seq_len(2 * (k - 1))]))
}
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
run_restricted <- function(method) {
  beta <- beta_hat
  beta[colnames(Xr) %in% names(signs)] <- 0.01 * signs   # a feasible start
  s2 <- var(yr)
  keep <- matrix(0, n_iter - n_burn, Kr, dimnames = list(NULL, colnames(Xr)))
  t0 <- proc.time()[["elapsed"]]
  for (it in seq_len(n_iter)) {
    Sigma <- s2 * XtX_inv
    beta <- if (method == "exact HMC") {
      c(rtmvnorm_hmc(1L, beta_hat, Sigma, beta, F_r, g_r, 0L))
    } else {
      c(rtmvnorm(matrix(beta_hat, 1), Sigma, F_r, matrix(g_r, 1), matrix(Inf, 1, nrow(F_r)),
                 matrix(beta, 1), 0))
    }
    s2 <- rig2(1L, sum((yr - Xr %*% beta)^2), length(yr))[1]
    if (it > n_burn) keep[it - n_burn, ] <- beta
  }
  list(draws = keep, seconds = proc.time()[["elapsed"]] - t0)
}
cat(sprintf("\n== Sign-restricted regression of log drivers killed, %d months (OLS %s the restrictions)\n",
            length(yr), if (ols_feasible) "satisfies" else "violates"))
cat(sprintf("  OLS: kms %.3f, petrol %.3f, law %.1f%%\n", beta_hat[Kr - 2], beta_hat[Kr - 1], beta_hat[Kr]))
restricted <- list()
for (method in c("exact HMC", "Gibbs")) {
  r <- run_restricted(method)
  restricted[[method]] <- r
  e <- sapply(c("kms", "petrol", "law"), function(v) ess(r$draws[, v]))
  cat(sprintf("  %-9s %.1f s; posterior means: kms %.3f, petrol %.3f, law %.1f%%; ESS per second: %s\n",
              method, r$seconds, mean(r$draws[, "kms"]), mean(r$draws[, "petrol"]),
              mean(r$draws[, "law"]),
              paste(sprintf("%s %.0f", names(e), e / r$seconds), collapse = ", ")))
}

# ---------------------------------------------------------------------------
# 3. Local level of the Nile
# ---------------------------------------------------------------------------
y <- as.numeric(datasets::Nile)
n <- length(y)
a_e <- 2; b_e <- var(y)        # inverse-gamma priors on the two variances
a_u <- 2; b_u <- var(y) / 10
s_e <- var(y) / 2; s_u <- var(y) / 20
first_diff <- c(1, rep(2, n - 2), 1)      # diagonal of H'H for first differences
tau_draws <- matrix(0, n_iter - n_burn, n)
var_draws <- matrix(0, n_iter - n_burn, 2, dimnames = list(NULL, c("noise", "level")))
t0 <- proc.time()[["elapsed"]]
for (it in seq_len(n_iter)) {
  precision_diag <- 1 / s_e + first_diff / s_u
  precision_diag[1] <- precision_diag[1] + 1e-8   # nearly flat start
  tau <- rmvnorm1_precision_sampler(y / s_e, precision_diag, -1 / s_u)[, 1]
  s_e <- rig2(1L, 2 * b_e + sum((y - tau)^2), 2 * a_e + n)[1]
  s_u <- rig2(1L, 2 * b_u + sum(diff(tau)^2), 2 * a_u + n - 1)[1]
  if (it > n_burn) {
    tau_draws[it - n_burn, ] <- tau
    var_draws[it - n_burn, ] <- c(s_e, s_u)
  }
}
secs <- proc.time()[["elapsed"]] - t0
cat(sprintf("\n== Nile local level, %d years (%.1f s, %.0f iterations per second)\n", n, secs, n_iter / secs))
for (v in colnames(var_draws)) {
  q <- quantiles(sqrt(var_draws[, v]))
  cat(sprintf("  sd of the %-5s  %.0f [%.0f, %.0f]\n", v, q[2], q[1], q[3]))
}
years <- as.numeric(time(datasets::Nile))
before <- mean(tau_draws[, years %in% 1871:1897])
after <- mean(tau_draws[, years %in% 1899:1925])
cat(sprintf("  mean level 1871-1897: %.0f; 1899-1925: %.0f (the Aswan dam, 1898)\n", before, after))

# ---------------------------------------------------------------------------
# Plot
# ---------------------------------------------------------------------------
png_file <- file.path(out_dir, "demo.png")
png(png_file, width = 1800, height = 1000, res = 110)
op <- par(mfrow = c(2, 3), mar = c(4, 4, 3, 1))
band <- function(x, lo, hi, col) polygon(c(x, rev(x)), c(lo, rev(hi)), col = col, border = NA)
cols <- c(horseshoe = "#1b7837", `normal-gamma` = "#762a83")
titles <- c("Petrol price", "Kilometres driven", "Drivers killed")
for (v in 1:3) {
  qs <- lapply(fits, function(f) apply(f$irf[v, , ], 1, quantiles))
  rng <- range(unlist(qs))
  plot(0:24, qs[[1]][2, ], type = "n", ylim = rng, xlab = "months after the shock",
       ylab = "% response", main = paste(titles[v], "after a 1% petrol-price shock"))
  abline(h = 0, col = "grey50")
  for (pr in names(fits)) {
    band(0:24, qs[[pr]][1, ], qs[[pr]][3, ], adjustcolor(cols[pr], 0.2))
    lines(0:24, qs[[pr]][2, ], col = cols[pr], lwd = 2)
  }
  if (v == 1) legend("topright", legend = paste(names(fits), "prior: median, 90% band"),
                     col = cols, lwd = 2, bty = "n")
}
tq <- apply(tau_draws, 2, quantiles)
plot(years, y, pch = 16, cex = 0.6, col = "grey40", xlab = "year",
     ylab = expression(10^8 ~ m^3), main = "Nile: annual flow and its local level (median, 90% band)")
band(years, tq[1, ], tq[3, ], adjustcolor("steelblue", 0.3))
lines(years, tq[2, ], col = "steelblue", lwd = 2)
hmc_col <- c(`exact HMC` = "#d95f02", Gibbs = "#1f78b4")
dens <- lapply(restricted, function(r) density(r$draws[, "kms"], from = 0, to = max(r$draws[, "kms"])))
plot(NULL, xlim = range(c(beta_hat[Kr - 2], sapply(dens, `[[`, "x"))), ylim = c(0, max(sapply(dens, function(d) max(d$y)))),
     xlab = "elasticity of drivers killed to kilometres driven (restricted >= 0)",
     ylab = "posterior density", main = "Sign-restricted regression: kilometres coefficient")
for (m in names(dens)) lines(dens[[m]], col = hmc_col[m], lwd = 2)
abline(v = beta_hat[Kr - 2], lty = 2)
legend("topright", legend = c(names(dens), "OLS"), col = c(hmc_col, "black"), lwd = c(2, 2, 1),
       lty = c(1, 1, 2), bty = "n")
acfs <- lapply(restricted, function(r) acf(r$draws[, "kms"], lag.max = 30, plot = FALSE)$acf[, 1, 1])
plot(0:30, acfs[[1]], type = "n", ylim = c(min(0, unlist(acfs)), 1), xlab = "lag",
     ylab = "autocorrelation", main = "Kilometres coefficient: autocorrelation of the chain")
abline(h = 0, col = "grey50")
for (m in names(acfs)) lines(0:30, acfs[[m]], type = "b", pch = 16, cex = 0.6, col = hmc_col[m], lwd = 2)
legend("topright", legend = names(acfs), col = hmc_col, lwd = 2, bty = "n")
par(op)
invisible(dev.off())
cat("\nPlot written to", png_file, "\n")
