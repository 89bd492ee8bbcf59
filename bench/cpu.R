# The processor that a bench script's figures come from, printed at the top of
# its output: model name, cores, the vector extensions that the library's
# clones can use (AVX-512F, AVX2, FMA; NEON/ASIMD on ARM) and the load.  A
# figure must never be read as if it came from another kind of processor.
#   source("bench/cpu.R"); cat(cpu_description(), "\n")
cpu_description <- function() {
  info <- tryCatch(readLines("/proc/cpuinfo", warn = FALSE), error = function(e) character())
  field <- function(key) {
    line <- grep(paste0("^", key, "[[:space:]]*:"), info, value = TRUE)[1]
    if (is.na(line)) NA_character_ else trimws(sub("^[^:]*:", "", line))
  }
  model <- field("model name")
  if (is.na(model)) model <- field("Model")
  if (is.na(model)) model <- paste(Sys.info()[["machine"]], "(model not reported)")
  flags <- strsplit(c(field("flags"), field("Features"))[!is.na(c(field("flags"), field("Features")))][1], " ")[[1]]
  vector <- intersect(c("avx512f", "avx2", "fma", "avx", "asimd", "sve"), flags)
  vector <- if (length(vector)) toupper(vector) else "none of AVX/NEON"
  if ("avx2" %in% flags && !"avx512f" %in% flags) vector <- c(vector, "(no AVX-512)")
  load <- tryCatch(strsplit(readLines("/proc/loadavg", warn = FALSE), " ")[[1]][1],
                   error = function(e) NA)
  cores <- sum(grepl("^processor[[:space:]]*:", info))
  sprintf("CPU: %s, %d logical cores, vector: %s; load average %s",
          model, cores, paste(vector, collapse = " "), load)
}
