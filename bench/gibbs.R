# Gibbs sampling of truncated multivariate normals: Morvantiquelax::rtmvnorm
# against tmvtnorm's Fortran Gibbs sampler, on the same problems, one chain
# each with the same burn-in and start.
#
# Run from the repository root after `Rscript tools/run-tests.R`:
#   Rscript bench/gibbs.R
# Prints, per problem, the time per draw and the effective sample size per
# second (smallest over the coordinates), and the ratios.

.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
source("bench/cpu.R")
cat(cpu_description(), "\n")
install_missing("tmvtnorm")
suppressPackageStartupMessages({
  library(Morvantiquelax)
  invisible(loadNamespace("tmvtnorm"))   # not attached: it has a function of the same name
})

# Effective sample size by Geyer's initial positive sequence: the sum of
# autocorrelations (computed by FFT) is cut where a sum of two neighbouring
# lags turns non-positive.
ess <- function(x) {
  n <- length(x)
  x <- x - mean(x)
  if (all(x == 0)) return(NA_real_)
  f <- fft(c(x, numeric(n)))
  acov <- Re(fft(Mod(f)^2, inverse = TRUE))[seq_len(n)] / (2 * n)
  rho <- acov / acov[1]
  pairs <- floor(n / 2)
  gam <- rho[2 * seq_len(pairs) - 1] + rho[2 * seq_len(pairs)]
  stop_at <- which(gam <= 0)[1]
  if (is.na(stop_at)) stop_at <- pairs + 1
  tau <- -1 + 2 * sum(gam[seq_len(stop_at - 1)])
  n / max(tau, 1 / n)
}
min_ess <- function(x) min(apply(x, 2, ess), na.rm = TRUE)

# The problems: AR(1)-correlated covariance; a box, a few general
# constraints and many general constraints (twice the dimension), all
# containing the start 0 strictly inside.
make_problem <- function(p, kind) {
  set.seed(100 + p)
  S <- 0.6^abs(outer(seq_len(p), seq_len(p), "-"))
  mu <- rep(0.3, p)
  if (kind == "box") {
    D <- diag(p)
    lower <- rep(-1, p)
    upper <- rep(2, p)
    upper[seq_len(p) %% 3 == 0] <- Inf
  } else if (kind == "bidiagonal") {
    # Differences of neighbours bounded: x_1 and x_i - x_(i-1)/2.
    D <- diag(p)
    D[cbind(2:p, 1:(p - 1))] <- -0.5
    lower <- rep(-1, p)
    upper <- rep(2, p)
  } else {
    m <- if (kind == "few") max(1, p %/% 5) else 2 * p
    D <- matrix(rnorm(m * p), m, p) / sqrt(p)
    lower <- -0.5 - runif(m)
    upper <- 0.5 + runif(m)
    lower[seq_len(m) %% 4 == 1] <- -Inf
  }
  list(p = p, kind = kind, mean = mu, sigma = S, D = D, lower = lower, upper = upper)
}

burnin <- 100
draws <- c(`2` = 400000, `10` = 50000, `50` = 3000)

run_ours <- function(pr, n) {
  Morvantiquelax::rtmvnorm(matrix(pr$mean, n, pr$p, byrow = TRUE), pr$sigma, pr$D,
           matrix(pr$lower, 1), matrix(pr$upper, 1), matrix(0, 1, pr$p), burnin)
}
# tmvtnorm's argument check warns on every call under R >= 4.2 (a vector
# condition in ||); the warnings are silenced.
run_theirs <- function(pr, n) suppressWarnings({
  if (pr$kind == "box") {
    tmvtnorm::rtmvnorm(n, mean = pr$mean, sigma = pr$sigma, lower = pr$lower, upper = pr$upper,
                       algorithm = "gibbs", burn.in.samples = burnin,
                       start.value = rep(0, pr$p), thinning = 1)
  } else {
    tmvtnorm::rtmvnorm2(n, mean = pr$mean, sigma = pr$sigma, lower = pr$lower, upper = pr$upper,
                        D = pr$D, algorithm = "gibbs", burn.in.samples = burnin,
                        start.value = rep(0, pr$p), thinning = 1)
  }
})
timed <- function(f) {
  best <- Inf
  for (rep in 1:3) {
    t <- system.time(x <- f())[["elapsed"]]
    best <- min(best, t)
  }
  list(x = x, seconds = max(best, 1e-3))
}

