\name{dtnorm}
\alias{dtnorm}
\alias{ptnorm}
\title{Density and Distribution Function of the Truncated Normal Distribution}
\description{
  The density and the distribution function of the normal distribution with
  mean \code{mean} and standard deviation \code{sd} truncated to the interval
  \eqn{[}{[}\code{lower}, \code{upper}\eqn{]}{]}, the law that
  \code{\link{rtnormcpp}} draws from, accurate far in the tails.
}
\usage{
dtnorm(x, mean = 0, sd = 1, lower = -Inf, upper = Inf, log = FALSE)
ptnorm(q, mean = 0, sd = 1, lower = -Inf, upper = Inf, lower.tail = TRUE,
       log.p = FALSE)
}
\arguments{
  \item{x, q}{numeric vector of quantiles; \code{NA}, \code{NaN} and
    infinite values are allowed.}
  \item{mean}{numeric vector of means, finite.}
  \item{sd}{numeric vector of positive finite standard deviations.}
  \item{lower, upper}{numeric vectors of the bounds; \code{-Inf} and
    \code{Inf} are allowed, \code{NA} and \code{NaN} are not, and every lower
    bound must be smaller than its upper bound.}
  \item{log, log.p}{\code{TRUE} for the logarithm of the density or of the
    probability.}
  \item{lower.tail}{\code{TRUE} for \eqn{P(X \le q)}{P(X <= q)}, \code{FALSE}
    for \eqn{P(X > q)}{P(X > q)}.}
}
\details{
  The arguments are those of \code{\link{dnorm}} and \code{\link{pnorm}} with
  the bounds added, in the order of \code{\link{rtnormcpp}}; a user of
  \code{truncnorm::dtruncnorm(x, a, b, mean, sd)} writes
  \code{dtnorm(x, mean, sd, lower = a, upper = b)}. They are recycled to the
  length of the longest, as \code{dnorm} recycles its arguments, and the
  result takes the attributes (names, dimensions) of the first argument of
  that length. The density is \eqn{\phi((x - \mu)/\sigma) / (\sigma Z)}{dnorm(x,
  mean, sd) / Z} on \eqn{[}{[}\code{lower}, \code{upper}\eqn{]}{]}, the ends
  included, and 0 outside; \eqn{Z}{Z} is the mass of the interval.

  Both are computed in log space from the end of the interval nearest to the
  mean: with \eqn{c}{c} the standardised end nearest to zero, the mass is
  \eqn{\phi(c) K}{phi(c) K}, where \eqn{K}{K} comes from the Mills ratio
  \eqn{Q(c)/\phi(c)}{Q(c) / phi(c)} (a continued fraction from 10 on, R's tail
  probability below) or, for intervals too short for a difference of two Mills
  ratios, from Gauss-Legendre quadrature; an interval containing the mean
  adds the central probabilities of its two sides. The values are computed
  in compiled code, one law's mass once for all elements that share it. So neither the density nor the
  probabilities underflow or lose their digits where the mass of the interval
  is below the smallest double (a bound 40 or 1000 standard deviations from
  the mean), and \code{log.p = TRUE} gives the logarithm of tail
  probabilities such as \eqn{10^{-200000}}{1e-200000}. Of the two tails the
  smaller is computed directly and the other as its complement, as
  \code{pnorm} does.
}
\value{
  A numeric vector (with the attributes described above): densities, or
  probabilities, or their logarithms.
}
\section{Errors}{
  The parameters are checked as \code{\link{rtnormcpp}} checks them, with
  messages naming the argument: \samp{`sd` must be a positive finite
  number}, \samp{`lower` must be smaller than `upper` (element by element)},
  \samp{`mean` must not contain infinite values}, \samp{`x` must be numeric},
  \samp{`log` must be TRUE or FALSE} and so on.
}
\seealso{\code{\link{rtnormcpp}}}
\examples{
dtnorm(c(0, 0.5, 1, 2), mean = 0, sd = 1, lower = 0, upper = 1)
ptnorm(0.5, 0, 1, lower = 0, upper = 1)

# Far in the tail, where dnorm(x) / (1 - pnorm(40)) is 0 / 0.
dtnorm(40.1, 0, 1, lower = 40, upper = Inf)
ptnorm(1001, 0, 1, lower = 1000, upper = Inf, lower.tail = FALSE, log.p = TRUE)

# A Metropolis-Hastings ratio with a truncated normal proposal centred at the
# current value x: the proposal densities do not cancel, since the interval
# cuts them differently.
x <- 0.2; y <- 0.9
dtnorm(x, y, 0.5, 0, 1, log = TRUE) - dtnorm(y, x, 0.5, 0, 1, log = TRUE)
}
\keyword{distribution}
