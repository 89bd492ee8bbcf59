# Benchmark of the GIG and inverse-gamma samplers against what a user would
# otherwise call: GIGrvg::rgig, and 1 / rchisq or 1 / rgamma.
# Run from the repository root after `Rscript tools/run-tests.R` has built ./lib:
#   Rscript bench/gig.R
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
install_missing("GIGrvg")
library(Morvantiquelax)
source("bench/cpu.R")  # the processor, printed beside the figures
cat(cpu_description(), "\n")
library(GIGrvg)

# Median elapsed times of two expressions, timed alternately (so that a
# passing load on the machine hits both alike).
pair_time <- function(ours, theirs, rounds = 5) {
  f <- eval.parent(substitute(function() ours))
  g <- eval.parent(substitute(function() theirs))
  t <- vapply(seq_len(rounds), function(i) {
    c(system.time(f())[["elapsed"]], system.time(g())[["elapsed"]])
  }, numeric(2))
  apply(t, 1, median)
}

rows <- list()
# Times are given per draw, in microseconds.
add_row <- function(task, case, times, draws, peer) {
  rows[[length(rows) + 1]] <<- data.frame(
    task = task, case = case, peer = peer,
    ours_us = round(1e6 * times[1] / draws, 3), peer_us = round(1e6 * times[2] / draws, 3),
    ratio = round(times[1] / times[2], 2)
  )
}

gig_cases <- list(
  "own sampler (0, 0.25, 1)" = c(0, 0.25, 1),
  "own sampler (0, 1e-4, 100)" = c(0, 1e-4, 100),
  "GIGrvg (0.7, 1, 3)" = c(0.7, 1, 3),
  "GIGrvg (0, 4, 1)" = c(0, 4, 1),
  "GIGrvg (-2.5, 10, 0.5)" = c(-2.5, 10, 0.5),
  "gamma limit (2, 0, 1)" = c(2, 0, 1),
  "inverse-gamma limit (-3, 1, 0)" = c(-3, 1, 0)
)

n_single <- 10000   # single draws, one call each, in an R loop
n_many <- 10000     # one sample of this size per call
many_reps <- 20     # GIGrvg::rgig(n) calls per timing
n_sample <- 1e5     # rgig1(..., n) against GIGrvg::rgig(n, ...); goal: ratio below 2

set.seed(1)
for (name in names(gig_cases)) {
  p <- gig_cases[[name]]
  l <- p[1]; chi <- p[2]; psi <- p[3]
  times <- pair_time(for (i in seq_len(n_single)) rgig1(l, chi, psi),
                     for (i in seq_len(n_single)) rgig(1, l, chi, psi))
  add_row("one draw per call", name, times, n_single, "GIGrvg::rgig(1, ...)")
  times <- pair_time(vapply(seq_len(n_many), function(i) rgig1(l, chi, psi), 0),
                     for (r in seq_len(many_reps)) rgig(n_many, l, chi, psi))
  times[2] <- times[2] / many_reps
  add_row(sprintf("n = %d (loop of rgig1)", n_many), name, times, n_many, "GIGrvg::rgig(n, ...)")
  # n draws in one call, as a user of either package draws a sample.
  times <- pair_time(rgig1(l, chi, psi, n = n_sample), rgig(n_sample, l, chi, psi))
  add_row(sprintf("rgig1(n = %g)", n_sample), name, times, n_sample, "GIGrvg::rgig(n, ...)")
}

# Scaled inverse chi-square: numerator / chi-square(df), i.e. inverse-gamma
# with shape df / 2 and scale numerator / 2.
numerator <- 3
for (df in c(5, 0.7)) {
  case <- sprintf("numerator %g, df %g", numerator, df)
  for (n in c(1e2, 1e5)) {
    reps <- if (n < 1e3) 2000 else 5
    task <- sprintf("rig2, n = %g", n)
    times <- pair_time(for (i in seq_len(reps)) rig2(n, numerator, df),
                       for (i in seq_len(reps)) numerator / rchisq(n, df))
    add_row(task, case, times, n * reps, "numerator / rchisq")
    times <- pair_time(for (i in seq_len(reps)) rig2(n, numerator, df),
                       for (i in seq_len(reps)) 1 / rgamma(n, df / 2, rate = numerator / 2))
    add_row(task, case, times, n * reps, "1 / rgamma")
  }
}

table <- do.call(rbind, rows)
options(width = 160)
cat("GIG and inverse-gamma draws: time per draw in microseconds; ratio = ours / peer (< 1 means faster)\n")
print(table, row.names = FALSE)
sample_rows <- table[grepl("^rgig1\\(n = ", table$task), ]
cat(sprintf("\nrgig1(n = %g) against GIGrvg::rgig(n): ratios %s; goal: below 2 (%s)\n", n_sample,
            paste(sample_rows$ratio, collapse = ", "),
            if (all(sample_rows$ratio < 2)) "met" else "not met"))
cat("load:", system("uptime", intern = TRUE), "\n")
