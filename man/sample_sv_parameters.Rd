\name{sample_sv_parameters}
\alias{sample_sv_parameters}
\title{Update of the Parameters of Stochastic-Volatility Series Given Their Paths}
\description{
  One update of the level \eqn{\mu}{mu}, persistence \eqn{\phi}{phi} and
  volatility of volatility \eqn{\sigma}{sigma} of \eqn{N}{N} independent
  stochastic-volatility series given their log-volatility paths
  \eqn{(h_0, h_1, \dots, h_T)}{(h[0], h[1], ..., h[T])} (the centred
  parametrisation), for samplers that draw the volatilities their own way.
  \code{\link{sample_sv}} makes the whole update, latent states included.
}
\usage{
sample_sv_parameters(h, h0, mu, phi, sigma, prior_mu = c(0, 100),
                     prior_phi = c(5, 1.5), prior_sigma2 = c(0.5, 0.5),
                     h0_mean = NULL, h0_var = NULL)
}
\arguments{
  \item{h}{the log-volatilities \eqn{h_1, \dots, h_T}{h[1], ..., h[T]}: a
    \eqn{T \times N}{T x N} matrix, one series per column, or a vector for
    one series. Not changed.}
  \item{h0}{the initial states \eqn{h_0}{h[0]}, one per series. Not changed.}
  \item{mu, phi, sigma}{the current parameters, one value per series or one
    for all (the Metropolis-Hastings steps start from them).}
  \item{prior_mu}{the normal prior of \eqn{\mu}{mu}: \code{c(mean, sd)}, or a
    \eqn{2 \times N}{2 x N} matrix with one column per series; or a fixed
    value (a single number, or a \eqn{1 \times N}{1 x N} matrix).}
  \item{prior_phi}{\code{c(a, b)}: \eqn{(\phi + 1)/2 \sim
    \mathrm{Beta}(a, b)}{(phi + 1) / 2 ~ Beta(a, b)}, or a
    \eqn{2 \times N}{2 x N} matrix; or a fixed value (1 for random walks,
    which needs \code{h0_mean} and \code{h0_var}).}
  \item{prior_sigma2}{\code{c(shape, rate)}: \eqn{\sigma^2 \sim
    \mathrm{Gamma}}{sigma^2 ~ Gamma}(shape, rate), or a \eqn{2 \times N}{2 x
    N} matrix; the default \code{c(0.5, 0.5)} is
    \eqn{\sigma^2 \sim B \chi^2_1}{sigma^2 ~ B chi-square(1)} with
    \eqn{B = 1}{B = 1}. Or \code{list(inverse_gamma = c(shape, scale))} (or
    a \eqn{2 \times N}{2 x N} matrix in that list) for an inverse-gamma
    prior with density proportional to \eqn{x^{-a-1} e^{-b/x}}{x^(-a-1)
    exp(-b/x)}; or a fixed value of \eqn{\sigma^2}{sigma^2}.}
  \item{h0_mean, h0_var}{\code{NULL} (both) for the stationary law
    \eqn{h_0 \sim N(\mu, \sigma^2/(1 - \phi^2))}{h[0] ~ N(mu, sigma^2 / (1 -
    phi^2))} of the initial state; or its normal prior's mean and variance,
    one value per series or one for all.}
}
\details{
  The model is that of \code{\link{sample_log_volatility}}:
  \eqn{h_t - \mu = \phi (h_{t-1} - \mu) + \sigma \eta_t}{h[t] - mu = phi
  (h[t-1] - mu) + sigma eta[t]}. Given the path, one call makes, for each
  series where \eqn{\mu}{mu}, \eqn{\phi}{phi} and \eqn{\sigma^2}{sigma^2} are
  all drawn, one independence Metropolis-Hastings step for the three
  jointly: \eqn{\sigma^2}{sigma^2} is proposed from the inverse-gamma
  marginal, and then \eqn{(\mu(1 - \phi), \phi)}{(mu (1 - phi), phi)} from the
  normal conditional, of the conjugate regression of \eqn{h_t}{h[t]} on
  \eqn{(1, h_{t-1})}{(1, h[t-1])} under a weak auxiliary prior
  (\eqn{(\mu(1-\phi), \phi) \sim N(0, \sigma^2 \mathrm{diag}(10^8,
  10^4))}{(mu (1 - phi), phi) ~ N(0, sigma^2 diag(1e8, 1e4))}, density
  \eqn{1/\sigma^2}{1 / sigma^2}); the exact ratio holds the three priors,
  the Jacobian \eqn{1/(1 - \phi)}{1 / (1 - phi)} and, under the stationary
  initial state, its density \eqn{N(h_0; \mu, \sigma^2/(1-\phi^2))}{N(h[0];
  mu, sigma^2 / (1 - phi^2))}, which makes the conditional non-conjugate; a
  proposal with \eqn{|\phi| \ge 1}{|phi| >= 1} is rejected. Draws: the
  uniforms of \code{\link{rgig1}}, 2 standard normal values, one uniform.
  Where a parameter is fixed, the step is made of these blocks instead:
  \enumerate{
    \item \eqn{\sigma^2}{sigma^2} from its exact conditional given the
      current \eqn{(\mu, \phi)}{(mu, phi)}, a generalised inverse Gaussian
      law (drawn by \code{\link{rgig1}}): with \eqn{S}{S} the sum of the
      squared innovations, plus \eqn{(1 - \phi^2)(h_0 - \mu)^2}{(1 - phi^2)
      (h[0] - mu)^2} and \eqn{n = T + 1}{n = T + 1} under the stationary
      initial state (else \eqn{n = T}{n = T}), GIG\eqn{(a - n/2, S, 2r)}{(a
      - n/2, S, 2 r)} for the gamma prior and GIG\eqn{(-a - n/2, S + 2b,
      0)}{(-a - n/2, S + 2 b, 0)} for the inverse-gamma prior;
    \item \eqn{(\mu, \phi)}{(mu, phi)} jointly by one independence
      Metropolis-Hastings step: \eqn{(\mu(1 - \phi), \phi)}{(mu (1 - phi),
      phi)} is proposed from the Gaussian law of the regression of
      \eqn{h_t}{h[t]} on \eqn{(1, h_{t-1})}{(1, h[t-1])} times an auxiliary
      \eqn{N(0, 1)}{N(0, 1)} on \eqn{\phi}{phi}, and accepted with the exact
      ratio, which holds the priors of \eqn{\mu}{mu} and \eqn{\phi}{phi},
      the Jacobian \eqn{1/(1 - \phi)}{1 / (1 - phi)} and, under the
      stationary initial state, its density
      \eqn{N(h_0; \mu, \sigma^2/(1-\phi^2))}{N(h[0]; mu, sigma^2 / (1 -
      phi^2))}, which makes the conditional non-conjugate. A proposal with
      \eqn{|\phi| \ge 1}{|phi| >= 1} is rejected. With \eqn{\mu}{mu} fixed,
      \eqn{\phi}{phi} alone by the same kind of step; with \eqn{\phi}{phi}
      fixed, \eqn{\mu}{mu} from its normal conditional (no MH); with
      \eqn{\phi = 1}{phi = 1}, \eqn{\mu}{mu} does not enter the model and is
      returned as given.
  }
  Draws from R's random stream, series after series: with all three free,
  as above; otherwise the uniforms of \code{\link{rgig1}} for
  \eqn{\sigma^2}{sigma^2} (none when it is fixed); then, as
  \code{\link{rmvnorm1_precision_sampler}} draws its normals, 2 standard
  normal values and one uniform (\code{runif(1)}) when \eqn{\mu}{mu} and
  \eqn{\phi}{phi} are free, 1 value and one uniform when \eqn{\mu}{mu} is
  fixed, 1 value when \eqn{\phi}{phi} is fixed (and not 1), nothing when both
  are fixed. So a call with \eqn{N}{N} series draws what
  \eqn{N}{N} calls with one series each draw. Long calls can be interrupted.
}
\value{
  A list with \code{mu}, \code{phi}, \code{sigma}, the new parameters, one
  per series; and \code{accepted}, whether the Metropolis-Hastings proposal
  (of \eqn{(\mu, \phi, \sigma^2)}{(mu, phi, sigma^2)}, or of the free ones
  among \eqn{\mu}{mu} and \eqn{\phi}{phi}) was accepted, \code{NA} where
  \eqn{\phi}{phi} is fixed.
}
\section{Errors}{
  Before anything is drawn, with a message that names the argument:
  non-finite \code{h} or \code{h0}; \code{h} without rows; \code{h0} not of
  length \code{ncol(h)}; a parameter whose length is neither 1 nor the
  number of series; \code{phi} outside \eqn{[-1, 1]}{[-1, 1]}, a non-finite
  \code{mu} (where it is drawn) or \code{sigma} not positive; a prior that
  is not a pair, a \eqn{2 \times N}{2 x N} matrix or a fixed value; a normal
  prior without a positive finite sd; Beta or (inverse-)gamma parameters
  that are not positive and finite; a fixed \eqn{\phi}{phi} outside
  \eqn{[-1, 1]}{[-1, 1]}, or of absolute value 1 without \code{h0_mean} and
  \code{h0_var}; a fixed \eqn{\sigma^2}{sigma^2} outside \eqn{[10^{-300},
  10^{300}]}{[1e-300, 1e300]}. After the draws of a series, a new
  \eqn{\mu}{mu} or \eqn{\sigma}{sigma} that is not finite is refused.
}
\references{
  Kastner, G. and Frühwirth-Schnatter, S. (2014). Ancillarity-sufficiency
  interweaving strategy (ASIS) for boosting MCMC estimation of stochastic
  volatility models. \emph{Computational Statistics & Data Analysis} 76,
  408--423.
}
\seealso{
  \code{\link{sample_sv}}, \code{\link{sample_log_volatility}}.
}
\examples{
set.seed(1)
T <- 300
h <- numeric(T); h0 <- -1
h[1] <- -1 + 0.9 * (h0 + 1) + 0.3 * rnorm(1)
for (t in 2:T) h[t] <- -1 + 0.9 * (h[t - 1] + 1) + 0.3 * rnorm(1)
p <- list(mu = 0, phi = 0.5, sigma = 1)
for (it in 1:200) p <- sample_sv_parameters(h, h0, p$mu, p$phi, p$sigma)
unlist(p)
## mu fixed at -1, an inverse-gamma prior on sigma^2
sample_sv_parameters(h, h0, -1, 0.9, 0.3, prior_mu = -1,
                     prior_sigma2 = list(inverse_gamma = c(2.5, 0.1)))
}
\keyword{distribution}
\keyword{ts}
