# Builds the vignettes into inst/doc and their index into build/vignette.rds,
# as `R CMD build` does, so that `R CMD INSTALL .` from the checkout (the
# README's install route) installs them and vignette() finds them.  Run it
# after changing a vignette and commit the results; a test checks that the
# copies in inst/doc match vignettes/.
#
#   Rscript tools/vignettes.R
#
# Needs knitr, rmarkdown and pandoc (tools/site.R installs them); builds the
# package into ./lib first, since the vignettes run its code.
source(file.path(local({
  a <- commandArgs(trailingOnly = FALSE)
  dirname(sub("^--file=", "", a[grep("^--file=", a)][1]))
}), "deps.R"))

install_missing(c("rmarkdown", "knitr"), debian = TRUE)
if (!rmarkdown::pandoc_available()) stop("the vignettes need pandoc (https://pandoc.org), which is not installed")
lib <- install_morvantiquelax()
root <- root_dir()

# Built in a copy, so that vignettes/ holds only sources.
work <- tempfile("vignettes")
dir.create(work)
file.copy(file.path(root, c("DESCRIPTION", "vignettes")), work, recursive = TRUE)
message("Building the vignettes (a minute or two) ...")
old <- Sys.getenv("R_LIBS")
Sys.setenv(R_LIBS = paste(unique(c(lib, .libPaths())), collapse = .Platform$path.sep))
status <- system2(file.path(R.home("bin"), "Rscript"),
                  c("--vanilla", "--default-packages=", "-e",
                    shQuote(sprintf("tools::buildVignettes(dir = '%s', tangle = TRUE)", work))))
Sys.setenv(R_LIBS = old)
if (status != 0) stop("building the vignettes failed")

vigns <- tools::pkgVignettes(dir = work, output = TRUE, source = TRUE)
doc <- file.path(root, "inst", "doc")
unlink(doc, recursive = TRUE)
dir.create(doc, recursive = TRUE)
file.copy(unique(c(vigns$docs, vigns$outputs, unlist(vigns$sources))), doc, copy.date = TRUE)
index <- tools:::.build_vignette_index(vigns)
for (i in seq_len(NROW(index))) {  # as R CMD build: no R file without code
  file <- file.path(doc, index$R[i])
  if (nzchar(index$R[i]) && file.exists(file) &&
      all(grepl("(^###|^[[:space:]]*$)", readLines(file, warn = FALSE), useBytes = TRUE))) {
    unlink(file)
    index$R[i] <- ""
  }
}
dir.create(file.path(root, "build"), showWarnings = FALSE)
saveRDS(index, file.path(root, "build", "vignette.rds"), version = 2L)
message("Vignettes written to ", doc, ": ", paste(index$PDF, collapse = ", "))
