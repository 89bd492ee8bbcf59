# Runs the test suite: installs what is missing, builds the package into ./lib,
# runs tests/testthat and ends with the lines "M expectations in N tests" and
# "N passed, N failed, N skipped" (counts of tests).
# Exits with status 1 when a test failed or stopped with an error.
source(file.path(local({
  a <- commandArgs(trailingOnly = FALSE)
  dirname(sub("^--file=", "", a[grep("^--file=", a)][1]))
}), "deps.R"))

test_packages <- c("testthat", "callr", "tmvtnorm", "future", "future.apply")
lib <- install_morvantiquelax(extra = test_packages)
Sys.setenv(R_LIBS = paste(c(lib, .libPaths()), collapse = .Platform$path.sep))

library(testthat)
options(testthat.progress.max_fails = Inf)  # report every test, never stop early
filter <- Sys.getenv("MORVANTIQUELAX_TEST_FILTER", "")
results <- test_dir(file.path(root_dir(), "tests", "testthat"),
                    package = "Morvantiquelax", load_package = "installed",
                    filter = if (nzchar(filter)) filter else NULL,
                    reporter = ProgressReporter$new(show_praise = FALSE),
                    stop_on_failure = FALSE, stop_on_warning = FALSE)
df <- as.data.frame(results)
bad <- df$failed > 0 | df$error
passed <- sum(!bad & !df$skipped)
failed <- sum(bad)
skipped <- sum(df$skipped & !bad)
# The counts below are of tests (test_that blocks); each test holds several
# expectations, which the progress table above counts.
cat(sprintf("%d expectations in %d tests\n", sum(df$nb), nrow(df)))
cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, skipped))
quit(status = if (failed > 0) 1L else 0L)
