# Installs whatever the package, its tests, its demonstration or its website
# need and this machine lacks; then builds and installs the package itself
# into ./lib of the checkout (so that several checkouts never share a build).
#
#   source("tools/deps.R"); lib <- install_morvantiquelax(extra = c(...))
#
# Installs are quiet: one line per package; the compilers' output goes to the
# log file that the first message names (lib/install-dependencies.log).

cran <- function() {
  repos <- getOption("repos")
  if (is.null(repos) || identical(unname(repos["CRAN"]), "@CRAN@")) {
    repos <- c(CRAN = "https://cloud.r-project.org")
  }
  repos
}

root_dir <- function() {
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(file)) normalizePath(file.path(dirname(file[1]), "..")) else normalizePath(".")
}

deps_log <- function() {
  dir <- file.path(root_dir(), "lib")
  dir.create(dir, showWarnings = FALSE)
  file.path(dir, "install-dependencies.log")
}

# The library that packages are installed into: the first one of .libPaths()
# that can be written, other than the checkout's ./lib (which holds only this
# package's build), else the user's own library (R_LIBS_USER), created.
target_library <- function() {
  own <- normalizePath(file.path(root_dir(), "lib"), mustWork = FALSE)
  for (lib in .libPaths()) {
    if (normalizePath(lib, mustWork = FALSE) != own && file.access(lib, 2L) == 0L) return(lib)
  }
  user <- strsplit(Sys.getenv("R_LIBS_USER"), .Platform$path.sep)[[1]][1]
  if (is.na(user) || !nzchar(user)) stop("no library that can be written; set R_LIBS_USER")
  dir.create(user, recursive = TRUE, showWarnings = FALSE)
  .libPaths(c(user, .libPaths()))
  user
}

pkg_version <- function(pkg) {
  v <- tryCatch(as.character(utils::packageVersion(pkg, lib.loc = .libPaths())),
                error = function(e) NA_character_)
  if (is.na(v)) "" else v
}

# Debian's built R packages (r-cran-*): used by `install_missing(debian = TRUE)`
# when R runs as root on a system with apt-get, since they install in seconds
# where CRAN's sources compile for minutes.
can_apt <- function() {
  .Platform$OS.type == "unix" && nzchar(Sys.which("apt-get")) &&
    identical(tryCatch(system2("id", "-u", stdout = TRUE), error = function(e) ""), "0")
}
debian_name <- function(pkg) paste0("r-cran-", tolower(pkg))
debian_has <- function(deb) {
  out <- suppressWarnings(system2("apt-cache", c("policy", deb), stdout = TRUE, stderr = FALSE))
  cand <- grep("Candidate:", out, value = TRUE)
  length(cand) > 0 && !grepl("\\(none\\)", cand[1])
}
install_debian <- function(pkgs, log) {
  debs <- debian_name(pkgs)
  ok <- vapply(debs, debian_has, TRUE)
  if (!any(ok)) return(character())
  message("Installing Debian's built packages: ", paste(debs[ok], collapse = ", "),
          " (log: ", log, ") ...")
  cat("\n==== apt-get install", debs[ok], "\n", file = log, append = TRUE)
  status <- system(paste("DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends",
                         paste(debs[ok], collapse = " "), ">>", shQuote(log), "2>&1"))
  done <- pkgs[ok][vapply(pkgs[ok], function(p) nzchar(system.file(package = p)), TRUE)]
  for (p in done) message(sprintf("  %-16s %s (Debian)", p, pkg_version(p)))
  if (status != 0) message("  apt-get failed (see ", log, "); trying CRAN for the rest")
  done
}

# Runs the R script `script` in a child Rscript whose output and messages are
# appended to `log` (system2's `stdout = file` would truncate the file, losing
# the earlier installs' output).  Returns the exit status, or 0 at once when
# `wait` is FALSE.
run_logged <- function(script, log, wait = TRUE) {
  system(paste(shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script), ">>", shQuote(log), "2>&1"),
         wait = wait)
}

# Installs from CRAN in a child R process whose output goes to `log`, and
# prints one line per package as it lands in the library (dependencies too).
install_cran <- function(pkgs, log) {
  lib <- target_library()
  av <- utils::available.packages(repos = cran())
  absent <- setdiff(pkgs, rownames(av))
  if (length(absent)) stop("not on CRAN: ", paste(absent, collapse = ", "))
  have <- rownames(utils::installed.packages())
  deps <- unlist(tools::package_dependencies(pkgs, db = av, recursive = TRUE,
                                             which = c("Depends", "Imports", "LinkingTo")))
  todo <- intersect(union(pkgs, setdiff(deps, have)), rownames(av))
  message(sprintf("Installing %d package%s from CRAN into %s (compiled from source where no binary is offered: minutes, once; log: %s) ...",
                  length(todo), if (length(todo) == 1) "" else "s", lib, log))
  done_file <- tempfile("deps-done")
  script <- tempfile("deps-install", fileext = ".R")
  writeLines(c(
    sprintf("status <- tryCatch({install.packages(%s, lib = %s, repos = %s, Ncpus = %d); 0L},",
            paste(deparse(pkgs), collapse = ""), deparse(lib), paste(deparse(cran()), collapse = ""),
            max(1L, parallel::detectCores())),
    "  error = function(e) { message(conditionMessage(e)); 1L })",
    sprintf("writeLines(as.character(status), %s)", deparse(done_file))), script)
  cat("\n==== install.packages", todo, "\n", file = log, append = TRUE)
  run_logged(script, log, wait = FALSE)
  # A package has landed when its folder in `lib` has a DESCRIPTION (R
  # installs into a lock folder and moves the result there at the end).
  landed <- character()
  report <- function() {
    now <- todo[file.exists(file.path(lib, todo, "DESCRIPTION"))]
    for (p in setdiff(now, landed)) message(sprintf("  %-16s %s", p, pkg_version(p)))
    landed <<- union(landed, now)
  }
  while (!file.exists(done_file)) {
    report()
    Sys.sleep(1)
  }
  Sys.sleep(0.2)
  report()
  invisible(setdiff(todo, landed))
}

# Installs the packages of `pkgs` that no library has.  With `debian = TRUE`,
# Debian's built r-cran-* packages are tried first where apt-get can be run.
install_missing <- function(pkgs, debian = FALSE) {
  missing <- setdiff(pkgs, rownames(utils::installed.packages()))
  if (!length(missing)) return(invisible(character()))
  log <- deps_log()
  if (debian && can_apt()) missing <- setdiff(missing, install_debian(missing, log))
  if (length(missing)) install_cran(missing, log)
  still <- setdiff(pkgs, rownames(utils::installed.packages()))
  if (length(still)) {
    stop("could not install: ", paste(still, collapse = ", "), "; the log is ", log, call. = FALSE)
  }
  invisible(missing)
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
