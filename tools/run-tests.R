# Runs the test suite: installs what is missing, builds the package into ./lib,
# runs tests/testthat and ends with the lines "M expectations in N tests" and
# "N passed, N failed, N skipped" (counts of tests).
# Exits with status 1 when a test failed or stopped with an error.
source(file.path(local({
  a <- commandArgs(trailingOnly = FALSE)
  dirname(sub("^--file=", "", a[grep("^--file=", a)][1]))
}), "deps.R"))

test_packages <- c("testthat", "callr", "processx", "tmvtnorm", "future", "future.apply")
# The other parallel backends of the future framework: a test runs the same
# chains on each; where one cannot be installed here, its case skips.
backend_packages <- c("future.callr", "future.mirai")
tryCatch(install_missing(backend_packages), error = function(e) {
  message(conditionMessage(e), " (the parallel-backend tests that need it skip)")
})
# MORVANTIQUELAX_LIB names an already built library (tools/sanitize.sh uses it).
prebuilt <- Sys.getenv("MORVANTIQUELAX_LIB", "")
if (nzchar(prebuilt)) {
  install_missing(c("Rcpp", "RcppArmadillo", "RcppEigen", "GIGrvg", test_packages))
  lib <- normalizePath(prebuilt)
  .libPaths(c(lib, .libPaths()))
} else {
  lib <- install_morvantiquelax(extra = test_packages)
}
# Packages that some tests use as a reference (stochvol: the log-volatility
# update against its sampler; truncnorm: the truncated normal's density and
# distribution function; Rmpfr: high-precision references of the GIG
# density): installed where missing when CRAN can be reached;
# where they cannot be had, those tests skip.
optional_packages <- c("stochvol", "truncnorm", "Rmpfr")
tryCatch(suppressWarnings(install_missing(optional_packages)),
         error = function(e) message("Not installed (the tests that need them skip): ",
                                     conditionMessage(e)))
Sys.setenv(R_LIBS = paste(c(lib, .libPaths()), collapse = .Platform$path.sep))

library(testthat)
options(testthat.progress.max_fails = Inf)  # report every test, never stop early
filter <- Sys.getenv("MORVANTIQUELAX_TEST_FILTER", "")
results <- test_dir(file.path(root_dir(), "tests", "testthat"),
                    package = "Morvantiquelax", load_package = "installed",
                    filter = if (nzchar(filter)) filter else NULL,
                    # Spinner frames only on a terminal; elsewhere (CI logs)
                    # one line per file, the problems and the summary.
                    reporter = ProgressReporter$new(show_praise = FALSE,
                                                    update_interval = if (cli::is_dynamic_tty()) 0.1 else Inf),
                    stop_on_failure = FALSE, stop_on_warning = FALSE)
df <- as.data.frame(results)
bad <- df$failed > 0 | df$error
passed <- sum(!bad & !df$skipped)
failed <- sum(bad)
skipped <- sum(df$skipped & !bad)
# A short fuzzing run (tools/fuzz.R) counts as one more test, unless a filter
# is set.  MORVANTIQUELAX_FUZZ_CALLS sets its number of calls; 0 turns it off.
fuzz_calls <- suppressWarnings(as.integer(Sys.getenv("MORVANTIQUELAX_FUZZ_CALLS", "1000")))
fuzzed <- 0L
if (!nzchar(filter) && !is.na(fuzz_calls) && fuzz_calls > 0) {
  cat("\nFuzzing the routines with", fuzz_calls, "calls\n")
  status <- system2(file.path(R.home("bin"), "Rscript"),
                    c(shQuote(file.path(root_dir(), "tools", "fuzz.R")),
                      paste0("--calls=", fuzz_calls), paste0("--lib=", shQuote(lib)), "--skip-known"))
  fuzzed <- 1L
  if (identical(status, 0L)) passed <- passed + 1L else failed <- failed + 1L
}
# The counts below are of tests (test_that blocks, and the fuzzing run); each
# test holds several expectations, which the progress table above counts.
cat(sprintf("%d expectations in %d tests\n", sum(df$nb) + fuzzed, nrow(df) + fuzzed))
cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, skipped))
quit(status = if (failed > 0) 1L else 0L)