# The goal rows: CPU time per call (mean of 20 calls) in five interleaved
# runs; the range of ours / theirs over the runs and its median.
goal_rows <- list(
  list(p = 10, kind = "many", n = 2000, goal = 0.33, label = "d = 10, general D (m = 20), 2000 draws"),
  list(p = 10, kind = "few", n = 2000, goal = 0.33, label = "d = 10, general D (m = 2), 2000 draws"),
  list(p = 10, kind = "bidiagonal", n = 2000, goal = 0.33,
       label = "d = 10, bidiagonal D (m = 10), 2000 draws"),
  list(p = 50, kind = "box", n = 500, goal = 0.67, label = "d = 50, box (D = I), 500 draws")
)
goal_table <- do.call(rbind, lapply(goal_rows, function(g) {
  pr <- make_problem(g$p, g$kind)
  # Calls are short: each timing repeats the call `k` times.
  k <- 20
  cpu <- function(f) {
    t <- system.time(for (i in 1:k) f())
    (t[["user.self"]] + t[["sys.self"]]) / k
  }
  t <- vapply(1:5, function(rep) c(cpu(function() run_ours(pr, g$n)),
                                   cpu(function() run_theirs(pr, g$n))), numeric(2))
  ratio <- t[1, ] / t[2, ]
  data.frame(problem = g$label, ours_ms = 1e3 * median(t[1, ]), tmvtnorm_ms = 1e3 * median(t[2, ]),
             "ours/tmvtnorm" = sprintf("%.2f (%.2f-%.2f)", median(ratio), min(ratio), max(ratio)),
             goal = g$goal, met = if (median(ratio) <= g$goal) "yes" else "no", check.names = FALSE)
}))
options(width = 160)
cat("rtmvnorm against tmvtnorm::rtmvnorm(algorithm = \"gibbs\"), burn-in", burnin,
    "(CPU time; median ratio and range over 5 rounds)\n")
print(format(goal_table, digits = 3), row.names = FALSE)
if (identical(Sys.getenv("BENCH_GOALS_ONLY"), "1")) quit(save = "no")
cat("\n")

rows <- list()
for (p in c(2, 10, 50)) {
  for (kind in c("box", "few", "many")) {
    pr <- make_problem(p, kind)
    n <- draws[[as.character(p)]]
    set.seed(1)
    ours <- timed(function() run_ours(pr, n))
    set.seed(1)
    theirs <- timed(function() run_theirs(pr, n))
    ess_ours <- min_ess(ours$x)
    ess_theirs <- min_ess(theirs$x)
    # Agreement of the two samplers: largest difference of the coordinate
    # means in units of their Monte Carlo standard errors.
    se <- sqrt(apply(ours$x, 2, var) / ess_ours + apply(theirs$x, 2, var) / ess_theirs)
    rows[[length(rows) + 1]] <- data.frame(
      p = p, problem = kind, m = nrow(pr$D), draws = n,
      us_per_draw = 1e6 * ours$seconds / n,
      tmvtnorm_us_per_draw = 1e6 * theirs$seconds / n,
      speedup = theirs$seconds / ours$seconds,
      ess_per_s = ess_ours / ours$seconds,
      tmvtnorm_ess_per_s = ess_theirs / theirs$seconds,
      ess_per_s_ratio = (ess_ours / ours$seconds) / (ess_theirs / theirs$seconds),
      mean_diff_in_se = max(abs(colMeans(ours$x) - colMeans(theirs$x)) / se)
    )
  }
}
table <- do.call(rbind, rows)
options(width = 160)
print(format(table, digits = 3), row.names = FALSE)
cat(sprintf("\nGeometric mean speed-up per draw: %.2f; of the ESS/s ratio: %.2f\n",
            exp(mean(log(table$speedup))), exp(mean(log(table$ess_per_s_ratio)))))
