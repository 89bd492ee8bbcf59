# Timings of the shrinkage variance updates against the same updates written
# in plain R (rgamma, and GIGrvg::rgig for the generalised inverse Gaussian
# draws), for n = 1e2, 1e4 and 1e6 coefficients.
#
#   Rscript tools/run-tests.R   # builds the package into ./lib
#   Rscript bench/shrinkage.R   # from the repository root
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
install_missing("GIGrvg")
suppressPackageStartupMessages(library(Morvantiquelax))

# Plain R horseshoe update: the local steps vectorised over coefficients.
horseshoe_r <- function(beta, theta, zeta, nu, varpi) {
  n <- length(beta)
  theta <- 1 / rgamma(n, 1, rate = 1 / nu + beta^2 / (2 * zeta))
  nu <- 1 / rgamma(n, 1, rate = 1 + 1 / theta)
  zeta <- 1 / rgamma(1, (n + 1) / 2, rate = 1 / varpi + sum(beta^2 / theta) / 2)
  varpi <- 1 / rgamma(1, 1, rate = 1 + 1 / zeta)
  list(V_i = theta * zeta, theta = theta, zeta = zeta, nu = nu, varpi = varpi)
}

# Plain R normal-gamma update; GIGrvg::rgig takes scalar parameters, so the
# local draws loop over the coefficients.
normal_gamma_r <- function(beta, theta_tilde, zeta, a, grid, shape0, scale0, min_share) {
  n <- length(beta)
  psi <- a / zeta
  v <- vapply(beta^2, function(chi) GIGrvg::rgig(1, a - 0.5, chi, psi), 0)
  s <- sum(v)
  floored <- s * pmax(v / s, min_share)
  zeta_new <- 1 / rgamma(1, n * a + shape0, rate = sum(floored) * a / 2 + scale0)
  lw <- vapply(grid, function(g) sum(dgamma(v, g, scale = 2 * zeta_new / g, log = TRUE)), 0)
  p <- exp(lw - max(lw))
  a_new <- grid[which(rmultinom(1, 1, p / sum(p)) == 1)]
  list(V_i = floored, theta_tilde = floored, zeta = zeta_new, NG_a = a_new)
}

# CPU seconds (user + system) per call, averaged over enough calls to take
# about `budget` seconds (at least one call).  CPU time rather than elapsed
# time, since the machine may be shared; nothing timed here runs threads.
cpu <- function(expr_fn) {
  t <- system.time(expr_fn())
  t[["user.self"]] + t[["sys.self"]]
}
per_call <- function(f, budget = 0.3) {
  t1 <- cpu(f)
  reps <- max(1L, min(200L, as.integer(budget / max(t1, 1e-4))))
  if (reps == 1L) return(t1)
  cpu(function() for (r in seq_len(reps)) f()) / reps
}
# The two versions timed alternately, `rounds` times each, and the median of
# each kept, so that a passing load on the machine hits both alike.
pair_per_call <- function(ours, theirs, rounds = 5) {
  t <- vapply(seq_len(rounds), function(i) c(per_call(ours), per_call(theirs)), numeric(2))
  apply(t, 1, median)
}

native_horseshoe <- getNativeSymbolInfo("_Morvantiquelax_sample_variances_horseshoe",
                                        "Morvantiquelax")

set.seed(1)
grid <- seq(0.05, 1, length.out = 10)
rows <- list()
for (n in c(1e2, 1e4, 1e6)) {
  beta <- rnorm(n)
  theta <- rep(1, n)
  nu <- rep(1, n)
  t <- pair_per_call(function() sample_variances_horseshoe(beta, theta, 1, nu, 1),
                     function() horseshoe_r(beta, theta, 1, nu, 1),
                     rounds = if (n < 1e6) 5 else 2)
  rows[[length(rows) + 1]] <- data.frame(update = "horseshoe", n = n, morvantiquelax_s = t[1],
                                         plain_R_s = t[2], ratio_R_over_pkg = t[2] / t[1],
                                         goal = if (n <= 1e4) ">= 1" else "")
  # The compiled update alone, without the R function's argument checks.
  t <- pair_per_call(function() .Call(native_horseshoe, beta, theta + 0, 1, nu + 0, 1),
                     function() horseshoe_r(beta, theta, 1, nu, 1),
                     rounds = if (n < 1e6) 5 else 2)
  rows[[length(rows) + 1]] <- data.frame(update = "horseshoe (routine via .Call)", n = n,
                                         morvantiquelax_s = t[1], plain_R_s = t[2],
                                         ratio_R_over_pkg = t[2] / t[1],
                                         goal = if (n <= 1e4) ">= 1" else "")

  theta_tilde <- rep(1, n)
  t <- pair_per_call(function() {
    sample_variances_normal_gamma(beta, theta_tilde, 1, 0.1, grid, 0.01, 0.01, TRUE, 1e-8)
  }, function() normal_gamma_r(beta, theta_tilde, 1, 0.1, grid, 0.01, 0.01, 1e-8),
  rounds = if (n < 1e6) 3 else 1)
  rows[[length(rows) + 1]] <- data.frame(update = "normal-gamma (10-point grid)", n = n,
                                         morvantiquelax_s = t[1], plain_R_s = t[2],
                                         ratio_R_over_pkg = t[2] / t[1], goal = "")
}
res <- do.call(rbind, rows)
res$morvantiquelax_s <- signif(res$morvantiquelax_s, 3)
res$plain_R_s <- signif(res$plain_R_s, 3)
res$ratio_R_over_pkg <- round(res$ratio_R_over_pkg, 2)
options(width = 120)
cat("CPU seconds per update (median of alternating rounds); ratio > 1 means the package is faster.\n")
print(res, row.names = FALSE)
