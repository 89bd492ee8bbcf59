\name{rgig1}
\alias{rgig1}
\alias{univar_rgig_newapproach1}
\title{Generalised Inverse Gaussian Variates}
\description{
  One draw from the generalised inverse Gaussian (GIG) distribution, with its
  gamma and inverse-gamma limits, and the rejection sampler of Hörmann and
  Leydold (2014) for shapes \eqn{0 \le \lambda < 1}{0 <= lambda < 1} and \eqn{\omega \le 1}{omega <= 1}.
}
\usage{
rgig1(lambda, chi, psi)
univar_rgig_newapproach1(lambda, lambda0, omega, alpha)
}
\arguments{
  \item{lambda}{shape parameter \eqn{\lambda}{lambda}; for
    \code{univar_rgig_newapproach1} it must satisfy \eqn{0 \le \lambda < 1}{0 <= lambda < 1}.}
  \item{chi}{non-negative parameter \eqn{\chi}{chi}; a zero is replaced by the
    smallest positive normal double.}
  \item{psi}{non-negative parameter \eqn{\psi}{psi}.}
  \item{lambda0}{only its sign is used: when negative, the draw returned is
    \code{alpha} divided by the variate, otherwise \code{alpha} times it.}
  \item{omega}{concentration \eqn{\omega = \sqrt{\chi\psi}}{omega = sqrt(chi psi)}, with
    \eqn{0 < \omega \le 1}{0 < omega <= 1}.}
  \item{alpha}{scale \eqn{\sqrt{\chi/\psi}}{sqrt(chi/psi)}.}
}
\details{
  GIG(\eqn{\lambda}{lambda}, \eqn{\chi}{chi}, \eqn{\psi}{psi}) has, for \eqn{x > 0}{x > 0}, density
  proportional to \eqn{x^{\lambda - 1} \exp(-(\chi/x + \psi x)/2)}{x^(lambda - 1) exp(-(chi/x + psi x)/2)}.

  \code{rgig1} proceeds as follows. A zero \code{chi} is replaced by
  \code{2.2250738585072014e-308}. Invalid parameters are refused (see
  Errors). With \code{psi = 0}, or with \code{lambda != 0}, \code{chi} or
  \code{psi} below \eqn{11 \cdot 2^{-52}}{11 * 2^-52} and the product
  \eqn{\chi\psi}{chi psi} below it as well (where the law is that of its
  limit), the draw is the gamma limit (shape \code{lambda}, scale \code{2/psi}) when
  \code{lambda > 0} and the inverse-gamma limit (the reciprocal of a gamma
  variate with shape \code{-lambda} and scale \code{2/chi}) otherwise; each
  consumes one uniform of R's stream. With \code{lambda = 0} and
  \eqn{0 < \sqrt{\chi\psi} < 1}{0 < sqrt(chi psi) < 1} it calls
  \code{univar_rgig_newapproach1(0, 0, sqrt(chi * psi), sqrt(chi / psi))};
  every other case, including one tiny parameter with a product
  \eqn{\chi\psi}{chi psi} that is not small (e.g.
  \code{rgig1(0.5, 1e20, 1e-15)}), is drawn by the sampler of package
  \pkg{GIGrvg} (\code{GIGrvg::rgig(1, lambda, chi, psi)} gives the same draw).

  A gamma variate takes one uniform \eqn{u}{u} of R's stream: a 64-bit
  Mersenne Twister (\code{std::mt19937_64}) seeded with
  \eqn{\lfloor 2^{32} u \rfloor}{floor(2^32 u)} drives Marsaglia and Tsang's
  method, step for step as the GNU C++ library's
  \code{std::gamma_distribution} runs it. The variates are continuous and do
  not depend on the C++ library the package was built with.

  \code{univar_rgig_newapproach1} draws \eqn{Y}{Y} with density proportional to
  \eqn{y^{\lambda - 1} \exp(-(\omega/2)(y + 1/y))}{y^(lambda - 1) exp(-(omega/2)(y + 1/y))} by rejection from a
  dominating function in three pieces (constant, a power of \eqn{y}{y}, and
  exponential); every proposal consumes two uniforms.

  Draws come from R's random number stream, so \code{set.seed} makes them
  reproducible.
}
\value{A single number.}
\section{Errors}{
  \code{rgig1} stops with \samp{do_rgig1 invalid input.} when a parameter is
  not finite, \code{chi} or \code{psi} is negative, or \code{psi = 0} with
  \code{lambda >= 0}. \code{univar_rgig_newapproach1} stops with
  \samp{invalid parameters} unless \eqn{0 \le \lambda < 1}{0 <= lambda < 1}
  and \eqn{0 < \omega \le 1}{0 < omega <= 1}. Both refuse before any draw.
}
\references{
  Hörmann, W. and Leydold, J. (2014). Generating generalized inverse Gaussian
  random variates. \emph{Statistics and Computing}, 24, 547--557.
}
\seealso{\code{\link{rig2}}, \code{\link[GIGrvg]{rgig}}}
\examples{
set.seed(1)
rgig1(0, 0.25, 1)     # own rejection sampler
rgig1(0.7, 1, 3)      # GIGrvg
rgig1(2, 0, 1)        # gamma limit: shape 2, scale 2
rgig1(-3, 1, 0)       # inverse-gamma limit
univar_rgig_newapproach1(0.5, 0, 0.8, 2)
x <- replicate(1000, rgig1(0, 0.25, 1))
mean(x)
}
\keyword{distribution}
