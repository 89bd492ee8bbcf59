# Truncated normal draws, 10^6 per call and region of the sampler choice:
# rtnormcpp against rnorm (the floor for one variate per draw: R's own normal
# generator) and against truncnorm::rtruncnorm (what a user would otherwise
# call).  All three run side by side, interleaved, best of `reps` runs.
# Run from the repository root after the test command has built ./lib:
#   Rscript bench/truncnorm.R
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
install_missing("truncnorm")
library(Morvantiquelax)
source("bench/cpu.R")  # the processor, printed beside the figures
cat(cpu_description(), "\n")
options(width = 200)

n <- 1e6
reps <- as.integer(Sys.getenv("BENCH_REPS", "9"))
regions <- list(
  "untruncated, (-Inf, Inf)" = c(-Inf, Inf),
  "normal, [-0.5, Inf)" = c(-0.5, Inf),
  "half-normal, [0.1, Inf)" = c(0.1, Inf),
  "uniform, [-1, 1]" = c(-1, 1),
  "uniform, [0.3, 0.31]" = c(0.3, 0.31),
  "uniform, [8, 8.1]" = c(8, 8.1),
  "exponential tail, [3, Inf)" = c(3, Inf),
  "exponential tail, [8, Inf)" = c(8, Inf),
  "both-sided normal, [-1, 5]" = c(-1, 5),
  "both-sided half-normal, [0.1, 5]" = c(0.1, 5),
  "both-sided exponential, [3, 10]" = c(3, 10),
  "mirrored normal, (-Inf, 0.5]" = c(-Inf, 0.5),
  "mirrored exponential, (-Inf, -3]" = c(-Inf, -3),
  "mirrored half-normal, [-5, -0.1]" = c(-5, -0.1),
  "mirrored uniform, [-0.31, -0.3]" = c(-0.31, -0.3)
)

# CPU seconds (user + system) of one evaluation: steadier than wall time on
# a shared machine; everything here runs on one thread.
# A garbage collection first, so that no call pays for collecting the
# results of the one before (at 8 MB a result, that is most of a call).
cpu_time <- function(expr) {
  st <- system.time(expr, gcFirst = TRUE)
  st[["user.self"]] + st[["sys.self"]]
}

# The compiled routine alone, without the checks of the R function.
native <- getNativeSymbolInfo("_Morvantiquelax_rtnormcpp", "Morvantiquelax")

# Regions whose sampler proposes normals (or their absolute values): the
# expected number of R normals an element takes, 1 / P(accept).  Drawing
# that many normals with R's own rnorm is the floor for such a region.
normals_per_draw <- function(name, a, b) {
  if (grepl("half-normal", name)) {
    lo <- min(abs(a), abs(b))
    hi <- max(abs(a), abs(b))
    return(1 / (2 * (pnorm(hi) - pnorm(lo))))
  }
  if (grepl("normal|untruncated", name)) return(1 / (pnorm(b) - pnorm(a)))
  NA_real_
}

mean0 <- numeric(n)
invisible(rtnormcpp(mean0, 1, -Inf, Inf))  # warm up
invisible(truncnorm::rtruncnorm(10, 0, 1))
rows <- lapply(names(regions), function(name) {
  a <- regions[[name]][1]
  b <- regions[[name]][2]
  count <- normals_per_draw(name, a, b)
  t_lib <- t_call <- t_tn <- t_rnorm <- t_floor <- Inf
  set.seed(1)
  for (r in seq_len(reps)) {  # interleaved, so that a busy moment hits all
    t_lib <- min(t_lib, cpu_time(rtnormcpp(mean0, 1, a, b)))
    t_call <- min(t_call, cpu_time(.Call(native, mean0, 1, a, b)))
    t_tn <- min(t_tn, cpu_time(truncnorm::rtruncnorm(n, a, b, 0, 1)))
    t_rnorm <- min(t_rnorm, cpu_time(rnorm(n)))
    if (!is.na(count) && count > 1) t_floor <- min(t_floor, cpu_time(rnorm(round(n * count))))
  }
  data.frame(region = name, rtnormcpp_ms = 1e3 * t_lib, rtruncnorm_ms = 1e3 * t_tn,
             rnorm_ms = 1e3 * t_rnorm, "native/rnorm" = t_call / t_rnorm,
             "ours/rnorm" = t_lib / t_rnorm,
             "goal1" = if (is.infinite(a) && is.infinite(b)) 1.1 else 1.25,
             "ours/rtruncnorm" = t_lib / t_tn, "goal2" = 0.8,
             "normals/draw" = count,
             "floor/rnorm" = if (is.finite(t_floor)) t_floor / t_rnorm else NA_real_,
             check.names = FALSE)
})
table <- do.call(rbind, rows)
# "floor": above goal1 but no slower than rnorm drawing the normals the
# sampler must draw.
at_floor <- !is.na(table[["floor/rnorm"]]) & table[["ours/rnorm"]] <= table[["floor/rnorm"]]
table$met <- ifelse(table[["ours/rtruncnorm"]] > table$goal2, "no",
                    ifelse(table[["ours/rnorm"]] <= table$goal1, "yes",
                           ifelse(at_floor, "floor", "no")))
