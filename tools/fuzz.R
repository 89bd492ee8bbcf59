# Calls every registered .Call routine of the package with hostile arguments,
# in child R processes with a time and a memory limit, and reports what went
# wrong: a crashed child, a sanitizer report, a call that outlives its time
# limit, or one that goes on after SIGINT.
#
#   Rscript tools/fuzz.R [--calls=N] [--seed=S] [--lib=DIR] [--time=SEC] [--grace=SEC]
#                        [--memory=MB] [--batch=N] [--reports=DIR] [--skip-known] [--verbose]
#
# Arguments come from a template of plausible values per routine, of which
# some are replaced by entries of a table of hostile values (wrong types,
# NA/NaN/Inf, empty and huge sizes, mismatched shapes), or from that table
# alone; sometimes one R object is passed for two arguments (aliasing the
# arrays that routines write in place).  Call i is generated from seed + i,
# so a reported call is reproduced by `--seed=S --from=i --to=i --verbose`.
#
# A call that passes its time limit is sent SIGINT.  If its arguments hold a
# huge count or size (tagged in the table), a long run is legitimate and the
# call only has to stop at the interrupt; otherwise passing the limit is a
# failure in itself.  A call still running `grace` seconds after SIGINT is a
# failure, and its child is killed.  Calls run in batches, one child process
# per batch, restarted after a crash or a kill.
#
# Known faults of routines whose fixes are pending are listed in
# `known_faults` below: whatever goes wrong in their calls is reported but
# does not fail the run, and with --skip-known (the short run of
# tools/run-tests.R) those routines are not called at all.  Empty the list
# as the fixes land.
#
# Exit status 0 when nothing failed.  Under tools/sanitize.sh the child
# processes inherit the sanitizer runtime; a report that a child writes (to
# its log or its stderr) is counted against the call it was running.  The
# undefined-behaviour sanitizer reports each source location once per
# process, so a repeated fault counts once per batch.

known_faults <- character()

args_in <- commandArgs(trailingOnly = TRUE)
opt <- function(name, default) {
  hit <- grep(paste0("^--", name, "="), args_in, value = TRUE)
  if (length(hit)) sub(paste0("^--", name, "="), "", hit[length(hit)]) else default
}
flag <- function(name) any(args_in == paste0("--", name))

script_path <- local({
  a <- commandArgs(trailingOnly = FALSE)
  normalizePath(sub("^--file=", "", a[grep("^--file=", a)][1]))
})
root <- normalizePath(file.path(dirname(script_path), ".."))

# ---- the table of argument values ------------------------------------------------

# Each entry is list(value, huge): huge marks counts and sizes with which a
# long run or a failed allocation is the expected outcome.
v <- function(value, huge = FALSE) list(value = value, huge = huge)

