# Independent R versions of the structural matrix tools, for reproducing
# their results in the tests.

# Complete orthogonal factor of an unpivoted Householder QR, with LAPACK's
# reflector convention: column j is mapped to beta e_j with
# beta = -sign(alpha) * norm (sign(0) taken as +), and a column that is already
# zero below the diagonal is left alone (identity reflector).
r_householder_q <- function(x) {
  m <- nrow(x)
  Q <- diag(m)
  if (m == 0) return(Q)
  for (j in seq_len(min(m - 1, ncol(x)))) {
    alpha <- x[j, j]
    below <- x[(j + 1):m, j]
    xnorm <- sqrt(sum(below^2))
    if (xnorm == 0) next
    beta <- -(if (alpha >= 0) 1 else -1) * sqrt(alpha^2 + xnorm^2)
    v <- c(rep(0, j - 1), 1, below / (alpha - beta))
    tau <- (beta - alpha) / beta
    H <- diag(m) - tau * tcrossprod(v)
    x <- H %*% x
    Q <- Q %*% H
  }
  Q
}

# Orthonormal basis of the complement of the column space of x.
r_complement <- function(x) {
  r_householder_q(x)[, ncol(x) + seq_len(nrow(x) - ncol(x)), drop = FALSE]
}

# Table of the 2^N sign patterns: row k holds +1 in column i when bit
# N-1-i of k is set, so column 1 follows the leading bit.
r_sign_table <- function(N) {
  k <- seq_len(2^N) - 1
  out <- matrix(-1, length(k), N)
  for (i in seq_len(N)) out[, i] <- ifelse((k %/% 2^(N - i)) %% 2 == 1, 1, -1)
  out
}

# Distance of the sign-adjusted candidate's inverse from the benchmark inverse.
r_wz_distance <- function(candidate, benchmark_inverse, weight, pattern) {
  E <- solve(pattern * candidate) - benchmark_inverse
  sum(diag(E %*% weight %*% t(E)))
}

r_wz2003 <- function(draws, benchmark) {
  H <- solve(benchmark)
  W <- crossprod(benchmark)
  table <- r_sign_table(nrow(benchmark))
  for (s in seq_len(dim(draws)[3])) {
    d <- apply(table, 1, function(p) r_wz_distance(draws[, , s], H, W, p))
    draws[, , s] <- table[which.min(d), ] * draws[, , s]
  }
  draws
}

# The row sampler, step by step; returns the draws and the final B.
r_rgennorm <- function(S, B, row_precisions, nu, restrictions, normalise = FALSE) {
  N <- dim(row_precisions)[1]
  T <- nu - N
  U <- lapply(seq_len(N), function(i) {
    Q <- restrictions[[i]] %*% row_precisions[, , i] %*% t(restrictions[[i]])
    chol(T * solve((Q + t(Q)) / 2))
  })
  out <- array(0, c(N, N, S))
  for (s in seq_len(S)) {
    for (i in seq_len(N)) {
      V <- restrictions[[i]]
      r <- nrow(V)
      w <- r_complement(t(B[-i, , drop = FALSE]))
      w1 <- t(w) %*% t(V) %*% t(U[[i]])
      w1n <- w1 / sqrt(sum(w1^2))
      W <- if (r == 1) w1n else cbind(t(w1n), r_complement(t(w1n)))
      z <- r_randn_fill(T + 1) / sqrt(T)
      beta <- sqrt(sum(z^2))
      if (runif(1) < 0.5) beta <- -beta
      if (r > 1) beta <- c(beta, r_randn_fill(r - 1) / sqrt(T))
      B[i, ] <- t(beta) %*% t(W) %*% U[[i]] %*% V
    }
    out[, , s] <- B
  }
  if (normalise) out <- r_wz2003(out, sign(diag(B)) * B)
  list(draws = out, B = B)
}
