\name{rgig1}
\alias{rgig1}
\alias{dgig}
\alias{univar_rgig_newapproach1}
\title{Generalised Inverse Gaussian Variates and Density}
\description{
  The arguments are \code{rgig1(lambda, chi, psi, n)}, the number of draws
  last, unlike \code{GIGrvg::rgig(n, lambda, chi, psi)}: \code{rgig1(10,
  0.5, 1, 1)} is one draw of GIG(10, 0.5, 1), not ten of GIG(0.5, 1, 1).
  Draws from the generalised inverse Gaussian (GIG) distribution, with its
  gamma and inverse-gamma limits; its density; and the rejection sampler of
  Hörmann and Leydold (2014) for shapes \eqn{0 \le \lambda < 1}{0 <= lambda < 1}
  and \eqn{\omega \le 1}{omega <= 1}.
}
\usage{
rgig1(lambda, chi, psi, n = 1)
dgig(x, lambda, chi, psi, log = FALSE)
univar_rgig_newapproach1(lambda, lambda0, omega, alpha)
}
\arguments{
  \item{lambda}{shape parameter \eqn{\lambda}{lambda}, finite; for
    \code{univar_rgig_newapproach1} it must satisfy \eqn{0 \le \lambda < 1}{0 <= lambda < 1}.}
  \item{chi}{non-negative finite parameter \eqn{\chi}{chi}; a zero with
    \code{psi > 0} is replaced by the smallest positive normal double (the
    exact gamma law when \code{lambda > 0}).}
  \item{psi}{non-negative finite parameter \eqn{\psi}{psi}; 0 only with
    \code{lambda < 0} (the inverse-gamma law).}
  \item{n}{number of draws, a non-negative whole number; a vector of length
    above one counts as its length, as in \code{\link{rnorm}}.}
  \item{x}{points at which the density is evaluated.}
  \item{log}{\code{TRUE} for the logarithm of the density.}
  \item{lambda0}{only its sign is used: when negative, the draw returned is
    \code{alpha} divided by the variate, otherwise \code{alpha} times it.}
  \item{omega}{concentration \eqn{\omega = \sqrt{\chi\psi}}{omega = sqrt(chi psi)}, with
    \eqn{0 < \omega \le 1}{0 < omega <= 1}.}
  \item{alpha}{scale \eqn{\sqrt{\chi/\psi}}{sqrt(chi/psi)}.}
}
\details{
  GIG(\eqn{\lambda}{lambda}, \eqn{\chi}{chi}, \eqn{\psi}{psi}) has, for \eqn{x > 0}{x > 0}, density
  proportional to \eqn{x^{\lambda - 1} \exp(-(\chi/x + \psi x)/2)}{x^(lambda - 1) exp(-(chi/x + psi x)/2)}.
  With \eqn{\omega = \sqrt{\chi\psi}}{omega = sqrt(chi psi)} and
  \eqn{\alpha = \sqrt{\chi/\psi}}{alpha = sqrt(chi/psi)} (both formed as
  \code{sqrt(chi) * sqrt(psi)} and \code{sqrt(chi) / sqrt(psi)} where the
  product or quotient leaves the range of doubles), \eqn{X / \alpha}{X / alpha}
  is GIG(\eqn{\lambda}{lambda}, \eqn{\omega}{omega}, \eqn{\omega}{omega}), and
  \eqn{1/X}{1/X} is GIG(\eqn{-\lambda}{-lambda}, \eqn{\psi}{psi}, \eqn{\chi}{chi}).

  \code{rgig1} draws \code{n} variates; the parameters are recycled
  (draw \eqn{i}{i} takes element \eqn{i}{i} of each, cyclically). With one
  value of each, \code{rgig1(lambda, chi, psi, n)} gives exactly the draws of
  \code{n} calls \code{rgig1(lambda, chi, psi)}, in one compiled call with the
  set-up made once. Which sampler serves which region:
  \itemize{
    \item \code{psi = 0} (\code{lambda < 0}): the inverse-gamma law, the
      reciprocal of a gamma variate with shape \code{-lambda} and scale
      \code{2/chi}; \code{chi = 0} with \code{lambda > 0}: the gamma law with
      shape \code{lambda} and scale \code{2/psi}. Both are exact.
    \item \code{lambda != 0} with \code{chi} or \code{psi} below
      \eqn{11 \cdot 2^{-52}}{11 * 2^-52} and \eqn{\chi\psi}{chi psi} below it
      as well: the same limits where they hold to double precision, i.e.
      where a bound on their total variation distance from the GIG law,
      about \eqn{(\omega/2)^{2|\lambda|}/(\Gamma(1+|\lambda|)(1-|\lambda|))}{(omega/2)^(2|lambda|) / (Gamma(1+|lambda|) (1-|lambda|))}
      for \eqn{|\lambda| < 1}{|lambda| < 1} (that is,
      \eqn{2|\lambda|\log(2/\omega)}{2 |lambda| log(2/omega)} above about 35)
      and about \eqn{\omega^2/(4(|\lambda| - 1))}{omega^2 / (4 (|lambda| - 1))} beyond,
      is at most \eqn{2^{-50}}{2^-50}. Each limit draw takes one uniform of
      R's stream.
    \item \eqn{\omega < 1}{omega < 1} and \code{lambda = 0}, or
      \eqn{0 < |\lambda| < 10^{-8}}{0 < |lambda| < 1e-8}, or
      \eqn{|\lambda| < 1}{|lambda| < 1} where the limit was declined: the
      rejection sampler \code{univar_rgig_newapproach1(|lambda|, lambda,
      omega, alpha)} (the reciprocal for negative \code{lambda}), which holds
      down to the smallest \eqn{\omega}{omega}.
    \item \eqn{\omega > 10^7}{omega > 1e7}, \eqn{|\lambda| > 10^5}{|lambda| > 1e5},
      or \eqn{\chi\psi}{chi psi} or \eqn{\chi/\psi}{chi / psi} beyond the
      normal doubles: a rejection sampler for \eqn{\log X}{log X}, whose
      density is log-concave, centred at its mode and held relative to it
      (constant between the tangents at two points where the log density
      has fallen by about 1, exponential beyond), so that the width of the
      law (\eqn{\omega^{-1/2}}{omega^-1/2}) does not limit its precision.
    \item Every other case: the sampler of package \pkg{GIGrvg}
      (\code{GIGrvg::rgig(1, lambda, chi, psi)} gives the same draw).
  }
  A draw that the law places beyond the positive doubles (a gamma variate of
  shape 0.01 is below \code{5e-324} with probability \code{6e-4}) is returned
  as the nearest positive finite double. Parameters whose law has its mode
  there are refused (see Errors).

  A gamma variate takes one uniform \eqn{u}{u} of R's stream: a 64-bit
  Mersenne Twister (\code{std::mt19937_64}) seeded with
  \eqn{\lfloor 2^{32} u \rfloor}{floor(2^32 u)} drives Marsaglia and Tsang's
  method, step for step as the GNU C++ library's
  \code{std::gamma_distribution} runs it. The variates are continuous and do
  not depend on the C++ library the package was built with.

  \code{univar_rgig_newapproach1} draws \eqn{Y}{Y} with density proportional to
  \eqn{y^{\lambda - 1} \exp(-(\omega/2)(y + 1/y))}{y^(lambda - 1) exp(-(omega/2)(y + 1/y))} by rejection from a
  dominating function in three pieces (constant up to a splitting point
  \eqn{x_0 = \omega/(1-\lambda)}{x0 = omega/(1-lambda)}, a power of \eqn{y}{y}
  up to \eqn{2/\omega}{2/omega}, and exponential); every proposal consumes
  two uniforms. Where \eqn{x_0}{x0} would exceed \eqn{16/\omega}{16/omega}
  (\eqn{1 - \lambda < \omega^2/16}{1 - lambda < omega^2/16}) the split is
  taken at \eqn{2/\omega}{2/omega}, so that the expected number of proposals
  stays bounded as \eqn{\lambda \to 1}{lambda -> 1}.

  \code{dgig} is vectorised like \code{\link{dnorm}}: \code{x} and the
  parameters are recycled to the longest. The normalising constant
  \eqn{2 (\chi/\psi)^{\lambda/2} K_\lambda(\omega)}{2 (chi/psi)^(lambda/2) K_lambda(omega)}
  is formed on the log scale relative to the mode of \eqn{\log X}{log X},
  from \code{besselK(omega, lambda, expon.scaled = TRUE)} where that is finite
  (\eqn{|\lambda| \le 50}{|lambda| <= 50}, \eqn{\omega \le 10^4}{omega <= 1e4}) and
  otherwise by the trapezoidal rule on the log scale, so the density stays
  accurate where the constant underflows or overflows. \code{chi = 0}
  (\code{lambda > 0}) and \code{psi = 0} (\code{lambda < 0}) give the gamma
  and inverse-gamma densities. The density is 0 for \eqn{x \le 0}{x <= 0}
  and at \code{Inf}; \code{NA} gives \code{NA}.

  Draws come from R's random number stream, so \code{set.seed} makes them
  reproducible.
}
\value{
  \code{rgig1}: a vector of \code{n} draws. \code{dgig}: the density (or its
  logarithm) at each point, a vector of the recycled length.
  \code{univar_rgig_newapproach1}: a single number.
}
\section{Errors}{
  \code{rgig1} and \code{dgig} check their arguments before anything is
  drawn or computed: \code{lambda}, \code{chi} and \code{psi} must be
  numeric, non-empty, without \code{NA} and finite; \code{chi} and \code{psi}
  non-negative; \code{psi} positive where \code{lambda >= 0}; \code{chi} and
  \code{psi} not both 0 (an improper law); \code{n} a single non-negative
  whole number. Each message of \code{rgig1} names the argument and ends with
  the order of the arguments: \samp{`n` must be a whole number; the
  arguments are (lambda, chi, psi, n)}. The compiled routine stops
  with \samp{psi is too small for lambda and chi: the GIG draws would exceed
  the largest double} or \samp{chi is too small for lambda and psi: the GIG
  draws would fall below the smallest positive double} when the mode of the
  law lies beyond the positive doubles (for example
  \code{rgig1(2, 1, 1e-320)}).

  Called through \code{.Call} or from C++, the routine \code{rgig1} stops
  with \samp{do_rgig1 invalid input.} when a parameter is not finite,
  \code{chi} or \code{psi} is negative, or \code{psi = 0} with
  \code{lambda >= 0}. \code{univar_rgig_newapproach1} stops with
  \samp{invalid parameters} unless \eqn{0 \le \lambda < 1}{0 <= lambda < 1}
  and \eqn{0 < \omega \le 1}{0 < omega <= 1}; its R function refuses
  \code{NA}, \code{NaN} and infinite arguments first, naming them. All
  refuse before any draw.

  The check of recycled parameters covers the triples up to the period of
  their recycling (the least common multiple of the three lengths) or
  \code{n}, whichever is less, a chunk at a time, and stops at a user
  interrupt between chunks.
}
\section{Names shared with GIGrvg}{
  Package \pkg{GIGrvg} (which this package imports) exports a \code{dgig}
  too, with the same arguments \code{(x, lambda, chi, psi, log)}. With both
  packages attached, the one attached last masks the other; call each by its
  namespace to be unambiguous: \code{Morvantiquelax::dgig(x, lambda, chi,
  psi)} or \code{GIGrvg::dgig(x, lambda, chi, psi)}. This package's own code
  always calls its own \code{dgig}.
}
\references{
  Hörmann, W. and Leydold, J. (2014). Generating generalized inverse Gaussian
  random variates. \emph{Statistics and Computing}, 24, 547--557.
}
\seealso{\code{\link{rig2}}, \code{\link[GIGrvg]{rgig}}, \code{\link[GIGrvg]{dgig}}}
\examples{
set.seed(1)
rgig1(0, 0.25, 1)     # own rejection sampler
rgig1(0.7, 1, 3)      # GIGrvg
rgig1(2, 0, 1)        # gamma law: shape 2, scale 2
rgig1(-3, 1, 0)       # inverse-gamma law
rgig1(0.01, 1e-20, 1) # small omega, limit declined: own sampler
x <- rgig1(0, 0.25, 1, n = 1000)
mean(x)
rgig1(c(-1, 0.5, 2), 1, c(1, 2), n = 6)  # parameters recycled
dgig(c(0.5, 1, 2), 0.7, 1, 3)
dgig(1, 0.5, 1e300, 1e300, log = TRUE)   # normalising constant far out of range
univar_rgig_newapproach1(0.5, 0, 0.8, 2)
}
\keyword{distribution}
