# Single draws through the C++ interface: the client packages of the tests
# call Morvantiquelax::rtnormcpp and Morvantiquelax::rgig1 from their own C++
# loops, 10^6 draws, one call each, against an R loop calling the R function
# and against the vectorised call a user would otherwise make.  The loops run
#   * in an Rcpp::RNGScope (what every function exported with Rcpp opens, the
#     habit of Rcpp code), by the vector form with one-element vectors
#     (rtnormcpp) and by the single draw that takes doubles;
#   * in one Morvantiquelax::RNGScope around the loop, by the single draw: the
#     way the vignette and the header's first example show.
# Then the cost of one R call (rtnormcpp(0, 1, -1, 1) against rnorm(1)), and
# how long the client packages take to build: the minimal univariate client
# of the vignette (tests/client-univariate, one function, no RcppEigen) and
# the client with one routine of every family (tests/client).
#
# Run from the repository root after the test command has built the package
# into ./lib (building the two clients takes a minute or two):
#   Rscript bench/api.R
# Times are CPU seconds of this process (user + system), best of `reps` runs,
# which keeps them comparable on a machine shared with other work; 10^6 draws
# in CPU seconds are microseconds per draw.
.libPaths(c("lib", .libPaths()))
source("tools/deps.R")  # quiet installs of what is missing, outside ./lib
install_missing("GIGrvg")
library(Morvantiquelax)
source("bench/cpu.R")  # the processor, printed beside the figures
cat(cpu_description(), "\n")
options(width = 200)

load_average <- function() {
  if (file.exists("/proc/loadavg")) {
    paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " ")
  } else {
    "unknown"
  }
}
cat(sprintf("Machine: %d cores; load average (1, 5, 15 min) at the start: %s\n",
            parallel::detectCores(), load_average()))

# Builds tests/<fixture> into a temporary library: the library, and the
# elapsed and CPU seconds of R CMD INSTALL (compiler included).
build_client <- function(fixture) {
  src <- file.path("tests", fixture)
  package <- read.dcf(file.path(src, "DESCRIPTION"), fields = "Package")[[1]]
  dir <- tempfile("client-package")
  pkg <- file.path(dir, package)
  lib <- file.path(dir, "lib")
  dir.create(pkg, recursive = TRUE)
  dir.create(lib)
  invisible(file.copy(list.files(src, full.names = TRUE), pkg, recursive = TRUE))
  suppressMessages(Rcpp::compileAttributes(pkg))
  time <- system.time(out <- suppressWarnings(system2(
    file.path(R.home("bin"), "R"),
    c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(lib), shQuote(pkg)),
    stdout = TRUE, stderr = TRUE,
    env = paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep)))))
  if (!is.null(attr(out, "status"))) stop(paste(out, collapse = "\n"))
  list(lib = lib, package = package, elapsed = time[["elapsed"]],
       cpu = time[["user.child"]] + time[["sys.child"]],
       warnings = sum(grepl("warning:", out, fixed = TRUE)))
}
message("Building the client packages (tests/client-univariate, tests/client) ...")
builds <- list(univariate = build_client("client-univariate"), full = build_client("client"))
library(morvclient, lib.loc = builds$full$lib)

reps <- 3
cpu <- function(expr) {
  expr <- substitute(expr)
  env <- parent.frame()
  min(replicate(reps, {
    t <- system.time(eval(expr, env))
    t[["user.self"]] + t[["sys.self"]]
  }))
}

# ---- 10^6 single draws ---------------------------------------------------------------

n <- 1e6
a <- -1
b <- 1
r_loop_rtnorm <- function(n) {
  x <- numeric(n)
  for (i in seq_len(n)) x[i] <- rtnormcpp(0, 1, a, b)
  x
}
r_loop_rgig <- function(n, lambda, chi, psi) {
  x <- numeric(n)
  for (i in seq_len(n)) x[i] <- rgig1(lambda, chi, psi)
  x
}
mean0 <- numeric(n)

