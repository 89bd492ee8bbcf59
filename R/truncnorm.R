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

# The draws come back as a plain vector.  `mean`, `sd`, `lower` and `upper`
# are recycled to the longest of them, or to `n` when it is given: each has
# length 1 or that length.
rtnormcpp <- function(mean, sd, lower, upper, n = max(length(mean), length(sd), length(lower), length(upper))) {
  if (missing(n)) {
    # Plain double arguments with one `sd` that pass every check below (the
    # common call, in a sampler or for many draws) are checked and drawn in
    # one native step; for any other arguments that step returns NULL
    # without drawing.
    draws <- .Call(`_Morvantiquelax_rtnormcpp_checked`, mean, sd, lower, upper)
    if (is.null(draws)) draws <- .rtnormcpp_checked_in_r(mean, sd, lower, upper)
    return(draws)
  }
  .with_argument_order({
    .check_count(n, "n")
    for (a in list(list(mean, "mean"), list(sd, "sd"), list(lower, "lower"), list(upper, "upper"))) {
      if ((is.numeric(a[[1]]) || is.logical(a[[1]])) && !(length(a[[1]]) %in% c(1, n))) {
        .arg_error(a[[2]], sprintf("have length 1 or `n` (%.0f)", n))
      }
    }
  }, .rtnormcpp_order)
  if (n == 0) {  # no draw, the arguments checked all the same
    .with_argument_order(.check_tnorm_args(mean, sd, lower, upper, recycle = "draws"),
                         .rtnormcpp_order)
    return(numeric(0))
  }
  if (length(mean) != n) mean <- rep_len(as.double(mean), n)
  .rtnormcpp_checked_in_r(mean, sd, lower, upper)
}
.rtnormcpp_order <- "mean, sd, lower, upper, n"

# The checks in R, the recycling, then the native routine for one `sd` or for
# one `sd` per element.
.rtnormcpp_checked_in_r <- function(mean, sd, lower, upper) {
  n <- .with_argument_order(.check_tnorm_args(mean, sd, lower, upper, recycle = "draws"),
                            .rtnormcpp_order)
  if (n == 0L) return(numeric(0))
  if (length(mean) != n) mean <- rep_len(as.double(mean), n)
  if (length(lower) != length(upper)) {
    lower <- rep_len(as.double(lower), n)
    upper <- rep_len(as.double(upper), n)
  }
  if (length(sd) == 1L) {
    .Call(`_Morvantiquelax_rtnormcpp_vector`, mean, sd, lower, upper)
  } else {
    .Call(`_Morvantiquelax_rtnormcpp_sds_vector`, mean, sd, lower, upper)
  }
}

# The parameters of a truncated normal law, checked: numbers; `mean` finite;
# `sd` positive and finite; bounds without NA, every lower bound below its
# upper bound (compared after recycling).  With recycle = "draws" (the
# sampler) each argument has length 1 or the longest length n, and an empty
# `mean` asks for no draw (the others then have length 0 or 1); with
# recycle = "values" (density and distribution function) lengths are
# recycled as dnorm recycles them.  Returns n, the number of results.
.check_tnorm_args <- function(mean, sd, lower, upper, recycle) {
  .check_numbers(mean, "mean", na = TRUE)
  .check_numbers(sd, "sd", na = TRUE)
  .check_numbers(lower, "lower", na = TRUE)
  .check_numbers(upper, "upper", na = TRUE)
  lengths <- c(mean = length(mean), sd = length(sd), lower = length(lower), upper = length(upper))
  if (recycle == "draws") {
    if (lengths[["mean"]] == 0L) {
      n <- 0L
      long <- c(FALSE, lengths[-1L] > 1L)
    } else {
      n <- max(lengths)
      long <- lengths != 1L & lengths != n
    }
    if (any(long)) {
      name <- names(lengths)[long][1L]
      .arg_error(name, if (n == 0L) "have length 0 or 1 when `mean` is empty" else
        sprintf("have length 1 or %.0f (the length of the longest argument)", n))
    }
  } else {
    n <- if (any(lengths == 0L)) 0L else max(lengths)
  }
  if (length(mean) && !(is.finite(min(mean)) && is.finite(max(mean)))) {
    # Two passes over `mean` (min and max), copying and allocating nothing of
    # its length, when all is well.  An infinite mean leaves no finite point
    # of the standardised interval; NaN means or bounds would compare false
    # everywhere and give draws from the wrong interval.
    if (anyNA(mean)) .arg_error("mean", "not contain NA or NaN")
    .arg_error("mean", "not contain infinite values")
  }
  if (length(sd) && !isTRUE(min(sd) > 0 && is.finite(max(sd)))) {
    if (length(sd) == 1L) .arg_error("sd", "be a positive finite number")
    .arg_error("sd", "contain positive finite numbers only")
  }
  if (anyNA(lower)) .arg_error("lower", "not contain NA or NaN")
  if (anyNA(upper)) .arg_error("upper", "not contain NA or NaN")
  if (length(lower) && length(upper)) {
    ordered <- if (length(lower) == length(upper) || length(lower) == 1L ||
                   length(upper) == 1L) {
      lower < upper
    } else {
      k <- max(n, length(lower), length(upper))
      rep_len(lower, k) < rep_len(upper, k)
    }
    if (!all(ordered)) .arg_error("lower", "be smaller than `upper` (element by element)")
  }
  n
}

# ---- density and distribution function ------------------------------------------
#
# The values are computed in compiled code (src/univariate/
# truncated_normal_density.cpp), accurate in log space far in the tails; the
# R functions check and recycle the arguments as dnorm does: to the length of
# the longest, the result taking the attributes of the first argument of that
# length.

# The arguments as double vectors of length 1 or n, and those attributes.
.recycled <- function(args, n) {
  source <- args[[which(lengths(args) == n)[1L]]]
  args <- lapply(args, function(a) {
    if (length(a) == n || length(a) == 1L) as.double(a) else rep_len(as.double(a), n)
  })
  list(args = args, attributes = attributes(source))
}

dtnorm <- function(x, mean = 0, sd = 1, lower = -Inf, upper = Inf, log = FALSE) {
  .check_numbers(x, "x", na = TRUE)
  n <- .check_tnorm_args(mean, sd, lower, upper, recycle = "values")
  .check_flag(log, "log")
  n <- if (length(x) == 0L) 0L else max(n, length(x)) * (n > 0L)
  if (n == 0L) return(numeric(0))
  r <- .recycled(list(x, mean, sd, lower, upper), n)
  a <- r$args
  out <- .Call(`_Morvantiquelax_dtnorm_values`, a[[1L]], a[[2L]], a[[3L]], a[[4L]], a[[5L]], n,
               log)
  attributes(out) <- r$attributes
  out
}

ptnorm <- function(q, mean = 0, sd = 1, lower = -Inf, upper = Inf, lower.tail = TRUE,
                   log.p = FALSE) {
  .check_numbers(q, "q", na = TRUE)
  n <- .check_tnorm_args(mean, sd, lower, upper, recycle = "values")
  .check_flag(lower.tail, "lower.tail")
  .check_flag(log.p, "log.p")
  n <- if (length(q) == 0L) 0L else max(n, length(q)) * (n > 0L)
  if (n == 0L) return(numeric(0))
  r <- .recycled(list(q, mean, sd, lower, upper), n)
  a <- r$args
  out <- .Call(`_Morvantiquelax_ptnorm_values`, a[[1L]], a[[2L]], a[[3L]], a[[4L]], a[[5L]], n,
               lower.tail, log.p)
  attributes(out) <- r$attributes
  out
}