hostile_values <- function() {
  c(
    # scalars
    lapply(list(0, 1, -1, 0.5, 2, 3, 7.9, -0.5, 1e-300, 5e-324, -5e-324, 1e-310, 1e300, -1e300,
                Inf, -Inf, NaN, NA, NA_integer_, NA_real_, TRUE, FALSE, 0L, 1L, 2L, -1L,
                -2147483647L, -1e10, 2.4424906541753444e-15, 1 - 2^-53, 1 + 2^-52, 1e-17, 1e-309),
           v),
    list(v(65535, TRUE), v(65536, TRUE), v(.Machine$integer.max, TRUE), v(2147483648, TRUE), v(4294967295, TRUE), v(4294967296, TRUE),
         v(1e10, TRUE), v(1e6, TRUE), v(3e4, TRUE)),
    # other types
    lapply(list(NULL, "a", c("a", "b"), 1i, as.raw(1), list(), list(1, 2), sum, quote(x),
                new.env(), factor("a"), data.frame(a = 1:2)),
           v),
    # vectors
    lapply(list(numeric(0), integer(0), logical(0), 1:3, c(1, NA, 3), c(-1, 1), c(0.5, 2),
                rep(NaN, 3), rep(Inf, 2), c(1e300, -1e300), c(1, 2, 3, 4), seq(0.1, 0.9, by = 0.2),
                c(TRUE, FALSE)),
           v),
    list(v(rnorm(2e6), TRUE), v(rep(1, 1e5), TRUE)),
    # matrices
    lapply(list(matrix(0, 0, 0), matrix(0, 0, 3), matrix(0, 3, 0), diag(1), diag(2), diag(3), diag(4),
                -diag(3), matrix(NaN, 2, 2), matrix(Inf, 3, 3), matrix(1, 2, 2), matrix(1:6, 2),
                matrix(1:6, 3), matrix(rnorm(9), 3), matrix(1e300, 2, 2), matrix(5e-324, 2, 2),
                matrix("a", 2, 2), matrix(TRUE, 2, 2), matrix(list(1, 2, 3, 4), 2),
                matrix(c(2, 1, 1, 2), 2), matrix(c(1, NA, NA, 1), 2), matrix(1, 1, 3), matrix(1, 3, 1),
                rbind(c(-1, -1), c(-1, 1), c(1, -1), c(1, 1))),
           v),
    list(v(matrix(1, 800, 800), TRUE), v(matrix(0, 70000, 1), TRUE), v(matrix(1, 4, 1e5), TRUE)),
    # cubes and other arrays
    lapply(list(array(0, c(0, 0, 0)), array(diag(2), c(2, 2, 2)), array(1, c(1, 1, 1)), array(0, c(2, 2, 0)),
                array(NaN, c(2, 2, 2)), array(1, c(2, 3, 2)), array(1:8, c(2, 2, 2)), array(1, c(2, 2, 2, 2)),
                array(diag(3), c(3, 3, 3)), array(-diag(3), c(3, 3, 4))),
           v),
    list(v(array(diag(2), c(2, 2, 2e5)), TRUE)),
    # lists of matrices
    lapply(list(list(diag(2)), list(diag(2), diag(2)), list(matrix(0, 0, 2)), list(NULL), list("a"),
                rep(list(diag(3)), 3), list(matrix(NaN, 1, 3)), list(1:3), list(diag(3), matrix(1, 0, 3))),
           v)
  )
}

