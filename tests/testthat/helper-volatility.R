# Independent versions of the log-volatility update for the tests.

# The ten-component normal approximation of log(chi-square, 1 df) of Omori,
# Chib, Shephard and Nakajima (2007): weights, means, variances.
sv_mix <- list(
  p = c(0.00609, 0.04775, 0.13057, 0.20674, 0.22715, 0.18842, 0.12047, 0.05591, 0.01575, 0.00115),
  m = c(1.92677, 1.34744, 0.73504, 0.02266, -0.85173, -1.97278, -3.46788, -5.55246, -8.68384,
        -14.65000),
  v = c(0.11265, 0.17788, 0.26768, 0.40611, 0.62699, 0.98583, 1.57469, 2.54498, 4.16591, 7.33342)
)

# Exact probabilities of the indicator given r = y* - h.
sv_indicator_probs <- function(r) {
  w <- sv_mix$p * dnorm(r, sv_mix$m, sqrt(sv_mix$v))
  w / sum(w)
}

# The i-th value of a parameter given once or once per series.
sv_param <- function(x, i) if (length(x) == 1L) x else x[i]

# One update in R, from the model: per series, the indicators by inversion of
# their distribution function (one runif each, in the order of t), then
# (h0, ..., hT) from N(Q^-1 b, Q^-1) with the prior precision of the AR(1)
# path written as D'D / sigma^2 (D the T x (T + 1) matrix of the innovations
# h[t] - phi h[t-1]) and a dense Cholesky factor, from the library's normal
# fill.  The weights are taken relative to the last component (the widest),
# as the library does, so that the indicators agree draw for draw.
r_sample_log_volatility <- function(y, h, mu, phi, sigma, h0_mean = NULL, h0_var = NULL,
                                    offset = 0) {
  y <- as.matrix(y)
  h <- as.matrix(h)
  T <- nrow(y)
  N <- ncol(y)
  a <- log(sv_mix$p) - 0.5 * log(sv_mix$v)
  w <- 0.5 / sv_mix$v
  out <- list(h = matrix(0, T, N), h0 = numeric(N), indicators = matrix(0L, T, N))
  for (i in seq_len(N)) {
    ystar <- log(y[, i]^2 + offset)
    r <- pmin(pmax(ystar - h[, i], -1e6), 1e6)
    u <- runif(T)
    s <- integer(T)
    for (t in seq_len(T)) {
      e <- exp((a - w * (r[t] - sv_mix$m)^2) - (a[10] - w[10] * (r[t] - sv_mix$m[10])^2))
      cum <- Reduce(`+`, e, accumulate = TRUE)
      s[t] <- 1L + sum(cum[1:9] < u[t] * cum[10])
    }
    ph <- sv_param(phi, i)
    s2 <- sv_param(sigma, i)^2
    c0 <- if (ph == 1) 0 else sv_param(mu, i) * (1 - ph)
    if (is.null(h0_mean)) {
      a0 <- sv_param(mu, i)
      B0 <- s2 / (1 - ph^2)
    } else {
      a0 <- sv_param(h0_mean, i)
      B0 <- sv_param(h0_var, i)
    }
    D <- matrix(0, T, T + 1)
    D[cbind(1:T, 1:T)] <- -ph
    D[cbind(1:T, 2:(T + 1))] <- 1
    Q <- crossprod(D) / s2
    Q[1, 1] <- Q[1, 1] + 1 / B0
    Q <- Q + diag(c(0, 1 / sv_mix$v[s]), T + 1)
    b <- c(crossprod(D, rep(c0, T))) / s2 + c(a0 / B0, (ystar - sv_mix$m[s]) / sv_mix$v[s])
    L <- t(chol(Q))
    x <- backsolve(t(L), forwardsolve(L, b) + r_randn_fill(T + 1))
    out$h[, i] <- x[-1]
    out$h0[i] <- x[1]
    out$indicators[, i] <- s
  }
  out
}

