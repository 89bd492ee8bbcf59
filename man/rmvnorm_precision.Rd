\name{rmvnorm_precision}
\alias{rmvnorm_precision}
\title{Normal Draws Given a Precision Matrix}
\description{
  Draws from the multivariate normal distribution
  \eqn{N(P^{-1} b, P^{-1})}{N(P^-1 b, P^-1)} given its precision matrix
  \eqn{P}{P} and the vector \eqn{b = P \mu}{b = P mu}: the form in which the
  coefficient step of a Bayesian regression or VAR delivers its conditional
  posterior. One Cholesky factorisation serves all \code{n} draws.
}
\usage{
rmvnorm_precision(location, precision, n = 1)
}
\arguments{
  \item{location}{numeric vector \eqn{b}{b} of length \eqn{k}{k}: the precision
    times the mean (the mean in information form), not the mean itself. A
    \eqn{k \times 1}{k x 1} matrix, as \code{crossprod(X, y)} gives it, is
    accepted, and so is a one-row matrix; any other matrix is refused
    (it would be read column after column). Its names name the
    coordinates of the draws.}
  \item{precision}{the \eqn{k \times k}{k x k} symmetric positive definite
    precision matrix \eqn{P}{P} (a single number when \eqn{k = 1}{k = 1}).}
  \item{n}{number of draws, a non-negative whole number.}
}
\details{
  With the lower Cholesky factor \eqn{P = L L^\top}{P = L L'} and a vector
  \eqn{z}{z} of independent standard normal values, a draw is
  \eqn{x = L^{-\top}(L^{-1} b + z)}{x = L'^-1 (L^-1 b + z)}: its mean is
  \eqn{P^{-1} b}{P^-1 b} and its covariance \eqn{P^{-1}}{P^-1}. \eqn{P}{P} is
  factorised once by LAPACK's \code{dpotrf} (the BLAS and LAPACK that R uses)
  from its lower triangle, \eqn{L^{-1} b}{L^-1 b} is solved once, and the
  \code{n} draws differ only in their normal values; no inverse is formed.

  The normal values come from R's random number stream, after all checks and
  the factorisation: draw after draw, one standard normal fill of \eqn{k}{k}
  values each (polar method; the same fill as
  \code{\link{rmvnorm1_precision_sampler}}). So \code{n} draws after
  \code{\link{set.seed}} are the draws of \code{n} successive calls with
  \code{n = 1}, and a refused argument leaves the stream untouched.

  \code{precision} must be symmetric up to rounding: entries \eqn{P_{ij}}{P[i, j]}
  and \eqn{P_{ji}}{P[j, i]} may differ by at most \eqn{10^{-8}}{1e-8} times the
  largest of \eqn{|P_{ij}|}{|P[i, j]|}, \eqn{|P_{ji}|}{|P[j, i]|} and
  \eqn{\sqrt{|P_{ii} P_{jj}|}}{sqrt(|P[i, i] P[j, j]|)} (so that a matrix such
  as \code{t(X) \%*\% X}, whose two triangles may differ in their last bits,
  is accepted); its lower triangle is used.

  \strong{The model.} In the regression \eqn{y = X \beta + e}{y = X beta + e},
  \eqn{e \sim N(0, \sigma^2 I)}{e ~ N(0, s2 I)}, with the prior
  \eqn{\beta \sim N(\beta_0, V_0)}{beta ~ N(beta0, V0)}, the conditional
  posterior of \eqn{\beta}{beta} given \eqn{\sigma^2}{s2} is normal with
  precision \eqn{P = X^\top X / \sigma^2 + V_0^{-1}}{P = X'X / s2 + V0^-1} and
  \eqn{b = X^\top y / \sigma^2 + V_0^{-1} \beta_0}{b = X'y / s2 + V0^-1 beta0}:
  one call draws it. In a VAR with a shrinkage prior each equation's
  coefficients (or all of them, with a Kronecker-structured precision) are
  drawn the same way, with \eqn{V_0}{V0} holding the prior variances of the
  current sweep (\code{\link{sample_variances_horseshoe}},
  \code{\link{sample_variances_normal_gamma}}).
}
\value{
  For \code{n = 1}, the draw: a numeric vector of length \eqn{k}{k}, named
  by \code{names(location)}. Otherwise an \code{n} \eqn{\times k}{x k}
  matrix with one draw per row, its columns named by \code{names(location)}.
}
\section{Errors}{
  Before anything is drawn, with a message naming the argument: a
  \code{location} whose length is not the order of \code{precision}, a
  \code{precision} that is not a square matrix, \code{NA}, \code{NaN} or
  infinite values, a \code{precision} that is not symmetric (\samp{`precision`
  must be symmetric: entries [i, j] = ... and [j, i] = ... differ by more than
  a relative 1e-8}), one that is not positive definite, naming the leading
  minor where the factorisation fails (\samp{`precision` must be positive
  definite: its leading minor of order 2 is not}), and an \code{n} that is not
  a non-negative whole number.

  A draw that overflows, from a finite positive definite \code{precision} so
  close to singular, or a \code{location} so large, that a value of the draw
  lies beyond the largest double, is never returned: the call is refused as
  the tridiagonal draw refuses it (\samp{`location` must be small enough for a
  finite draw (the draw overflows)}), with R's random number state put back as
  it was before the call.
}
\seealso{
  \code{\link{rmvnorm_block_precision}} for a block-tridiagonal precision,
  \code{\link{rmvnorm1_precision_sampler}} for a tridiagonal one.
}
\examples{
## The coefficient step of a Bayesian regression of fuel consumption on
## weight and horsepower, given the error variance.
y <- mtcars$mpg
X <- cbind(1, mtcars$wt, mtcars$hp / 100)
s2 <- 6.5
P <- crossprod(X) / s2 + diag(1 / 100, 3)   # prior N(0, 100 I)
b <- crossprod(X, y) / s2
set.seed(1)
rmvnorm_precision(b, P)

draws <- rmvnorm_precision(b, P, n = 5000)
rbind(draws = colMeans(draws), exact = solve(P, b)[, 1])
}
\keyword{distribution}
