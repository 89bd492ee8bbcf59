\name{rtnormcpp}
\alias{rtnormcpp}
\title{Truncated Normal Draws}
\description{
  The arguments are \code{(mean, sd, lower, upper, n)}, the number of draws
  last (unlike \code{rnorm(n, mean, sd)} and \code{truncnorm::rtruncnorm(n,
  a, b, mean, sd)}). Draws from normal distributions truncated to intervals. Element \eqn{j}{j} of
  the result is drawn from the normal distribution with mean
  \code{mean[j]} and standard deviation \code{sd[j]}, restricted to
  \eqn{[}{[}\code{lower[j]}, \code{upper[j]}\eqn{]}{]}; an argument of length
  1 applies to every element.
}
\usage{
rtnormcpp(mean, sd, lower, upper,
          n = max(length(mean), length(sd), length(lower), length(upper)))
}
\arguments{
  \item{mean}{numeric vector of means (a matrix is read column after column);
    finite, no \code{NA} or \code{NaN}.}
  \item{sd}{numeric vector of positive finite standard deviations.}
  \item{lower}{numeric vector of lower bounds; \code{-Inf} is allowed,
    \code{NA} and \code{NaN} are not.}
  \item{upper}{numeric vector of upper bounds; \code{Inf} is allowed. Every
    lower bound must be smaller than its upper bound.}
  \item{n}{number of draws, a non-negative whole number; by default the
    common length of the other arguments. Each argument then has length 1
    or \code{n}: \code{rtnormcpp(0, 1, -1, 1, n = 5)} draws what
    \code{rtnormcpp(rep(0, 5), 1, -1, 1)} draws.}
}
\section{Lengths}{
  The four arguments are recycled to the length \eqn{n}{n} of the longest
  of them, each having length 1 or \eqn{n}{n}, as the arguments of
  \code{truncnorm::rtruncnorm} are (which takes the number of draws apart):
  \code{rtnormcpp(0, 1, c(-1, 0, 1), Inf)} draws three values, one per lower
  bound. An empty \code{mean} gives no draw (the other arguments then have
  length 0 or 1).
}
\details{
  Each interval is standardised to \eqn{a = (L - \mu)/\sigma}{a = (L - mu)/sigma},
  \eqn{b = (U - \mu)/\sigma}{b = (U - mu)/sigma} and a standard normal variate restricted to
  \eqn{[a, b]}{[a, b]} is drawn by the sampler suited to it (see
  \code{\link{norm_rej}}):
  \itemize{
    \item one-sided intervals \eqn{[a, \infty)}{[a, Inf)}: the normal itself when
      \eqn{a < 0}{a < 0}, the half-normal when \eqn{0 \le a < 0.25696}{0 <= a < 0.25696}, the
      translated exponential proposal otherwise; intervals
      \eqn{(-\infty, b]}{(-Inf, b]} are handled as their mirror images;
    \item intervals containing zero: uniform proposals when
      \eqn{b - a \le \sqrt{2\pi}}{b - a <= sqrt(2 pi)}, the normal otherwise;
    \item intervals with \eqn{0 \le a \le 0.25696}{0 <= a <= 0.25696}: uniform proposals for
      short intervals, the half-normal for long ones;
    \item intervals with \eqn{a > 0.25696}{a > 0.25696}: uniform proposals for short
      intervals, the translated exponential proposal for long ones;
    \item intervals on the negative side: the mirror images of the two
      previous cases.
  }
  The draw \eqn{h}{h} is mapped back as \eqn{h \sigma + \mu}{h sigma + mu}. The elements are
  drawn in order from R's random number stream, so results are reproducible
  under \code{\link{set.seed}}; with \code{lower = -Inf} and
  \code{upper = Inf} the result equals \code{rnorm(n, mean, sd)}. A vector
  \code{sd} whose elements are all equal draws exactly what the single value
  draws.

  From C++ (\code{<Morvantiquelax.h>}), \code{Morvantiquelax::rtnormcpp} takes
  one standard deviation and \code{Morvantiquelax::rtnormcpp_sds} one per
  element (or one for all); neither recycles \code{mean}, and the bounds
  have length 1 or the length of \code{mean}.

}
\value{
  A numeric vector of length \eqn{n}{n}.
}
\section{Errors}{
  All arguments are checked before any draw, so a failed call leaves R's
  random number stream untouched. The messages name the argument:
  \samp{`mean` must be numeric} (and the same for the others),
  \samp{`lower` must have length 1 or 3 (the length of the longest
  argument)} for lengths that do not recycle, \samp{`lower` must be smaller
  than `upper` (element by element)}, \samp{`sd` must be a positive finite
  number} (\samp{`sd` must contain positive finite numbers only} for a
  vector), \samp{`mean` must not contain infinite values}, for which no
  sensible draw exists, and \samp{`lower` must not contain NA or NaN} (and
  the same for \code{mean} and \code{upper}); with \code{n} given,
  \samp{`lower` must have length 1 or `n` (5)} and the messages of
  \code{n} itself (\samp{`n` must be a whole number}, ...). Since a number of
  draws put first, as \code{rnorm} takes it, lands on \code{mean} and
  shifts the others (\code{rtnormcpp(5, 0, 1, 2)}), every message ends with
  the order of the arguments: \samp{`sd` must be a positive finite number;
  the arguments are (mean, sd, lower, upper, n)}.
}
\references{
  Robert, C. P. (1995). Simulation of truncated normal variables.
  \emph{Statistics and Computing}, 5, 121--125.
}
\seealso{
  \code{\link{dtnorm}} and \code{\link{ptnorm}} for the density and the
  distribution function; \code{\link{norm_rej}} for the elementary samplers.
}
\examples{
set.seed(1)
# Five draws from N(0, 1) truncated to [1, 2].
rtnormcpp(rep(0, 5), 1, 1, 2)

# One interval per element: a far tail, a short interval, a one-sided bound.
rtnormcpp(c(0, 10, -3), 2, lower = c(8, 10, -Inf), upper = c(Inf, 10.1, -4))

# A standard deviation per element, and one interval for all.
rtnormcpp(c(0, 0, 1), sd = c(0.5, 1, 2), lower = 0, upper = Inf)

# Five draws from one law: n last.
rtnormcpp(0, 1, -1, 1, n = 5)

# A single mean recycled to the bounds.
rtnormcpp(0, 1, lower = c(-1, 0, 1), upper = Inf)

# Untruncated draws are R's own normal draws.
set.seed(2); x <- rtnormcpp(1:3, 0.5, -Inf, Inf)
set.seed(2); all.equal(x, rnorm(3, 1:3, 0.5))

# The draws against the exact distribution function.
x <- rtnormcpp(rep(1, 2000), 2, 0, 3)
ks.test(x, ptnorm, mean = 1, sd = 2, lower = 0, upper = 3)$p.value
}
\keyword{distribution}
