## ----setup, include = FALSE---------------------------------------------------
knitr::opts_chunk$set(collapse = TRUE, comment = "#>")

## ----routines, echo = FALSE---------------------------------------------------
read_table <- function(file, macro) {
  header <- system.file("include", "Morvantiquelax", file, package = "Morvantiquelax")
  code <- trimws(readLines(header))
  code <- paste(code[!grepl("^(//|#)", code)], collapse = " ")
  rows <- trimws(strsplit(code, paste0(macro, "("), fixed = TRUE)[[1]][-1])
  sub(")$", "", rows)
}
parameters <- function(pairs) gsub("\\(([^()]+), ([A-Za-z_0-9]+)\\)", "\\1 \\2", pairs)
rows <- read_table("routines.h", "MORVANTIQUELAX_ROUTINE")
parts <- regmatches(rows, regexec("^([a-z]+), ([A-Za-z0-9_]+), ([^,]+), (.*)$", rows))
singles <- read_table("single_draws.h", "MORVANTIQUELAX_SINGLE_DRAW")
single_parts <- regmatches(singles, regexec("^([a-z]+), ([A-Za-z0-9_]+), (.*)$", singles))
routines <- data.frame(
  family = c(vapply(parts, `[`, "", 2), vapply(single_parts, `[`, "", 2)),
  `C++ function` = c(
    vapply(parts, function(p) {
      sprintf("`%s Morvantiquelax::%s(%s)`", p[4], p[3], parameters(p[5]))
    }, ""),
    vapply(single_parts, function(p) {
      sprintf("`double Morvantiquelax::%s(%s)` (single draw)", p[3], parameters(p[4]))
    }, "")),
  check.names = FALSE
)
routines <- routines[order(match(routines$family, unique(routines$family))), ]
routines$family <- sprintf("`Morvantiquelax/%s.h`", routines$family)
names(routines)[1] <- "header"
knitr::kable(routines, row.names = FALSE)

