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


## ----chain--------------------------------------------------------------------
run_chain <- function(n_iter, n_burn) {
  sv <- list(h = matrix(log(apply(Y, 2, var)), Tn, N, byrow = TRUE), h0 = rep(0, N),
             mu = rep(0, N), phi = rep(0.9, N), sigma = rep(0.2, N))
  keep <- n_iter - n_burn
  h_draws <- array(0, c(keep / thin, Tn, N))
  par_draws <- array(0, c(keep, 3, N), dimnames = list(NULL, c("mu", "phi", "sigma"), colnames(Y)))
  for (it in seq_len(n_iter)) {
    B <- draw_coefficients(sv$h)
    resid <- Y - X %*% B
    sv <- sample_sv(resid, sv$h, sv$h0, sv$mu, sv$phi, sv$sigma, offset = 1e-6)
    if (it > n_burn) {
      if ((it - n_burn) %% thin == 0) h_draws[(it - n_burn) / thin, , ] <- sv$h
      par_draws[it - n_burn, , ] <- rbind(sv$mu, sv$phi, sv$sigma)
    }
  }
  list(h = h_draws, par = par_draws)
}

n_burn <- 1000
timing <- system.time(chains <- lapply(1:2, function(chain) run_chain(n_iter, n_burn)))
cpu_seconds <- timing[["user.self"]] + timing[["sys.self"]]
c(cpu_seconds = cpu_seconds)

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
as_draws <- function(get, names) {
  x <- simplify2array(lapply(chains, get))  # iterations x variables x chains
  x <- aperm(x, c(1, 3, 2))
  dimnames(x) <- list(NULL, NULL, names)
  posterior::as_draws_array(x)
}
par_draws <- as_draws(function(ch) matrix(ch$par, dim(ch$par)[1]),
                      paste0(rep(c("mu", "phi", "sigma"), N), "[", rep(colnames(Y), each = 3), "]"))
h_draws <- as_draws(function(ch) matrix(ch$h[, days_shown, ], dim(ch$h)[1]),
                    paste0("h[", days_shown, ",", rep(colnames(Y), each = length(days_shown)), "]"))
summary <- rbind(
  posterior::summarise_draws(par_draws, median = median, rhat = posterior::rhat,
                             ess_bulk = posterior::ess_bulk),
  posterior::summarise_draws(h_draws, median = median, rhat = posterior::rhat,
                             ess_bulk = posterior::ess_bulk))
summary$ess_per_second <- summary$ess_bulk / cpu_seconds
knitr::kable(summary, digits = 3)
c(largest_rhat = max(summary$rhat))

## ----no-diagnostics, echo = FALSE, eval = !has_posterior, results = "asis"----
#  cat("(The `posterior` package is not installed: R-hat and effective sample",
#      "sizes are not shown.)\n")

## ----cost---------------------------------------------------------------------
h_now <- chains[[2]]$h[dim(chains[[2]]$h)[1], , ]
resid <- Y - X %*% draw_coefficients(h_now)
per_call <- system.time(for (k in 1:200) {
  sample_sv(resid, h_now, rep(0, N), mu = rep(-0.5, N), phi = 0.97, sigma = 0.15,
            offset = 1e-6)
})[["elapsed"]] / 200
c(milliseconds_per_update = round(1e3 * per_call, 2), elements = Tn * N)

