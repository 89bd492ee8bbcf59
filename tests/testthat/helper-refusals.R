# Calls that an R function must refuse before it draws anything, as a table:
# one row per call, made with refusal(call, message).  expect_refusals() checks
# for every row that
#   * the call stops with exactly `message`, raised by the R function itself
#     (no call recorded in the condition, so it reads the same wherever the
#     function was called from);
#   * R's random number state (.Random.seed) is identical before and after;
#   * nothing else is said: no warning, nothing on the console (a line of the
#     matrix library on the error stream included).
# Rows can be added anywhere a function gains a check; the calls are
# evaluated in the caller's environment.
refusal <- function(call, message) list(call = substitute(call), message = message)

expect_refusals <- function(cases, env = parent.frame()) {
  set.seed(20240)
  for (case in cases) {
    label <- paste(deparse(case$call, width.cutoff = 500L), collapse = " ")
    before <- get(".Random.seed", envir = globalenv())
    warnings <- character()
    err <- NULL
    printed <- NULL
    said <- capture.output(type = "message", printed <- capture.output(type = "output", {
      err <- tryCatch(withCallingHandlers(eval(case$call, env), warning = function(w) {
        warnings <<- c(warnings, conditionMessage(w))
        invokeRestart("muffleWarning")
      }), error = identity)
    }))
    console <- c(printed, said)
    expect_true(inherits(err, "error"), label = label)
    if (inherits(err, "error")) {
      expect_identical(conditionMessage(err), case$message, label = label)
      expect_null(conditionCall(err), label = label)
    }
    expect_identical(get(".Random.seed", envir = globalenv()), before, label = label)
    expect_identical(warnings, character(), label = label)
    expect_identical(console, character(), label = label)
  }
}
