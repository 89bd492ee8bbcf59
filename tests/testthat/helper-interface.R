# Entry points registered for the R functions alone (not routines, not part
# of the C++ interface): plain-vector results, and rtnormcpp's checks and draws in one step.
r_function_entries <- c("_Morvantiquelax_rtnormcpp_vector", "_Morvantiquelax_rig2_vector",
                        "_Morvantiquelax_rgig_n_vector",
                        "_Morvantiquelax_rmvnorm1_precision_sampler_vector",
                        "_Morvantiquelax_rmvnorm_precision_vector",
                        "_Morvantiquelax_rmvnorm_block_precision_vector",
                        "_Morvantiquelax_rtnormcpp_sds_vector",
                        "_Morvantiquelax_rtnormcpp_checked", "_Morvantiquelax_rgig_n_checked",
                        "_Morvantiquelax_rtmvnorm_covariance_status",
                        "_Morvantiquelax_dtnorm_values", "_Morvantiquelax_ptnorm_values")

# A tiny native client of the package's C-callables, as the native code of
# another package would be: it looks the functions up with R_GetCCallable,
# opens the random-number scope itself (GetRNGstate / PutRNGstate) and hands
# back the guarded body's object untouched, with one exception: a long-jump
# sentinel is resumed, as the client must do with it.  Compiled once per test
# run with R CMD SHLIB (plain C, R headers only).

.client_source <- '
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>
#include <stdio.h>

