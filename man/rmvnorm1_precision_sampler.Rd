\name{rmvnorm1_precision_sampler}
\alias{rmvnorm1_precision_sampler}
\title{Normal Draw with a Tridiagonal Precision Matrix}
\description{
  Draws one vector from the multivariate normal distribution
  \eqn{N(\Omega^{-1} b, \Omega^{-1})}{N(Omega^-1 b, Omega^-1)}, where the
  precision matrix \eqn{\Omega}{Omega} is symmetric tridiagonal with a constant
  off-diagonal, in time linear in its order.
}
\usage{
rmvnorm1_precision_sampler(location, precision_diag, precision_offdiag, n = 1)
}
\arguments{
  \item{location}{numeric vector \eqn{b}{b} of length \eqn{n}{n}: the precision
    times the mean (the mean in information form), not the mean itself. A
    matrix of one row or one column is read as the vector; any other matrix
    is refused (it would be read column after column).}
  \item{precision_diag}{numeric vector of the \eqn{n}{n} diagonal entries of
    \eqn{\Omega}{Omega}.}
  \item{precision_offdiag}{a single number, the common value of every entry
    next to the diagonal of \eqn{\Omega}{Omega}.}
  \item{n}{number of draws, a whole number from 0 to 4294967295.}
}
\details{
  With the bidiagonal Cholesky factor \eqn{\Omega = L L^\top}{Omega = L L'} of
  \code{\link{cholesky_tridiagonal}} and a vector \eqn{e}{e} of independent
  standard normal values, the draw is
  \eqn{x = L^{-\top}(L^{-1} b + e)}{x = L'^-1 (L^-1 b + e)}.

  With \code{n} draws the precision is factorised once, and each draw has
  its own fill of normal values: the \code{n} draws after
  \code{\link{set.seed}} are those of \code{n} successive calls.

  The \eqn{n}{n} normal values are drawn first from R's uniform stream (polar
  method), so results are reproducible under \code{\link{set.seed}}. A
  precision matrix that is not positive definite is refused (the compiled
  routine, called from C++, returns \code{NaN} entries for it): in a long
  chain such a draw would poison every later one.

  In a Gibbs sampler for a local-level model \eqn{y_t = \tau_t +
  \epsilon_t}{y[t] = tau[t] + e[t]}, \eqn{\tau_t = \tau_{t-1} + u_t}{tau[t] =
  tau[t-1] + u[t]}, with noise variances \eqn{\sigma^2_\epsilon}{s_e} and
  \eqn{\sigma^2_u}{s_u}, the whole path \eqn{\tau}{tau} given the variances
  is one call: the precision has diagonal
  \eqn{1/\sigma^2_\epsilon + (1, 2, \dots, 2, 1)/\sigma^2_u}{1/s_e + (1, 2,
  ..., 2, 1)/s_u} and off-diagonal \eqn{-1/\sigma^2_u}{-1/s_u}, and the
  location is \eqn{y/\sigma^2_\epsilon}{y/s_e} (see the examples).
}
\value{
  For \code{n = 1} the draw, a numeric vector of the length of
  \code{precision_diag}; otherwise a matrix with one draw per row.
}
\section{Errors}{
  The R function refuses, with a message naming the argument: \code{NA},
  \code{NaN} or infinite values in any argument (\samp{`location` must
  contain finite numbers only}), a \code{location} whose length differs from
  that of \code{precision_diag}, and a precision matrix that is not positive
  definite (\samp{`precision_diag` and `precision_offdiag` must give a
  positive definite precision matrix}). The last is known only from the
  factor, which is computed after the normal values are drawn: R's random
  number state is then put back as it was, so that a refused call leaves the
  stream untouched, as the others do. An empty \code{precision_diag} is
  refused too (\samp{`precision_diag` must not be empty}).
}
\section{Interrupts}{
  Both passes over the entries (the normal draws with the factorisation and
  the forward substitution, then the backward substitution) look for user
  interrupts (and R's time limits) every 65536 entries, and the draw is
  written straight into the vector returned.
}
\seealso{\code{\link{cholesky_tridiagonal}}}
\examples{
set.seed(1)
n <- 5
rmvnorm1_precision_sampler(rep(1, n), rep(2.5, n), -1)

# many draws: mean Omega^-1 b and covariance Omega^-1
Omega <- diag(rep(2.5, 3)); Omega[abs(row(Omega) - col(Omega)) == 1] <- -1
draws <- replicate(2000, rmvnorm1_precision_sampler(c(1, 0, 1), rep(2.5, 3), -1))
rowMeans(draws)
solve(Omega, c(1, 0, 1))

## The local level of the Nile flow given the two noise variances.
y <- as.numeric(Nile)
s_e <- 15000
s_u <- 1500
n <- length(y)
tau <- rmvnorm1_precision_sampler(y / s_e, 1 / s_e + c(1, rep(2, n - 2), 1) / s_u,
                                  -1 / s_u)
range(tau)
}
\keyword{distribution}
