# Builds the package's website with pkgdown: the README as home page (with
# the demonstration's figure, man/figures/demo.png), the help pages grouped
# by subsystem (_pkgdown.yml), every vignette as an article, and NEWS.
#
#   Rscript tools/site.R [output folder]      # default: docs/ of the checkout
#   MORVANTIQUELAX_LIB=<library> Rscript tools/site.R   # use the package built there
#
# Installs what it lacks first: pkgdown, rmarkdown and knitr (as root on
# Debian from Debian's built r-cran-* packages, which take seconds; elsewhere
# from CRAN, which compiles some 40 packages and needs the system libraries
# named below), then builds the package into ./lib.  Equations are rendered by
# R's own copy of KaTeX, copied into the site, so the pages need no network.
source(file.path(local({
  a <- commandArgs(trailingOnly = FALSE)
  dirname(sub("^--file=", "", a[grep("^--file=", a)][1]))
}), "deps.R"))

site_packages <- c("pkgdown", "rmarkdown", "knitr")
if (!all(site_packages %in% rownames(installed.packages())) && !can_apt()) {
  message("pkgdown from CRAN compiles packages that need these system libraries (Debian names; ",
          "other systems have their own): libxml2-dev libcurl4-openssl-dev libssl-dev ",
          "libfontconfig1-dev libfreetype6-dev libharfbuzz-dev libfribidi-dev libpng-dev ",
          "libtiff5-dev libjpeg-dev; and pandoc for the articles.")
}
install_missing(site_packages, debian = TRUE)
if (!rmarkdown::pandoc_available()) {
  if (can_apt()) {
    message("Installing Debian's pandoc for the articles (log: ", deps_log(), ") ...")
    system(paste("DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends pandoc >>",
                 shQuote(deps_log()), "2>&1"))
  }
  if (!rmarkdown::pandoc_available()) stop("the articles need pandoc (https://pandoc.org), which is not installed")
}
# MORVANTIQUELAX_LIB names a library where the package is already built (the
# test suite passes its own); otherwise it is built into ./lib.
prebuilt <- Sys.getenv("MORVANTIQUELAX_LIB", "")
if (nzchar(prebuilt)) {
  lib <- normalizePath(prebuilt)
  .libPaths(c(lib, .libPaths()))
} else {
  lib <- install_morvantiquelax()
}
Sys.setenv(R_LIBS = paste(unique(c(lib, .libPaths())), collapse = .Platform$path.sep))

root <- root_dir()
args <- commandArgs(trailingOnly = TRUE)
dest <- if (length(args) >= 1) args[1] else file.path(root, "docs")
dir.create(dest, recursive = TRUE, showWarnings = FALSE)
dest <- normalizePath(dest)

# The reference index: the sections of _pkgdown.yml, less the topics the
# package does not have, plus a section for the topics no section lists.
topics <- lapply(list.files(file.path(root, "man"), pattern = "\\.Rd$", full.names = TRUE),
                 function(f) {
                   rd <- tools::parse_Rd(f)
                   tags <- vapply(rd, attr, "", "Rd_tag")
                   text <- function(tag) vapply(rd[tags == tag], function(x) paste(unlist(x), collapse = ""), "")
                   list(name = text("\\name"),
                        aliases = text("\\alias"),
                        internal = "internal" %in% trimws(text("\\keyword")))
                 })
known <- unlist(lapply(topics, function(t) c(t$name, t$aliases)))
meta <- yaml::read_yaml(file.path(root, "_pkgdown.yml"))
absent <- character()
reference <- lapply(meta$reference, function(section) {
  keep <- section$contents %in% known
  absent <<- c(absent, section$contents[!keep])
  section$contents <- section$contents[keep]
  section
})
reference <- Filter(function(s) length(s$contents) > 0, reference)
listed <- unlist(lapply(reference, `[[`, "contents"))
unfiled <- vapply(Filter(function(t) !t$internal && !any(c(t$name, t$aliases) %in% listed), topics),
                  function(t) t$name[1], "")