# The exact posterior of (h0, h1, ..., hT) given y* under the mixture model,
# for small T: a mixture of 10^T Gaussians, one per indicator path, computed
# in covariance form (prior moments of the AR(1) path, then conditioning on
# the observations).  Returns the weights and, per path, the means and
# standard deviations of the T + 1 coordinates.
sv_exact_posterior <- function(ystar, mu, phi, sigma, h0_mean = NULL, h0_var = NULL) {
  T <- length(ystar)
  if (is.null(h0_mean)) {
    m0 <- mu
    V0 <- sigma^2 / (1 - phi^2)
  } else {
    m0 <- h0_mean
    V0 <- h0_var
  }
  c0 <- if (phi == 1) 0 else mu * (1 - phi)
  # h = m + M z, z = (h0 - m0, eta_1, ..., eta_T) independent
  m <- numeric(T + 1)
  m[1] <- m0
  for (t in 1:T) m[t + 1] <- c0 + phi * m[t]
  M <- matrix(0, T + 1, T + 1)
  for (t in 0:T) for (k in 0:t) M[t + 1, k + 1] <- phi^(t - k)
  S <- M %*% diag(c(V0, rep(sigma^2, T))) %*% t(M)
  paths <- as.matrix(expand.grid(rep(list(1:10), T)))
  obs <- 2:(T + 1)
  logw <- numeric(nrow(paths))
  means <- sds <- matrix(0, nrow(paths), T + 1)
  for (k in seq_len(nrow(paths))) {
    s <- paths[k, ]
    C <- S[obs, obs] + diag(sv_mix$v[s], T)
    resid <- ystar - m[obs] - sv_mix$m[s]
    Ci <- solve(C)
    logw[k] <- sum(log(sv_mix$p[s])) - 0.5 * determinant(C)$modulus - 0.5 * sum(resid * (Ci %*% resid))
    G <- S[, obs] %*% Ci
    means[k, ] <- m + G %*% resid
    sds[k, ] <- sqrt(diag(S - G %*% S[obs, ]))
  }
  w <- exp(logw - max(logw))
  list(weights = w / sum(w), means = means, sds = sds)
}

# The marginal distribution function of coordinate j (1 = h0) of that
# posterior.
sv_posterior_cdf <- function(post, j) {
  function(x) vapply(x, function(q) sum(post$weights * pnorm(q, post$means[, j], post$sds[, j])), 0)
}

