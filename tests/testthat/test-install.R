# The routes by which a user installs the package and its dependencies: the
# README's commands, tools/deps.R (used by the demonstration, the tests and
# the website) and the vignettes of an installed package.

source_root <- function() {
  root <- normalizePath(file.path(testthat::test_path(), "..", ".."), mustWork = FALSE)
  if (file.exists(file.path(root, "DESCRIPTION")) && file.exists(file.path(root, "README.md"))) root else NULL
}

# The shell lines of the README's section "Installing the package".
readme_install_lines <- function(root) {
  readme <- readLines(file.path(root, "README.md"), warn = FALSE)
  from <- grep("^## Installing the package", readme)
  block <- readme[from:length(readme)]
  fences <- grep("^```", block)
  block[(fences[1] + 1L):(fences[2] - 1L)]
}

test_that("tools/deps.R appends the output of every install to lib/install-dependencies.log", {
  root <- source_root()
  skip_if(is.null(root), "the package sources are not beside the tests")
  skip_if_not_installed("callr")
  # Two tiny packages in a local repository, installed one after the other
  # into a fresh library, as the demonstration and the tests install theirs.
  work <- tempfile("deps-log")
  repo <- file.path(work, "repo", "src", "contrib")
  dir.create(repo, recursive = TRUE)
  for (p in c("morvtinyone", "morvtinytwo")) {
    src <- file.path(work, "src", p)
    dir.create(file.path(src, "R"), recursive = TRUE)
    writeLines(c(paste("Package:", p), "Version: 0.1", "Title: Tiny", "Description: Tiny.",
                 "License: GPL-3", "Author: A", "Maintainer: A <a@b.c>"), file.path(src, "DESCRIPTION"))
    writeLines(sprintf("f <- function() %s", deparse(p)), file.path(src, "R", "f.R"))
    writeLines("export(f)", file.path(src, "NAMESPACE"))
    old <- setwd(repo)
    system2(file.path(R.home("bin"), "R"), c("CMD", "build", shQuote(src)), stdout = FALSE, stderr = FALSE)
    setwd(old)
  }
  tools::write_PACKAGES(repo, type = "source")
  checkout <- file.path(work, "checkout")
  dir.create(checkout)
  library <- file.path(work, "library")
  dir.create(library)
  messages <- callr::r(function(deps, checkout, library, repo) {
    setwd(checkout)
    .libPaths(c(library, .libPaths()))
    options(repos = c(CRAN = paste0("file://", repo)))
    source(deps)
    out <- character()
    withCallingHandlers({
      install_missing("morvtinyone")
      install_missing("morvtinytwo")
      install_missing("morvtinyone")  # present: no install, nothing logged
    }, message = function(m) {
      out <<- c(out, conditionMessage(m))
      invokeRestart("muffleMessage")
    })
    out
  }, args = list(deps = file.path(root, "tools", "deps.R"), checkout = checkout,
                 library = library, repo = file.path(work, "repo")))
  expect_true(all(file.exists(file.path(library, c("morvtinyone", "morvtinytwo"), "DESCRIPTION"))))
  log <- readLines(file.path(checkout, "lib", "install-dependencies.log"))
  headers <- grep("^==== install.packages", log, value = TRUE)
  expect_identical(headers, c("==== install.packages morvtinyone ", "==== install.packages morvtinytwo "))
  # Each install's own output follows its header.
  second <- grep("morvtinytwo", log)[1]
  expect_true(any(grepl("DONE \\(morvtinyone\\)", log[seq_len(second - 1L)])))
  expect_true(any(grepl("DONE \\(morvtinytwo\\)", log[second:length(log)])))
  expect_length(grep("^Installing 1 package", messages), 2L)
})

