\name{rtnormcpp}
\alias{rtnormcpp}
\title{Truncated Normal Draws}
\description{
  Draws from normal distributions truncated to intervals. Element \eqn{j}{j} of
  the result is drawn from the normal distribution with mean
  \code{mean[j]} and standard deviation \code{sd}, restricted to
  \eqn{[}{[}\code{lower[j]}, \code{upper[j]}\eqn{]}{]}, or to
  \eqn{[}{[}\code{lower}, \code{upper}\eqn{]}{]} for every element when the bounds
  are single numbers.
}
\usage{
rtnormcpp(mean, sd, lower, upper)
}
\arguments{
  \item{mean}{numeric vector of means, of any length \eqn{n}{n} (a matrix is
    read column after column); no \code{NA} or \code{NaN}.}
  \item{sd}{a single positive number, the standard deviation shared by all
    elements.}
  \item{lower}{numeric vector of lower bounds, of length \eqn{n}{n} or 1;
    \code{-Inf} is allowed, \code{NA} and \code{NaN} are not.}
  \item{upper}{numeric vector of upper bounds, of the length of
    \code{lower}; \code{Inf} is allowed. Every lower bound must be smaller
    than its upper bound.}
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
  \code{upper = Inf} the result equals \code{rnorm(n, mean, sd)}.

}
\value{
  A numeric vector of length \eqn{n}{n}.
}
\section{Errors}{
  All arguments are checked before any draw, so a failed call leaves R's
  random number stream untouched:
  \samp{lower must be a row vector or have the same number of rows as mean}
  when \code{lower} has neither length 1 nor the length of \code{mean};
  \samp{lower and upper must have the same number of rows} when their lengths
  differ; \samp{lower bound must be smaller than upper bound} when some lower
  bound is not below its upper bound; \samp{`sd` must be a positive finite
  number} and \samp{`mean` must not contain infinite values}, for which no
  sensible draw exists; \samp{`lower` must not contain NA or NaN} (and the
  same for \code{mean} and \code{upper}).
}
\references{
  Robert, C. P. (1995). Simulation of truncated normal variables.
  \emph{Statistics and Computing}, 5, 121--125.
}
\seealso{
  \code{\link{norm_rej}} for the elementary samplers.
}
\examples{
set.seed(1)
# Five draws from N(0, 1) truncated to [1, 2].
rtnormcpp(rep(0, 5), 1, 1, 2)

# One interval per element: a far tail, a short interval, a one-sided bound.
rtnormcpp(c(0, 10, -3), 2, lower = c(8, 10, -Inf), upper = c(Inf, 10.1, -4))

# Untruncated draws are R's own normal draws.
set.seed(2); x <- rtnormcpp(1:3, 0.5, -Inf, Inf)
set.seed(2); all.equal(c(x), rnorm(3, 1:3, 0.5))
}
\keyword{distribution}