# The header of the indicator step, compiled on its own into a small program
# that compares, for 2^20 residuals (some far in the tails, some at the
# clamp of +-1e6) and uniforms, its indicators with those of a scalar version
# on the C++ library's exp, and its exponential with that exp over
# [-708, 709]; `defines` selects a compiled form (with
# MORVANTIQUELAX_MIXTURE_CLONES defined empty, one form for the instruction
# set given, the baseline by default).  Returns the program's two output
# lines, or NULL when there is no source tree or compiler.
mixture_kernel_check <- function(defines = character(0)) {
  standalone_program(file.path("precision", "mixture_indicators.h"), '
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>
using namespace morvantiquelax::mixture;
int main() {
  std::mt19937_64 g(1);
  double worst = 0.0;
  std::uniform_real_distribution<double> wide(-708.0, 709.0), narrow(-30.0, 30.0);
  for (int i = 0; i < 2000000; ++i) {
    const double x = i % 2 ? wide(g) : narrow(g);
    double e = x;
    exp_in_range<double, std::uint64_t>(e);
    const double want = std::exp(x);
    if (want > 2.3e-308) worst = std::max(worst, std::fabs(e - want) / want);
  }
  const table tab;
  const int n = 1 << 20;
  std::vector<double> r(n), u(n);
  std::vector<int> s(n);
  std::normal_distribution<double> normal(-1.0, 4.0);
  std::uniform_real_distribution<double> unif(0.0, 1.0);
  for (int k = 0; k < n; ++k) {
    r[k] = normal(g) * (k % 97 == 0 ? 20.0 : 1.0);
    if (k % 1001 == 0) r[k] = k % 2 ? 1e6 : -1e6;
    u[k] = unif(g);
  }
  draw_indicators(r.data(), u.data(), n, tab, s.data());
  long bad = 0;
  for (int k = 0; k < n; ++k) {
    double lw[components], cum[components], acc = 0.0;
    for (int j = 0; j < components; ++j) {
      const double d = r[k] - tab.m[j];
      lw[j] = tab.a[j] - tab.w[j] * (d * d);
    }
    for (int j = 0; j < components; ++j) {
      acc += std::exp(lw[j] - lw[components - 1]);
      cum[j] = acc;
    }
    int count = 0;
    for (int j = 0; j < components - 1; ++j) count += cum[j] < u[k] * acc;
    if (s[k] != 1 + count) ++bad;
  }
  std::printf("indicator mismatches: %ld of %d\\n", bad, n);
  std::printf("exp within 2 units in the last place: %s\\n", worst <= 4.5e-16 ? "yes" : "no");
}', defines)
}

# ---- Geweke's joint-distribution test of the parameter step and the full update ----

# One draw of (mu, phi, sigma, h0, h[1..T]) from the prior: `pr` holds the
# priors as sample_sv takes them (mu: normal mean, sd; phi: Beta on (phi + 1)
# / 2; sigma2: gamma shape, rate, or with pr$ig inverse-gamma shape, scale; a
# single number fixes the parameter), and h0 = NULL for the stationary
# initial state, else c(mean, var).
sv_prior_draw <- function(T, pr) {
  mu <- if (length(pr$mu) == 1L) pr$mu else rnorm(1, pr$mu[1], pr$mu[2])
  phi <- if (length(pr$phi) == 1L) pr$phi else 2 * rbeta(1, pr$phi[1], pr$phi[2]) - 1
  s2 <- if (length(pr$sigma2) == 1L) {
    pr$sigma2
  } else if (isTRUE(pr$ig)) {
    1 / rgamma(1, pr$sigma2[1], rate = pr$sigma2[2])
  } else {
    rgamma(1, pr$sigma2[1], rate = pr$sigma2[2])
  }
  sigma <- sqrt(s2)
  x <- numeric(T + 1)
  x[1] <- if (is.null(pr$h0)) rnorm(1, mu, sigma / sqrt(1 - phi^2)) else rnorm(1, pr$h0[1], sqrt(pr$h0[2]))
  eta <- rnorm(T, 0, sigma)
  for (t in 1:T) x[t + 1] <- mu + phi * (x[t] - mu) + eta[t]
  st <- list(mu = mu, phi = phi, sigma = sigma, h0 = x[1], h = x[-1])
  if (isTRUE(pr$t)) {
    # Student-t errors: nu - 2 ~ exponential(0.1), tau ~ IG(nu / 2, nu / 2)
    st$nu <- 2 + rexp(1, 0.1)
    st$tau <- 1 / rgamma(T, st$nu / 2, rate = st$nu / 2)
  }
  st
}

# y with log(y^2) drawn from the auxiliary mixture model given h.
sv_mixture_data <- function(h) {
  s <- sample.int(10L, length(h), replace = TRUE, prob = sv_mix$p)
  exp((h + rnorm(length(h), sv_mix$m[s], sqrt(sv_mix$v[s]))) / 2)
}

sv_prior_args <- function(pr) {
  list(prior_mu = pr$mu, prior_phi = pr$phi,
       prior_sigma2 = if (isTRUE(pr$ig)) list(inverse_gamma = pr$sigma2) else pr$sigma2,
       h0_mean = pr$h0[1], h0_var = pr$h0[2])
}

# The statistics compared: first and second moments of mu, phi, sigma, h[T]
# (and nu with Student-t errors).
sv_stats <- function(st) {
  v <- c(mu = st$mu, phi = st$phi, sigma = st$sigma, hT = st$h[length(st$h)], nu = st$nu)
  c(v, setNames(v^2, paste0(names(v), "^2")))
}

# z statistics of successive-conditional simulation (n steps of the
# posterior kernel `step` alternated with fresh data, or fresh paths for the
# parameter step) against n direct draws from the prior; the chain's standard
# errors from its effective sample size (the posterior package).  Statistics that are constant (fixed
# parameters) are dropped.
sv_geweke <- function(T, pr, n, full = TRUE, interweave = TRUE) {
  m <- if (isTRUE(pr$t)) 10L else 8L
  direct <- t(vapply(seq_len(n), function(k) sv_stats(sv_prior_draw(T, pr)), numeric(m)))
  st <- sv_prior_draw(T, pr)
  # y given h (and tau): the mixture model for log(y^2 / tau)
  data <- function(st) if (is.null(st$tau)) sv_mixture_data(st$h) else sqrt(st$tau) * sv_mixture_data(st$h)
  y <- data(st)
  pa <- sv_prior_args(pr)
  if (isTRUE(pr$t)) pa$nu <- st$nu
  chain <- matrix(0, n, m)
  for (k in seq_len(n)) {
    if (full) {
      st <- do.call(sample_sv, c(list(y, st$h, st$h0, st$mu, st$phi, st$sigma), pa,
                                 list(interweave = interweave)))
      if (isTRUE(pr$t)) pa$nu <- st$nu else st$nu <- NULL
      y <- data(st)
    } else {
      p <- do.call(sample_sv_parameters, c(list(st$h, st$h0, st$mu, st$phi, st$sigma), pa))
      # the path given the new parameters, from its prior
      x <- numeric(T + 1)
      x[1] <- if (is.null(pr$h0)) rnorm(1, p$mu, p$sigma / sqrt(1 - p$phi^2)) else rnorm(1, pr$h0[1], sqrt(pr$h0[2]))
      eta <- rnorm(T, 0, p$sigma)
      for (t in 1:T) x[t + 1] <- p$mu + p$phi * (x[t] - p$mu) + eta[t]
      st <- list(mu = p$mu, phi = p$phi, sigma = p$sigma, h0 = x[1], h = x[-1])
    }
    chain[k, ] <- sv_stats(st)
  }
  keep <- apply(direct, 2, sd) > 0
  # the chain's standard errors from its effective sample size
  se_chain <- apply(chain, 2, function(v) if (sd(v) > 0) posterior::mcse_mean(v) else 0)
  se_direct <- apply(direct, 2, sd) / sqrt(n)
  z <- (colMeans(chain) - colMeans(direct)) / sqrt(se_chain^2 + se_direct^2)
  setNames(z, names(sv_stats(st)))[keep]
}

# The parameter step in R for one series, from its description: sigma^2 by
# the library's rgig1 (its own tests check its law), then (mu (1 - phi), phi)
# from the regression proposal, or phi alone (mu fixed), or mu alone (phi
# fixed), with the MH ratio written from the model's densities (dnorm, dbeta).
r_sv_parameters <- function(x, mu, phi, sigma, pr) {
  T <- length(x) - 1
  stat <- is.null(pr$h0)
  if (length(pr$mu) == 1L) mu <- pr$mu
  if (length(pr$phi) == 1L) phi <- pr$phi
  if (length(pr$mu) == 2L && length(pr$phi) == 2L && length(pr$sigma2) == 2L) {
    # (mu, phi, sigma^2) jointly: the conjugate regression of x[t] on (1,
    # x[t-1]) under (gamma, phi) | s2 ~ N(0, s2 diag(1e8, 1e4)), p(s2) ~ 1/s2
    Z <- cbind(1, x[-(T + 1)])
    P <- crossprod(Z) + diag(c(1e-8, 1e-4))
    b <- crossprod(Z, x[-1])
    rss <- max(sum(x[-1]^2) - sum(b * solve(P, b)), 0)
    s2_new <- rgig1(-T / 2, rss, 0)
    L <- t(chol(P))
    beta <- backsolve(t(L), forwardsolve(L, b) + sqrt(s2_new) * r_randn_fill(2))
    lw <- function(m, p, s2) {
      if (abs(p) >= 1) return(-Inf)
      g <- m * (1 - p)
      prior_s2 <- if (isTRUE(pr$ig)) {
        dgamma(1 / s2, pr$sigma2[1], rate = pr$sigma2[2], log = TRUE) - 2 * log(s2)
      } else {
        dgamma(s2, pr$sigma2[1], rate = pr$sigma2[2], log = TRUE)
      }
      dnorm(m, pr$mu[1], pr$mu[2], log = TRUE) - log(1 - p) +
        dbeta((p + 1) / 2, pr$phi[1], pr$phi[2], log = TRUE) + prior_s2 +
        (if (stat) dnorm(x[1], m, sqrt(s2 / (1 - p^2)), log = TRUE) else 0) -
        (dnorm(g, 0, sqrt(s2 * 1e8), log = TRUE) + dnorm(p, 0, sqrt(s2 * 1e4), log = TRUE) - log(s2))
    }
    mu_new <- beta[1] / (1 - beta[2])
    acc <- log(runif(1)) < lw(mu_new, beta[2], s2_new) - lw(mu, phi, sigma^2)
    if (acc) return(list(mu = mu_new, phi = beta[2], sigma = sqrt(s2_new), accepted = TRUE))
    return(list(mu = mu, phi = phi, sigma = sigma, accepted = FALSE))
  }
  e <- x[-1] - mu - phi * (x[-(T + 1)] - mu)
  S <- sum(e^2) + if (stat) (1 - phi^2) * (x[1] - mu)^2 else 0
  n <- T + stat
  s2 <- if (length(pr$sigma2) == 1L) pr$sigma2 else if (isTRUE(pr$ig)) {
    rgig1(-pr$sigma2[1] - n / 2, S + 2 * pr$sigma2[2], 0)
  } else {
    rgig1(pr$sigma2[1] - n / 2, S, 2 * pr$sigma2[2])
  }
  # log target / proposal
  lw <- function(m, p, with_mu) {
    if (abs(p) >= 1) return(-Inf)
    dbeta((p + 1) / 2, pr$phi[1], pr$phi[2], log = TRUE) - dnorm(p, log = TRUE) +
      (if (with_mu) dnorm(m, pr$mu[1], pr$mu[2], log = TRUE) - log(1 - p) else 0) +
      (if (stat) dnorm(x[1], m, sqrt(s2 / (1 - p^2)), log = TRUE) else 0)
  }
  acc <- NA
  if (length(pr$phi) == 1L) {
    if (length(pr$mu) == 2L && phi != 1) {
      prec <- 1 / pr$mu[2]^2 + T * (1 - phi)^2 / s2 + stat * (1 - phi^2) / s2
      loc <- pr$mu[1] / pr$mu[2]^2 + (1 - phi) * sum(x[-1] - phi * x[-(T + 1)]) / s2 +
        stat * (1 - phi^2) * x[1] / s2
      mu <- loc / prec + r_randn_fill(1) / sqrt(prec)
    }
  } else if (length(pr$mu) == 1L) {
    a <- x[-(T + 1)] - mu
    prec <- sum(a^2) / s2 + 1
    prop <- sum(a * (x[-1] - mu)) / s2 / prec + r_randn_fill(1) / sqrt(prec)
    acc <- log(runif(1)) < lw(mu, prop, FALSE) - lw(mu, phi, FALSE)
    if (acc) phi <- prop
  } else {
    Z <- cbind(1, x[-(T + 1)])
    P <- crossprod(Z) / s2 + diag(c(0, 1))
    L <- t(chol(P))
    z <- r_randn_fill(2)
    beta <- backsolve(t(L), forwardsolve(L, crossprod(Z, x[-1]) / s2) + z)
    mu_new <- beta[1] / (1 - beta[2])
    acc <- log(runif(1)) < lw(mu_new, beta[2], TRUE) - lw(mu, phi, TRUE)
    if (acc) {
      mu <- mu_new
      phi <- beta[2]
    }
  }
  list(mu = mu, phi = phi, sigma = sqrt(s2), accepted = acc)
}

# ---- long chains of the full update on the DAX returns ------------------------------

# The daily DAX returns in percent, demeaned.
sv_dax_returns <- function() {
  y <- 100 * diff(log(datasets::EuStockMarkets[, "DAX"]))
  y - mean(y)
}

# n draws of sample_sv after burn, from a fixed start, after set.seed(seed);
# row k holds keep(state) of draw k.  nu = Inf for Gaussian errors.
sv_dax_chain <- function(y, n, burn, seed, keep, nu = Inf) {
  set.seed(seed)
  st <- list(h = rep(0, length(y)), h0 = 0, mu = 0, phi = 0.9, sigma = 0.3, nu = nu)
  out <- NULL
  for (it in seq_len(n + burn)) {
    st <- sample_sv(y, st$h, st$h0, st$mu, st$phi, st$sigma, nu = st$nu)
    if (it > burn) {
      v <- keep(st)
      if (is.null(out)) out <- matrix(0, n, length(v))
      out[it - burn, ] <- v
    }
  }
  out
}