test_that("the README's install line installs only the packages that are missing", {
  root <- source_root()
  skip_if(is.null(root), "the package sources are not beside the tests")
  skip_if_not_installed("callr")
  lines <- readme_install_lines(root)
  line <- grep("install.packages", lines, value = TRUE)
  expect_length(line, 1L)
  expr <- sub("^Rscript -e '(.*)'$", "\\1", line)
  expect_false(identical(expr, line))
  # Run it with install.packages replaced by a recorder, once with every
  # package present and once with one of them "missing".
  asked <- callr::r(function(expr) {
    calls <- list()
    install.packages <- function(pkgs, ...) calls[[length(calls) + 1L]] <<- pkgs
    eval(parse(text = expr))
    real <- installed.packages
    installed.packages <- function(...) real(...)[rownames(real(...)) != "GIGrvg", , drop = FALSE]
    eval(parse(text = expr))
    calls
  }, args = list(expr = expr))
  expect_identical(asked, list("GIGrvg"))
})

# ---- C++ clients ----------------------------------------------------------------

# The code of the fenced chunk of a vignette that contains `line`.
vignette_chunk <- function(root, vignette, line) {
  lines <- readLines(file.path(root, "vignettes", vignette), warn = FALSE)
  fences <- grep("^```", lines)
  at <- which(lines == line)
  stopifnot(length(at) == 1L)
  from <- max(fences[fences < at])
  to <- min(fences[fences > at])
  lines[(from + 1L):(to - 1L)]
}

compiler_flags <- function() {
  includes <- c(system.file("include", package = "Morvantiquelax"),
                system.file("include", package = "Rcpp"),
                system.file("include", package = "RcppArmadillo"), R.home("include"))
  paste0("-I", shQuote(includes))
}

test_that("a client compiled without C++17 stops at the first include with one error naming CXX_STD", {
  skip_on_os("windows")
  cxx <- trimws(system2(file.path(R.home("bin"), "R"), c("CMD", "config", "CXX"), stdout = TRUE))
  skip_if(!nzchar(cxx), "no C++ compiler configured")
  file <- tempfile("client", fileext = ".cpp")
  writeLines(c("#include <Morvantiquelax/univariate.h>",
               "double draw() { return Morvantiquelax::rgig1(0.5, 1.0, 1.0); }"), file)
  out <- suppressWarnings(system2(strsplit(cxx, " ")[[1]][1],
                                  c("-std=c++14", "-fsyntax-only", compiler_flags(), shQuote(file)),
                                  stdout = TRUE, stderr = TRUE))
  expect_false(is.null(attr(out, "status")))
  errors <- grep("error: ", out, value = TRUE)  # the compiler's diagnostics, not its source echo
  expect_length(grep("error: #error", errors), 1L)
  expect_match(grep("error: #error", errors, value = TRUE), "add the line CXX_STD = CXX17 to src/Makevars", fixed = TRUE)
  # Nothing from inside the headers: the #error and the stop right after it.
  expect_lte(length(errors), 2L)
  expect_false(any(grepl("is_same_v|is not a member", out)))
  # With C++17 the same file compiles.
  out17 <- suppressWarnings(system2(strsplit(cxx, " ")[[1]][1],
                                    c("-std=c++17", "-fsyntax-only", compiler_flags(), shQuote(file)),
                                    stdout = TRUE, stderr = TRUE))
  expect_null(attr(out17, "status"), label = paste(out17, collapse = "\n"))
})

test_that("the cpp-api vignette's Rcpp::sourceCpp() example compiles and draws what the R function draws", {
  root <- source_root()
  skip_if(is.null(root), "the package sources are not beside the tests")
  skip_if_not_installed("callr")
  code <- vignette_chunk(root, "cpp-api.Rmd", "// [[Rcpp::depends(Morvantiquelax, RcppArmadillo)]]")
  expect_true(any(grepl("Rcpp::export", code, fixed = TRUE)))
  file <- file.path(tempfile("sourcecpp"), "gig_sum.cpp")
  dir.create(dirname(file))
  writeLines(code, file)
  got <- callr::r(function(file) {
    Rcpp::sourceCpp(file, cacheDir = file.path(dirname(file), "cache"))
    set.seed(1)
    a <- gig_sum(5, 0.5, 1, 1)
    set.seed(1)
    b <- sum(Morvantiquelax::rgig1(0.5, 1, 1, n = 5))
    c(a, b)
  }, args = list(file = file))
  expect_identical(got[1], got[2])
})

