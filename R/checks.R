# Argument checks shared by the R functions.  Each check stops, before
# anything is drawn, with a message that names the argument; the call itself
# is left out of the condition so that the message reads the same wherever
# the function was called from.

.arg_error <- function(name, what) {
  stop(sprintf("`%s` must %s", name, what), call. = FALSE)
}

# The same for a condition on several arguments together: "`a`, `b` and `c`
# must ...".
.args_error <- function(names, what) {
  quoted <- sprintf("`%s`", names)
  k <- length(quoted)
  listed <- if (k == 1L) quoted else paste(paste(quoted[-k], collapse = ", "), "and", quoted[k])
  stop(sprintf("%s must %s", listed, what), call. = FALSE)
}

# Checks that `x` holds numbers (numeric or logical storage) and, optionally,
#   len      exact length (1: "a single number"),
#   min_len  least length,
#   na       whether NA/NaN may occur,
#   finite   whether +-Inf is refused,
#   whole    whether the values must be whole numbers (counts),
#   lower    a lower limit, reached (>=) or, with `strict`, exceeded (>).
# Returns `x` invisibly.
.check_numbers <- function(x, name, len = NULL, min_len = NULL, na = FALSE,
                           finite = FALSE, whole = FALSE, lower = NULL,
                           strict = FALSE) {
  single <- identical(len, 1L) || identical(len, 1)
  if (!(is.numeric(x) || is.logical(x))) {
    .arg_error(name, if (single) "be a single number" else "be numeric")
  }
  if (!is.null(len) && length(x) != len) {
    .arg_error(name, if (single) "be a single number" else sprintf("have length %d", len))
  }
  if (!is.null(min_len) && length(x) < min_len) {
    .arg_error(name, if (min_len == 1) "not be empty" else sprintf("have at least %d elements", min_len))
  }
  if (!na && anyNA(x)) .arg_error(name, "not contain NA or NaN")
  if (finite && any(is.infinite(x))) .arg_error(name, "contain finite numbers only")
  if (whole && any(is.finite(x) & x != round(x))) {
    .arg_error(name, if (single) "be a whole number" else "contain whole numbers only")
  }
  if (!is.null(lower)) {
    bad <- if (strict) x <= lower else x < lower
    if (any(bad, na.rm = TRUE)) {
      what <- if (lower == 0) {
        if (strict) "positive" else "non-negative"
      } else {
        sprintf(if (strict) "greater than %g" else "at least %g", lower)
      }
      .arg_error(name, paste("be", what))
    }
  }
  invisible(x)
}

# Whether `x` is a count in the sense of .check_count, without a message.
.is_count <- function(x, max = .Machine$integer.max) {
  is.numeric(x) && length(x) == 1L && isTRUE(x >= 0 && x <= max && x == trunc(x))
}

# A count: a single non-negative whole number that fits the native int.
.check_count <- function(x, name, max = .Machine$integer.max) {
  .check_numbers(x, name, len = 1L, finite = TRUE, whole = TRUE, lower = 0)
  if (x > max) .arg_error(name, sprintf("be at most %.0f", max))
  invisible(x)
}

# A fresh double copy of a numeric argument.  Arithmetic always allocates a
# new vector, so the native routines that write into their arguments write
# into this copy and never into an object of the caller (an assignment or
# `x[] <- x` would share or reuse the caller's storage).
.fresh <- function(x) x + 0

# A vector where a one-row matrix is expected: vectors become one-row
# matrices; matrices are passed on as they are.
.as_row <- function(x) if (is.null(dim(x)) && (is.numeric(x) || is.logical(x))) matrix(x, nrow = 1L) else x

# Numbers that must all be defined and finite (the lower-level functions,
# whose routines would carry NA, NaN or Inf through to their results).
# The common case in one pass over each (a sum is finite only when every
# term is, or overflows), the detailed check for anything else.
.check_finite <- function(...) {
  args <- list(...)
  for (name in names(args)) {
    x <- args[[name]]
    if (!(is.double(x) && is.finite(sum(x)))) .check_numbers(x, name, finite = TRUE)
  }
  invisible(NULL)
}

# A single TRUE or FALSE.
.check_flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) .arg_error(name, "be TRUE or FALSE")
  invisible(x)
}

# R's random number state (NULL when no generator has been seeded yet), and
# the same state put back.
.rng_state <- function() get0(".Random.seed", envir = globalenv(), inherits = FALSE)

# A Gaussian draw in precision form that overflowed to Inf or NaN: R's random
# number state put back as it was before the draw, and the call refused.
.refuse_overflow <- function(state) {
  .restore_rng_state(state)
  .arg_error("location", "be small enough for a finite draw (the draw overflows)")
}

# Whether a draw overflowed (a sum is finite only when every term is, or
# overflows itself).
.overflowed <- function(draw) !is.finite(sum(draw)) && !all(is.finite(draw))

.restore_rng_state <- function(state) {
  if (is.null(state)) {
    if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
      rm(".Random.seed", envir = globalenv())
    }
  } else {
    assign(".Random.seed", state, envir = globalenv())
  }
}

# Evaluates the argument checks `expr` of a function whose argument order a
# user may mistake for a peer's (rgig1(n, ...) as in rgig, rtnormcpp(n, ...)
# as in rnorm): a refusal names the argument and then the order, e.g.
# "`sd` must be a positive finite number; the arguments are (mean, sd, lower,
# upper, n)".
.with_argument_order <- function(expr, order) {
  tryCatch(expr, error = function(e) {
    stop(sprintf("%s; the arguments are (%s)", conditionMessage(e), order), call. = FALSE)
  })
}

# "3 x 192", for messages.
.dims_text <- function(d) paste(d, collapse = " x ")

# A vector argument that may come as a matrix of one row or one column: any
# other matrix or array is refused (it would be read column after column,
# silently, as a vector), naming the argument, the length expected and the
# shape given.
.check_vector_shape <- function(x, name, len = NULL) {
  d <- dim(x)
  if (!is.null(d) && !(length(d) == 2L && (d[1L] == 1L || d[2L] == 1L))) {
    .arg_error(name, sprintf("be a vector%s (or a one-row or one-column matrix), not %s",
                             if (is.null(len)) "" else sprintf(" of length %d", len), .dims_text(d)))
  }
  invisible(x)
}