rgig_row <- function(lambda, chi, psi) {
  data.frame(
    draw = sprintf("rgig1(%g, %g, %g)", lambda, chi, psi),
    Rcpp_scope_vector_form = NA,
    Rcpp_scope_single_draw = cpu(client_rgig1_loop(n, lambda, chi, psi, "Rcpp")),
    Morvantiquelax_scope_single_draw = cpu(client_rgig1_loop(n, lambda, chi, psi,
                                                             "Morvantiquelax")),
    R_loop = cpu(r_loop_rgig(n, lambda, chi, psi)),
    vectorised = cpu(GIGrvg::rgig(n, lambda, chi, psi)),
    vectorised_call = sprintf("GIGrvg::rgig(n, %g, %g, %g)", lambda, chi, psi))
}
table <- rbind(
  data.frame(
    draw = sprintf("rtnormcpp(0, 1, %g, %g)", a, b),
    Rcpp_scope_vector_form = cpu(client_rtnormcpp_loop(n, a, b, "Rcpp", FALSE)),
    Rcpp_scope_single_draw = cpu(client_rtnormcpp_loop(n, a, b, "Rcpp", TRUE)),
    Morvantiquelax_scope_single_draw = cpu(client_rtnormcpp_loop(n, a, b, "Morvantiquelax", TRUE)),
    R_loop = cpu(r_loop_rtnorm(n)),
    vectorised = cpu(rtnormcpp(mean0, 1, a, b)),
    vectorised_call = "rtnormcpp(numeric(n), 1, a, b)"),
  rgig_row(-0.4, 0.3, 2),
  rgig_row(0, 0.5, 0.5))
table$"R loop / Morvantiquelax scope (goal >= 10)" <- table$R_loop / table$Morvantiquelax_scope_single_draw
table$"R loop / Rcpp scope, single draw" <- table$R_loop / table$Rcpp_scope_single_draw
cat(sprintf("\n%g single draws, one call each (microseconds per draw = CPU seconds per 10^6, best of %d)\n\n",
            n, reps))
print(format(table, digits = 3), row.names = FALSE, right = FALSE)
goal_met <- all(table$"R loop / Morvantiquelax scope (goal >= 10)" >= 10)
cat(sprintf("\nGoal (a C++ loop under Morvantiquelax::RNGScope >= 10x the R loop, every row): %s\n",
            if (goal_met) "met" else "NOT met"))

# ---- one R call -----------------------------------------------------------------------

calls <- 2e5
entry <- Morvantiquelax:::`_Morvantiquelax_rtnormcpp`
per_call <- function(f) cpu(for (i in seq_len(calls)) f()) / calls * 1e9
t_rnorm <- per_call(function() rnorm(1))
t_function <- per_call(function() rtnormcpp(0, 1, -1, 1))
t_entry <- per_call(function() .Call(entry, 0, 1, -1, 1))
single <- data.frame(
  call = c("rnorm(1)", "rtnormcpp(0, 1, -1, 1)", ".Call(`_Morvantiquelax_rtnormcpp`, 0, 1, -1, 1)"),
  ns_per_call = c(t_rnorm, t_function, t_entry),
  "ratio to rnorm(1)" = c(1, t_function / t_rnorm, t_entry / t_rnorm),
  check.names = FALSE)
cat(sprintf("\nOne call, %g calls in an R loop (CPU ns per call); goal for rtnormcpp(0, 1, -1, 1): ratio <= 1.5\n\n",
            calls))
print(format(single, digits = 3), row.names = FALSE, right = FALSE)

# ---- building a client ------------------------------------------------------------------

build_table <- data.frame(
  client = c("tests/client-univariate: one function, <Morvantiquelax/univariate.h>, no RcppEigen",
             "tests/client: one routine of every family, <Morvantiquelax.h>"),
  elapsed_s = c(builds$univariate$elapsed, builds$full$elapsed),
  cpu_s = c(builds$univariate$cpu, builds$full$cpu),
  compiler_warnings = c(builds$univariate$warnings, builds$full$warnings))
cat("\nR CMD INSTALL of the client packages (seconds); goal for the univariate client: under 30 s, no warnings\n\n")
print(format(build_table, digits = 3), row.names = FALSE, right = FALSE)
cat(sprintf("\nLoad average (1, 5, 15 min) at the end: %s\n", load_average()))
