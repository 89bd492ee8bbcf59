## ----setup, include = FALSE---------------------------------------------------
knitr::opts_chunk$set(collapse = TRUE, comment = "#>", fig.width = 7, fig.height = 4.5)

## ----packages-----------------------------------------------------------------
library(Morvantiquelax)
set.seed(20261216)

## ----data---------------------------------------------------------------------
sb <- datasets::Seatbelts
y_all <- 100 * log(cbind(petrol = sb[, "PetrolPrice"], kms = sb[, "kms"],
                         killed = sb[, "DriversKilled"]))
p <- 2L
N <- ncol(y_all)
T_all <- nrow(y_all)
Y <- y_all[(p + 1):T_all, ]
lags <- do.call(cbind, lapply(seq_len(p), function(j) y_all[(p + 1 - j):(T_all - j), ]))
seasonal <- model.matrix(~ factor(cycle(sb)[(p + 1):T_all]))[, -1]
X <- cbind(lags, const = 1, seasonal, law = sb[(p + 1):T_all, "law"])
Tn <- nrow(Y)
K <- ncol(X)
n_lag <- N * p            # the lag coefficients are shrunk, the rest is not
law_col <- ncol(X)
c(months = Tn, regressors = K)

## ----restrictions-------------------------------------------------------------
restrictions <- list(
  matrix(c(1, 0, 0), 1),              # petrol:  own coefficient only
  rbind(c(1, 0, 0), c(0, 1, 0)),      # kms:     petrol and kms
  rbind(c(0, 1, 0), c(0, 0, 1))       # killed:  kms and killed
)

## ----pieces-------------------------------------------------------------------
XtX <- crossprod(X)
XtY <- crossprod(X, Y)
YtY <- crossprod(Y)
flat <- 1e6                                # prior variance of constants, seasonals, law

row_posterior <- function(prior_var) {
  R <- chol(XtX + diag(1 / prior_var))
  Kinv_XtY <- backsolve(R, forwardsolve(t(R), XtY))
  list(R = R, Kinv_XtY = Kinv_XtY, Omega = YtY - crossprod(XtY, Kinv_XtY))
}

## ----iteration----------------------------------------------------------------
iterate <- function(state) {
  post <- lapply(state$shrink, function(s) row_posterior(c(s$theta * s$zeta, rep(flat, K - n_lag))))
  Omega <- array(unlist(lapply(post, `[[`, "Omega")), c(N, N, N))
  state$B0 <- attr(rgennorm(1L, state$B0, Omega, Tn + N, restrictions, FALSE), "B")
  for (i in seq_len(N)) {
    mean_i <- post[[i]]$Kinv_XtY %*% state$B0[i, ]
    state$Bp[i, ] <- mean_i + backsolve(post[[i]]$R, rnorm(K))
    s <- state$shrink[[i]]
    upd <- sample_variances_horseshoe(state$Bp[i, seq_len(n_lag)], s$theta, s$zeta, s$nu, s$varpi)
    state$shrink[[i]] <- list(theta = upd$theta, nu = upd$nu, zeta = upd$zeta,
                              varpi = upd$varpi)
  }
  state
}

## ----run----------------------------------------------------------------------
state <- list(B0 = diag(N) * 0.1, Bp = matrix(0, N, K),
              shrink = rep(list(list(theta = rep(1, n_lag), nu = rep(1, n_lag),
                                     zeta = 1, varpi = 1)), N))
n_burn <- n_iter / 4
kept <- n_iter - n_burn
B0_draws <- array(0, c(N, N, kept))
Bp_draws <- array(0, c(N, K, kept))
for (it in seq_len(n_iter)) {
  state <- iterate(state)
  if (it > n_burn) {
    B0_draws[, , it - n_burn] <- state$B0
    Bp_draws[, , it - n_burn] <- state$Bp
  }
}

