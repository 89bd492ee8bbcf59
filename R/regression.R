# The coefficient step of Bayesian regressions and VARs, and the conjugate
# (matrix-normal, Wishart, inverse-Wishart) draws.  The R functions give the
# arguments their shapes and names; the native routines check the values and
# draw.  A refused call leaves R's random number state as it was: the entry
# points seed the generator when it has no state yet, and a failure found
# after some draws (a posterior precision that is not positive definite, a
# draw that overflows) would otherwise have moved it.

.methods_regression <- c("auto", "cholesky", "woodbury")

# Calls a native routine; on an error, R's random number state is put back
# and the routine's message raised as it is.
.call_keeping_seed <- function(...) {
  state <- .rng_state()
  tryCatch(.Call(...), error = function(e) {
    .restore_rng_state(state)
    stop(conditionMessage(e), call. = FALSE)
  })
}

.check_numeric_value <- function(x, name) {
  if (!(is.numeric(x) || is.logical(x))) .arg_error(name, "be numeric")
  if (is.integer(x) || is.logical(x)) storage.mode(x) <- "double"
  x
}

# One entry per equation of a per-equation argument (prior precision or
# mean): a single number (every coefficient of every equation), a vector of
# length k (every equation, when all have k coefficients), a k x N matrix
# (column j for equation j; for the prior precision only when k != N, as a
# square matrix could also be one dense precision), or a list of N entries.
# A precision entry may be a k_j x k_j matrix (dense) or a vector.
.per_equation <- function(x, name, k, dense_allowed) {
  N <- length(k)
  if (is.list(x)) {
    if (length(x) != N) .arg_error(name, sprintf("have one entry per equation (%d), not %d", N, length(x)))
    return(lapply(seq_len(N), function(j) {
      e <- .check_numeric_value(x[[j]], name)
      if (length(e) == 1L) return(rep(e, k[j]))
      if (!is.null(dim(e)) && !(dense_allowed && length(dim(e)) == 2L && all(dim(e) == k[j]))) {
        if (length(dim(e)) == 2L && min(dim(e)) == 1L) return(c(e))
        .arg_error(name, sprintf("hold, for equation %d, a vector of length %d%s", j, k[j],
                                 if (dense_allowed) sprintf(" or a %d x %d matrix", k[j], k[j]) else ""))
      }
      e
    }))
  }
  x <- .check_numeric_value(x, name)
  if (length(x) == 1L) return(lapply(k, function(kj) rep(x, kj)))
  d <- dim(x)
  if (is.null(d) || (length(d) == 2L && min(d) == 1L && N > 1L)) {
    if (any(k != length(x))) {
      .arg_error(name, sprintf("have length %d (the coefficients of each equation), or be a list", k[1L]))
    }
    return(rep(list(c(x)), N))
  }
  if (length(d) != 2L) .arg_error(name, "be a vector, a matrix or a list")
  if (N == 1L) {
    if (dense_allowed && all(d == k)) return(list(x))
    if (min(d) == 1L && length(x) == k) return(list(c(x)))
    .arg_error(name, sprintf("be a vector of length %d%s", k, if (dense_allowed) sprintf(" or a %d x %d matrix", k, k) else ""))
  }
  if (any(k != k[1L]) || d[1L] != k[1L] || d[2L] != N) {
    .arg_error(name, sprintf("be a k x N matrix (%s x %d) or a list of %d entries",
                             if (all(k == k[1L])) k[1L] else "k", N, N))
  }
  if (dense_allowed && k[1L] == N) {
    .arg_error(name, sprintf(paste("be a list of %d entries here: a %d x %d matrix could hold one",
                                   "diagonal per equation or one dense precision"), N, N, N))
  }
  lapply(seq_len(N), function(j) x[, j])
}

