# What the package publishes about itself: its citation, its NEWS, and its
# website, built by tools/site.R and looked at in headless Chromium.

source_root <- function() {
  root <- normalizePath(file.path(testthat::test_path(), "..", ".."), mustWork = FALSE)
  if (file.exists(file.path(root, "DESCRIPTION")) && file.exists(file.path(root, "NEWS.md"))) root else NULL
}

test_that("citation() gives the package and the methods it implements, without a warning", {
  cit <- expect_silent(citation("Morvantiquelax"))
  text <- paste(format(cit, style = "text"), collapse = "\n")
  expect_match(text, paste("version", packageVersion("Morvantiquelax")), fixed = TRUE)
  authors <- c("Robert", "Hörmann", "Pakman", "Waggoner", "Carvalho", "Makalic", "Griffin",
               "Rue", "Chan", "Kim", "Omori")
  for (a in authors) expect_match(text, a, fixed = TRUE, label = a)
  expect_false(any(grepl("Developers M", text, fixed = TRUE)))
})

test_that("the first heading of NEWS.md names the version in DESCRIPTION", {
  root <- source_root()
  skip_if(is.null(root), "the package sources are not beside the tests")
  version <- read.dcf(file.path(root, "DESCRIPTION"), fields = "Version")[1, 1]
  news <- readLines(file.path(root, "NEWS.md"), warn = FALSE)
  expect_identical(grep("^# ", news, value = TRUE)[1], paste("# Morvantiquelax", version))
})

# ---------------------------------------------------------------------------
# The website
# ---------------------------------------------------------------------------

# Starts headless Chromium on a page; `what` is "--dump-dom" (the DOM after the
# page's scripts ran, returned as text) or "--screenshot=<file>".
chromium <- function(url, what, timeout = 60) {
  profile <- tempfile("chromium-profile")
  dir.create(profile)
  on.exit(unlink(profile, recursive = TRUE), add = TRUE)
  res <- processx::run(
    Sys.which("chromium"),
    c("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      paste0("--user-data-dir=", profile),
      # Pages come from file://: let them load the site's own fonts and scripts,
      # and send nothing to the network (the CDN links of the template fail).
      "--allow-file-access-from-files", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
      "--virtual-time-budget=10000", "--window-size=1280,1400", what, url),
    # The browser runs without a sanitizer runtime that the test run may
    # preload for the package (tools/sanitize.sh): Chromium does not start
    # under it.
    env = c("current", LD_PRELOAD = ""),
    error_on_status = FALSE, timeout = timeout)
  list(status = res$status, dom = res$stdout, log = res$stderr)
}

# The text a reader sees: the body without scripts, styles, code and the
# TeX sources that KaTeX keeps for screen readers.
visible_text <- function(doc) {
  body <- xml2::xml_find_first(doc, "//body")
  xml2::xml_remove(xml2::xml_find_all(body, paste(
    ".//script", ".//style", ".//code", ".//pre", ".//noscript",
    ".//*[contains(concat(' ', normalize-space(@class), ' '), ' katex-mathml ')]",
    ".//annotation", sep = " | ")))
  xml2::xml_text(body)
}

# Every link of every page that points inside the site: the file must exist,
# and an anchor must name an element of the page it points to.
broken_links <- function(site) {
  pages <- list.files(site, pattern = "\\.html$", recursive = TRUE)
  ids <- list()
  ids_of <- function(file) {
    if (is.null(ids[[file]])) {
      doc <- xml2::read_html(file)
      ids[[file]] <<- c(xml2::xml_attr(xml2::xml_find_all(doc, "//*[@id]"), "id"),
                        xml2::xml_attr(xml2::xml_find_all(doc, "//a[@name]"), "name"))
    }
    ids[[file]]
  }
  broken <- character()
  for (page in pages) {
    file <- file.path(site, page)
    doc <- xml2::read_html(file)
    targets <- c(xml2::xml_attr(xml2::xml_find_all(doc, "//a[@href]"), "href"),
                 xml2::xml_attr(xml2::xml_find_all(doc, "//link[@href]"), "href"),
                 xml2::xml_attr(xml2::xml_find_all(doc, "//*[@src]"), "src"))
    targets <- targets[!grepl("^([a-z][a-z0-9+.-]*:|//)", targets, ignore.case = TRUE) & nzchar(targets)]
    for (t in unique(targets)) {
      path <- sub("[?#].*$", "", t)
      anchor <- if (grepl("#", t, fixed = TRUE)) sub("^[^#]*#", "", t) else ""
      target <- if (nzchar(path)) normalizePath(file.path(dirname(file), utils::URLdecode(path)), mustWork = FALSE) else file
      if (dir.exists(target)) target <- file.path(target, "index.html")
      if (!file.exists(target)) {
        broken <- c(broken, paste0(page, ": ", t))
      } else if (nzchar(anchor) && grepl("\\.html$", target) &&
                 !utils::URLdecode(anchor) %in% ids_of(target)) {
        broken <- c(broken, paste0(page, ": ", t, " (no such anchor)"))
      }
    }
  }
  broken
}