# Plausible arguments per routine, of order n.
templates <- list(
  orthogonal_complement_matrix_QK = function(n) list(matrix(rnorm(n * max(n - 1, 0)), n)),
  normalisation_wz2003_s = function(n) {
    k <- 2^n
    tab <- sapply(seq_len(n), function(i) ifelse(((0:(k - 1)) %/% 2^(n - i)) %% 2 == 1, 1, -1))
    list(matrix(rnorm(n * n), n), diag(n), diag(n), matrix(tab, k))
  },
  normalisation_wz2003 = function(n) list(array(rnorm(n * n * 3), c(n, n, 3)), diag(n)),
  rgennorm = function(n) list(3L, diag(n), array(diag(n), c(n, n, n)), n + 2L, rep(list(diag(n)), n),
                              sample(c(TRUE, FALSE), 1)),
  univar_rgig_newapproach1 = function(n) list(runif(1), sample(c(-1, 0), 1), runif(1), 1),
  rgig1 = function(n) list(rnorm(1), rexp(1), rexp(1)),
  rgig_n = function(n) list(as.integer(n), rnorm(2), rexp(3), rexp(1)),
  rgig_n_vector = function(n) list(as.integer(n), rnorm(1), rexp(1), rexp(1)),
  rgig_n_checked = function(n) list(n, rnorm(1), rexp(2), rexp(1)),
  qr_sign_cpp = function(n) list(matrix(rnorm(n * n), n)),
  rhaar1 = function(n) list(as.integer(n)),
  rig2 = function(n) list(as.integer(n), 1, 3),
  rig2_vector = function(n) list(as.integer(n), 1, 3),
  cholesky_tridiagonal = function(n) list(rep(3, n), -1),
  forward_algorithm = function(n) list(rep(2, n), rep(-0.5, max(n - 1, 0)), rnorm(n)),
  backward_algorithm = function(n) list(rep(2, n), rep(-0.5, max(n - 1, 0)), rnorm(n)),
  rmvnorm1_precision_sampler = function(n) list(rnorm(n), rep(3, n), -1),
  rmvnorm1_precision_sampler_vector = function(n) list(rnorm(n), rep(3, n), -1),
  norm_rej = function(n) list(-1, 1),
  unif_rej = function(n) list(0, 0.5),
  halfnorm_rej = function(n) list(0.2, 3),
  exp_rej = function(n) list(1, 3),
  rtnormcpp = function(n) list(rnorm(n), 1, rep(-1, n), rep(1, n)),
  rtnormcpp_vector = function(n) list(rnorm(n), 1, rep(-1, n), rep(1, n)),
  rtnormcpp_checked = function(n) list(rnorm(n), 1, -1, 1),
  rtnormcpp_sds = function(n) list(rnorm(n), rexp(n) + 0.1, rep(-1, n), rep(1, n)),
  rtnormcpp_sds_vector = function(n) list(rnorm(n), rexp(n) + 0.1, -1, 1),
  rtmvnorm_covariance_status = function(n) list(diag(n)),
  dtnorm_values = function(n) list(rnorm(n), 0, 1, -1, 2, n, FALSE),
  ptnorm_values = function(n) list(rnorm(n), 0, 1, -1, 2, n, TRUE, FALSE),
  rtmvnorm = function(n) list(matrix(0, 2, n), diag(n), diag(n), matrix(-1, 2, n), matrix(1, 2, n),
                              matrix(0, 1, n), 2),
  validate_dimensions = function(n) list(diag(n), rep(0, n), rep(0, n), diag(n), rep(1, n)),
  symmetrise = function(n) list(matrix(rnorm(n * n), n)),
  transform_constraint_matrix = function(n) list(diag(n), diag(n)),
  transform_constraint_offset = function(n) list(diag(n), rep(0, n), rep(1, n)),
  transform_initial_point = function(n) list(diag(n), rep(0, n), rep(0.1, n)),
  get_next_linear_hit_time = function(n) list(rnorm(n), rnorm(n, sd = 0.1), diag(n), rep(1, n), -1L),
  verify_constraints = function(n) list(rep(0, n), diag(n), rep(1, n)),
  reflect_velocity = function(n) list(rnorm(n), rnorm(n)),
  sample_next = function(n) list(rep(0, n), -1L, diag(n), rep(1, n)),
  rtmvnorm_hmc = function(n) list(3L, rep(0, n), diag(n), rep(0, n), diag(n), rep(1, n), 2L),
  sample_variances_horseshoe = function(n) list(rnorm(n), rep(1, n), 1, rep(1, n), 1),
  sample_variances_normal_gamma = function(n) list(rnorm(n), rep(1, n), 1, 0.5, seq(0.1, 1, by = 0.1),
                                                   1, 1, sample(c(TRUE, FALSE), 1), 0.1),
  sample_log_volatility = function(n) list(matrix(rnorm(2 * n), n, 2), matrix(0, n, 2), 0, 0.9, 0.3,
                                           numeric(0), numeric(0), 0),
  sample_sv_parameters = function(n) list(matrix(rnorm(2 * n), n, 2), c(0, 0), 0, 0.9, 0.3,
                                          matrix(c(0, 100)), matrix(c(5, 1.5)), matrix(c(0.5, 0.5)),
                                          sample(c(TRUE, FALSE), 1),
                                          numeric(0), numeric(0)),
  sample_sv = function(n) list(matrix(rnorm(2 * n), n, 2), matrix(0, n, 2), c(0, 0), 0, 0.9, 0.3,
                               matrix(c(0, 100)), matrix(c(5, 1.5)), matrix(c(0.5, 0.5)),
                               sample(c(TRUE, FALSE), 1),
                               numeric(0), numeric(0), 0, sample(c(Inf, 4, 30), 2, TRUE),
                               sample(c(TRUE, FALSE), 1)),
  rmvnorm_precision = function(n) list(rnorm(n), diag(n) + 0.3, sample(0:3, 1)),
  rmvnorm_precision_vector = function(n) list(rnorm(n), diag(n) + 0.3, 1),
  rmvnorm_block_precision = function(n) list(rnorm(2 * n), array(diag(3, 2), c(2, 2, n)),
                                             array(-diag(2), c(2, 2, max(n - 1, 0)))),
  rmvnorm_block_precision_vector = function(n) list(rnorm(n), array(3, c(1, 1, n)),
                                                    array(-1, c(1, 1, max(n - 1, 0)))),
  rmvnorm1_precision_sampler_n = function(n) list(rnorm(n), rep(3, n), -1, sample(0:3, 1)),
  rmvnorm_block_precision_n = function(n) list(rnorm(2 * n), array(diag(3, 2), c(2, 2, n)),
                                               array(-diag(2), c(2, 2, max(n - 1, 0))),
                                               sample(0:3, 1)),
  sample_tvp_states = function(n) list(matrix(rnorm(2 * n), n, 2), array(rnorm(3 * n), c(n, 3, 1)),
                                       array(1, c(n, 2, 1)), matrix(0.1, 6, 1), numeric(6), diag(6),
                                       sample(0:3, 1)),
  sample_regression_coefficients = function(n) list(list(matrix(rnorm(3 * n), 3)), matrix(rnorm(6), 3),
                                                    matrix(1, 3, 2), list(rep(1, n), diag(n) + 0.3),
                                                    list(rep(0, n), rnorm(n)), FALSE, sample(0:3, 1),
                                                    sample(0:1, 1)),
  rmatnorm = function(n) list(sample(0:3, 1), matrix(rnorm(2 * n), 2), diag(2), diag(n) + 0.3,
                              sample(c(TRUE, FALSE), 1), sample(c(TRUE, FALSE), 1)),
  rwishart = function(n) list(sample(0:3, 1), n + 1, diag(n) + 0.3),
  rinvwishart = function(n) list(sample(0:3, 1), n + 3, diag(n) + 0.3),
  rmniw = function(n) list(sample(0:3, 1), matrix(rnorm(2 * n), 2), diag(2), diag(n) + 0.3, n + 3),
  RcppExport_registerCCallable = function(n) list()
)

