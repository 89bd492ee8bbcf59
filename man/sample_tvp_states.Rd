\name{sample_tvp_states}
\alias{sample_tvp_states}
\title{States of a Time-Varying-Parameter Regression or VAR}
\description{
  Draws all the states \eqn{\beta_1, \dots, \beta_T}{beta[1], ..., beta[T]}
  of a regression or VAR with random-walk coefficients at once, given the
  data and the variances: the state step of a Gibbs sampler. The
  block-tridiagonal precision of the states is formed natively from the
  arguments and drawn as \code{\link{rmvnorm_block_precision}} draws it, in
  time linear in \eqn{T}{T}; \code{n} draws share one factorisation.
}
\usage{
sample_tvp_states(y, X, Q, m0, V0, sigma2 = NULL, Sigma = NULL, n = 1)
}
\arguments{
  \item{y}{the data: a numeric vector of length \eqn{T}{T} (a regression,
    with \code{sigma2}) or a \eqn{T \times N}{T x N} matrix, one equation per
    column (with \code{Sigma}).}
  \item{X}{the regressors. For a regression, a \eqn{T \times k}{T x k}
    matrix (row \eqn{t}{t}: the regressors of period \eqn{t}{t}; a vector
    for \eqn{k = 1}{k = 1}). For \eqn{N}{N} equations, either an \eqn{N \times
    k \times T}{N x k x T} array (slice \eqn{t}{t} is \eqn{X_t}{X[t]}) or, for
    a VAR whose equations share their regressors, a \eqn{T \times p}{T x p}
    matrix of the rows \eqn{x_t^\top}{x[t]'}: then \eqn{X_t = I_N \otimes
    x_t^\top}{X[t] = I_N kron x[t]'}, \eqn{k = N p}{k = N p} states ordered
    equation by equation (the \eqn{p}{p} coefficients of equation 1, then
    those of equation 2, ...), and the Kronecker product is never formed.
    The column names of \code{X} name the states.}
  \item{Q}{the covariance of the state increments: a \eqn{k \times k}{k x k}
    positive definite matrix or a vector of length \eqn{k}{k} (its
    diagonal).}
  \item{m0, V0}{the prior \eqn{\beta_1 \sim N(m_0, V_0)}{beta[1] ~ N(m0, V0)}:
    \code{m0} a vector of length \eqn{k}{k}, \code{V0} like \code{Q}.}
  \item{sigma2}{for a regression, the error variances: a vector of length
    \eqn{T}{T} (from a stochastic-volatility step, \code{exp(h)}) or one
    number for all periods.}
  \item{Sigma}{for \eqn{N}{N} equations, the error covariances: an \eqn{N
    \times N \times T}{N x N x T} array, or a \eqn{T \times N}{T x N} matrix
    of variances (diagonal \eqn{\Sigma_t}{Sigma[t]}, e.g. \code{exp(h)} of
    \code{\link{sample_log_volatility}}). \strong{Where \eqn{T = N}{T = N}} a
    matrix is read as the \eqn{T \times N}{T x N} variances, never as one
    covariance matrix for all periods.}
  \item{n}{number of draws, a whole number from 0 to 4294967295.}
}
\details{
  The model is
  \deqn{y_t = X_t \beta_t + e_t,\ e_t \sim N(0, \Sigma_t);\qquad
    \beta_t = \beta_{t-1} + u_t,\ u_t \sim N(0, Q),\ t \ge 2;\qquad
    \beta_1 \sim N(m_0, V_0).}{y[t] = X[t] beta[t] + e[t], e[t] ~ N(0, Sigma[t]);
    beta[t] = beta[t-1] + u[t], u[t] ~ N(0, Q), t >= 2; beta[1] ~ N(m0, V0).}
  Given \eqn{y}{y}, the states are normal with the block-tridiagonal precision
  \deqn{P_{t,t} = X_t^\top \Sigma_t^{-1} X_t + c_t Q^{-1},\qquad P_{t+1,t} =
    -Q^{-1},\qquad b_t = X_t^\top \Sigma_t^{-1} y_t,}{P[t, t] = X[t]'
    Sigma[t]^-1 X[t] + c[t] Q^-1, P[t + 1, t] = -Q^-1, b[t] = X[t]'
    Sigma[t]^-1 y[t],}
  \eqn{c_t}{c[t]} the number of increments \eqn{\beta_t}{beta[t]} enters (2,
  and 1 at either end), plus \eqn{V_0^{-1}}{V0^-1} and \eqn{V_0^{-1} m_0}{V0^-1
  m0} in period 1. The blocks are formed period by period in compiled code
  (for shared regressors as \eqn{\Sigma_t^{-1} \otimes x_t x_t^\top}{Sigma[t]^-1
  kron x[t] x[t]'}, block by block), then factorised once and drawn as by
  \code{\link{rmvnorm_block_precision}}: with \code{n = 1} the draw is that
  of \code{rmvnorm_block_precision()} given the same blocks after the same
  \code{set.seed} (equal up to rounding). Time \eqn{O(T (k^3 + N^3 + N
  k^2))}{O(T (k^3 + N^3 + N k^2))} for the factorisation and \eqn{O(T k^2)}{O(T
  k^2)} per draw; memory two \eqn{k \times k \times T}{k x k x T} arrays of
  doubles (the blocks and their factor: 71 MB for \eqn{k = 21}{k = 21},
  \eqn{T = 10^4}{T = 10^4}) besides the result.

  \strong{Draw order.} After all checks and the factorisation, draw after
  draw, one standard normal fill of \eqn{k T}{k T} values from R's random
  number stream, period by period (the \eqn{k}{k} values of period 1 first).
  So \code{n} draws after \code{\link{set.seed}} are exactly those of
  \code{n} successive calls, and a refused call leaves the stream untouched.
}
\value{
  For \code{n = 1} a \eqn{T \times k}{T x k} matrix of states, row \eqn{t}{t}
  the states of period \eqn{t}{t}, columns named by \code{colnames(X)}
  (\code{"equation:regressor"} for shared regressors, the equations named by
  \code{colnames(y)}). Otherwise an \eqn{n \times T \times k}{n x T x k}
  array, draw \eqn{i}{i} in \code{[i, , ]}.
}
\section{Errors}{
  Before anything is drawn, with a message naming the argument: shapes
  (\samp{`X` must be a T x k matrix (T = 192 = length(y)), not 3 x 192};
  \samp{`Sigma` must be an N x N x T array or a T x N matrix of variances (N
  = 2, T = 50), not 2 x 50}), \code{NA}, \code{NaN} or infinite values,
  variances that are not positive, a \code{Q} or \code{V0} that is not
  symmetric positive definite, a \eqn{\Sigma_t}{Sigma[t]} that is not,
  naming the period (\samp{`Sigma` must be positive definite in every
  period: in period 7 its leading minor of order 2 is not}), blocks that
  overflow, naming the period, and a \eqn{k}{k} so large that one period's
  factorisation would run for minutes uninterrupted. A draw that overflows is
  refused after the draw (\samp{`y` and `m0` must be small enough for a
  finite draw (the draw overflows)}). The loops over periods and draws look
  for user interrupts.
}
\references{
  Chan, J. C. C. and Jeliazkov, I. (2009). Efficient simulation and
  integrated likelihood estimation in state space models.
  \emph{International Journal of Mathematical Modelling and Numerical
  Optimisation}, 1, 101--120.
}
\seealso{
  \code{\link{rmvnorm_block_precision}} given the blocks,
  \code{\link{sample_log_volatility}} for the variances of a model with
  stochastic volatility; \code{vignette("structural-var", package =
  "Morvantiquelax")} runs a TVP regression with stochastic volatility.
}
\examples{
## A regression with a time-varying intercept and slope on UK gas consumption
y <- as.numeric(log(UKgas))
X <- cbind(level = 1, trend = seq_along(y) / length(y))
set.seed(1)
beta <- sample_tvp_states(y, X, Q = c(1e-3, 1e-2), m0 = c(0, 0), V0 = c(1e4, 1e4),
                          sigma2 = 0.01)
dim(beta)                               # one row per quarter
## 100 draws from one factorisation
draws <- sample_tvp_states(y, X, c(1e-3, 1e-2), c(0, 0), c(1e4, 1e4), sigma2 = 0.01,
                           n = 100)
apply(draws[, , "trend"], 2, sd)[1:4]   # posterior sd of the slope, first quarters

## A TVP-VAR with two equations and one lag: rows x[t]' = (1, y[t-1]')
Y <- cbind(dax = diff(log(EuStockMarkets[1:201, "DAX"])),
           cac = diff(log(EuStockMarkets[1:201, "CAC"])))
x <- cbind(const = 1, Y[-nrow(Y), ])
Y <- Y[-1, ]
k <- 2 * ncol(x)
states <- sample_tvp_states(Y, x, Q = rep(1e-4, k), m0 = numeric(k), V0 = rep(1, k),
                            Sigma = matrix(1e-4, nrow(Y), 2))
colnames(states)
}
\keyword{distribution}
