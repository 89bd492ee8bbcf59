## ----setup, include = FALSE---------------------------------------------------
knitr::opts_chunk$set(collapse = TRUE, comment = "#>", fig.width = 7, fig.height = 5)
has_posterior <- requireNamespace("posterior", quietly = TRUE)

## ----packages-----------------------------------------------------------------
library(Morvantiquelax)
set.seed(20070101)

## ----data---------------------------------------------------------------------
y_all <- 100 * diff(log(EuStockMarkets))
Y <- y_all[-1, ]
X <- cbind(const = 1, y_all[-nrow(y_all), ])
Tn <- nrow(Y)
N <- ncol(Y)
K <- ncol(X)
c(days = Tn, equations = N, regressors = K)
mean(Y == 0)  # days without a price change

## ----steps--------------------------------------------------------------------
prior_prec_b <- diag(1 / 10, K)
P0 <- diag(c(1, 1 / 0.05^2))   # prior precision and mean of (c, phi)
m0 <- c(0, 0.9)
a_s <- 2.5
b_s <- 0.025

draw_coefficients <- function(h) {
  B <- matrix(0, K, N)
  for (i in seq_len(N)) {
    w <- exp(-h[, i])
    R <- chol(crossprod(X * w, X) + prior_prec_b)
    B[, i] <- backsolve(R, forwardsolve(t(R), crossprod(X, w * Y[, i])) + rnorm(K))
  }
  B
}

draw_sv_parameters <- function(h, h0, sigma) {
  out <- matrix(0, 3, N, dimnames = list(c("c", "phi", "sigma"), colnames(Y)))
  for (i in seq_len(N)) {
    path <- c(h0[i], h[, i])
    Z <- cbind(1, path[-(Tn + 1)])
    V <- solve(crossprod(Z) / sigma[i]^2 + P0)
    m <- V %*% (crossprod(Z, path[-1]) / sigma[i]^2 + P0 %*% m0)
    phi <- rtnormcpp(m[2], sqrt(V[2, 2]), -1, 1)
    c_i <- rnorm(1, m[1] + V[1, 2] / V[2, 2] * (phi - m[2]), sqrt(V[1, 1] - V[1, 2]^2 / V[2, 2]))
    ssr <- sum((path[-1] - c_i - phi * path[-(Tn + 1)])^2)
    out[, i] <- c(c_i, phi, sqrt(rig2(1, 2 * b_s + ssr, 2 * a_s + Tn)))
  }
  out
}

## ----chain--------------------------------------------------------------------
run_chain <- function(n_iter, n_burn) {
  h <- matrix(log(apply(Y, 2, var)), Tn, N, byrow = TRUE)
  par <- rbind(c = 0.1 * h[1, ], phi = 0.9, sigma = 0.2)
  keep <- n_iter - n_burn
  h_draws <- array(0, c(keep, Tn, N))
  par_draws <- array(0, c(keep, 3, N), dimnames = list(NULL, rownames(par), colnames(Y)))
  for (it in seq_len(n_iter)) {
    B <- draw_coefficients(h)
    resid <- Y - X %*% B
    sv <- sample_log_volatility(resid, h, mu = par["c", ] / (1 - par["phi", ]),
                                phi = par["phi", ], sigma = par["sigma", ],
                                h0_mean = 0, h0_var = 10, offset = 1e-6)
    h <- sv$h
    par <- draw_sv_parameters(h, sv$h0, par["sigma", ])
    if (it > n_burn) {
      h_draws[it - n_burn, , ] <- h
      par_draws[it - n_burn, , ] <- par
    }
  }
  list(h = h_draws, par = par_draws)
}

n_burn <- n_iter / 3
timing <- system.time(chains <- lapply(1:2, function(chain) run_chain(n_iter, n_burn)))
c(seconds = timing[["elapsed"]])

## ----paths, fig.alt = "Volatility paths of the four indices with 90% bands"----
days <- as.numeric(time(EuStockMarkets))[-(1:2)]
op <- par(mfrow = c(2, 2), mar = c(3, 4, 2, 1))
for (i in seq_len(N)) {
  v <- exp(rbind(chains[[1]]$h[, , i], chains[[2]]$h[, , i]) / 2)
  q <- apply(v, 2, quantile, c(0.05, 0.5, 0.95))
  plot(days, abs(Y[, i]), col = "grey75", pch = 16, cex = 0.3, ylim = c(0, max(q[3, ]) * 1.5),
       xlab = "", ylab = "% per day", main = colnames(Y)[i])
  polygon(c(days, rev(days)), c(q[1, ], rev(q[3, ])), col = adjustcolor("steelblue", 0.35),
          border = NA)
  lines(days, q[2, ], col = "navy", lwd = 1.5)
}
par(op)

## ----diagnostics, eval = has_posterior----------------------------------------
days_shown <- c(100, 900, 1700)
draws <- array(NA_real_, c(n_iter - n_burn, 2, 3 * N + length(days_shown) * N))
names_ <- character(0)
for (ch in 1:2) {
  cols <- list()
  for (i in seq_len(N)) {
    cols[[length(cols) + 1]] <- chains[[ch]]$par[, "c", i] / (1 - chains[[ch]]$par[, "phi", i])
    cols[[length(cols) + 1]] <- chains[[ch]]$par[, "phi", i]
    cols[[length(cols) + 1]] <- chains[[ch]]$par[, "sigma", i]
    for (d in days_shown) cols[[length(cols) + 1]] <- chains[[ch]]$h[, d, i]
  }
  draws[, ch, ] <- do.call(cbind, cols)
}
for (i in colnames(Y)) {
  names_ <- c(names_, paste0(c("mu", "phi", "sigma"), "[", i, "]"),
              paste0("h[", days_shown, ",", i, "]"))
}
dimnames(draws) <- list(NULL, NULL, names_)
summary <- posterior::summarise_draws(posterior::as_draws_array(draws), "median",
                                      posterior::rhat, posterior::ess_bulk)
knitr::kable(summary, digits = 3)

## ----no-diagnostics, echo = FALSE, eval = !has_posterior, results = "asis"----
#  cat("(The `posterior` package is not installed: R-hat and effective sample",
#      "sizes are not shown.)\n")

## ----cost---------------------------------------------------------------------
h_now <- chains[[2]]$h[n_iter - n_burn, , ]
resid <- Y - X %*% draw_coefficients(h_now)
per_call <- system.time(for (k in 1:200) {
  sample_log_volatility(resid, h_now, mu = -0.5, phi = 0.97, sigma = 0.15,
                        h0_mean = 0, h0_var = 10, offset = 1e-6)
})[["elapsed"]] / 200
c(milliseconds_per_update = round(1e3 * per_call, 2), elements = Tn * N)

