\name{sample_sv}
\alias{sample_sv}
\title{One Full Update of Stochastic-Volatility Series}
\description{
  One update of the whole state of \eqn{N}{N} independent
  stochastic-volatility series: the latent log-volatilities, as
  \code{\link{sample_log_volatility}} draws them, then their parameters
  \eqn{(\mu, \phi, \sigma)}{(mu, phi, sigma)} as
  \code{\link{sample_sv_parameters}} draws them, and, with
  \code{interweave = TRUE}, \eqn{(\mu, \sigma)}{(mu, sigma)} again in the
  non-centred parametrisation (the ancillarity-sufficiency interweaving
  strategy of Kastner and Frühwirth-Schnatter, 2014).  With a finite
  \code{nu} the errors are Student-t and the update draws their scales
  \eqn{\tau}{tau} and degrees of freedom \eqn{\nu}{nu} first.
}
\usage{
sample_sv(y, h, h0, mu, phi, sigma, prior_mu = c(0, 100),
          prior_phi = c(5, 1.5), prior_sigma2 = c(0.5, 0.5),
          h0_mean = NULL, h0_var = NULL, offset = 0, nu = Inf,
          interweave = TRUE)
}
\arguments{
  \item{y}{the data: a \eqn{T \times N}{T x N} numeric matrix, one series
    per column, or a vector for one series.}
  \item{h, h0}{the current states: \eqn{h_1, \dots, h_T}{h[1], ..., h[T]} of
    the shape of \code{y}, and \eqn{h_0}{h[0]}, one per series. The latent
    step redraws \eqn{h_0}{h[0]}, so \code{h0} does not change the draws.}
  \item{mu, phi, sigma}{the current parameters, one value per series or one
    for all, as in \code{\link{sample_log_volatility}}.}
  \item{prior_mu, prior_phi, prior_sigma2}{the priors (or fixed values), as
    in \code{\link{sample_sv_parameters}}; the defaults are those of the
    \pkg{stochvol} package.}
  \item{h0_mean, h0_var}{\code{NULL} for the stationary initial state, or
    its normal prior, as in \code{\link{sample_log_volatility}}.}
  \item{offset}{a single non-negative number added to \eqn{y^2}{y^2} before
    the logarithm.}
  \item{nu}{the current degrees of freedom of the errors, one value per
    series or one for all: \code{Inf} (the default) for Gaussian errors;
    a number greater than 2 for Student-t errors, whose \eqn{\nu}{nu} the
    update then draws (start a sampler at, e.g., 10).}
  \item{interweave}{\code{TRUE} (the default) for the non-centred step
    after the centred one; \code{FALSE} for the centred step alone.}
}
\details{
  The model of series \eqn{i}{i} is that of
  \code{\link{sample_log_volatility}}, \eqn{y_t = e^{h_t/2}
  \varepsilon_t}{y[t] = exp(h[t] / 2) eps[t]} with Gaussian
  \eqn{\varepsilon_t}{eps[t]}, sampled through the ten-component mixture
  approximation of \eqn{\log \varepsilon_t^2}{log eps[t]^2}. Leverage
  (correlation between \eqn{\varepsilon_t}{eps[t]} and
  \eqn{\eta_{t+1}}{eta[t+1]}) is absent.

  Where \code{nu} is finite the errors are Student-t: \eqn{y_t = e^{h_t/2}
  \sqrt{\tau_t}\, \varepsilon_t}{y[t] = exp(h[t] / 2) sqrt(tau[t]) eps[t]},
  \eqn{\tau_t \sim IG(\nu/2, \nu/2)}{tau[t] ~ IG(nu / 2, nu / 2)}, and
  \eqn{\nu - 2}{nu - 2} has the exponential prior with rate 0.1 (the
  default of \pkg{stochvol}; note that \pkg{stochvol} scales its t errors
  to variance 1, so that its \eqn{h}{h} is this model's plus
  \eqn{\log(\nu / (\nu - 2))}{log(nu / (nu - 2))}).  Such a series first
  draws
  \enumerate{
    \item \eqn{\tau_t}{tau[t]} given \eqn{(y_t, h_t, \nu)}{(y[t], h[t],
      nu)}, exactly: \eqn{IG((\nu + 1)/2, (\nu + y_t^2 e^{-h_t})/2)}{IG((nu
      + 1) / 2, (nu + y[t]^2 exp(-h[t])) / 2)}, as
      \eqn{(\nu + y_t^2 e^{-h_t})}{(nu + y[t]^2 exp(-h[t]))} times a draw of
      \code{\link{rig2}(T, 1, nu + 1)};
    \item \eqn{\nu}{nu} given \eqn{\tau}{tau} by an independence
      Metropolis-Hastings step on \eqn{\theta = \log(\nu - 2)}{theta =
      log(nu - 2)} with the exact acceptance ratio: the proposal is a
      Student-t with 5 degrees of freedom centred at the mode of
      \eqn{\theta}{theta}'s conditional and scaled by its curvature there,
      drawn by inversion from one uniform, and a second uniform accepts;
  }
  and then makes the Gaussian update below with \eqn{y_t /
  \sqrt{\tau_t}}{y[t] / sqrt(tau[t])} as its data.

  One call makes, for each series,
  \enumerate{
    \item the indicators and the path \eqn{(h_0, \dots, h_T)}{(h[0], ...,
      h[T])} at the current parameters (\code{\link{sample_log_volatility}});
    \item \eqn{\sigma^2}{sigma^2} exactly (a GIG law) and \eqn{(\mu,
      \phi)}{(mu, phi)} by an independence Metropolis-Hastings step given
      the new path (\code{\link{sample_sv_parameters}}: this is the one MH
      step of the centred parametrisation);
    \item with \code{interweave = TRUE} and \eqn{\phi \ne 1}{phi != 1}: with
      \eqn{\tilde h_t = (h_t - \mu)/\sigma}{htilde[t] = (h[t] - mu) /
      sigma} held fixed, \eqn{(\mu, \sigma)}{(mu, sigma)} given the same
      indicators from the regression of \eqn{\log(y_t^2 + \mathrm{offset}) -
      m_{s_t}}{log(y[t]^2 + offset) - m[s[t]]} on \eqn{(1, \tilde h_t)}{(1,
      htilde[t])} with variances \eqn{v_{s_t}}{v[s[t]]}, \eqn{\sigma}{sigma}
      taking both signs under the prior \eqn{p(\sigma^2) |\sigma|}{p(sigma^2)
      |sigma|}. For the gamma prior with shape 1/2 (the default) and the
      stationary initial state this conditional is Gaussian and drawn
      exactly; for any other gamma shape, the inverse-gamma prior or a
      given prior of \eqn{h_0}{h[0]} the non-Gaussian factor is corrected
      by an exact independence Metropolis-Hastings step. Then \eqn{h = \mu +
      \sigma \tilde h}{h = mu + sigma htilde} and \eqn{\sigma}{sigma} is
      reported as \eqn{|\sigma|}{|sigma|}. Fixed \eqn{\mu}{mu} or
      \eqn{\sigma}{sigma} stay fixed there too.
  }
  Draws from R's random stream, series after series: where \code{nu} is
  finite, those of \code{rig2(T, 1, nu + 1)} for \eqn{\tau}{tau} and two
  uniforms for \eqn{\nu}{nu}; then those of
  \code{\link{sample_log_volatility}} (\eqn{T}{T} uniforms, \eqn{T + 1}{T +
  1} normal values), then those of \code{\link{sample_sv_parameters}}, then
  for the non-centred step 2 standard normal values (1 where \eqn{\mu}{mu}
  or \eqn{\sigma}{sigma} is fixed, none where both are or \eqn{\phi = 1}{phi
  = 1}) and, where its MH correction applies, one uniform. So a call with
  \eqn{N}{N} series draws what \eqn{N}{N} calls with one series each draw.
  Long calls can be interrupted.
}
\value{
  The new state, a list with \code{h} (in the shape of the argument
  \code{h}), \code{h0}, \code{mu}, \code{phi}, \code{sigma} (one per
  series), \code{indicators} (integers in 1 to 10, in the shape of
  \code{h}), \code{tau} (in the shape of \code{h}; 1 where \code{nu} is
  \code{Inf}) and \code{nu} (one per series).
}
\section{Errors}{
  Before anything is drawn, with a message that names the argument: those
  of \code{\link{sample_log_volatility}} for \code{y}, \code{h}, the
  parameters, \code{h0_mean}, \code{h0_var} and \code{offset}; those of
  \code{\link{sample_sv_parameters}} for \code{h0} and the priors; an
  \code{interweave} that is not \code{TRUE} or \code{FALSE}; a \code{nu}
  not greater than 2 (or \code{NA}), or of a length other than 1 or
  \eqn{N}{N}.  A draw of \eqn{\nu}{nu} that is not finite is refused
  naming \code{nu}.
}
\references{
  Kastner, G. and Frühwirth-Schnatter, S. (2014). Ancillarity-sufficiency
  interweaving strategy (ASIS) for boosting MCMC estimation of stochastic
  volatility models. \emph{Computational Statistics & Data Analysis} 76,
  408--423.

  Omori, Y., Chib, S., Shephard, N. and Nakajima, J. (2007). Stochastic
  volatility with leverage: fast and efficient likelihood inference.
  \emph{Journal of Econometrics} 140, 425--449.
}
\seealso{
  \code{\link{sample_log_volatility}}, \code{\link{sample_sv_parameters}};
  \code{vignette("stochastic-volatility", package = "Morvantiquelax")}.
}
\examples{
## The daily DAX returns, demeaned, in percent.
y <- 100 * diff(log(EuStockMarkets[, "DAX"]))
y <- y - mean(y)
T <- length(y)
st <- list(h = rep(0, T), h0 = 0, mu = 0, phi = 0.9, sigma = 0.3)
keep <- matrix(NA_real_, 500, 3, dimnames = list(NULL, c("mu", "phi", "sigma")))
set.seed(1)
for (it in 1:600) {
  st <- sample_sv(y, st$h, st$h0, st$mu, st$phi, st$sigma)
  if (it > 100) keep[it - 100, ] <- c(st$mu, st$phi, st$sigma)
}
colMeans(keep)

## Student-t errors: nu is drawn too.
st$nu <- 10
for (it in 1:200) st <- sample_sv(y, st$h, st$h0, st$mu, st$phi, st$sigma, nu = st$nu)
st$nu
}
\keyword{distribution}
\keyword{ts}