# The table is built once per process, from a fixed seed, so that every
# process holds the same values.
pool_cache <- NULL
hostile_pool <- function() {
  if (is.null(pool_cache)) {
    set.seed(20031)
    pool_cache <<- hostile_values()
  }
  pool_cache
}

# Call i: list(routine, args, huge).
make_call <- function(seed, i, routines) {
  pool <- hostile_pool()
  set.seed(seed + i)
  routine <- sample(names(routines), 1)
  arity <- routines[[routine]]
  template <- templates[[routine]]
  huge <- FALSE
  if (is.null(template) || runif(1) < 0.15) {
    picks <- pool[sample(length(pool), arity, replace = TRUE)]
    args <- lapply(picks, `[[`, "value")
    huge <- any(vapply(picks, `[[`, TRUE, "huge"))
  } else {
    args <- template(sample(c(0, 1, 1, 2, 2, 3, 3, 4, 5), 1))
    length(args) <- arity  # a template is never longer than the arity; pad with NULL otherwise
    p <- sample(c(0.1, 0.25, 0.5), 1)
    for (j in seq_len(arity)) {
      if (runif(1) < p) {
        pick <- pool[[sample(length(pool), 1)]]
        args[j] <- list(pick$value)
        huge <- huge || pick$huge
      }
    }
  }
  if (arity >= 2 && runif(1) < 0.1) {  # one object for two arguments
    ij <- sample(arity, 2)
    args[ij[2]] <- args[ij[1]]
  }
  list(routine = routine, args = args, huge = huge)
}

describe_call <- function(call) {
  shown <- vapply(call$args, function(a) {
    text <- paste(deparse(a, width.cutoff = 60L, nlines = 2L), collapse = " ")
    if (nchar(text) > 80) paste0(substr(text, 1, 77), "...") else text
  }, "")
  paste0(call$routine, "(", paste(shown, collapse = ", "), ")")
}