sample_regression_coefficients <- function(y, X, prior_precision, weights = 1, prior_mean = 0,
                                           n = 1, method = "auto", recursive = FALSE) {
  .check_count(n, "n", max = 4294967295)
  if (!is.character(method) || length(method) != 1L || !(method %in% .methods_regression)) {
    .arg_error("method", "be \"auto\", \"cholesky\" or \"woodbury\"")
  }
  .check_flag(recursive, "recursive")
  y <- .check_numeric_value(y, "y")
  one_equation <- is.null(dim(y))
  if (one_equation) y <- matrix(y, ncol = 1L)
  if (length(dim(y)) != 2L) .arg_error("y", "be a vector or a T x N matrix")
  Tn <- nrow(y)
  N <- ncol(y)
  listed <- is.list(X) && !is.data.frame(X)
  if (listed) {
    if (recursive) .arg_error("X", "be one matrix when `recursive` is TRUE")
    if (length(X) != N) .arg_error("X", sprintf("have one design matrix per column of `y` (%d), not %d", N, length(X)))
    X <- lapply(X, function(x) {
      x <- .check_numeric_value(if (is.data.frame(x)) as.matrix(x) else x, "X")
      if (is.null(dim(x))) x <- matrix(x, ncol = 1L)
      x
    })
    coef_names <- lapply(X, colnames)
    k <- vapply(X, ncol, 1L)
  } else {
    if (is.data.frame(X)) X <- as.matrix(X)
    X <- .check_numeric_value(X, "X")
    if (is.null(dim(X))) X <- matrix(X, ncol = 1L)
    if (length(dim(X)) != 2L) .arg_error("X", "be a T x k matrix or a list of them")
    if (nrow(X) != Tn) {
      .arg_error("X", sprintf("have one row per observation of `y` (%d), not %d", Tn, nrow(X)))
    }
    if (recursive) {
      lagged <- colnames(y)
      if (is.null(lagged)) lagged <- paste0("y", seq_len(N))
      base <- colnames(X)
      if (is.null(base)) base <- rep("", ncol(X))
      coef_names <- lapply(seq_len(N), function(j) {
        nm <- c(base, lagged[seq_len(j - 1L)])
        if (all(nm == "")) NULL else nm
      })
      if (is.null(colnames(X))) coef_names <- lapply(seq_len(N), function(j) NULL)
      k <- ncol(X) + seq_len(N) - 1L
    } else {
      coef_names <- rep(list(colnames(X)), N)
      k <- rep(ncol(X), N)
    }
    X <- list(X)
  }
  weights <- .check_numeric_value(weights, "weights")
  if (length(weights) == 1L) {
    weights <- matrix(weights, Tn, N)
  } else if (is.null(dim(weights)) && length(weights) == Tn) {
    weights <- matrix(weights, Tn, N)
  } else if (!identical(as.integer(dim(weights)), c(Tn, N))) {
    .arg_error("weights", sprintf("be a single number, a vector of length %d or a %d x %d matrix", Tn, Tn, N))
  }
  prior_precision <- .per_equation(prior_precision, "prior_precision", k, TRUE)
  prior_mean <- .per_equation(prior_mean, "prior_mean", k, FALSE)
  # (A list of matrices for the native routine: a vector is one column.)
  prior_precision <- lapply(prior_precision, as.matrix)
  prior_mean <- lapply(prior_mean, as.matrix)
  draws <- .call_keeping_seed(`_Morvantiquelax_sample_regression_coefficients`, X, y, weights,
                              prior_precision, prior_mean, recursive, n,
                              match(method, .methods_regression) - 1L)
  draws <- lapply(seq_len(N), function(j) {
    d <- draws[[j]]
    if (n == 1) {
      d <- c(d)
      names(d) <- coef_names[[j]]
    } else {
      rownames(d) <- coef_names[[j]]
    }
    d
  })
  if (listed || recursive) {
    names(draws) <- colnames(y)
    return(draws)
  }
  if (one_equation) return(draws[[1L]])
  kk <- k[1L]
  if (n == 1) {
    out <- matrix(unlist(draws, use.names = FALSE), kk, N, dimnames = list(coef_names[[1L]], colnames(y)))
  } else {
    out <- array(unlist(draws, use.names = FALSE), c(kk, n, N))
    out <- aperm(out, c(1L, 3L, 2L))
    dimnames(out) <- list(coef_names[[1L]], colnames(y), NULL)
  }
  out
}

# ---- conjugate draws ------------------------------------------------------------

# A square matrix argument: a single number is a 1 x 1 matrix.
.as_square <- function(x, name) {
  x <- .check_numeric_value(x, name)
  if (is.null(dim(x)) && length(x) == 1L) x <- matrix(x)
  if (length(dim(x)) != 2L) .arg_error(name, "be a square matrix")
  x
}

.as_mean_matrix <- function(x) {
  x <- .check_numeric_value(x, "mean")
  if (is.null(dim(x))) .arg_error("mean", "be a matrix (one column per variable)")
  if (length(dim(x)) != 2L) .arg_error("mean", "be a matrix")
  x
}

.check_df <- function(df) .check_numbers(df, "df", len = 1L)

# One draw a matrix, several an array; dimnames from `from` (a matrix).
.draws_array <- function(a, n, dn = NULL) {
  if (n == 1) {
    a <- matrix(a, dim(a)[1L], dim(a)[2L])
    if (!is.null(dn)) dimnames(a) <- dn
  } else if (!is.null(dn)) {
    dimnames(a) <- c(dn, list(NULL))
  }
  a
}

rmatnorm <- function(n, mean, row_var = NULL, col_var = NULL, row_precision = NULL,
                     col_precision = NULL) {
  .check_count(n, "n", max = 4294967295)
  mean <- .as_mean_matrix(mean)
  if (is.null(row_var) == is.null(row_precision)) {
    .args_error(c("row_var", "row_precision"), "be given, one of them")
  }
  if (is.null(col_var) == is.null(col_precision)) {
    .args_error(c("col_var", "col_precision"), "be given, one of them")
  }
  row <- if (is.null(row_var)) .as_square(row_precision, "row_precision") else .as_square(row_var, "row_var")
  col <- if (is.null(col_var)) .as_square(col_precision, "col_precision") else .as_square(col_var, "col_var")
  out <- .call_keeping_seed(`_Morvantiquelax_rmatnorm`, n, mean, row, col, is.null(row_var),
                            is.null(col_var))
  .draws_array(out, n, dimnames(mean))
}

rwishart <- function(n, df, scale) {
  .check_count(n, "n", max = 4294967295)
  .check_df(df)
  scale <- .as_square(scale, "scale")
  .draws_array(.call_keeping_seed(`_Morvantiquelax_rwishart`, n, df, scale), n, dimnames(scale))
}

rinvwishart <- function(n, df, scale) {
  .check_count(n, "n", max = 4294967295)
  .check_df(df)
  scale <- .as_square(scale, "scale")
  .draws_array(.call_keeping_seed(`_Morvantiquelax_rinvwishart`, n, df, scale), n, dimnames(scale))
}

rmniw <- function(n, mean, row_var, scale, df) {
  .check_count(n, "n", max = 4294967295)
  mean <- .as_mean_matrix(mean)
  row_var <- .as_square(row_var, "row_var")
  scale <- .as_square(scale, "scale")
  .check_df(df)
  out <- .call_keeping_seed(`_Morvantiquelax_rmniw`, n, mean, row_var, scale, df)
  list(B = .draws_array(out$B, n, dimnames(mean)),
       Sigma = .draws_array(out$Sigma, n, dimnames(scale)))
}