typedef SEXP (*body1)(SEXP);
typedef SEXP (*body2)(SEXP, SEXP);
typedef SEXP (*body3)(SEXP, SEXP, SEXP);
typedef SEXP (*body4)(SEXP, SEXP, SEXP, SEXP);
typedef SEXP (*body5)(SEXP, SEXP, SEXP, SEXP, SEXP);
typedef SEXP (*body6)(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
typedef SEXP (*body7)(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
typedef SEXP (*body9)(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);

/* Class of the last object a C-callable returned, also when it was a
   long-jump sentinel that the client then resumed. */
static char last_class[64];

SEXP client_last_class(void) { return mkString(last_class); }

SEXP client_call(SEXP name, SEXP args) {
  DL_FUNC f = R_GetCCallable("Morvantiquelax", CHAR(STRING_ELT(name, 0)));
  SEXP a[9];
  int n = length(args);
  for (int i = 0; i < n && i < 9; ++i) a[i] = VECTOR_ELT(args, i);
  SEXP res = R_NilValue;
  GetRNGstate();
  switch (n) {
    case 1: res = ((body1) f)(a[0]); break;
    case 2: res = ((body2) f)(a[0], a[1]); break;
    case 3: res = ((body3) f)(a[0], a[1], a[2]); break;
    case 4: res = ((body4) f)(a[0], a[1], a[2], a[3]); break;
    case 5: res = ((body5) f)(a[0], a[1], a[2], a[3], a[4]); break;
    case 6: res = ((body6) f)(a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case 7: res = ((body7) f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); break;
    case 9: res = ((body9) f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
    default: PutRNGstate(); error("client_call: unsupported argument count %d", n);
  }
  PROTECT(res);
  PutRNGstate();
  SEXP klass = getAttrib(res, R_ClassSymbol);
  snprintf(last_class, sizeof last_class, "%s",
           TYPEOF(klass) == STRSXP && LENGTH(klass) > 0 ? CHAR(STRING_ELT(klass, 0)) : "");
  if (inherits(res, "Rcpp:longjumpSentinel") && TYPEOF(res) == VECSXP && LENGTH(res) == 1) {
    SEXP token = VECTOR_ELT(res, 0);
    UNPROTECT(1);
    R_ReleaseObject(token);
    R_ContinueUnwind(token);
  }
  UNPROTECT(1);
  return res;
}

SEXP client_lookup(SEXP name) {
  return ScalarLogical(R_GetCCallable("Morvantiquelax", CHAR(STRING_ELT(name, 0))) != NULL);
}

SEXP client_validate(SEXP signature) {
  int (*validate)(const char*) = (int (*)(const char*))
      R_GetCCallable("Morvantiquelax", "_Morvantiquelax_RcppExport_validate");
  return ScalarInteger(validate(CHAR(STRING_ELT(signature, 0))));
}
'

.client <- new.env()

# Path of the compiled client; builds it on first use.
client_library <- function() {
  if (is.null(.client$path)) {
    dir <- tempfile("client")
    dir.create(dir)
    src <- file.path(dir, "client.c")
    writeLines(.client_source, src)
    out <- system2(file.path(R.home("bin"), "R"), c("CMD", "SHLIB", shQuote(src)),
                   stdout = TRUE, stderr = TRUE)
    path <- file.path(dir, paste0("client", .Platform$dynlib.ext))
    if (!file.exists(path)) stop("could not build the client:\n", paste(out, collapse = "\n"))
    dyn.load(path)
    .client$path <- path
  }
  .client$path
}

# Calls the C-callable `name` (e.g. "_Morvantiquelax_rtnormcpp") with the
# arguments in `...`; returns the guarded body's object as it is.
client_call <- function(name, ...) {
  client_library()
  .Call("client_call", name, list(...), PACKAGE = "client")
}

# TRUE when the package publishes a C-callable under `name`; an R error otherwise.
client_lookup <- function(name) {
  client_library()
  .Call("client_lookup", name, PACKAGE = "client")
}

# Class of the object that the last client_call() received from the C-callable.
client_last_class <- function() {
  client_library()
  .Call("client_last_class", PACKAGE = "client")
}

client_validate <- function(signature) {
  client_library()
  .Call("client_validate", signature, PACKAGE = "client")
}

# ---- the client packages ------------------------------------------------------------
#
# tests/client is a package that calls the library from its own C++ code
# through the installed header <Morvantiquelax.h>, one routine of every
# family; tests/client-univariate is the minimal client of the C++ vignette,
# one function through <Morvantiquelax/univariate.h>, without RcppEigen.  Each
# is built and installed once per test run into a temporary library, against
# the Morvantiquelax that the tests load, after Rcpp::compileAttributes().

.client_builds <- new.env()

# The build of tests/<fixture>: its library, the output of R CMD INSTALL and
# the seconds it took.
client_build <- function(fixture, linking_to) {
  # The client compiles against the headers of these packages.
  for (p in linking_to) testthat::skip_if_not_installed(p)
  if (is.null(.client_builds[[fixture]])) {
    src <- normalizePath(test_path("..", fixture), mustWork = TRUE)
    package <- read.dcf(file.path(src, "DESCRIPTION"), fields = "Package")[[1]]
    dir <- tempfile("client-package")
    pkg <- file.path(dir, package)
    lib <- file.path(dir, "lib")
    dir.create(pkg, recursive = TRUE)
    dir.create(lib)
    file.copy(list.files(src, full.names = TRUE), pkg, recursive = TRUE)
    suppressMessages(Rcpp::compileAttributes(pkg))
    r_libs <- paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep))
    seconds <- system.time(
      out <- suppressWarnings(system2(file.path(R.home("bin"), "R"),
                                      c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(lib),
                                        shQuote(pkg)),
                                      stdout = TRUE, stderr = TRUE, env = r_libs))
    )[["elapsed"]]
    if (!is.null(attr(out, "status"))) {
      stop("could not build the client package ", fixture, ":\n", paste(out, collapse = "\n"))
    }
    .client_builds[[fixture]] <- list(lib = lib, output = out, seconds = seconds, package = package,
                                      source = pkg)
  }
  .client_builds[[fixture]]
}

client_package_name <- "morvclient"

client_package_lib <- function() {
  client_build("client", c("Rcpp", "RcppArmadillo", "RcppEigen"))$lib
}

# The client package's namespace, loaded on first use.
client_package <- function() {
  lib <- client_package_lib()
  if (!client_package_name %in% loadedNamespaces()) {
    loadNamespace(client_package_name, lib.loc = lib)
  }
  asNamespace(client_package_name)
}

# ---- the installed headers, read and compiled ------------------------------------------

# The rows of one of the installed tables (Morvantiquelax/routines.h with
# macro MORVANTIQUELAX_ROUTINE, Morvantiquelax/single_draws.h with
# MORVANTIQUELAX_SINGLE_DRAW): family, name, result type (double for a single
# draw) and the parameter types, joined by commas.
installed_table <- function(file, macro) {
  header <- system.file("include", "Morvantiquelax", file, package = "Morvantiquelax",
                        mustWork = TRUE)
  code <- trimws(readLines(header))
  code <- paste(code[!grepl("^(//|#)", code)], collapse = " ")
  rows <- trimws(strsplit(code, paste0(macro, "("), fixed = TRUE)[[1]][-1])
  rows <- sub("\\)$", "", rows)
  single <- macro == "MORVANTIQUELAX_SINGLE_DRAW"
  pattern <- if (single) "^([a-z]+), ([A-Za-z0-9_]+), (.*)$" else "^([a-z]+), ([A-Za-z0-9_]+), ([^,]+), (.*)$"
  parts <- regmatches(rows, regexec(pattern, rows))
  pairs <- vapply(parts, function(p) p[length(p)], "")
  data.frame(
    family = vapply(parts, `[`, "", 2),
    name = vapply(parts, `[`, "", 3),
    result = if (single) "double" else trimws(vapply(parts, `[`, "", 4)),
    types = vapply(regmatches(pairs, gregexpr("\\(([^()]+), [A-Za-z_0-9]+\\)", pairs)),
                   function(m) paste(sub("^\\((.*), [A-Za-z_0-9]+\\)$", "\\1", m), collapse = ", "),
                   ""),
    stringsAsFactors = FALSE)
}

# Compiles C++ code against the installed headers of Morvantiquelax and of the
# packages `linking_to` (only those are on the include path), with R's C++17
# compiler and flags, syntax only: the compiler's messages (none when it
# compiles cleanly).
compile_client_code <- function(code, linking_to) {
  src <- tempfile("client-code", fileext = ".cpp")
  writeLines(code, src)
  config <- function(name) {
    system2(file.path(R.home("bin"), "R"), c("CMD", "config", name), stdout = TRUE)
  }
  includes <- vapply(c("Morvantiquelax", linking_to), function(p) {
    paste0("-I", shQuote(system.file("include", package = p, mustWork = TRUE)))
  }, "")
  args <- c(strsplit(config("CXX17STD"), " ")[[1]], strsplit(config("--cppflags"), " ")[[1]],
            "-DNDEBUG", includes, strsplit(config("CXX17FLAGS"), " ")[[1]],
            strsplit(config("CXX17PICFLAGS"), " ")[[1]], "-fsyntax-only", shQuote(src))
  compiler <- strsplit(config("CXX17"), " ")[[1]]
  out <- suppressWarnings(system2(compiler[1], c(compiler[-1], args[nzchar(args)]),
                                  stdout = TRUE, stderr = TRUE))
  out
}