test_that("the website builds, and every page loads in Chromium with working links and rendered equations", {
  skip_if(!nzchar(Sys.which("chromium")), "Debian's chromium is not installed (.ci/run installs it)")
  for (p in c("pkgdown", "rmarkdown", "knitr", "xml2", "processx", "jsonlite")) skip_if_not_installed(p)
  root <- source_root()
  skip_if(is.null(root) || !file.exists(file.path(root, "tools", "site.R")),
          "the package sources are not beside the tests")
  site <- file.path(root, "docs")
  shots <- file.path(root, "lib", "site-check")
  unlink(shots, recursive = TRUE)
  dir.create(shots, recursive = TRUE)

  # The site documents the package these tests run against.
  lib <- dirname(find.package("Morvantiquelax"))
  build <- processx::run(file.path(R.home("bin"), "Rscript"),
                         c(file.path(root, "tools", "site.R"), site),
                         env = c("current", MORVANTIQUELAX_LIB = lib),
                         error_on_status = FALSE, stderr_to_stdout = TRUE, timeout = 900)
  writeLines(build$stdout, file.path(shots, "build.log"))
  expect_identical(build$status, 0L, label = paste("tools/site.R; its output is in", file.path(shots, "build.log")))
  skip_if(build$status != 0L, "the site did not build")

  # What the site must have: the home page with the demonstration's figure,
  # the reference index by subsystem, every vignette as an article, NEWS.
  home <- xml2::read_html(file.path(site, "index.html"))
  expect_true(any(grepl("demo\\.png$", xml2::xml_attr(xml2::xml_find_all(home, "//img"), "src"))))
  index <- paste(readLines(file.path(site, "reference", "index.html"), warn = FALSE), collapse = "\n")
  for (section in c("Univariate distributions", "Truncated multivariate normal", "Precision samplers",
                    "Structural matrices", "Shrinkage priors", "The package and its C\\+\\+ interface")) {
    expect_match(index, section, label = section)
  }
  vignettes <- sub("\\.Rmd$", "", list.files(file.path(root, "vignettes"), pattern = "\\.Rmd$"))
  expect_true(length(vignettes) >= 2)
  for (v in vignettes) expect_true(file.exists(file.path(site, "articles", paste0(v, ".html"))), label = v)
  news <- paste(readLines(file.path(site, "news", "index.html"), warn = FALSE), collapse = "\n")
  expect_match(news, paste("Morvantiquelax", packageVersion("Morvantiquelax")), fixed = TRUE)

  expect_identical(broken_links(site), character())

  # Every page in the browser: it loads, its equation renderer ran, and no
  # TeX is left in its text.  One Chromium opens them all, each in a frame of
  # a page that then copies every frame's DOM into its own (one start of the
  # browser instead of one per page).  The reference page of rgig1 and the
  # structural VAR article hold equations, which must come out as KaTeX.
  pages <- list.files(site, pattern = "\\.html$", recursive = TRUE)
  pages <- pages[!grepl("^(katex|deps)/", pages)]
  urls <- paste0("file://", file.path(normalizePath(site), pages))
  harness <- file.path(tempdir(), "site-pages.html")
  writeLines(c('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>',
               sprintf('<iframe src="%s"></iframe>', urls),
               '<script>',
               'window.addEventListener("load", function () {',
               '  var frames = document.getElementsByTagName("iframe");',
               '  for (var i = 0; i < frames.length; i++) {',
               '    var out = document.createElement("textarea");',
               '    out.setAttribute("data-page", i);',
               '    try { out.textContent = frames[i].contentDocument.documentElement.outerHTML; }',
               '    catch (e) { out.textContent = "not loaded: " + e; }',
               '    document.body.appendChild(out);',
               '  }',
               '});',
               '</script></body></html>'), harness)
  res <- chromium(paste0("file://", harness), "--dump-dom", timeout = 180)
  expect_identical(res$status, 0L, label = "Chromium")
  outs <- xml2::xml_find_all(xml2::read_html(res$dom), "//textarea[@data-page]")
  expect_length(outs, length(pages))
  with_math <- c("reference/rgig1.html", "articles/structural-var.html")
  for (out in outs) {
    page <- pages[as.integer(xml2::xml_attr(out, "data-page")) + 1L]
    dom <- xml2::xml_text(out)
    expect_match(dom, "^<html", label = paste(page, "loads"))
    if (!grepl("^<html", dom)) next
    doc <- xml2::read_html(dom)
    expect_identical(xml2::xml_attr(xml2::xml_find_first(doc, "/html"), "data-math-rendered"), "true",
                     label = paste(page, "ran its equation renderer"))
    text <- visible_text(doc)
    tex <- regmatches(text, gregexpr("\\\\[A-Za-z]+|\\\\[][()]|\\$\\$", text))[[1]]
    expect_identical(tex, character(), label = paste("TeX left in the text of", page))
    errors <- xml2::xml_find_all(doc, "//*[contains(@class, 'katex-error')]")
    expect_identical(xml2::xml_text(errors), character(), label = paste("KaTeX errors in", page))
    if (page %in% with_math) {
      expect_gt(length(xml2::xml_find_all(doc, "//*[contains(concat(' ', @class, ' '), ' katex ')]")), 5)
    }
  }

  # Offline: every script, style sheet and image of every page comes from the
  # site itself; no blank plot of the examples is published.
  for (page in pages) {
    doc <- xml2::read_html(file.path(site, page))
    assets <- c(xml2::xml_attr(xml2::xml_find_all(doc, "//script[@src]"), "src"),
                xml2::xml_attr(xml2::xml_find_all(doc, "//link[@rel='stylesheet']"), "href"),
                xml2::xml_attr(xml2::xml_find_all(doc, "//img[@src]"), "src"))
    expect_identical(grep("^(https?:)?//", assets, value = TRUE), character(),
                     label = paste("assets from the network in", page))
  }
  expect_identical(list.files(file.path(site, "reference"), pattern = "^Rplot"), character())

  # With the network off (Chromium resolves no host name), "On this page" is
  # filled and a search for "gig" finds the page of rgig1.  The site is
  # served over HTTP from this machine, since the search reads its index with
  # fetch(), which file:// pages cannot use.
  skip_if(!nzchar(Sys.which("python3")), "python3 (to serve the site over HTTP here) is not installed")
  port <- sample(20000:40000, 1)
  server <- processx::process$new("python3", c("-m", "http.server", port, "--bind", "127.0.0.1",
                                               "--directory", site), stdout = NULL, stderr = NULL,
                                  cleanup = TRUE)
  on.exit(server$kill(), add = TRUE)
  harness <- file.path(site, "offline-check.html")
  on.exit(unlink(harness), add = TRUE)
  writeLines(c('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>',
               '<iframe id="page" src="reference/rgig1.html" width="1200" height="900"></iframe>',
               '<script>',
               'var out = {};',
               'function done() {',
               '  var t = document.createElement("textarea"); t.id = "result";',
               '  t.textContent = JSON.stringify(out); document.body.appendChild(t);',
               '}',
               'document.getElementById("page").addEventListener("load", function () {',
               '  var w = this.contentWindow, d = w.document;',
               '  out.libraries = ["jQuery", "Toc", "Headroom", "ClipboardJS", "Fuse", "Mark"].filter(',
               '    function (n) { return typeof w[n] !== "undefined"; });',
               '  out.toc = Array.prototype.map.call(d.querySelectorAll("#toc a"),',
               '    function (a) { return a.textContent.trim(); });',
               '  out.title = d.querySelector("h1").textContent.trim();',
               '  var input = w.$("#search-input");',
               '  input.trigger("focus");',
               '  setTimeout(function () {',
               '    input.autocomplete("val", "gig");',
               '    input.autocomplete("open");',
               '    setTimeout(function () {',
               '      out.results = Array.prototype.map.call(d.querySelectorAll(".aa-suggestion"),',
               '        function (s) { return s.textContent.replace(/\\s+/g, " ").trim(); });',
               '      done();',
               '    }, 2000);',
               '  }, 2000);',
               '});',
               '</script></body></html>'), harness)
  for (i in 1:50) {  # the server is up when it answers
    up <- tryCatch(length(readLines(sprintf("http://127.0.0.1:%d/index.html", port), n = 1L, warn = FALSE)) == 1L,
                   error = function(e) FALSE, warning = function(w) FALSE)
    if (up) break
    Sys.sleep(0.2)
  }
  expect_true(up, label = "the local HTTP server answers")
  res <- chromium(sprintf("http://127.0.0.1:%d/offline-check.html", port), "--dump-dom")
  expect_identical(res$status, 0L, label = "Chromium")
  result <- xml2::xml_text(xml2::xml_find_first(xml2::read_html(res$dom), "//textarea[@id='result']"))
  expect_false(is.na(result), label = "the check page reported")
  if (!is.na(result)) {
    got <- jsonlite::fromJSON(result)
    expect_setequal(got$libraries, c("jQuery", "Toc", "Headroom", "ClipboardJS", "Fuse", "Mark"))
    expect_true(all(c("Usage", "Arguments", "Details") %in% got$toc),
                label = paste("On this page:", paste(got$toc, collapse = ", ")))
    expect_true(any(grepl(got$title, got$results, fixed = TRUE)),
                label = paste("a search for gig lists", got$title, "among:", paste(got$results, collapse = " | ")))
  }

  # Screenshots of the home page, a reference page with equations and an article.
  for (page in c("index.html", with_math)) {
    png <- file.path(shots, paste0(gsub("[/.]", "-", sub("\\.html$", "", page)), ".png"))
    res <- chromium(paste0("file://", file.path(site, page)), paste0("--screenshot=", png))
    expect_true(res$status == 0L && file.exists(png) && file.size(png) > 10000, label = png)
  }
})
