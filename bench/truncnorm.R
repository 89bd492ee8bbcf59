# Truncated normal draws: rtnormcpp against truncnorm::rtruncnorm (the usual
# alternative) and against rnorm (the floor: an untruncated draw), 10^6 draws
# per region of the sampler choice.  Run from the repository root after the
# test command has built the package into ./lib:
#   Rscript bench/truncnorm.R
.libPaths(c("lib", .libPaths()))
if (!requireNamespace("truncnorm", quietly = TRUE)) {
  install.packages("truncnorm", repos = "https://cloud.r-project.org")
}
library(Morvantiquelax)
options(width = 200)

n <- 1e6
reps <- 3
regions <- list(
  "normal, [-0.5, Inf)" = c(-0.5, Inf),
  "half-normal, [0.1, Inf)" = c(0.1, Inf),
  "uniform, [-1, 1]" = c(-1, 1),
  "uniform, [0.3, 0.31]" = c(0.3, 0.31),
  "exponential tail, [3, Inf)" = c(3, Inf),
  "both-sided normal, [-1, 5]" = c(-1, 5),
  "both-sided half-normal, [0.1, 5]" = c(0.1, 5),
  "both-sided exponential, [3, 10]" = c(3, 10),
  "mirrored exponential, (-Inf, -3]" = c(-Inf, -3),
  "mirrored half-normal, [-5, -0.1]" = c(-5, -0.1),
  "mirrored uniform, [-0.31, -0.3]" = c(-0.31, -0.3)
)

best_of <- function(expr) {
  expr <- substitute(expr)
  env <- parent.frame()
  min(replicate(reps, system.time(eval(expr, env))[["elapsed"]]))
}

mean0 <- numeric(n)
invisible(rtnormcpp(mean0, 1, -Inf, Inf))  # warm up
rows <- lapply(names(regions), function(name) {
  a <- regions[[name]][1]
  b <- regions[[name]][2]
  set.seed(1)
  t_lib <- best_of(rtnormcpp(mean0, 1, a, b))
  t_tn <- best_of(truncnorm::rtruncnorm(n, a, b, 0, 1))
  t_rnorm <- best_of(rnorm(n))
  data.frame(region = name, rtnormcpp_s = t_lib, rtruncnorm_s = t_tn, rnorm_s = t_rnorm,
             "rtruncnorm/rtnormcpp" = t_tn / t_lib, "rtnormcpp/rnorm" = t_lib / t_rnorm,
             check.names = FALSE)
})
table <- do.call(rbind, rows)
cat(sprintf("%g draws per call, best of %d runs (seconds); ratios > 1 in the first ratio column favour rtnormcpp\n\n",
            n, reps))
print(format(table, digits = 3), row.names = FALSE, right = FALSE)