cat(sprintf(paste0("rtnormcpp(numeric(%g), 1, a, b): CPU time, best of %d interleaved runs; ratios below 1 favour rtnormcpp;\n",
                   "native/rnorm: the .Call alone, without the R function's checks;\n",
                   "normals/draw: the R normals the sampler draws per element on average (normal and half-normal proposals);\n",
                   "floor/rnorm: rnorm drawing that many normals, relative to rnorm(n) (no sampler drawing them can do better);\n",
                   "met: floor where ours/rnorm is above goal1 but not above floor/rnorm\n\n"),
            n, reps))
print(format(table, digits = 3), row.names = FALSE, right = FALSE)

# ---- a standard deviation per element; density and distribution function ---------
# rtnormcpp with a vector sd (and per-element bounds), as truncnorm::rtruncnorm
# users call it, against rtruncnorm and against rtnormcpp with one sd on the
# same standardised intervals; dtnorm and ptnorm against truncnorm's
# dtruncnorm and ptruncnorm (which lose the far tails: NaN or 0 there).
set.seed(2)
sds <- exp(rnorm(n) / 2)
means <- rnorm(n)
vector_cases <- list(
  "normal, [-0.5, Inf) per element" = c(-0.5, Inf),
  "exponential tail, [3, Inf) per element" = c(3, Inf),
  "both-sided normal, [-1, 5] per element" = c(-1, 5)
)
vrows <- lapply(names(vector_cases), function(name) {
  z <- vector_cases[[name]]
  lower <- means + z[1] * sds
  upper <- means + z[2] * sds
  t_vec <- t_one <- t_tn <- Inf
  for (r in seq_len(reps)) {
    t_vec <- min(t_vec, cpu_time(rtnormcpp(means, sds, lower, upper)))
    t_one <- min(t_one, cpu_time(rtnormcpp(mean0, 1, z[1], z[2])))
    t_tn <- min(t_tn, cpu_time(truncnorm::rtruncnorm(n, lower, upper, means, sds)))
  }
  data.frame(case = name, vector_sd_ms = 1e3 * t_vec, one_sd_ms = 1e3 * t_one,
             rtruncnorm_ms = 1e3 * t_tn, "vector/one" = t_vec / t_one,
             "vector/rtruncnorm" = t_vec / t_tn, check.names = FALSE)
})
cat(sprintf("\nrtnormcpp(mean, sd, lower, upper) with %g different means, sds and bounds (CPU ms, best of %d)\n\n",
            n, reps))
print(format(do.call(rbind, vrows), digits = 3), row.names = FALSE, right = FALSE)

x <- runif(n, -1, 2)
d_cases <- list(
  "dtnorm(x, 0, 1, -1, 2)" = list(function() dtnorm(x, 0, 1, -1, 2),
                                  function() truncnorm::dtruncnorm(x, -1, 2, 0, 1)),
  "dtnorm(x, means, sds, -1, 2)" = list(function() dtnorm(x, means, sds, -1, 2),
                                        function() truncnorm::dtruncnorm(x, -1, 2, means, sds)),
  "ptnorm(x, 0, 1, -1, 2)" = list(function() ptnorm(x, 0, 1, -1, 2),
                                  function() truncnorm::ptruncnorm(x, -1, 2, 0, 1)),
  "ptnorm(x, means, sds, -1, 2)" = list(function() ptnorm(x, means, sds, -1, 2),
                                        function() truncnorm::ptruncnorm(x, -1, 2, means, sds))
)
drows <- lapply(names(d_cases), function(name) {
  t_ours <- t_tn <- Inf
  for (r in seq_len(max(3L, reps %/% 3L))) {
    t_ours <- min(t_ours, cpu_time(d_cases[[name]][[1]]()))
    t_tn <- min(t_tn, cpu_time(d_cases[[name]][[2]]()))
  }
  data.frame(call = name, ours_ms = 1e3 * t_ours, truncnorm_ms = 1e3 * t_tn,
             "ours/truncnorm" = t_ours / t_tn, check.names = FALSE)
})
cat(sprintf("\nDensity and distribution function, %g points (CPU ms)\n\n", n))
print(format(do.call(rbind, drows), digits = 3), row.names = FALSE, right = FALSE)
cat("\nFar tail, [40, Inf) at 40.5: dtnorm", dtnorm(40.5, 0, 1, 40, Inf),
    " truncnorm::dtruncnorm", truncnorm::dtruncnorm(40.5, 40, Inf, 0, 1), "\n")
cat("Load while measuring:", system("uptime", intern = TRUE), "\n")
