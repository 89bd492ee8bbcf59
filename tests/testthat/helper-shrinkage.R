# Plain R versions of the shrinkage variance updates, written from the model's
# full conditionals, with every gamma variate drawn by r_gamma_draw and every
# sum formed by r_library_sum (helper-random.R).

r_horseshoe <- function(coefficients, theta, zeta, nu, varpi) {
  n <- length(coefficients)
  for (i in seq_len(n)) {
    b2 <- coefficients[i]^2
    theta[i] <- 1 / r_gamma_draw(1, 1 / (b2 / (zeta + zeta) + 1 / nu[i]))
    nu[i] <- 1 / r_gamma_draw(1, 1 / (1 / theta[i] + 1))
  }
  head_n <- seq_len(n)
  S <- 0.5 * r_library_sum(coefficients^2 / theta[head_n])
  zeta <- 1 / r_gamma_draw((n + 1) * 0.5, 1 / (1 / varpi + S))
  varpi <- 1 / r_gamma_draw(1, 1 / (1 / zeta + 1))
  list(V_i = matrix(theta[head_n] * zeta), theta = matrix(as.double(theta)), zeta = zeta,
       nu = matrix(as.double(nu)), varpi = varpi)
}

# GIG(lambda, chi, psi) for the cases the tests use: the gamma limit when chi
# is 0 and lambda > 0, otherwise GIGrvg's sampler (lambda != 0, chi and psi
# well away from 0).
r_rgig <- function(lambda, chi, psi) {
  stopifnot(lambda != 0, chi == 0 || chi > 1e-10, psi > 1e-10)
  if (chi == 0) {
    stopifnot(lambda > 0)
    return(r_gamma_draw(lambda, 2 / psi))
  }
  GIGrvg::rgig(1, lambda, chi, psi)
}

r_normal_gamma <- function(coefficients, theta_tilde, zeta, NG_a, NG_a_grid, zeta_prior_shape,
                           zeta_prior_scale, hyperprior, min_share) {
  n <- length(coefficients)
  a <- NG_a
  drawn <- numeric(n)
  for (i in seq_len(n)) {
    v <- r_rgig(a - 0.5, coefficients[i]^2, a / zeta)
    theta_tilde[i] <- v
    drawn[i] <- v
  }
  if (isTRUE(min_share > 0)) {
    s <- r_library_sum(theta_tilde)
    r <- theta_tilde / s
    r[r < min_share] <- min_share
    theta_tilde <- s * r
  }
  head_n <- seq_len(n)
  S <- r_library_sum(theta_tilde[head_n])
  zeta <- 1 / r_gamma_draw(n * a + zeta_prior_shape, 1 / (S * (a * 0.5) + zeta_prior_scale))
  out <- list(V_i = matrix(theta_tilde[head_n]), theta_tilde = matrix(as.double(theta_tilde)),
              zeta = zeta)
  if (hyperprior) {
    # weights from the local variances as drawn (before the floor) and the new zeta
    lw <- numeric(length(NG_a_grid))
    for (v in drawn) {
      lw <- lw + dgamma(v, shape = NG_a_grid, scale = 2 * zeta / NG_a_grid, log = TRUE)
    }
    w <- exp(lw - max(lw))
    p <- w / r_library_sum(w)
    out$NG_a <- NG_a_grid[which(rmultinom(1, 1, p) == 1)]
  }
  out
}

# The state of R's stream after set.seed(seed) and k uniforms.
state_after_uniforms <- function(seed, k) {
  set.seed(seed)
  if (k > 0) runif(k)
  stream_state()
}

# Cumulative distribution function of the inverse Gaussian distribution with
# mean mu and shape s.
p_inverse_gaussian <- function(x, mu, s) {
  r <- sqrt(s / x)
  pnorm(r * (x / mu - 1)) + exp(2 * s / mu) * pnorm(-r * (x / mu + 1))
}

# KS p-value against the uniform distribution.  The variates are continuous,
# so a sample has no ties and ks.test gives its exact p-value.
ks_uniform <- function(u) {
  ks.test(u, "punif")$p.value
}

# Exact joint posterior of the normal-gamma shape a (uniform over a grid) and
# the global variance zeta (inverse gamma with the given shape and scale)
# given the coefficients, with the local variances integrated out: each
# coefficient is then normal-gamma, with density
#   lambda^a / (Gamma(a) sqrt(2 pi)) * 2 (b^2 / (2 lambda))^(nu / 2) K_nu(|b| sqrt(2 lambda)),
# lambda = a / (2 zeta), nu = a - 1/2.  zeta is integrated numerically on the
# log scale.  Returns P(a = g) and E[log zeta | a = g] for every grid value g.
normal_gamma_posterior <- function(b, grid, shape0, scale0) {
  t <- seq(-12, 8, length.out = 20001)  # log zeta
  zeta <- exp(t)
  log_marginal <- function(a) {
    lambda <- a / (2 * zeta)
    nu <- a - 0.5
    out <- (shape0 * log(scale0) - lgamma(shape0)) - (shape0 + 1) * t - scale0 / zeta + t
    for (bi in b) {
      z <- abs(bi) * sqrt(2 * lambda)
      out <- out + a * log(lambda) - lgamma(a) - 0.5 * log(2 * pi) + log(2) +
        (nu / 2) * (log(bi^2) - log(2 * lambda)) +
        log(besselK(z, abs(nu), expon.scaled = TRUE)) - z
    }
    out
  }
  lp <- vapply(grid, log_marginal, numeric(length(t)))  # one column per grid value
  top <- max(lp)
  w <- exp(lp - top)
  h <- t[2] - t[1]
  trap <- function(f) h * (sum(f) - (f[1] + f[length(f)]) / 2)
  mass <- apply(w, 2, trap)
  list(p = mass / sum(mass), mean_log_zeta = apply(w * t, 2, trap) / mass)
}

# Batch-means standard error of the mean of a chain.
batch_se <- function(x, batches = 50) {
  m <- length(x) %/% batches
  means <- colMeans(matrix(x[seq_len(m * batches)], m))
  sd(means) / sqrt(batches)
}

# A result list of the native routines (one-column matrices) in the form the R
# functions return: the vectors plain.
plain_vectors <- function(res) {
  for (name in intersect(names(res), c("V_i", "theta", "nu", "theta_tilde"))) {
    res[[name]] <- as.vector(res[[name]])
  }
  res
}
