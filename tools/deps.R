# Installs, from CRAN, whatever the package, its tests or its demonstration
# need and this machine lacks; then builds and installs the package itself
# into ./lib of the checkout (so that several checkouts never share a build).
#
#   source("tools/deps.R"); lib <- install_morvantiquelax(extra = c(...))

cran <- function() {
  repos <- getOption("repos")
  if (is.null(repos) || identical(unname(repos["CRAN"]), "@CRAN@")) {
    repos <- c(CRAN = "https://cloud.r-project.org")
  }
  repos
}

install_missing <- function(pkgs) {
  have <- rownames(installed.packages())
  missing <- setdiff(pkgs, have)
  if (length(missing)) {
    message("Installing from CRAN: ", paste(missing, collapse = ", "),
            " (compiled from source where no binary is offered: minutes, once) ...")
    install.packages(missing, repos = cran(), Ncpus = max(1L, parallel::detectCores()))
    still <- setdiff(missing, rownames(installed.packages()))
    if (length(still)) stop("could not install: ", paste(still, collapse = ", "))
  }
  invisible(missing)
}

root_dir <- function() {
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(file)) normalizePath(file.path(dirname(file[1]), "..")) else normalizePath(".")
}

install_morvantiquelax <- function(extra = character()) {
  install_missing(c("Rcpp", "RcppArmadillo", "RcppEigen", "GIGrvg", extra))
  root <- root_dir()
  lib <- file.path(root, "lib")
  dir.create(lib, showWarnings = FALSE)
  message("Building Morvantiquelax into ", lib, " (C++: about a minute and a half the first time on a ",
          "quiet 2-core machine, seconds when nothing changed; log in lib/install.log) ...")
  status <- system2(file.path(R.home("bin"), "R"),
                    c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(lib), shQuote(root)),
                    stdout = file.path(lib, "install.log"), stderr = file.path(lib, "install.log"))
  if (status != 0) {
    cat(readLines(file.path(lib, "install.log")), sep = "\n")
    stop("R CMD INSTALL failed")
  }
  .libPaths(c(lib, .libPaths()))
  lib
}
