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
  lw <- numeric(length(NG_a_grid))
  for (i in seq_len(n)) {
    v <- r_rgig(a - 0.5, coefficients[i]^2, a / zeta)
    theta_tilde[i] <- v
    if (hyperprior) lw <- lw + dgamma(v, shape = NG_a_grid, scale = 2 * zeta / NG_a_grid, log = TRUE)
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

# KS p-value against the uniform distribution.  Every gamma variate comes from
# a generator seeded with one of 32767 integers, so for fixed parameters its
# probability integral transform takes at most 32767 values and a few thousand
# draws contain ties; they are far finer than the KS test resolves, and its
# warning about them is muffled.
ks_uniform <- function(u) {
  suppressWarnings(ks.test(u, "punif")$p.value)
}
