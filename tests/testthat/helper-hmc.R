# Independent R versions of the exact HMC routines, written from their
# definitions, for reproducing draws in the tests.  Walls are F z + g >= 0;
# wall indices (cn) are 0-based as in the library.

r_hit_time <- function(velocity, position, F, g, cn) {
  best <- -1
  best_cn <- cn
  for (i in seq_len(nrow(F))) {
    f <- F[i, ]
    b <- g[i]
    q <- sum(f * velocity)
    p <- sum(f * position)
    u <- sqrt(q * q + p * p)
    if (!isTRUE(u > abs(b))) next
    phi <- atan2(-q, p)
    a <- acos(-b / u)
    t1 <- a - phi
    t2 <- -a - phi
    if (t1 < 0) t1 <- t1 + 2 * pi
    if (abs(t1) < 1e-8 || abs(t1 - 2 * pi) < 1e-8) t1 <- 0
    if (t2 < 0) t2 <- t2 + 2 * pi
    touching <- abs(t2) < 1e-8 || abs(t2 - 2 * pi) < 1e-8
    if (touching) t2 <- 0
    holds_between <- u * cos(abs(t2 - t1) / 2 + phi) > -b
    h <- if (i - 1 == cn) {
      max(t1, t2)
    } else if (touching || t1 == 0) {
      if (holds_between) max(t1, t2) else 0
    } else {
      min(t1, t2)
    }
    if (best < 0 || h < best) {
      best <- h
      best_cn <- i - 1
    }
  }
  list(hit_time = best, cn = best_cn)
}

r_reflect <- function(normal, velocity) {
  velocity - normal * 2 * sum(normal * velocity) / sum(normal * normal)
}

r_feasible <- function(x, F, g) {
  value <- drop(F %*% x) + g
  !any(value < -1e-8, na.rm = TRUE)
}

# One transition; each attempt takes length(position) values of rnorm.  The
# number of attempts made is attached as the attribute "attempts".
r_sample_next <- function(position, F, g) {
  for (attempt in 1:501) {
    x <- position
    v <- rnorm(length(position))
    left <- pi / 2
    last <- -1
    failed <- FALSE
    while (nrow(F) > 0) {
      hit <- r_hit_time(v, x, F, g, last)
      h <- hit$hit_time
      last <- hit$cn
      if (h < 0 || h > left) break
      if (h < 1e-8) { failed <- TRUE; break }
      moved_v <- cos(h) * v - sin(h) * x
      x <- cos(h) * x + sin(h) * v
      v <- r_reflect(F[last + 1, ], moved_v)
      if (sum(F[last + 1, ] * v) < 0) { failed <- TRUE; break }
      left <- left - h
    }
    if (failed) next
    y <- x * cos(left) + v * sin(left)
    if (r_feasible(y, F, g)) return(structure(y, attempts = attempt))
  }
  stop("Too many loops.")
}

r_rtmvnorm_hmc <- function(n, mean, covariance, initial, F, g, burnin) {
  L <- t(chol((covariance + t(covariance)) / 2))
  Fz <- F %*% L
  gz <- g + drop(F %*% mean)
  z <- forwardsolve(L, initial - mean)
  for (b in seq_len(burnin)) z <- r_sample_next(z, Fz, gz)
  out <- matrix(0, n, length(mean))
  for (k in seq_len(n)) {
    z <- r_sample_next(z, Fz, gz)
    out[k, ] <- drop(L %*% z) + mean
  }
  out
}

# Walls of the box lower <= x <= upper (infinite bounds give no wall).
box_walls <- function(lower, upper) {
  d <- length(lower)
  I <- diag(d)
  lo <- is.finite(lower)
  up <- is.finite(upper)
  list(F = rbind(I[lo, , drop = FALSE], -I[up, , drop = FALSE]),
       g = c(-lower[lo], upper[up]))
}

if (!exists("stream_state")) stream_state <- function() get(".Random.seed", envir = globalenv())
