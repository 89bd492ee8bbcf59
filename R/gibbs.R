# Truncated multivariate normal draws by Gibbs sampling.
#
# `mean`, `lower`, `upper` and `initial` may be given as vectors (one row);
# `covariance` as a number when there is one coordinate and `D` as a vector
# for a single constraint.  A vector `mean` asks for one draw, which comes back
# as a vector; a matrix `mean` gives a matrix with one row per draw.  The
# names of the coordinates (names of a vector `mean`, column names of a
# matrix) name the draws' coordinates.
#
# Everything the native routine would only find out while drawing, or report
# in the words of its matrix library, is checked here first: the shapes, the
# covariance (symmetric, positive definite and not singular to working
# precision: the whitening solve would otherwise fall back to an approximate
# solution with a warning of the matrix library on the console), and whether
# the constraints admit a point; the chain is given a start inside them
# when the routine's own would lie outside (see .gibbs_start).

rtmvnorm <- function(mean, covariance, D, lower, upper, initial, burnin) {
  if (!.gibbs_numbers_ok(mean, covariance, D, lower, upper, initial, burnin)) {
    # burnin reaches the native code as a 32-bit unsigned count.
    .check_count(burnin, "burnin", max = 4294967295)
    for (name in c("mean", "covariance", "D", "initial")) {
      .check_numbers(get(name), name, finite = TRUE)
    }
    for (name in c("lower", "upper")) .check_numbers(get(name), name)
  }
  one_draw <- is.null(dim(mean))
  coordinate_names <- if (one_draw) names(mean) else colnames(mean)
  mean <- .as_row(mean)
  D <- .as_row(D)
  lower <- .as_row(lower)
  upper <- .as_row(upper)
  initial <- .as_row(initial)
  if (is.null(dim(covariance)) && length(covariance) == 1L) covariance <- as.matrix(covariance)
  covariance_given <- covariance
  if (length(dim(mean)) != 2L || length(dim(covariance)) != 2L || length(dim(D)) != 2L ||
      length(dim(lower)) != 2L || length(dim(upper)) != 2L || length(dim(initial)) != 2L) {
    for (name in c("mean", "covariance", "D", "lower", "upper", "initial")) {
      if (length(dim(get(name))) != 2L) .arg_error(name, "be a vector or a matrix")
    }
  }
  N <- nrow(mean)
  p <- ncol(mean)
  # Nothing to draw without coordinates.
  if (p == 0L) return(if (one_draw) numeric(0) else matrix(0, N, 0L))
  .check_gibbs_shapes(mean, covariance, D, lower, upper, initial)
  if (any(lower >= upper)) .arg_error("lower", "be smaller than `upper` (element by element)")
  covariance <- .check_gibbs_covariance(covariance, p)
  if (is.null(covariance)) {
    # Too large to factorise uninterrupted: the routine refuses it, before
    # any work, with its message.
    return(.Call(`_Morvantiquelax_rtmvnorm`, mean, covariance_given, D, lower, upper, initial,
                 burnin))
  }
  if (p == 1L) {
    if (D[1L, 1L] != 0 && any(lower / D[1L, 1L] == upper / D[1L, 1L])) {
      .arg_error("D", "leave the intervals [lower / D, upper / D] non-empty (the division rounds them to a point)")
    }
  } else if (N > 0L) {
    start <- .gibbs_start(D, lower, upper, initial, N)
    if (!is.null(start)) {
      D <- start$D
      lower <- start$lower
      upper <- start$upper
      initial <- start$initial
    }
  }
  draws <- if (N == 0L) {
    matrix(0, 0L, p)
  } else {
    .Call(`_Morvantiquelax_rtmvnorm`, mean, covariance, D, lower, upper, initial, burnin)
  }
  if (one_draw) {
    draws <- draws[1L, ]
    names(draws) <- coordinate_names
  } else if (!is.null(coordinate_names)) {
    colnames(draws) <- coordinate_names
  }
  draws
}

# The checks of the numbers in one pass for the common case (double
# arguments, finite where they must be, a whole burnin in range), so that a
# sampler calling rtmvnorm once per iteration pays little for them; anything
# else takes the detailed checks, which name the argument at fault.  A sum is
# finite only when every term is.
.gibbs_numbers_ok <- function(mean, covariance, D, lower, upper, initial, burnin) {
  is.double(mean) && is.double(covariance) && is.double(D) && is.double(lower) &&
    is.double(upper) && is.double(initial) && is.numeric(burnin) && length(burnin) == 1L &&
    isTRUE(burnin >= 0 && burnin <= 4294967295 && burnin == trunc(burnin)) &&
    is.finite(sum(mean, covariance, D, initial)) && !anyNA(lower) && !anyNA(upper)
}