if (length(absent)) {
  message("Reference index: not (yet) in the package, left out: ", paste(absent, collapse = ", "))
}
if (length(unfiled)) {
  message("Reference index: in no section of _pkgdown.yml, listed under \"Other functions\": ",
          paste(unfiled, collapse = ", "))
  reference <- c(reference, list(list(title = "Other functions", contents = unname(unfiled))))
}

message("Building the website into ", dest, " ...")
# Offline: no look-up of the package on CRAN or Bioconductor for the sidebar.
options(pkgdown.internet = FALSE)
# (The index goes into the site's settings directly: an `override` would merge
# the sections with those of _pkgdown.yml instead of replacing them.)
pkg <- pkgdown::as_pkgdown(root, override = list(destination = dest))
pkg$meta$reference <- reference
pkgdown::build_site(pkg, lazy = FALSE, preview = FALSE, devel = FALSE, install = FALSE,
                    new_process = FALSE)

# Equations: R's copy of KaTeX, which pkgdown/extra.js loads; pkgdown's own
# MathJax tags point at a CDN or at a file of the build machine: dropped.
katex <- file.path(R.home("doc"), "html", "katex")
if (!dir.exists(katex)) stop("R's copy of KaTeX was not found at ", katex, " (R >= 4.2 ships it)")
invisible(file.copy(katex, dest, recursive = TRUE, overwrite = TRUE))
for (page in list.files(dest, pattern = "\\.html$", recursive = TRUE, full.names = TRUE)) {
  html <- readLines(page, warn = FALSE, encoding = "UTF-8")
  kept <- gsub("<script[^>]+src=\"[^\"]*[Mm]ath[Jj]ax[^\"]*\"[^>]*></script>", "", html)
  if (!identical(kept, html)) writeLines(kept, page, useBytes = TRUE)
}
# Every script, style sheet and font from the site itself, so that it works
# without network (pkgdown's template loads them from CDNs): the same versions
# from the npm registry (`npm pack`, cached in lib/site-assets/), and
# bootstrap-toc (the "On this page" table, not on npm) from pkgdown's own
# copy.  They go to offline/ in the site; each page's tags point there.
offline <- list(
  list(pkg = "headroom.js", version = "0.11.0",
       files = c(headroom.min.js = "dist/headroom.min.js", jQuery.headroom.min.js = "dist/jQuery.headroom.min.js")),
  list(pkg = "clipboard", version = "2.0.6", files = c(clipboard.min.js = "dist/clipboard.min.js")),
  list(pkg = "fuse.js", version = "6.4.6", files = c(fuse.js = "dist/fuse.js")),
  list(pkg = "autocomplete.js", version = "0.38.0",
       files = c(autocomplete.jquery.min.js = "dist/autocomplete.jquery.min.js")),
  list(pkg = "mark.js", version = "8.11.1", files = c(mark.min.js = "dist/mark.min.js")),
  list(pkg = "@fortawesome/fontawesome-free", version = "5.12.1", files = character())  # css/, webfonts/
)
cache <- file.path(root, "lib", "site-assets")
dir.create(cache, recursive = TRUE, showWarnings = FALSE)
out_dir <- file.path(dest, "offline")
dir.create(out_dir, showWarnings = FALSE)
npm <- Sys.which("npm")
for (a in offline) {
  unpacked <- file.path(cache, paste0(gsub("[@/]", "_", a$pkg), "-", a$version))
  if (!dir.exists(unpacked)) {
    if (!nzchar(npm)) stop("the website's scripts come from the npm registry: install Node.js and npm")
    message("Fetching ", a$pkg, "@", a$version, " from the npm registry (once; cached in ", cache, ") ...")
    tgz <- system2(npm, c("pack", "--silent", "--pack-destination", shQuote(cache),
                          paste0(a$pkg, "@", a$version)), stdout = TRUE)
    tgz <- file.path(cache, tgz[length(tgz)])
    if (!file.exists(tgz)) stop("npm pack ", a$pkg, "@", a$version, " failed")
    dir.create(unpacked)
    utils::untar(tgz, exdir = unpacked)
    unlink(tgz)
  }
  pkgdir <- file.path(unpacked, "package")
  if (a$pkg == "@fortawesome/fontawesome-free") {
    fa <- file.path(out_dir, "fontawesome")
    dir.create(file.path(fa, "css"), recursive = TRUE, showWarnings = FALSE)
    file.copy(file.path(pkgdir, "css", c("all.min.css", "v4-shims.min.css")), file.path(fa, "css"), overwrite = TRUE)
    file.copy(file.path(pkgdir, "webfonts"), fa, recursive = TRUE, overwrite = TRUE)
  } else {
    file.copy(file.path(pkgdir, a$files), file.path(out_dir, names(a$files)), overwrite = TRUE)
  }
}
toc <- system.file("BS3", "assets", "bootstrap-toc.js", package = "pkgdown")
if (!nzchar(toc)) stop("pkgdown's copy of bootstrap-toc.js was not found")
file.copy(toc, file.path(out_dir, "bootstrap-toc.min.js"), overwrite = TRUE)
# The file in offline/ of each URL's last part.
local_copy <- c("headroom.min.js", "jQuery.headroom.min.js", "clipboard.min.js", "fuse.js",
                "autocomplete.jquery.min.js", "mark.min.js", "bootstrap-toc.min.js")
