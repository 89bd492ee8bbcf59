\name{norm_rej}
\alias{norm_rej}
\alias{unif_rej}
\alias{halfnorm_rej}
\alias{exp_rej}
\title{Elementary Rejection Samplers for the Truncated Standard Normal}
\description{
  Each function draws one standard normal variate restricted to the interval
  \eqn{[a, b]}{[a, b]}, by rejection from its own proposal: the standard normal
  itself, the uniform distribution on \eqn{[a, b]}{[a, b]}, the half-normal
  distribution, or an exponential distribution translated to start at
  \code{a} with the optimal rate of Robert (1995).
}
\usage{
norm_rej(a, b)
unif_rej(a, b)
halfnorm_rej(a, b)
exp_rej(a, b)
}
\arguments{
  \item{a}{lower bound of the interval on the standard scale, a single number.}
  \item{b}{upper bound of the interval on the standard scale, a single number;
    \code{b} must exceed \code{a}.}
}
\details{
  Every pass of a sampler makes the same draws from R's random number
  stream, in the same order, so the results are reproducible under
  \code{\link{set.seed}}:
  \describe{
    \item{\code{norm_rej}}{one \code{rnorm(1)} draw \eqn{z}{z}, accepted when
      \eqn{a \le z \le b}{a <= z <= b}. Any \eqn{a < b}{a < b}, infinite bounds included.}
    \item{\code{halfnorm_rej}}{one \code{abs(rnorm(1))} draw \eqn{z}{z}, accepted
      when \eqn{a \le z \le b}{a <= z <= b}. It samples the normal truncated to
      \eqn{[\max(a, 0), b]}{[max(a, 0), b]}, and is meant for \eqn{a \ge 0}{a >= 0}; \code{b} must be
      positive.}
    \item{\code{unif_rej}}{a proposal \eqn{z}{z} from \code{runif(1, a, b)}, then
      \eqn{u}{u} from \code{runif(1)}; \eqn{z}{z} is accepted when \eqn{u}{u} does not
      exceed the ratio of the normal density at \eqn{z}{z} to its maximum over
      \eqn{[a, b]}{[a, b]}. Both bounds must be finite.}
    \item{\code{exp_rej}}{with \eqn{\lambda = (a + \sqrt{a^2 + 4})/2}{lambda = (a + sqrt(a^2 + 4))/2}, a
      proposal \eqn{z = a + e}{z = a + e} where \eqn{e}{e} comes from
      \code{rweibull(1, 1, 1/lambda)} (an exponential variate with rate
      \eqn{\lambda}{lambda}), then \eqn{u}{u} from \code{runif(1)}; \eqn{z}{z} is accepted
      when \eqn{u \le \exp(-(z - \lambda)^2/2)}{u <= exp(-(z - lambda)^2/2)} and \eqn{z \le b}{z <= b}. Both draws
      are made on every pass. \code{a} must be finite; \code{b} may be
      \code{Inf}.}
  }
  Each sampler is efficient only in part of the plane of intervals
  (\code{\link{rtnormcpp}} chooses among them). Outside it the acceptance
  rate can be tiny: an interval on which a proposal is accepted with
  probability below \eqn{10^{-9}}{1e-9} is refused before anything is drawn
  (\samp{the normal proposal is almost never accepted on [a, b] (acceptance
  probability below 1e-9 per proposal)}, and likewise for the half-normal,
  uniform and exponential proposals), for example \code{norm_rej(9, 10)}.
  Slow calls above that limit can be interrupted by the user.
}
\value{
  A single number in \eqn{[a, b]}{[a, b]}.
}
\section{Errors}{
  The functions refuse, before any draw, an interval that their sampler could
  never accept from: a missing bound (\samp{the bounds `a` and `b` must not be
  NA or NaN}), \code{a >= b} (\samp{the interval [a, b] is empty: `a` must be
  smaller than `b`}), \code{b <= 0} for \code{halfnorm_rej} (\samp{`b` must be
  positive: the half-normal proposal draws no negative values}), an infinite
  bound for \code{unif_rej} (\samp{the uniform proposal needs finite bounds
  `a` and `b`}) and an infinite \code{a} for \code{exp_rej} (\samp{the
  exponential proposal needs a finite lower bound `a`}).
}
\references{
  Robert, C. P. (1995). Simulation of truncated normal variables.
  \emph{Statistics and Computing}, 5, 121--125.
}
\seealso{
  \code{\link{rtnormcpp}} for vectorised draws with any mean and standard
  deviation.
}
\examples{
set.seed(1)
norm_rej(-1, 2)
unif_rej(0.3, 0.31)
halfnorm_rej(0.1, 5)
exp_rej(3, Inf)

# The same seed gives the same draw.
set.seed(42); x <- exp_rej(3, 3.5)
set.seed(42); identical(x, exp_rej(3, 3.5))
}
\keyword{distribution}
