# Single draws through the C++ interface: a client package (tests/client) that
# calls Morvantiquelax::rtnormcpp and Morvantiquelax::rgig1 from its own C++
# loop, 10^6 draws, (a) with a random-number scope per call and (b) with one
# Morvantiquelax::RNGScope around the loop, against an R loop calling the R
# function and against the vectorised call a user would otherwise make.  Then
# the cost of one R call: rtnormcpp(0, 1, -1, 1) against rnorm(1).
#
# Run from the repository root after the test command has built the package
# into ./lib (the client package is built into a temporary library, about a
# minute the first time):
#   Rscript bench/api.R
# Times are CPU seconds of this process (user + system), best of `reps` runs,
# which keeps them comparable on a machine shared with other work.
.libPaths(c("lib", .libPaths()))
if (!requireNamespace("GIGrvg", quietly = TRUE)) {
  install.packages("GIGrvg", repos = "https://cloud.r-project.org")
}
library(Morvantiquelax)
options(width = 200)

message("Building the client package (tests/client) into a temporary library ...")
dir <- tempfile("client-package")
pkg <- file.path(dir, "morvclient")
client_lib <- file.path(dir, "lib")
dir.create(pkg, recursive = TRUE)
dir.create(client_lib)
invisible(file.copy(list.files(file.path("tests", "client"), full.names = TRUE), pkg,
                     recursive = TRUE))
suppressMessages(Rcpp::compileAttributes(pkg))
out <- suppressWarnings(system2(
  file.path(R.home("bin"), "R"), c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(client_lib), shQuote(pkg)),
  stdout = TRUE, stderr = TRUE,
  env = paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep))))
if (!is.null(attr(out, "status"))) stop(paste(out, collapse = "\n"))
library(morvclient, lib.loc = client_lib)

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
lambda <- -0.4
chi <- 0.3
psi <- 2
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

rows <- list(
  data.frame(
    routine = sprintf("rtnormcpp on [%g, %g]", a, b),
    scope_per_call = cpu(client_rtnormcpp_loop(n, a, b, FALSE)),
    one_scope = cpu(client_rtnormcpp_loop(n, a, b, TRUE)),
    R_loop = cpu(r_loop_rtnorm(n)),
    vectorised = cpu(rtnormcpp(mean0, 1, a, b)),
    vectorised_call = "rtnormcpp(numeric(n), 1, a, b)"),
  data.frame(
    routine = sprintf("rgig1(%g, %g, %g)", lambda, chi, psi),
    scope_per_call = cpu(client_rgig1_loop(n, lambda, chi, psi, FALSE)),
    one_scope = cpu(client_rgig1_loop(n, lambda, chi, psi, TRUE)),
    R_loop = cpu(r_loop_rgig(n, lambda, chi, psi)),
    vectorised = cpu(GIGrvg::rgig(n, lambda, chi, psi)),
    vectorised_call = "GIGrvg::rgig(n, lambda, chi, psi)"),
  data.frame(
    routine = "rgig1(0, 0.5, 0.5)",
    scope_per_call = cpu(client_rgig1_loop(n, 0, 0.5, 0.5, FALSE)),
    one_scope = cpu(client_rgig1_loop(n, 0, 0.5, 0.5, TRUE)),
    R_loop = cpu(r_loop_rgig(n, 0, 0.5, 0.5)),
    vectorised = cpu(GIGrvg::rgig(n, 0, 0.5, 0.5)),
    vectorised_call = "GIGrvg::rgig(n, 0, 0.5, 0.5)")
)
table <- do.call(rbind, rows)
table$"R loop / one scope (goal >= 10)" <- table$R_loop / table$one_scope
table$"R loop / scope per call" <- table$R_loop / table$scope_per_call
table$"one scope / vectorised" <- table$one_scope / table$vectorised
cat(sprintf("\n%g single draws through <Morvantiquelax.h> (CPU seconds, best of %d)\n\n", n, reps))
print(format(table, digits = 3), row.names = FALSE, right = FALSE)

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
