# Truncated normal draws: the four elementary rejection samplers on the
# standard scale and the vectorised driver that chooses among them.
#
# The compiled samplers refuse an empty interval, NaN bounds and bounds their
# proposal cannot use before anything is drawn; the R functions give the same
# messages without the call, before entering compiled code.
# Arguments that are not single numbers are passed on untouched: the compiled
# conversion reports them with its own messages.

# A bound we can reason about here: a single number or logical.  Anything else
# is left to the compiled argument conversion.
.is_scalar_bound <- function(x) {
  (is.numeric(x) || is.logical(x)) && length(x) == 1L
}

# Common checks of the elementary samplers: no NA/NaN bound and a < b.
.check_interval <- function(a, b) {
  if (!.is_scalar_bound(a) || !.is_scalar_bound(b)) return(FALSE)
  a <- as.double(a)
  b <- as.double(b)
  if (is.na(a) || is.na(b)) {
    stop("the bounds `a` and `b` must not be NA or NaN", call. = FALSE)
  }
  if (a >= b) {
    stop("the interval [a, b] is empty: `a` must be smaller than `b`", call. = FALSE)
  }
  TRUE
}

norm_rej <- function(a, b) {
  .check_interval(a, b)
  .Call(`_Morvantiquelax_norm_rej`, a, b)
}

unif_rej <- function(a, b) {
  if (.check_interval(a, b) && !(is.finite(a) && is.finite(b))) {
    stop("the uniform proposal needs finite bounds `a` and `b`", call. = FALSE)
  }
  .Call(`_Morvantiquelax_unif_rej`, a, b)
}

halfnorm_rej <- function(a, b) {
  if (.check_interval(a, b) && b <= 0) {
    stop("`b` must be positive: the half-normal proposal draws no negative values",
         call. = FALSE)
  }
  .Call(`_Morvantiquelax_halfnorm_rej`, a, b)
}

exp_rej <- function(a, b) {
  if (.check_interval(a, b) && !is.finite(a)) {
    stop("the exponential proposal needs a finite lower bound `a`", call. = FALSE)
  }
  .Call(`_Morvantiquelax_exp_rej`, a, b)
}

# The draws come back as a plain vector, one per element of `mean`.
rtnormcpp <- function(mean, sd, lower, upper) {
  # Plain double arguments that pass every check below (the common call, in
  # a sampler or for many draws) are checked and drawn in one native step;
  # for any other arguments that step returns NULL without drawing.
  draws <- .Call(`_Morvantiquelax_rtnormcpp_checked`, mean, sd, lower, upper)
  if (is.null(draws)) {
    .check_rtnormcpp_args(mean, sd, lower, upper)
    draws <- .Call(`_Morvantiquelax_rtnormcpp_vector`, mean, sd, lower, upper)
  }
  draws
}

.check_rtnormcpp_args <- function(mean, sd, lower, upper) {
  if (.is_scalar_bound(sd) && !isTRUE(sd > 0 && is.finite(sd))) {
    stop("`sd` must be a positive finite number", call. = FALSE)
  }
  # An infinite mean leaves no finite point of the standardised interval (with
  # a finite upper bound and mean = +Inf the normal proposal never accepts);
  # NaN means or bounds would compare false everywhere and give draws from
  # the wrong interval.  Two passes over `mean` (min and max), copying and
  # allocating nothing of its length, when all is well.
  if ((is.numeric(mean) || is.logical(mean)) && length(mean) &&
      !(is.finite(min(mean)) && is.finite(max(mean)))) {
    if (anyNA(mean)) .arg_error("mean", "not contain NA or NaN")
    stop("`mean` must not contain infinite values", call. = FALSE)
  }
  if ((is.numeric(lower) || is.logical(lower)) && anyNA(lower)) {
    .arg_error("lower", "not contain NA or NaN")
  }
  if ((is.numeric(upper) || is.logical(upper)) && anyNA(upper)) {
    .arg_error("upper", "not contain NA or NaN")
  }
}
