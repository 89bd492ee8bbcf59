\name{sample_regression_coefficients}
\alias{sample_regression_coefficients}
\title{The Coefficient Step of Bayesian Regressions and VARs}
\description{
  Draws the coefficients of one or many Gaussian regressions from their
  conditional posterior
  \deqn{\beta \sim N\left(A^{-1}(X^\top W y + P m),\ A^{-1}\right),\quad
    A = X^\top W X + P,}{beta ~ N(A^-1 (X'Wy + P m), A^-1),  A = X'WX + P,}
  with \eqn{W = \mathrm{diag}(weights)}{W = diag(weights)} (for example
  \eqn{1/\sigma^2}{1/s2}, or \eqn{e^{-h_t}}{exp(-h[t])} from a
  stochastic-volatility step), \eqn{P}{P} the prior precision and \eqn{m}{m}
  the prior mean; the precision is formed natively from the design matrix,
  and for a diagonal \eqn{P}{P} with many more coefficients than observations
  no \eqn{k \times k}{k x k} matrix is formed at all.
}
\usage{
sample_regression_coefficients(y, X, prior_precision, weights = 1, prior_mean = 0,
                               n = 1, method = "auto", recursive = FALSE)
}
\arguments{
  \item{y}{the responses: a vector of length \eqn{T}{T} (one equation) or a
    \eqn{T \times N}{T x N} matrix (\eqn{N}{N} equations, one per column).}
  \item{X}{the design: a \eqn{T \times k}{T x k} matrix shared by the
    equations, or a list of \eqn{N}{N} design matrices, one per equation
    (each \eqn{T \times k_j}{T x k_j}).}
  \item{prior_precision}{\eqn{P}{P}: a single number (every coefficient), a
    vector of length \eqn{k}{k} (the diagonal, every equation), a
    \eqn{k \times k}{k x k} matrix (dense, one equation), a
    \eqn{k \times N}{k x N} matrix (one diagonal per equation), or a list of
    \eqn{N}{N} entries, each a number, a diagonal or a dense matrix. With
    \eqn{N > 1}{N > 1} equations and \eqn{k = N}{k = N}, a square matrix is
    refused (it could be read either way): give a list.}
  \item{weights}{a single number, a vector of length \eqn{T}{T} (every
    equation) or a \eqn{T \times N}{T x N} matrix; positive.}
  \item{prior_mean}{\eqn{m}{m}, shaped as a diagonal \code{prior_precision}
    (a number, a vector of length \eqn{k}{k}, a \eqn{k \times N}{k x N}
    matrix or a list).}
  \item{n}{the number of draws per equation; they share each factorisation.}
  \item{method}{\code{"auto"}, \code{"cholesky"} or \code{"woodbury"} (see
    Details).}
  \item{recursive}{\code{TRUE} for the recursive structural form: equation
    \eqn{j}{j} has the regressors \code{cbind(X, y[, seq_len(j - 1)])}.}
}
\details{
  \strong{Routes.} \code{"cholesky"} forms \eqn{A}{A} from the weighted
  cross-product (Eigen's blocked kernels, in panels) and draws with
  \code{\link{rmvnorm_precision}}: one Cholesky factorisation of \eqn{A}{A}
  (LAPACK), \eqn{O(T k^2 + k^3)}{O(T k^2 + k^3)}. \code{"woodbury"}, for a
  diagonal \eqn{P = D^{-1}}{P = D^-1} only, is the algorithm of Bhattacharya,
  Chakraborty and Mallick (2016): with \eqn{\Phi = W^{1/2} X}{Phi = W^1/2 X},
  \eqn{u \sim N(0, D)}{u ~ N(0, D)}, \eqn{\delta \sim N(0, I_T)}{delta ~ N(0, I_T)},
  \eqn{v = \Phi u + \delta}{v = Phi u + delta} and
  \eqn{w = (\Phi D \Phi^\top + I_T)^{-1}(W^{1/2} y - \Phi m - v)}{w = (Phi D Phi' + I)^-1 (W^1/2 y - Phi m - v)},
  the draw is \eqn{m + u + D \Phi^\top w}{m + u + D Phi' w}, in
  \eqn{O(T^2 k)}{O(T^2 k)} time and \eqn{O(T k)}{O(T k)} memory; each further
  draw costs \eqn{O(T k)}{O(T k)}. \code{"auto"} takes \code{"woodbury"} when
  \code{prior_precision} is diagonal and \eqn{k > 0.8\,T}{k > 0.8 T} (or when
  the \eqn{k \times k}{k x k} factorisation would exceed the limit below),
  else \code{"cholesky"}. The operation counts are equal at \eqn{k = T}{k = T};
  measured (\file{bench/regression.R}, \eqn{T = 50}{T = 50} and
  \eqn{200}{200}), the routes take the same time at \eqn{k}{k} of 0.8 to 0.9
  times \eqn{T}{T}: the Cholesky route's \eqn{k \times k}{k x k}
  factorisation is LAPACK's, the Woodbury route's \eqn{T \times T}{T x T} one
  Eigen's.

  \strong{Draw order.} Equations in order; within an equation, draw after
  draw: by \code{"cholesky"} one standard normal fill of \eqn{k}{k} values
  (as \code{\link{rmvnorm_precision}}), by \code{"woodbury"} one fill of
  \eqn{k}{k} values (\eqn{u}{u}, scaled) then one of \eqn{T}{T} values
  (\eqn{\delta}{delta}). So \eqn{N}{N} equations in one call give exactly the
  draws of \eqn{N}{N} separate calls, in order, after the same
  \code{\link{set.seed}}.

  \strong{Size and memory.} The cross-products run in panels of about
  \eqn{3 \times 10^7}{3e7} multiply-adds with a look for a user interrupt
  between them, and between equations and batches of draws. A single
  factorisation beyond \eqn{10^{11}}{1e11} floating-point operations (a
  \eqn{k \times k}{k x k} Cholesky with \eqn{k > 6694}{k > 6694}, or the
  \eqn{T \times T}{T x T} one of \code{"woodbury"} with \eqn{T > 6694}{T > 6694})
  cannot be interrupted and is refused before any draw, with its size, work
  and memory. Memory per equation: \code{"cholesky"} \eqn{8 (T k + 3 k^2)}{8 (T k + 3 k^2)}
  bytes (the weighted design, \eqn{A}{A}, its factor, and the draws
  \eqn{8 k n}{8 k n} twice); \code{"woodbury"} \eqn{8 (T k + T^2 + 2 k n)}{8 (T k + T^2 + 2 k n)}
  bytes: for \eqn{T = 200}{T = 200}, \eqn{k = 10^4}{k = 10^4}, one draw,
  about 16 MB; for \eqn{T = 6694}{T = 6694}, \eqn{k = 10^5}{k = 10^5}, 5.7 GB.
}
\value{
  One equation (a vector \code{y} with a matrix \code{X}): a vector of
  length \eqn{k}{k} for \code{n = 1}, else a \eqn{k \times n}{k x n} matrix.
  Several equations with a shared \code{X}: a \eqn{k \times N}{k x N} matrix
  for \code{n = 1}, else a \eqn{k \times N \times n}{k x N x n} array. A list
  of design matrices, or \code{recursive = TRUE}: a list of \eqn{N}{N}
  vectors (\eqn{k_j \times n}{k_j x n} matrices), named by
  \code{colnames(y)}. Coefficients are named by \code{colnames(X)} (and, in
  the recursive form, \code{colnames(y)}).
}
\section{Errors}{
  Before anything is drawn, with a message naming the argument (and the
  equation when there are several): wrong shapes, \code{NA}, \code{NaN} or
  infinite values, weights or diagonal prior precisions that are not
  positive, a dense prior precision that is not symmetric, \code{"woodbury"}
  with a dense prior precision, a factorisation beyond the limit. A posterior
  precision that is not positive definite (\samp{the posterior precision
  t(X) \%*\% diag(weights) \%*\% X + prior_precision of equation 2 must be
  positive definite: its leading minor of order 1 is not (see
  `prior_precision`)}) and a draw that overflows are found at their
  equation; the call is refused and R's random number state put back as it
  was, so a refused call never moves \code{.Random.seed}.
}
\references{
  Bhattacharya, A., Chakraborty, A. and Mallick, B. K. (2016). Fast sampling
  with Gaussian scale mixture priors in high-dimensional regression.
  \emph{Biometrika} 103(4), 985--991.
}
\seealso{
  \code{\link{rmvnorm_precision}}, \code{\link{sample_variances_horseshoe}},
  \code{\link{sample_log_volatility}}, \code{\link{rmniw}} for the conjugate
  Normal-inverse-Wishart step.
}
\examples{
set.seed(1)
T <- 50; k <- 400
X <- matrix(rnorm(T * k), T)
y <- X[, 1:3] \%*\% c(2, -1, 1) + rnorm(T)
beta <- sample_regression_coefficients(y[, 1], X, prior_precision = rep(1, k))
head(beta)

## Three equations sharing X, 2 draws each
Y <- cbind(y, y + rnorm(T), rnorm(T))
dim(sample_regression_coefficients(Y, X[, 1:5], 1, n = 2))
}
\keyword{distribution}