# The shapes: mean N x p, covariance p x p, D m x p, lower and upper R x m
# with R = 1 or one row per draw, initial R x p (not used with one coordinate).
.check_gibbs_shapes <- function(mean, covariance, D, lower, upper, initial) {
  N <- dim(mean)[1L]
  p <- dim(mean)[2L]
  dc <- dim(covariance)
  dD <- dim(D)
  dl <- dim(lower)
  di <- dim(initial)
  if (dc[1L] != p || dc[2L] != p) {
    .arg_error("covariance", sprintf("be a %d x %d matrix (ncol(mean) = %d)", p, p, p))
  }
  if (dD[2L] != p) .arg_error("D", sprintf("have ncol(mean) = %d columns", p))
  m <- dD[1L]
  if (p == 1L && m != 1L) {
    .arg_error("D", paste("have one row when `mean` has one column: combine the constraints",
                          "into a single interval for that coordinate"))
  }
  if (dl[2L] != m) .arg_error("lower", sprintf("have nrow(D) = %d columns", m))
  R <- dl[1L]
  if (!identical(dim(upper), dl)) {
    .arg_error("upper", sprintf("have the shape of `lower` (%d x %d)", R, m))
  }
  # One coordinate: exactly 1 or N rows of bounds; more: 1 or at least N
  # (rows beyond the N-th are not used), or any number when every row of
  # `mean`, `lower` and `upper` is the same (one chain, which uses the first).
  if (!(R == 1L || R == N || (p > 1L && (R > N || .one_chain(mean, lower, upper))))) {
    .arg_error("lower", sprintf("have 1 or nrow(mean) = %d rows", N))
  }
  if (p > 1L && (di[1L] != R || di[2L] != p)) {
    .arg_error("initial", sprintf("have nrow(lower) x ncol(mean) = %d x %d entries", R, p))
  }
  invisible()
}

# A covariance the Cholesky factorisation takes as it is: symmetric (within
# rounding; the factorisation reads the upper triangle, which is copied into
# the lower one, so the draws are those of the matrix given), positive
# definite, and with a factor that the whitening solve does not find
# singular to working precision (it would take an approximate solution and
# print a warning).  The compiled test makes the routine's own factorisation
# and solve, so its decisions are the routine's.  A covariance too large to
# factorise in one uninterrupted call is not factorised here: NULL.
.check_gibbs_covariance <- function(covariance, p) {
  not_pd <- function() .arg_error("covariance", "be positive definite")
  if (p == 1L) {
    if (!(covariance[1L, 1L] > 0)) not_pd()
    return(covariance)
  }
  if (!is.double(covariance)) storage.mode(covariance) <- "double"
  status <- .Call(`_Morvantiquelax_rtmvnorm_covariance_status`, covariance)
  if (status == 4L) return(NULL)
  if (status == 1L) {
    if (!isSymmetric(unname(covariance))) .arg_error("covariance", "be symmetric")
    low <- lower.tri(covariance)
    covariance[low] <- t(covariance)[low]
    status <- .Call(`_Morvantiquelax_rtmvnorm_covariance_status`, covariance)
  }
  if (status == 2L) not_pd()
  if (status == 3L) {
    # The factor L is t(factor): its 1-norm is the infinity norm of `factor`.
    factor <- chol.default(covariance)
    norm_inf <- function(x) max(.rowSums(abs(x), p, p))
    rc <- 1 / (norm_inf(factor) * norm_inf(backsolve(factor, diag(p))))
    .arg_error("covariance", sprintf(paste(
      "be positive definite and not singular to working precision (the reciprocal",
      "condition number of its Cholesky factor is %.2g)"), rc))
  }
  covariance
}

# The chain's start.  The native routine starts from `initial` when it lies
# inside every constraint by 1e-8 in every row, else from the minimum-norm
# solution of D x = target, row by row, the target inside each interval.
# With a D of full row rank that solution meets its targets and lies inside;
# otherwise (more constraints than coordinates, dependent rows) it may lie
# outside, and a chain started outside may stop half-way at a coordinate
# with no room left, depending on the draws.  So when the native start would
# lie outside in a row that is used, a start inside is found here instead:
# the centre of the largest ball inside that row's constraints, from a linear
# programme.  If there is no such ball the constraints admit no point and
# the call is refused.  Returns NULL when the routine's own start lies
# inside (its draws as ever), otherwise the arguments for it: the rows that
# are used, the constraints whose row of D is not zero
# (a zero row constrains nothing: the sweep skips it, as the one-coordinate
# draws skip D = 0), and a start that lies 1e-8 inside every constraint.
.gibbs_start <- function(D, lower, upper, initial, N) {
  margin <- 1e-8
  V <- tcrossprod(initial, D)
  if (all(lower + margin <= V & V <= upper - margin)) return(NULL)
  lo_finite <- is.finite(lower)
  up_finite <- is.finite(upper)
  target <- ifelse(lo_finite & up_finite, (lower + upper) * 0.5,
                   ifelse(lo_finite, lower + margin, ifelse(up_finite, upper - margin, 0)))
  X0 <- matrix(target, nrow(lower)) %*% .pinv(t(D))
  V0 <- tcrossprod(X0, D)
  R <- nrow(lower)
  rows <- if (R == 1L || .one_chain(lower, lower, upper)) 1L else seq_len(N)
  active <- rowSums(D != 0) > 0
  D <- D[active, , drop = FALSE]
  lower <- lower[rows, active, drop = FALSE]
  upper <- upper[rows, active, drop = FALSE]
  X0 <- X0[rows, , drop = FALSE]
  V0 <- V0[rows, active, drop = FALSE]
  if (all(lower < V0 & V0 < upper)) return(NULL)
  for (i in seq_along(rows)) {
    v <- V0[i, ]
    if (all(lower[i, ] + 2 * margin <= v & v <= upper[i, ] - 2 * margin)) next
    x <- .ball_centre(D, lower[i, ], upper[i, ])
    v <- if (!is.null(x)) drop(D %*% x)
    if (is.null(x) || !all(lower[i, ] + 2 * margin <= v & v <= upper[i, ] - 2 * margin)) {
      .args_error(c("D", "lower", "upper"), paste0(
        "admit a point x with lower < D x < upper: these constraints admit none",
        " (or only within 1e-8 of a bound)",
        if (R > 1L && length(rows) > 1L) sprintf(" in row %d of the bounds", rows[i]) else ""))
    }
    X0[i, ] <- x
  }
  list(D = D, lower = lower, upper = upper, initial = X0)
}