## ----normalise----------------------------------------------------------------
signed <- B0_draws
for (k in seq_len(kept)) signed[, , k] <- diag(sign(diag(signed[, , k]))) %*% signed[, , k]
benchmark <- apply(signed, c(1, 2), mean)
B0_norm <- normalisation_wz2003(B0_draws, benchmark)
for (k in seq_len(kept)) {
  s <- sign(diag(B0_norm[, , k] %*% solve(B0_draws[, , k])))
  Bp_draws[, , k] <- diag(s) %*% Bp_draws[, , k]
}
c(flipped_before = sum(B0_draws[1, 1, ] < 0), flipped_after = sum(B0_norm[1, 1, ] < 0))

## ----summaries----------------------------------------------------------------
law <- sapply(seq_len(kept), function(k) (solve(B0_norm[, , k]) %*% Bp_draws[, , k])[3, law_col])
free <- rbind(`petrol <- petrol` = B0_norm[1, 1, ], `kms <- petrol` = B0_norm[2, 1, ],
              `kms <- kms` = B0_norm[2, 2, ], `killed <- kms` = B0_norm[3, 2, ],
              `killed <- killed` = B0_norm[3, 3, ], `seat-belt law (%)` = law)
round(t(apply(free, 1, quantile, c(0.05, 0.5, 0.95))), 3)

## ----irf, fig.alt = "Responses of the three variables to a petrol-price shock"----
irf <- function(B0, Bp, horizon = 24) {
  A0inv <- solve(B0)
  Phi <- lapply(seq_len(p), function(j) A0inv %*% Bp[, (j - 1) * N + seq_len(N)])
  Theta <- list(A0inv)
  for (h in seq_len(horizon)) {
    acc <- matrix(0, N, N)
    for (j in seq_len(min(h, p))) acc <- acc + Phi[[j]] %*% Theta[[h + 1 - j]]
    Theta[[h + 1]] <- acc
  }
  sapply(Theta, function(Th) Th[, 1] / A0inv[1, 1])
}
responses <- sapply(seq_len(kept), function(k) irf(B0_norm[, , k], Bp_draws[, , k]),
                    simplify = "array")
op <- par(mfrow = c(1, 3), mar = c(4, 4, 2.5, 1))
for (v in 1:3) {
  q <- apply(responses[v, , ], 1, quantile, c(0.05, 0.5, 0.95))
  plot(0:24, q[2, ], type = "n", ylim = range(q), xlab = "months", ylab = "% response",
       main = colnames(Y)[v])
  polygon(c(0:24, 24:0), c(q[1, ], rev(q[3, ])), col = "grey85", border = NA)
  lines(0:24, q[2, ], lwd = 2)
  abline(h = 0, lty = 3)
}
par(op)

## ----parallel, eval = FALSE---------------------------------------------------
#  library(future.apply)
#  plan(multisession)                       # or a cluster backend: only this line changes
#  chains <- future_lapply(1:4, function(chain) run_chain(n_iter = 5000),
#                          future.seed = TRUE)

## ----tvp-data-----------------------------------------------------------------
killed <- 100 * log(sb[, "DriversKilled"])
killed <- as.numeric(killed - ave(killed, cycle(sb)) + mean(killed))  # monthly pattern removed
petrol <- 100 * log(sb[, "PetrolPrice"])
Xt <- cbind(level = 1, petrol = as.numeric(petrol - mean(petrol)))
Tt <- nrow(Xt)
k <- ncol(Xt)

## ----tvp-run------------------------------------------------------------------
n_tvp <- 2000
q0 <- c(1, 1e-3)
q <- q0
h <- rep(log(var(killed)), Tt)
sv <- list(h = h, h0 = h[1], mu = h[1], phi = 0.95, sigma = 0.2)
kept <- (n_tvp / 2 + 1):n_tvp
beta_draws <- array(0, c(length(kept), Tt, k), dimnames = list(NULL, NULL, colnames(Xt)))
h_draws <- matrix(0, length(kept), Tt)
for (it in seq_len(n_tvp)) {
  beta <- sample_tvp_states(killed, Xt, Q = q, m0 = c(0, 0), V0 = c(1e4, 1e4),
                            sigma2 = exp(h))                   # Tt x k
  resid <- killed - rowSums(Xt * beta)
  sv <- sample_sv(resid, sv$h, sv$h0, sv$mu, sv$phi, sv$sigma)
  h <- sv$h
  q <- vapply(seq_len(k), function(j) rig2(1, 10 * q0[j] + sum(diff(beta[, j])^2), 10 + Tt - 1), 0)
  if (it %in% kept) {
    beta_draws[it - n_tvp / 2, , ] <- beta
    h_draws[it - n_tvp / 2, ] <- h
  }
}