# ---- vignettes ---------------------------------------------------------------------

test_that("the built vignettes in inst/doc are those of vignettes/ (rebuilt by tools/vignettes.R)", {
  root <- source_root()
  skip_if(is.null(root), "the package sources are not beside the tests")
  sources <- list.files(file.path(root, "vignettes"), pattern = "\\.Rmd$")
  expect_gt(length(sources), 0L)
  index <- readRDS(file.path(root, "build", "vignette.rds"))
  expect_setequal(index$File, sources)
  for (v in sources) {
    built <- file.path(root, "inst", "doc", v)
    expect_true(file.exists(sub("\\.Rmd$", ".html", built)), label = paste("inst/doc has the HTML of", v))
    expect_identical(readLines(built, warn = FALSE),
                     readLines(file.path(root, "vignettes", v), warn = FALSE),
                     label = paste0("inst/doc/", v, " (run Rscript tools/vignettes.R after editing a vignette)"))
  }
})

test_that("the README's install route gives a library where vignette() finds every vignette", {
  root <- source_root()
  skip_if(is.null(root), "the package sources are not beside the tests")
  lines <- readme_install_lines(root)
  expect_true("R CMD INSTALL ." %in% lines)
  # `R CMD INSTALL .` into a fresh library (the objects built in src/ by the
  # test runner are reused: seconds).
  library <- tempfile("fresh-library")
  dir.create(library)
  log <- tempfile("install", fileext = ".log")
  status <- withr::with_dir(root, system2(file.path(R.home("bin"), "R"),
                                          c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(library), "."),
                                          stdout = log, stderr = log))
  expect_identical(status, 0L, label = paste(readLines(log), collapse = "\n"))
  found <- utils::vignette(package = "Morvantiquelax", lib.loc = library)$results
  expected <- sub("\\.Rmd$", "", list.files(file.path(root, "vignettes"), pattern = "\\.Rmd$"))
  expect_setequal(found[, "Item"], expected)
  for (v in expected) {
    expect_true(file.exists(file.path(library, "Morvantiquelax", "doc", paste0(v, ".html"))))
  }
})

# ---- the fuzzer's summary ------------------------------------------------------------

test_that("the fuzzer's summary counts refusals apart from crashes, hangs and unexpected messages", {
  root <- source_root()
  skip_if(is.null(root) || !file.exists(file.path(root, "tools", "fuzz.R")), "the package sources are not beside the tests")
  skip_if_not_installed("processx")
  lib <- dirname(find.package("Morvantiquelax"))
  out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"),
                                  c(shQuote(file.path(root, "tools", "fuzz.R")), "--calls=60", "--seed=7",
                                    paste0("--lib=", shQuote(lib)), "--skip-known"),
                                  stdout = TRUE, stderr = TRUE))
  expect_null(attr(out, "status"), label = paste(out, collapse = "\n"))
  summary <- out[grep("^fuzz: 60 calls", out):length(out)]
  expect_match(summary[2], "^  expected: [0-9]+ ok, [0-9]+ refused with a message, [0-9]+ long calls stopped by SIGINT$")
  expect_match(summary[3], paste0("^  failures: 0 crashes, 0 sanitizer reports, 0 hangs \\(0 past the time limit, ",
                                  "0 ignoring SIGINT\\), 0 unexpected messages$"))
  expect_false(any(grepl("errors", out)))
  counts <- as.numeric(regmatches(summary[2], gregexpr("[0-9]+", summary[2]))[[1]])
  expect_identical(sum(counts), 60)
  expect_gt(counts[2], 0)  # some hostile calls are refused
})
