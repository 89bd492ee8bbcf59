\name{rig2}
\alias{rig2}
\title{Scaled Inverse Chi-Square (Inverse-Gamma) Variates}
\description{
  The arguments are \code{(n, numerator, df)}, the number of draws first.
  Independent draws of \code{numerator / X} with \eqn{X}{X} chi-square with
  \code{df} degrees of freedom, i.e. inverse-gamma variates with shape
  \code{df/2} and scale \code{numerator/2}.
}
\usage{
rig2(n, numerator, df)
}
\arguments{
  \item{n}{number of draws, a non-negative whole number.}
  \item{numerator}{the value divided by each chi-square variate: finite
    numbers \eqn{\ge 0}{>= 0}, recycled to length \code{n}.}
  \item{df}{degrees of freedom of the chi-square variates: positive finite
    numbers, recycled to length \code{n}.}
}
\details{
  One uniform \eqn{u}{u} of R's random number stream seeds a private 64-bit
  Mersenne Twister (\code{std::mt19937_64}, seed \eqn{\lfloor 2^{32} u
  \rfloor}{floor(2^32 u)}) from which the \code{n} chi-square variates are
  drawn in order, each a gamma variate with shape \code{df/2} and scale 2 by
  Marsaglia and Tsang's method (written out as the GNU C++ library's
  \code{std::gamma_distribution} runs it, so the values do not depend on the
  C++ library), so a call with
  positive \code{df} advances R's stream by exactly one uniform (also when
  \code{n = 0}) and \code{set.seed} makes the draws reproducible.

  In a conjugate Gibbs sampler, the error variance of a regression with
  \eqn{T}{T} observations, residual sum of squares \eqn{SSR}{SSR} and an
  inverse-gamma prior with shape \eqn{a}{a} and scale \eqn{b}{b} is drawn by
  \code{rig2(1, 2 * b + SSR, 2 * a + T)}.

  With a vector \code{numerator} or \code{df}, both are recycled to length
  \code{n} and draw \eqn{i}{i} is \code{rig2(1, numerator[i], df[i])}: one
  uniform of R's stream per draw, in order (\eqn{n}{n} uniforms in all).
}
\value{A numeric vector of length \code{n}.}
\section{Errors}{
  Before any draw the R function refuses, with a message naming the
  argument, an \code{n} that is not a whole number from 0 to 2147483647
  (\samp{`n` must be non-negative}, \samp{`n` must not contain NA or NaN},
  \samp{`n` must be at most 2147483647}), a negative, infinite or missing
  \code{numerator}, and a \code{df} that is not a positive finite number.
  Every message ends with the order of the arguments, since a peer's order
  (the number of draws last) shifts them: \samp{`n` must be a whole number;
  the arguments are (n, numerator, df)}.
}
\section{Interrupts}{
  The draws are made straight into the vector returned, looking for user
  interrupts (and R's time limits) as they go: nothing is filled or copied
  before or after them.
}
\seealso{\code{\link{rgig1}}}
\examples{
set.seed(1)
rig2(5, numerator = 2, df = 4)
x <- rig2(1000, 3, 6)
mean(x)   # close to 3 / (6 - 2)
rig2(3, numerator = c(1, 10, 100), df = 4)   # one numerator per draw

## The error variance of a regression given its coefficients, under an
## inverse-gamma prior with shape 2 and scale 1.
x <- rnorm(40)
y <- 1 + 2 * x + rnorm(40, sd = 0.5)
ssr <- sum((y - 1 - 2 * x)^2)
sigma2 <- rig2(1000, 2 * 1 + ssr, 2 * 2 + 40)
sqrt(mean(sigma2))   # close to 0.5
}
\keyword{distribution}