## ----tvp-plot, fig.width = 7.5, fig.height = 3, fig.alt = "Posterior paths of the time-varying level, petrol elasticity and error standard deviation, with 90 percent bands"----
when <- as.numeric(time(sb))
op <- par(mfrow = c(1, 3), mar = c(4, 4, 2.5, 1))
paths <- list(beta_draws[, , "level"], beta_draws[, , "petrol"], exp(h_draws / 2))
titles <- c("level (100 log)", "petrol elasticity", "error sd (100 log)")
for (j in seq_along(paths)) {
  band <- apply(paths[[j]], 2, quantile, c(0.05, 0.5, 0.95))
  plot(when, band[2, ], type = "n", ylim = range(band), xlab = "", ylab = "",
       main = titles[j], las = 1)
  polygon(c(when, rev(when)), c(band[1, ], rev(band[3, ])), col = "grey85", border = NA)
  lines(when, band[2, ], lwd = 2)
  abline(v = 1983 + 1 / 12, lty = 3)
}
par(op)

## ----hs-regression------------------------------------------------------------
set.seed(3)
n_obs <- 80; k_hs <- 1000
X_hs <- matrix(rnorm(n_obs * k_hs), n_obs)
beta_true <- c(3, -2, 1.5, rep(0, k_hs - 3))
y_hs <- c(X_hs %*% beta_true) + rnorm(n_obs)
hs <- list(theta = rep(1, k_hs), zeta = 1, nu = rep(1, k_hs), varpi = 1)
V <- rep(1, k_hs)
s2 <- 1
n_hs <- 300
keep <- matrix(0, n_hs, 5)
for (it in seq_len(n_hs)) {
  beta <- sample_regression_coefficients(y_hs, X_hs, prior_precision = 1 / V, weights = 1 / s2)
  s2 <- rig2(1, 1 + sum((y_hs - X_hs %*% beta)^2), 1 + n_obs)
  hs <- sample_variances_horseshoe(beta, hs$theta, hs$zeta, hs$nu, hs$varpi)
  V <- hs$V_i
  keep[it, ] <- beta[1:5]
}
round(colMeans(keep[-(1:100), ]), 2)   # the first three are 3, -2, 1.5

## ----sv-var-------------------------------------------------------------------
set.seed(4)
N_sv <- 3; T_sv <- 200; p_sv <- 2
Y_sv <- matrix(0, T_sv + p_sv, N_sv)
for (t in (p_sv + 1):(T_sv + p_sv)) {
  Y_sv[t, ] <- 0.5 * Y_sv[t - 1, ] + rnorm(N_sv, sd = exp(0.5 * sin(t / 30)))
}
Ylag <- embed(Y_sv, p_sv + 1)
Yt <- Ylag[, 1:N_sv]
colnames(Yt) <- paste0("y", 1:N_sv)
Xt <- cbind(1, Ylag[, -(1:N_sv)])
h <- matrix(0, T_sv, N_sv)
draws_h <- matrix(0, T_sv, N_sv)
n_sv <- 200
for (it in seq_len(n_sv)) {
  coef <- sample_regression_coefficients(Yt, Xt, prior_precision = 0.1,
                                         weights = exp(-h), recursive = TRUE)
  resid <- sapply(seq_len(N_sv), function(j) {
    Yt[, j] - cbind(Xt, Yt[, seq_len(j - 1)]) %*% coef[[j]]
  })
  h <- sample_log_volatility(resid, h, mu = 0, phi = 0.95, sigma = 0.2)$h
  if (it > n_sv / 2) draws_h <- draws_h + h / (n_sv / 2)
}
matplot(exp(draws_h / 2), type = "l", lty = 1, ylab = "volatility", xlab = "t",
        main = "Posterior mean volatility, equation by equation")