registered_routines <- function() {
  info <- getDLLRegisteredRoutines("Morvantiquelax")$.Call
  arity <- vapply(info, function(r) r$numParameters, 0L)
  names(arity) <- sub("^_Morvantiquelax_", "", vapply(info, function(r) r$name, ""))
  as.list(arity)
}

# ---- child: run calls from..to, reporting each start and end on stdout --------------

# Error reports in the sanitizer logs of process `pid` (warnings, such as an
# allocation the address sanitizer refuses, are not reports).
report_pattern <- "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer"
# The undefined-behaviour sanitizer writes to stderr whatever its options say,
# so each child's stderr goes to a file (`stderr_file`) that is read as well.
report_count <- function(dir, pid = Sys.getpid(), stderr_file = opt("stderr", "")) {
  files <- if (nzchar(dir)) list.files(dir, pattern = paste0("\\.", pid, "$"), full.names = TRUE)
  files <- c(files, if (nzchar(stderr_file) && file.exists(stderr_file)) stderr_file)
  sum(vapply(files, function(f) sum(grepl(report_pattern, readLines(f, warn = FALSE))), 0))
}

# A refusal is an error with a message: the library's checks, R's argument
# conversion, or the matrix library's size and index messages, which are part
# of the routines' contracts.  Unexpected: an error without a message of its
# own (a C++ exception of unknown type, an empty message), a failed internal
# assertion, and anything a call prints to the console (a user would see it).
unexpected_pattern <- "^$|unknown reason|NOT REACHED|internal error|assertion"
unexpected_message <- function(text) grepl(unexpected_pattern, text, ignore.case = TRUE)

run_child <- function() {
  lib <- opt("lib", "")
  suppressMessages(library(Morvantiquelax, lib.loc = if (nzchar(lib)) lib else NULL))
  routines <- registered_routines()
  if (flag("skip-known")) routines <- routines[setdiff(names(routines), known_faults)]
  seed <- as.integer(opt("seed", "1"))
  reports <- opt("reports", "")
  from <- as.integer(opt("from", "1"))
  to <- as.integer(opt("to", "1"))
  for (i in from:to) {
    tryCatch({
      call <- make_call(seed, i, routines)
      before <- report_count(reports)
      cat("start", i, "\n")
      flush(stdout())
      # What the call prints (Armadillo's warnings, say) is caught apart from
      # the protocol lines on stdout.
      said <- character()
      console <- textConnection("said", "w", local = TRUE)
      sink(console)
      sink(console, type = "message")
      message_text <- ""
      outcome <- tryCatch({
        withCallingHandlers(
          do.call(.Call, c(list(paste0("_Morvantiquelax_", call$routine)), call$args,
                           list(PACKAGE = "Morvantiquelax"))),
          warning = function(w) invokeRestart("muffleWarning"))
        "ok"
      }, interrupt = function(e) "interrupt", error = function(e) {
        message_text <<- conditionMessage(e)
        if (unexpected_message(message_text)) "unexpected" else "refusal"
      }, finally = {
        sink(type = "message")
        sink()
        close(console)
      })
      if (outcome != "interrupt" && length(said) && any(nzchar(said))) {
        outcome <- "unexpected"
        message_text <- paste(c(message_text, said), collapse = " | ")
      }
      report <- if (report_count(reports) > before) "report" else "clean"
      cat("end", i, outcome, report, call$routine, call$huge, "\n")
      if (outcome == "unexpected") cat("said", i, gsub("[\r\n]+", " ", substr(message_text, 1, 300)), "\n")
      flush(stdout())
    }, interrupt = function(e) NULL)  # an interrupt that arrives between calls
  }
}

# ---- parent -------------------------------------------------------------------------