# Whether the routine runs one chain for all rows: every row of `mean`,
# `lower` and `upper` equal to the one above it.
.one_chain <- function(mean, lower, upper) {
  same_rows <- function(x) nrow(x) <= 1L || all(x[-1L, ] == x[-nrow(x), ])
  same_rows(mean) && same_rows(lower) && same_rows(upper)
}

# Moore-Penrose pseudo-inverse, singular values below max(dim) * largest * eps
# taken as zero.
.pinv <- function(A) {
  if (!length(A)) return(t(A))
  s <- svd(A)
  keep <- s$d > max(dim(A)) * max(s$d) * .Machine$double.eps
  if (!any(keep)) return(matrix(0, ncol(A), nrow(A)))
  s$v[, keep, drop = FALSE] %*% (t(s$u[, keep, drop = FALSE]) / s$d[keep])
}

# The centre of the largest ball inside lower <= D x <= upper (D without zero
# rows), or NULL when the constraints leave no interior: maximise r subject
# to d_j x + r <= up_j and -d_j x + r <= -lo_j, rows d_j scaled to unit
# length, r <= 1, all in units of the largest finite bound (at least 1).
.ball_centre <- function(D, lo, up) {
  norms <- sqrt(rowSums(D * D))
  D <- D / norms
  lo <- lo / norms
  up <- up / norms
  finite <- c(lo[is.finite(lo)], up[is.finite(up)])
  if (!length(finite)) return(numeric(ncol(D)))
  scale <- max(1, abs(finite))
  G <- rbind(D[is.finite(up), , drop = FALSE], -D[is.finite(lo), , drop = FALSE])
  h <- c(up[is.finite(up)], -lo[is.finite(lo)]) / scale
  ball <- .largest_ball(G, h)
  if (!(ball$radius > 0)) return(NULL)
  ball$centre * scale
}

# max r subject to G x + r <= h (rows of G of unit length), r <= 1, x free:
# with r = r0 + t, r0 below every h_j (so that x = 0, t = 0 is feasible) and
# x = x+ - x-, the simplex method on max t s.t. [G, -G, 1] (x+, x-, t) <=
# h - r0, t <= 1 - r0, all variables >= 0, starting from the slack basis,
# with Bland's rule (no cycling).  Returns the radius r and the centre x.
.largest_ball <- function(G, h) {
  p <- ncol(G)
  r0 <- min(0, h) - 1
  A <- rbind(cbind(G, -G, 1), c(numeric(2L * p), 1))
  b <- c(h - r0, 1 - r0)
  rows <- nrow(A)
  k <- ncol(A)
  tab <- cbind(A, diag(rows), b)
  cost <- c(numeric(k - 1L), -1, numeric(rows), 0)  # reduced costs; optimal when none < 0
  basis <- k + seq_len(rows)
  rhs <- k + rows + 1L
  tol <- 1e-12
  for (iteration in seq_len(50L * (k + rows))) {
    enter <- which(cost[-rhs] < -tol)[1L]
    if (is.na(enter)) break
    column <- tab[, enter]
    positive <- which(column > tol)
    if (!length(positive)) break  # not reached: the objective is bounded
    ratio <- tab[positive, rhs] / column[positive]
    ties <- positive[ratio <= min(ratio) + tol]
    leave <- ties[which.min(basis[ties])]
    tab[leave, ] <- tab[leave, ] / tab[leave, enter]
    others <- seq_len(rows)[-leave]
    tab[others, ] <- tab[others, ] - outer(tab[others, enter], tab[leave, ])
    cost <- cost - cost[enter] * tab[leave, ]
    basis[leave] <- enter
  }
  values <- numeric(k)
  in_basis <- basis <= k
  values[basis[in_basis]] <- tab[in_basis, rhs]
  list(radius = r0 + cost[rhs], centre = values[seq_len(p)] - values[p + seq_len(p)])
}
