# Timings of the shrinkage variance updates against the same updates written
# in plain R (rgamma, and GIGrvg::rgig for the generalised inverse Gaussian
# draws), for n = 1e2, 1e4 and 1e6 coefficients.
#
#   Rscript tools/run-tests.R   # builds the package into ./lib
#   Rscript bench/shrinkage.R   # from the repository root
#
# Beside the horseshoe rows it prints the floor that the draw contract allows
# (see floor_per_call below).  To time the forms that other processors run
# on one machine, build ./lib with the compiler flag
# -DMORVANTIQUELAX_CLONES_UP_TO=1 (AVX2) or 0 (x86-64 baseline) and run this
# script with the environment variable MORVANTIQUELAX_CLONES_UP_TO set to the
# same value, so that the floor is measured for the same form.
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
source("bench/cpu.R")
install_missing("GIGrvg")
suppressPackageStartupMessages(library(Morvantiquelax))
cat(cpu_description(), "\n")
up_to <- Sys.getenv("MORVANTIQUELAX_CLONES_UP_TO", "")
if (nzchar(up_to)) cat("Forms built up to", up_to, "(1: AVX2, 0: x86-64 baseline)\n")

# The floor of a horseshoe update: each of its 2 n gamma variates comes from
# std::mt19937_64 seeded with one R uniform, and its first outputs read seed
# word 156 + k, so every variate needs the 160 steps of the seeding recurrence
# up to word 160, each a 64-bit multiply that waits on the one before; no
# other work can stand in for them.  The floor per call is 2 n times those
# steps at the best throughput of the processor (all chains in flight, as the
# engine's block runs them, measured by a small program compiled from the
# engine's header) plus the 2 n uniforms from R's stream (runif).  NA where
# there is no compiler or source tree.
seeding_ns <- local({
  header <- normalizePath("src/univariate/gamma_engine.h", mustWork = FALSE)
  cxx <- strsplit(trimws(system2(file.path(R.home("bin"), "R"), c("CMD", "config", "CXX17"),
                                 stdout = TRUE, stderr = FALSE)), " +")[[1]]
  if (!file.exists(header) || !length(cxx) || !nzchar(cxx[1])) {
    NA_real_
  } else {
    dir <- tempfile("floor")
    dir.create(dir)
    src <- file.path(dir, "floor.cpp")
    writeLines(c(sprintf('#include "%s"', header), '
#include <cstdio>
#include <ctime>
using namespace morvantiquelax::gamma_engine;
int main() {
  seed_block<32> block;
  word sink = 0;
  const int blocks = 200000;
  const std::clock_t t0 = std::clock();
  for (int b = 0; b < blocks; ++b) {
    for (int l = 0; l < 32; ++l) block.seeds[l] = word(b) * 2654435761u + 40503u * l;
    block.run();
    sink ^= block.high[2][b & 31];
  }
  const double ns = double(std::clock() - t0) / CLOCKS_PER_SEC * 1e9 / (32.0 * blocks);
  std::printf("%.3f %d\\n", ns, int(sink & 1));
}'), src)
    defines <- if (nzchar(up_to)) paste0("-DMORVANTIQUELAX_CLONES_UP_TO=", up_to)
    exe <- file.path(dir, "floor")
    status <- suppressWarnings(system2(cxx[1], c(cxx[-1], "-std=gnu++17", "-O2", defines, src,
                                                 "-o", exe), stdout = FALSE, stderr = FALSE))
    if (!identical(status, 0L)) NA_real_ else as.numeric(strsplit(system2(exe, stdout = TRUE), " ")[[1]][1])
  }
})
cat(sprintf("Seeding steps of one gamma variate (160 dependent 64-bit multiplies): %.1f ns\n", seeding_ns))
floor_per_call <- function(n) {
  reps <- max(5, ceiling(2e6 / n))
  u <- system.time(for (r in seq_len(reps)) runif(2 * n))
  (u[["user.self"]] + u[["sys.self"]]) / reps + 2 * n * seeding_ns * 1e-9
}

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
# BENCH_SIZES (e.g. "1e2,1e4") chooses the numbers of coefficients.
sizes <- as.numeric(strsplit(Sys.getenv("BENCH_SIZES", "1e2,1e4,1e6"), ",")[[1]])
for (n in sizes) {
  beta <- rnorm(n)
  theta <- rep(1, n)
  nu <- rep(1, n)
  t <- pair_per_call(function() sample_variances_horseshoe(beta, theta, 1, nu, 1),
                     function() horseshoe_r(beta, theta, 1, nu, 1),
                     rounds = if (n < 1e6) 5 else 2)
  horseshoe_floor <- floor_per_call(n)
  rows[[length(rows) + 1]] <- data.frame(update = "horseshoe", n = n, morvantiquelax_s = t[1],
                                         plain_R_s = t[2], ratio_R_over_pkg = t[2] / t[1],
                                         floor_s = horseshoe_floor,
                                         pkg_over_floor = t[1] / horseshoe_floor,
                                         goal = if (n <= 1e4) "pkg/R <= 1.5 (n = 1e4), 2 (n = 100)" else "")
  # The compiled update alone, without the R function's argument checks.
  t <- pair_per_call(function() .Call(native_horseshoe, beta, theta + 0, 1, nu + 0, 1),
                     function() horseshoe_r(beta, theta, 1, nu, 1),
                     rounds = if (n < 1e6) 5 else 2)
  rows[[length(rows) + 1]] <- data.frame(update = "horseshoe (routine via .Call)", n = n,
                                         morvantiquelax_s = t[1], plain_R_s = t[2],
                                         ratio_R_over_pkg = t[2] / t[1],
                                         floor_s = horseshoe_floor,
                                         pkg_over_floor = t[1] / horseshoe_floor, goal = "")

  theta_tilde <- rep(1, n)
  t <- pair_per_call(function() {
    sample_variances_normal_gamma(beta, theta_tilde, 1, 0.1, grid, 0.01, 0.01, TRUE, 1e-8)
  }, function() normal_gamma_r(beta, theta_tilde, 1, 0.1, grid, 0.01, 0.01, 1e-8),
  rounds = if (n < 1e6) 3 else 1)
  rows[[length(rows) + 1]] <- data.frame(update = "normal-gamma (10-point grid)", n = n,
                                         morvantiquelax_s = t[1], plain_R_s = t[2],
                                         ratio_R_over_pkg = t[2] / t[1], floor_s = NA,
                                         pkg_over_floor = NA, goal = "")
}
res <- do.call(rbind, rows)
res$morvantiquelax_s <- signif(res$morvantiquelax_s, 3)
res$plain_R_s <- signif(res$plain_R_s, 3)
res$ratio_R_over_pkg <- round(res$ratio_R_over_pkg, 2)
res$floor_s <- signif(res$floor_s, 3)
res$pkg_over_floor <- round(res$pkg_over_floor, 2)
options(width = 120)
cat("CPU seconds per update (median of alternating rounds); ratio > 1 means the package is faster;\n",
    "floor: the seeding steps of the 2 n gamma variates and their R uniforms (see above).\n", sep = "")
print(res, row.names = FALSE)