run_parent <- function() {
  calls <- as.integer(opt("calls", "300"))
  seed <- as.integer(opt("seed", "1"))
  lib <- normalizePath(opt("lib", file.path(root, "lib")), mustWork = TRUE)
  time_limit <- as.numeric(opt("time", "5"))
  grace <- as.numeric(opt("grace", "5"))
  memory_mb <- as.numeric(opt("memory", "2048"))
  batch <- as.integer(opt("batch", "250"))
  reports <- opt("reports", "")
  first <- as.integer(opt("from", "1"))
  last <- as.integer(opt("to", as.character(first + calls - 1L)))
  verbose <- flag("verbose")
  if (!requireNamespace("processx", quietly = TRUE)) stop("tools/fuzz.R needs the processx package")
  .libPaths(c(lib, .libPaths()))
  suppressMessages(library(Morvantiquelax, lib.loc = lib))
  routines <- registered_routines()
  if (flag("skip-known")) routines <- routines[setdiff(names(routines), known_faults)]
  sanitized <- grepl("asan", Sys.getenv("LD_PRELOAD"))
  if (nzchar(reports)) dir.create(reports, showWarnings = FALSE, recursive = TRUE)

  rscript <- file.path(R.home("bin"), "Rscript")
  # The address sanitizer reserves terabytes of address space: there the
  # memory limit is its own allocation limit (see tools/sanitize.sh).
  limit <- if (sanitized) "" else sprintf("ulimit -v %d; ", as.integer(memory_mb * 1024))

  tally <- c(ok = 0, refusal = 0, interrupted_long = 0, unexpected = 0, crash = 0, sanitizer = 0,
             timeout = 0, sigint_ignored = 0, known = 0)
  failures <- character()
  per_routine <- setNames(integer(length(routines)), names(routines))
  note <- function(kind, i, extra = "") {
    call <- make_call(seed, i, routines)
    known <- call$routine %in% known_faults
    tally[[if (known) "known" else kind]] <<- tally[[if (known) "known" else kind]] + 1
    line <- sprintf("call %d [%s%s]%s: %s", i, kind, if (known) ", known" else "", extra, describe_call(call))
    if (!known) failures <<- c(failures, line)
    cat(line, "\n")
  }

  said_lines <- list()
  pending_unexpected <- integer()
  next_call <- first
  started_at <- Sys.time()
  while (next_call <= last) {
    to <- min(last, next_call + batch - 1L)
    stderr_file <- file.path(if (nzchar(reports)) reports else tempdir(),
                             sprintf("child-%d.stderr", next_call))
    cmd <- sprintf(paste("%sexec %s --vanilla %s --child --seed=%d --from=%d --to=%d --lib=%s",
                         "--reports=%s --stderr=%s%s"),
                   limit, shQuote(rscript), shQuote(script_path), seed, next_call, to, shQuote(lib),
                   shQuote(reports), shQuote(stderr_file), if (flag("skip-known")) " --skip-known" else "")
    p <- processx::process$new("bash", c("-c", cmd), stdout = "|", stderr = stderr_file, cleanup = TRUE)
    current <- NA_integer_
    call_started <- NULL
    interrupted_at <- NULL
    last_ended <- next_call - 1L
    buffer <- ""
    handle <- function(lines) {
      for (line in trimws(lines)) {
        parts <- strsplit(line, " ", fixed = TRUE)[[1]]
        if (length(parts) >= 2 && parts[1] == "said") {
          said_lines[[parts[2]]] <<- paste(parts[-(1:2)], collapse = " ")
        } else if (length(parts) >= 2 && parts[1] == "start") {
          current <<- as.integer(parts[2])
          call_started <<- Sys.time()
          interrupted_at <<- NULL
        } else if (length(parts) >= 6 && parts[1] == "end") {
          i <- as.integer(parts[2])
          outcome <- parts[3]
          per_routine[[parts[5]]] <<- per_routine[[parts[5]]] + 1L
          if (parts[4] == "report") note("sanitizer", i)
          if (!is.null(interrupted_at)) {
            if (outcome == "interrupt" && parts[6] == "TRUE") {
              tally[["interrupted_long"]] <<- tally[["interrupted_long"]] + 1
            } else {
              note("timeout", i, sprintf(" (ended with %s after SIGINT)", outcome))
            }
          } else if (outcome %in% c("ok", "refusal")) {
            tally[[outcome]] <<- tally[[outcome]] + 1
          } else if (outcome == "unexpected") {
            pending_unexpected <<- c(pending_unexpected, i)
          } else {
            note("timeout", i, " (interrupted without SIGINT)")
          }
          if (verbose) cat(sprintf("call %d [%s%s]\n", i, outcome,
                                   if (!is.null(interrupted_at)) " after SIGINT" else ""))
          current <<- NA_integer_
          call_started <<- NULL
          interrupted_at <<- NULL
          last_ended <<- i
        }
      }
    }
    read_lines <- function(text) {
      text <- paste0(buffer, text)
      lines <- strsplit(text, "\n", fixed = TRUE)[[1]]
      if (length(lines) && !endsWith(text, "\n")) {
        buffer <<- lines[length(lines)]
        lines <- lines[-length(lines)]
      } else {
        buffer <<- ""
      }
      lines
    }
    repeat {
      p$poll_io(100)
      handle(read_lines(p$read_output()))
      if (!p$is_alive()) {
        handle(read_lines(paste0(p$read_all_output(), "\n")))
        if (!is.na(current)) {  # died inside a call
          pid <- p$get_pid()
          left_report <- report_count(reports, pid, stderr_file) > 0
          note(if (left_report) "sanitizer" else "crash", current,
               sprintf(" (exit status %s)", format(p$get_exit_status())))
          routine <- make_call(seed, current, routines)$routine
          per_routine[[routine]] <- per_routine[[routine]] + 1L
          next_call <- current + 1L
        } else if (last_ended < next_call) {
          cat("a child ended before its first call:\n", readLines(stderr_file), sep = "\n")
          quit(status = 2)
        } else {
          next_call <- last_ended + 1L  # to + 1, or after an interrupt that missed its call
        }
        break
      }
      if (!is.na(current) && !is.null(call_started)) {
        now <- Sys.time()
        if (is.null(interrupted_at) &&
            as.numeric(difftime(now, call_started, units = "secs")) > time_limit) {
          p$interrupt()
          interrupted_at <- now
        } else if (!is.null(interrupted_at) &&
                   as.numeric(difftime(now, interrupted_at, units = "secs")) > grace) {
          note("sigint_ignored", current)
          routine <- make_call(seed, current, routines)$routine
          per_routine[[routine]] <- per_routine[[routine]] + 1L
          p$kill_tree()
          next_call <- current + 1L
          break
        }
      }
    }
  }

  # Unexpected messages, with what the call said (its "said" line comes after
  # its "end" line).
  for (i in pending_unexpected) {
    text <- said_lines[[as.character(i)]]
    note("unexpected", i, if (is.null(text)) "" else paste0(" (", text, ")"))
  }
  elapsed <- as.numeric(difftime(Sys.time(), started_at, units = "secs"))
  total <- last - first + 1L
  cat(sprintf(paste0("fuzz: %d calls (seed %d, %d routines, %.0f s):\n",
                     "  expected: %d ok, %d refused with a message, %d long calls stopped by SIGINT\n",
                     "  failures: %d crashes, %d sanitizer reports, %d hangs (%d past the time limit, ",
                     "%d ignoring SIGINT), %d unexpected messages\n",
                     "  %d calls of routines with known faults\n"),
              total, seed, sum(per_routine > 0), elapsed, tally[["ok"]], tally[["refusal"]],
              tally[["interrupted_long"]], tally[["crash"]], tally[["sanitizer"]],
              tally[["timeout"]] + tally[["sigint_ignored"]], tally[["timeout"]],
              tally[["sigint_ignored"]], tally[["unexpected"]], tally[["known"]]))
  if (verbose || length(failures)) {
    cat("calls per routine:", paste(names(per_routine), per_routine, sep = "=", collapse = " "), "\n")
  }
  quit(status = if (length(failures)) 1L else 0L)
}

if (flag("child")) run_child() else run_parent()