names(local_copy) <- local_copy
local_copy[c("all.min.css", "v4-shims.min.css")] <- c("fontawesome/css/all.min.css", "fontawesome/css/v4-shims.min.css")
for (page in list.files(dest, pattern = "\\.html$", recursive = TRUE, full.names = TRUE)) {
  html <- readLines(page, warn = FALSE, encoding = "UTF-8")
  relative <- substring(page, nchar(dest) + 2L)
  up <- strrep("../", lengths(regmatches(relative, gregexpr("/", relative))))
  kept <- gsub("<!--\\[if lt IE 9\\]>.*?<!\\[endif\\]-->", "", paste(html, collapse = "\n"), perl = TRUE)
  kept <- gsub("<script src=\"https?://[^\"]*respond[^\"]*\"></script>", "", kept)
  tags <- regmatches(kept, gregexpr("<(script|link)[^>]*(src|href)=\"https?://[^\"]+\"[^>]*>", kept))[[1]]
  for (tag in unique(tags)) {
    if (grepl("^<link", tag) && !grepl("stylesheet", tag)) next
    url <- sub(".*(src|href)=\"(https?://[^\"]+)\".*", "\\2", tag)
    file <- local_copy[basename(url)]
    if (is.na(file)) stop("no offline copy of ", url, " (", page, "): add it to tools/site.R")
    local <- sub(url, paste0(up, "offline/", file), tag, fixed = TRUE)
    local <- gsub(" (integrity|crossorigin)=\"[^\"]*\"", "", local)
    kept <- gsub(tag, local, kept, fixed = TRUE)
  }
  kept <- strsplit(kept, "\n", fixed = TRUE)[[1]]
  if (!identical(kept, html)) writeLines(kept, page, useBytes = TRUE)
}
# Plots that examples left on the graphics device and no page shows.
pages_text <- paste(unlist(lapply(list.files(dest, pattern = "\\.html$", recursive = TRUE, full.names = TRUE),
                                  readLines, warn = FALSE)), collapse = "\n")
for (png in list.files(file.path(dest, "reference"), pattern = "^Rplot[0-9]*\\.png$", full.names = TRUE)) {
  if (!grepl(basename(png), pages_text, fixed = TRUE)) unlink(png)
}
message("Website written to ", dest, "; open ", file.path(dest, "index.html"))
