\name{sample_log_volatility}
\alias{sample_log_volatility}
\title{Gibbs Update of Stochastic-Volatility Log-Variances}
\description{
  One Gibbs update of the latent log-volatilities of \eqn{N}{N} independent
  stochastic-volatility series, given their parameters: the auxiliary
  mixture sampler with the ten-component normal approximation of Omori,
  Chib, Shephard and Nakajima (2007), whose Gaussian step draws each whole
  path \eqn{(h_0, h_1, \dots, h_T)}{(h[0], h[1], ..., h[T])} at once in
  time linear in \eqn{T}{T}.
}
\usage{
sample_log_volatility(y, h, mu, phi, sigma, h0_mean = NULL, h0_var = NULL,
                      offset = 0)
}
\arguments{
  \item{y}{the data: a \eqn{T \times N}{T x N} numeric matrix, one series
    per column, or a vector for one series (for example the residuals of
    the equations of a VAR). A one-row matrix of several columns is refused:
    a single series given as a row (\code{t(y)} of a vector) would be read as
    \eqn{T}{T} series of one period.}
  \item{h}{the current log-volatilities \eqn{h_t}{h[t]}, \eqn{t = 1, \dots,
    T}{t = 1, ..., T}, of the shape of \code{y}.}
  \item{mu}{the level \eqn{\mu_i}{mu[i]} of each series: one value per
    series, or one for all. Ignored (and may be \code{NA}) where \code{phi}
    is 1.}
  \item{phi}{the persistence \eqn{\phi_i}{phi[i]}, in \eqn{[-1, 1]}{[-1, 1]};
    1 gives random walks.}
  \item{sigma}{the standard deviation \eqn{\sigma_i > 0}{sigma[i] > 0} of the
    innovations of \eqn{h}{h}.}
  \item{h0_mean, h0_var}{\code{NULL} (both), for the stationary law of the
    initial state \eqn{h_0}{h[0]}; or its normal prior's mean and variance,
    one value per series or one for all. Required where \eqn{|\phi| = 1}{|phi|
    = 1}.}
  \item{offset}{a single non-negative number added to \eqn{y^2}{y^2} before
    the logarithm; set it to a small positive number (e.g. \code{1e-8})
    when \code{y} has zeros.}
}
\details{
  The model of series \eqn{i}{i}, \eqn{t = 1, \dots, T}{t = 1, ..., T}, is
  \deqn{y_{ti} = e^{h_{ti}/2} \varepsilon_{ti}, \qquad
    h_{ti} - \mu_i = \phi_i (h_{t-1,i} - \mu_i) + \sigma_i \eta_{ti},}{y[t,i]
    = exp(h[t,i] / 2) eps[t,i],   h[t,i] - mu[i] = phi[i] (h[t-1,i] - mu[i])
    + sigma[i] eta[t,i],}
  with independent standard normal \eqn{\varepsilon}{eps} and \eqn{\eta}{eta},
  and \eqn{h_{0i} \sim N(\mu_i, \sigma_i^2 / (1 - \phi_i^2))}{h[0,i] ~ N(mu[i],
  sigma[i]^2 / (1 - phi[i]^2))} (stationary) or \eqn{N(}{N(}\code{h0_mean},
  \code{h0_var}\eqn{)}{)}. With \eqn{y^*_t = \log(y_t^2 + }{y*[t] = log(y[t]^2
  + }\code{offset}\eqn{)}{)}, the law of \eqn{\log \varepsilon_t^2}{log eps[t]^2}
  is replaced by a mixture of ten normals with weights \eqn{p_j}{p[j]},
  means \eqn{m_j}{m[j]} and variances \eqn{v_j}{v[j]} (Omori et al. 2007,
  Table 1):
  \tabular{rrrr}{
    \eqn{j}{j} \tab weight \eqn{p_j}{p[j]} \tab mean \eqn{m_j}{m[j]} \tab variance \eqn{v_j}{v[j]} \cr
    1 \tab 0.00609 \tab 1.92677 \tab 0.11265 \cr
    2 \tab 0.04775 \tab 1.34744 \tab 0.17788 \cr
    3 \tab 0.13057 \tab 0.73504 \tab 0.26768 \cr
    4 \tab 0.20674 \tab 0.02266 \tab 0.40611 \cr
    5 \tab 0.22715 \tab -0.85173 \tab 0.62699 \cr
    6 \tab 0.18842 \tab -1.97278 \tab 0.98583 \cr
    7 \tab 0.12047 \tab -3.46788 \tab 1.57469 \cr
    8 \tab 0.05591 \tab -5.55246 \tab 2.54498 \cr
    9 \tab 0.01575 \tab -8.68384 \tab 4.16591 \cr
    10 \tab 0.00115 \tab -14.65000 \tab 7.33342 \cr
  }
  One call makes, for each series,
  \enumerate{
    \item the mixture indicators \eqn{s_t}{s[t]} given \eqn{y^*}{y*} and the
      current \eqn{h}{h}: independent, \eqn{P(s_t = j) \propto p_j\,
      N(y^*_t - h_t - m_j;\, 0, v_j)}{P(s[t] = j) proportional to p[j] N(y*[t]
      - h[t] - m[j]; 0, v[j])};
    \item \eqn{(h_0, \dots, h_T)}{(h[0], ..., h[T])} jointly given the
      indicators: a Gaussian whose precision matrix is tridiagonal with
      the constant off-diagonal \eqn{-\phi/\sigma^2}{-phi / sigma^2}, drawn as
      \code{\link{rmvnorm1_precision_sampler}} draws.
  }
  The call updates the states only: \eqn{\mu}{mu}, \eqn{\phi}{phi} and
  \eqn{\sigma}{sigma} are drawn in the caller's own steps, for example
  from their full conditionals given \code{h} and \code{h0}.

  Draws from R's random stream, series after series (column by column):
  \eqn{T}{T} uniforms, one per indicator in the order of \eqn{t}{t}, each as
  \code{runif(1)} draws it; then \eqn{T + 1}{T + 1} standard normal values
  for \eqn{h_0, h_1, \dots, h_T}{h[0], h[1], ..., h[T]} (polar method, as
  in \code{\link{rmvnorm1_precision_sampler}}). So results are reproducible
  under \code{\link{set.seed}}, and a call with \eqn{N}{N} series draws what
  \eqn{N}{N} calls with one series each draw.

  The ten exponentials per element of the indicator step are computed eight
  elements at a time, in the vector instructions of the processor where it
  has them (AVX-512 or AVX2 on x86-64), with the same values on every path.
  Long calls can be interrupted.
}
\value{
  A list with
  \item{h}{the new \eqn{h_1, \dots, h_T}{h[1], ..., h[T]}, in the shape of
    the argument \code{h} (a vector when \code{h} is a vector; its names or
    dimnames are kept);}
  \item{h0}{the new initial states \eqn{h_0}{h[0]}, one per series;}
  \item{indicators}{the mixture indicators \eqn{s_t}{s[t]}, integers in 1 to
    10, in the shape of \code{h}.}
}
\section{Errors}{
  Before anything is drawn, with a message that names the argument:
  \code{NA}, \code{NaN} or infinite values in \code{y} or \code{h};
  \code{y} equal to 0 when \code{offset} is 0 (the message says to set
  \code{offset}), or whose square underflows to 0 then (the message says
  so), or whose square is infinite; \code{sigma} not positive or
  not finite, or outside \eqn{[10^{-150}, 10^{150}]}{[1e-150, 1e150]};
  \code{phi} outside \eqn{[-1, 1]}{[-1, 1]}; \eqn{|\phi| = 1}{|phi| = 1}
  without \code{h0_mean} and \code{h0_var}; only one of those given;
  \code{h0_var} not positive, or outside \eqn{[10^{-300},
  10^{300}]}{[1e-300, 1e300]}; a non-finite \code{mu} (where \code{phi} is
  not 1) or \code{h0_mean}, or one so far from 0 for the given \code{sigma}
  that the precision form of the states' conditional overflows; a negative
  or missing \code{offset}; \code{h} not of the shape of \code{y}; \code{y}
  without rows; a parameter whose length is neither 1 nor the number of
  series.
}
\references{
  Kim, S., Shephard, N. and Chib, S. (1998). Stochastic volatility:
  likelihood inference and comparison with ARCH models. \emph{Review of
  Economic Studies} 65, 361--393.

  Omori, Y., Chib, S., Shephard, N. and Nakajima, J. (2007). Stochastic
  volatility with leverage: fast and efficient likelihood inference.
  \emph{Journal of Econometrics} 140, 425--449.
}
\seealso{
  \code{\link{rmvnorm1_precision_sampler}};
  \code{vignette("stochastic-volatility", package = "Morvantiquelax")} for a
  VAR with stochastic volatility.
}
\examples{
## A simulated series and a short chain with the parameters known.
set.seed(1)
T <- 500
mu <- -1; phi <- 0.95; sigma <- 0.2
h_true <- numeric(T)
h_true[1] <- mu + sigma / sqrt(1 - phi^2) * rnorm(1)
for (t in 2:T) h_true[t] <- mu + phi * (h_true[t - 1] - mu) + sigma * rnorm(1)
y <- exp(h_true / 2) * rnorm(T)

h <- rep(mu, T)
draws <- matrix(NA_real_, 300, T)
for (it in 1:400) {
  h <- sample_log_volatility(y, h, mu, phi, sigma)$h
  if (it > 100) draws[it - 100, ] <- h
}
cor(colMeans(draws), h_true)

## Three random walks at once, with a prior for the initial states.
y3 <- matrix(rnorm(300), 100, 3)
out <- sample_log_volatility(y3, matrix(0, 100, 3), mu = NA, phi = 1,
                             sigma = c(0.1, 0.2, 0.3), h0_mean = 0, h0_var = 10)
str(out)
}
\keyword{distribution}
\keyword{ts}
