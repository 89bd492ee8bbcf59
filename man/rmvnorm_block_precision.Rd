\name{rmvnorm_block_precision}
\alias{rmvnorm_block_precision}
\title{Normal Draw with a Block-Tridiagonal Precision Matrix}
\description{
  Draws one vector from \eqn{N(P^{-1} b, P^{-1})}{N(P^-1 b, P^-1)} where the
  precision \eqn{P}{P} is block-tridiagonal: \eqn{T}{T} periods of
  \eqn{k}{k} values, given by its \eqn{k \times k}{k x k} blocks. This is the
  state step of a time-varying-parameter regression or VAR, all \eqn{T}{T}
  states at once (Chan and Jeliazkov 2009), in time linear in \eqn{T}{T}.
}
\usage{
rmvnorm_block_precision(location, diagonal_blocks, subdiagonal_blocks, n = 1)
}
\arguments{
  \item{location}{\eqn{b}{b}, the precision times the mean, period by period:
    a numeric vector of length \eqn{k T}{k T} (the \eqn{k}{k} values of
    period 1, then those of period 2, ...; a one-column matrix counts as one)
    or a \eqn{k \times T}{k x T} matrix with the values of period
    \eqn{t}{t} in column \eqn{t}{t}. Any other shape is refused, a
    \eqn{T \times k}{T x k} matrix (the shape \code{X * y} gives) above all:
    \samp{`location` must be k x T (3 x 192) or a vector of length 576, not
    192 x 3}. \strong{Where \eqn{T = k}{T = k}} the two shapes cannot be told
    apart and a \eqn{T \times k}{T x k} matrix is read as \eqn{k \times
    T}{k x T}: pass \code{t(B)} for such a \code{B}, or a vector.}
  \item{diagonal_blocks}{a \eqn{k \times k \times T}{k x k x T} array: slice
    \eqn{t}{t} is the symmetric block \eqn{P_{t,t}}{P[t, t]}. A numeric vector
    gives \eqn{1 \times 1}{1 x 1} blocks (\eqn{k = 1}{k = 1}), a square matrix a
    single period.}
  \item{subdiagonal_blocks}{a \eqn{k \times k \times (T - 1)}{k x k x (T - 1)}
    array: slice \eqn{t}{t} is the block \eqn{P_{t+1,t}}{P[t + 1, t]} below the
    diagonal (its transpose lies above it). A vector gives \eqn{1 \times 1}{1 x
    1} blocks, a square matrix the one block of two periods; \code{NULL} or an
    empty vector when \eqn{T = 1}{T = 1}.}
  \item{n}{number of draws, a whole number from 0 to 4294967295.}
}
\details{
  The Cholesky factor \eqn{P = L L^\top}{P = L L'} is block lower bidiagonal:
  lower triangular blocks \eqn{L_t}{L[t]} on the diagonal and blocks
  \eqn{C_t = L_{t+1,t}}{C[t] = L[t + 1, t]} below it, with
  \deqn{L_1 L_1^\top = P_{1,1},\quad C_t = P_{t+1,t} L_t^{-\top},\quad
    L_{t+1} L_{t+1}^\top = P_{t+1,t+1} - C_t C_t^\top.}{L[1] L[1]' = P[1, 1],
    C[t] = P[t + 1, t] L[t]'^-1, L[t + 1] L[t + 1]' = P[t + 1, t + 1] - C[t] C[t]'.}
  A forward substitution solves \eqn{L y = b}{L y = b} period by period, a
  backward one \eqn{L^\top x = y + e}{L' x = y + e} for a vector \eqn{e}{e} of
  standard normal values; \eqn{x}{x} then has mean \eqn{P^{-1} b}{P^-1 b} and
  covariance \eqn{P^{-1}}{P^-1}. The cost is \eqn{O(T k^3)}{O(T k^3)} time and
  \eqn{O(T k^2)}{O(T k^2)} memory (the diagonal blocks of the factor); no
  \eqn{kT \times kT}{kT x kT} matrix is formed, so \eqn{T = 10^5}{T = 10^5}
  periods of \eqn{k = 5}{k = 5} take a few hundredths of a second and tens of
  megabytes.

  The \eqn{k T}{k T} normal values come from R's random number stream in one
  standard normal fill (polar method), in the order of the result, after all
  checks and the factorisation: a refused argument leaves the stream
  untouched. With \eqn{T = 1}{T = 1} the draw is that of
  \code{\link{rmvnorm_precision}} with the one block (the same normal values,
  equal up to rounding), and for any \eqn{T}{T} it is, up to rounding,
  \code{rmvnorm_precision()} of the assembled \eqn{kT \times kT}{kT x kT}
  matrix after the same \code{set.seed}. With \eqn{k = 1}{k = 1} and the same
  value in every sub-diagonal block, the draw is that of
  \code{\link{rmvnorm1_precision_sampler}} (the same normal values, equal up
  to rounding); with \eqn{k = 1}{k = 1} the sub-diagonal may also change from
  period to period.

  With \code{n} draws the precision is factorised once (with the forward
  substitution), and each draw has its own fill of \eqn{k T}{k T} normal
  values and its own backward substitution: the \code{n} draws after
  \code{\link{set.seed}} are exactly those of \code{n} successive calls.

  Each diagonal block must be symmetric up to a relative \eqn{10^{-8}}{1e-8}
  (as in \code{\link{rmvnorm_precision}}); its lower triangle is used.

  \strong{The model.} In the time-varying-parameter regression
  \eqn{y_t = X_t \beta_t + \varepsilon_t}{y[t] = X[t] beta[t] + e[t]},
  \eqn{\varepsilon_t \sim N(0, \Sigma_t)}{e[t] ~ N(0, Sigma[t])}, with random-walk
  states \eqn{\beta_t = \beta_{t-1} + \eta_t}{beta[t] = beta[t - 1] + eta[t]},
  \eqn{\eta_t \sim N(0, Q)}{eta[t] ~ N(0, Q)}, and
  \eqn{\beta_1 \sim N(\beta_0, V_0)}{beta[1] ~ N(beta0, V0)}, the states given
  the variances are normal with the block-tridiagonal precision
  \deqn{P_{t,t} = X_t^\top \Sigma_t^{-1} X_t + c_t Q^{-1},\qquad
    P_{t+1,t} = -Q^{-1},}{P[t, t] = X[t]' Sigma[t]^-1 X[t] + c[t] Q^-1,
    P[t + 1, t] = -Q^-1,}
  where \eqn{c_t = 2}{c[t] = 2} except \eqn{c_T = 1}{c[T] = 1} and
  \eqn{P_{1,1}}{P[1, 1]} has \eqn{Q^{-1} + V_0^{-1}}{Q^-1 + V0^-1}, and
  \eqn{b_t = X_t^\top \Sigma_t^{-1} y_t}{b[t] = X[t]' Sigma[t]^-1 y[t]} (plus
  \eqn{V_0^{-1}\beta_0}{V0^-1 beta0} in period 1). For a TVP-VAR,
  \eqn{X_t = I \otimes x_t^\top}{X[t] = I kron x[t]'} stacks the equations. The
  vignette \code{vignette("structural-var", package = "Morvantiquelax")} runs
  such a sampler on R data. \code{\link{sample_tvp_states}} forms these
  blocks itself, from \eqn{y}{y}, \eqn{X}{X} and the variances, and draws.
}
\value{
  For \code{n = 1} the draw, a numeric vector of length \eqn{k T}{k T},
  period by period (\code{matrix(x, k)} has the states of period \eqn{t}{t}
  in column \eqn{t}{t}), whatever the shape of \code{location}. Otherwise
  an \code{n} \eqn{\times k T}{x k T} matrix with one draw per row.
}
\section{Errors}{
  Before anything is drawn, with a message naming the argument: blocks that
  are not square, a \code{location} of another shape than \eqn{k \times
  T}{k x T} or a vector, a \code{subdiagonal_blocks} that does not hold \eqn{T -
  1}{T - 1} blocks of the size of the diagonal ones, a \code{location} whose
  length is not \eqn{k T}{k T}, \code{NA}, \code{NaN} or infinite values, a
  diagonal block that is not symmetric (naming the entries and the period),
  and a precision that is not positive definite, naming the period whose
  block fails to factorise (\samp{`diagonal_blocks` and `subdiagonal_blocks`
  must form a positive definite precision: the block of period 3 fails to
  factorise (its leading minor of order 1 is not positive definite once the
  periods before it are eliminated)}).

  A draw that overflows to \code{Inf} or \code{NaN} is never returned: the
  call is refused with \samp{`location` must be small enough for a finite draw
  (the draw overflows)}, and R's random number state put back as it was.
}
\references{
  Chan, J. C. C. and Jeliazkov, I. (2009). Efficient simulation and
  integrated likelihood estimation in state space models.
  \emph{International Journal of Mathematical Modelling and Numerical
  Optimisation}, 1, 101--120.
}
\seealso{
  \code{\link{sample_tvp_states}} for the states of a TVP model in one call,
  \code{\link{rmvnorm_precision}} for a dense precision,
  \code{\link{rmvnorm1_precision_sampler}} for a scalar tridiagonal one.
}
\examples{
## The states of a regression with a time-varying intercept and slope,
## given the variances: the growth of the UK gas consumption on a trend.
y <- as.numeric(log(UKgas))
T <- length(y)
X <- cbind(1, seq_len(T) / T)            # row t: the regressors of period t
s2 <- 0.01                                # observation variance
Qinv <- diag(1 / c(1e-3, 1e-2))           # precision of the state increments
D <- array(apply(X, 1, tcrossprod), c(2, 2, T)) / s2
D <- D + array(2 * Qinv, c(2, 2, T))
D[, , 1] <- D[, , 1] - Qinv + diag(1e-4, 2)  # beta[1] ~ N(0, 10^4 I)
D[, , T] <- D[, , T] - Qinv
S <- array(-Qinv, c(2, 2, T - 1))
b <- as.vector(t(X * y)) / s2             # x[t] y[t] / s2, period by period
set.seed(1)
beta <- matrix(rmvnorm_block_precision(b, D, S), 2)
dim(beta)                                 # one column per quarter
}
\keyword{distribution}
