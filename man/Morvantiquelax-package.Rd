\name{Morvantiquelax-package}
\alias{Morvantiquelax-package}
\alias{Morvantiquelax}
\docType{package}
\title{Fast Building Blocks for Bayesian VAR and SVAR Samplers}
\description{
Morvantiquelax supplies the numerically heavy steps of Markov chain Monte
Carlo samplers for Bayesian vector autoregressions (VARs), structural VARs and
regressions with shrinkage priors. It is not a model-fitting package: you
write the sampler in R, one full conditional after another, and call these
functions for the steps that are slow or delicate in plain R. Each function
is backed by compiled code.
}
\section{What is here}{
\itemize{
  \item \strong{Univariate variates.}
    \code{\link{rtnormcpp}}: normal draws truncated to intervals (and the four
    rejection samplers behind it, \code{\link{norm_rej}},
    \code{\link{unif_rej}}, \code{\link{halfnorm_rej}},
    \code{\link{exp_rej}}), with the density
    and distribution function \code{\link{dtnorm}} and \code{\link{ptnorm}};
    \code{\link{rgig1}}: generalised inverse Gaussian draws (its own
    rejection sampler \code{\link{univar_rgig_newapproach1}}), and their
    density \code{\link{dgig}};
    \code{\link{rig2}}: scaled inverse chi-square (inverse-gamma) draws.
  \item \strong{Truncated multivariate normals.}
    \code{\link{rtmvnorm}}: Gibbs sampling under two-sided linear constraints
    \eqn{lower \le D x \le upper}{lower <= D x <= upper};
    \code{\link{rtmvnorm_hmc}}: exact Hamiltonian Monte Carlo under
    \eqn{F x + g \ge 0}{F x + g >= 0}, with its pieces, not exported but
    reachable as \code{Morvantiquelax:::sample_next} and so on (see
    \link{Morvantiquelax-internal}).
  \item \strong{Gaussian draws in precision form.}
    \code{\link{rmvnorm_precision}}: draws of \eqn{N(P^{-1} b, P^{-1})}{N(P^-1
    b, P^-1)} for a dense precision \eqn{P}{P} (the coefficient step of a
    regression or VAR);
    \code{\link{rmvnorm_block_precision}}: draws for a block-tridiagonal
    precision, in time linear in the number of periods;
    \code{\link{sample_tvp_states}}: the states of a time-varying-parameter
    regression or VAR given the data and the variances, the precision's
    blocks formed natively and drawn in one call;
    \code{\link{rmvnorm1_precision_sampler}}: a draw whose precision matrix is
    tridiagonal, in linear time (the state of a local-level or random-walk
    model), with \code{\link{cholesky_tridiagonal}} and its substitutions
    \code{\link{forward_algorithm}} and \code{\link{backward_algorithm}}.
  \item \strong{Regression coefficients and conjugate draws.}
    \code{\link{sample_regression_coefficients}}: the coefficient step of one
    or many weighted Gaussian regressions (a VAR equation by equation, also in
    recursive structural form), by a Cholesky factorisation or, for a
    diagonal prior precision and many more coefficients than observations,
    in time linear in the number of coefficients;
    \code{\link{rmatnorm}}, \code{\link{rwishart}},
    \code{\link{rinvwishart}}, \code{\link{rmniw}}: matrix-normal,
    Wishart, inverse-Wishart and Normal-inverse-Wishart draws.
  \item \strong{Stochastic volatility.}
    \code{\link{sample_log_volatility}}: one Gibbs update of the
    log-volatilities of many series at once (the errors of a VAR with
    stochastic volatility), by the auxiliary mixture sampler and the linear-time
    tridiagonal draw;
    \code{\link{sample_sv}}: one full update of the states and parameters
    \eqn{(\mu, \phi, \sigma)}{(mu, phi, sigma)}, with interweaving;
    \code{\link{sample_sv_parameters}}: the parameters alone, given the
    paths.
  \item \strong{Structural matrices.}
    \code{\link{rgennorm}}: a row-by-row Gibbs sampler of restricted
    structural matrices;
    \code{\link{normalisation_wz2003}}: the Waggoner-Zha (2003) row-sign
    normalisation of the draws (one draw: \code{\link{normalisation_wz2003_s}});
    \code{\link{orthogonal_complement_matrix_QK}}, \code{\link{qr_sign_cpp}},
    \code{\link{rhaar1}}: orthogonal complements, sign-normalised QR factors
    and Haar-distributed orthogonal matrices.
  \item \strong{Shrinkage priors.}
    \code{\link{sample_variances_horseshoe}} and
    \code{\link{sample_variances_normal_gamma}}: one Gibbs update of the local
    and global variances of horseshoe and normal-gamma priors.
}
}
\section{How the pieces make a sampler}{
A Gibbs sampler cycles through full conditional distributions. For a
regression \eqn{y = X\beta + e}{y = X beta + e} with a shrinkage prior, one
iteration is: \eqn{\beta}{beta} given the variances (a multivariate normal in
precision form, \code{\link{rmvnorm_precision}}, or \code{\link{rtmvnorm}} /
\code{\link{rtmvnorm_hmc}} when signs of coefficients are restricted); the
prior variances given \eqn{\beta}{beta} (\code{\link{sample_variances_horseshoe}} or
\code{\link{sample_variances_normal_gamma}}); the error variance given the
rest (\code{\link{rig2}}). A structural VAR adds the contemporaneous matrix,
drawn row by row by \code{\link{rgennorm}}, and brings the draws to one sign
convention with \code{\link{normalisation_wz2003}}. A local-level model draws
its whole latent path at once with \code{\link{rmvnorm1_precision_sampler}},
a model with time-varying coefficients all its states at once with
\code{\link{sample_tvp_states}} (or \code{\link{rmvnorm_block_precision}}
given the blocks), and a VAR with stochastic volatility
the log-volatility paths of all its equations with
\code{\link{sample_log_volatility}}.
The vignette \code{vignette("structural-var", package = "Morvantiquelax")}
builds such a sampler step by step, and
\code{vignette("stochastic-volatility", package = "Morvantiquelax")} a VAR
with stochastic volatility.

The functions never change the objects passed to them: the updated state
(new variances, the last structural matrix) is in the value they return, and
is passed back in at the next iteration.
}
\section{Reproducibility and parallel chains}{
Every draw comes from R's random number stream, so \code{\link{set.seed}}
makes a chain reproducible, and each function consumes the stream in a fixed
order. Chains run in parallel reproducibly when each gets its own stream, for
instance with \code{future.apply::future_lapply(..., future.seed = TRUE)}
(L'Ecuyer-CMRG streams): the draws then do not depend on the number of
workers or on where they run. Seed with the generator named,
\code{set.seed(seed, kind = "L'Ecuyer-CMRG")}, or pass the seed as
\code{future.seed = 123L}: some backends change the session's generator when
they start (mirai's daemons switch it to L'Ecuyer-CMRG), after which a bare
\code{set.seed(seed)} gives other streams.
}
\section{Use from C++}{
Every routine is also registered as a C-callable for the native code of other
packages; how to call them, and the header that declares them, are described
in \code{vignette("cpp-api", package = "Morvantiquelax")}.
}
\seealso{
\code{vignette("structural-var", package = "Morvantiquelax")},
\code{vignette("stochastic-volatility", package = "Morvantiquelax")},
\code{vignette("cpp-api", package = "Morvantiquelax")}
}
\examples{
## A regression with a horseshoe prior and an unknown error variance.
set.seed(1)
X <- matrix(rnorm(300), 60, 5)
y <- X \%*\% c(2, 0, 0, -1, 0) + rnorm(60, sd = 0.7)
theta <- rep(1, 5); nu <- rep(1, 5); zeta <- 1; varpi <- 1; s2 <- 1
keep <- matrix(NA_real_, 400, 5)
for (it in 1:400) {
  beta <- rmvnorm_precision(crossprod(X, y) / s2,
                            crossprod(X) / s2 + diag(1 / (theta * zeta)))
  upd <- sample_variances_horseshoe(beta, theta, zeta, nu, varpi)
  theta <- upd$theta; nu <- upd$nu; zeta <- upd$zeta; varpi <- upd$varpi
  s2 <- rig2(1, sum((y - X \%*\% beta)^2), length(y))
  keep[it, ] <- beta
}
round(colMeans(keep[-(1:100), ]), 2)
}
\keyword{package}
