\name{sample_variances_horseshoe}
\alias{sample_variances_horseshoe}
\title{One Gibbs Update of the Variances of a Horseshoe Prior}
\description{
Draws, given the current coefficients, new local variances and their auxiliary
variables, then a new global variance and its auxiliary variable, from their
inverse gamma full conditionals under the auxiliary-variable form of the
horseshoe prior.
}
\usage{
sample_variances_horseshoe(coefficients, theta, zeta, nu, varpi)
}
\arguments{
  \item{coefficients}{numeric vector of the \eqn{n}{n} current coefficients
    \eqn{\beta_i}{beta_i}, finite (a one-column matrix is taken as a vector);
    not changed. Its names name the variances in the result.}
  \item{theta}{numeric vector of at least \eqn{n}{n} positive local variances
    \eqn{\theta_i}{theta_i}; not changed (the updated vector is in the
    returned list).}
  \item{zeta}{the global variance \eqn{\zeta}{zeta}, a single positive finite
    number; not changed.}
  \item{nu}{numeric vector of at least \eqn{n}{n} positive auxiliary variables
    \eqn{\nu_i}{nu_i} of the local variances; not changed.}
  \item{varpi}{the auxiliary variable \eqn{\varpi}{varpi} of the global variance, a
    single positive number; not changed.}
}
\details{
The model: \eqn{\beta_i \mid \theta_i, \zeta \sim N(0, \theta_i \zeta)}{beta_i
| theta_i, zeta ~ N(0, theta_i zeta)}, \eqn{\theta_i \mid \nu_i \sim IG(1/2,
1/\nu_i)}{theta_i | nu_i ~ IG(1/2, 1/nu_i)}, \eqn{\nu_i \sim IG(1/2, 1)}{nu_i ~
IG(1/2, 1)}, \eqn{\zeta \mid \varpi \sim IG(1/2, 1/\varpi)}{zeta | varpi ~
IG(1/2, 1/varpi)}, \eqn{\varpi \sim IG(1/2, 1)}{varpi ~ IG(1/2, 1)} (inverse
gamma with shape and scale). The update draws, in this order, \eqn{\theta_i}{theta_i}
from \eqn{IG(1, 1/\nu_i + \beta_i^2/(2\zeta))}{IG(1, 1/nu_i + beta_i^2 / (2
zeta))} and \eqn{\nu_i}{nu_i} from \eqn{IG(1, 1 + 1/\theta_i)}{IG(1, 1 + 1/theta_i)}
for \eqn{i = 1, \dots, n}{i = 1, ..., n}; then \eqn{\zeta}{zeta} from \eqn{IG((n+1)/2, 1/\varpi +
\sum_i \beta_i^2/(2\theta_i))}{IG((n + 1)/2, 1/varpi + sum_i beta_i^2 / (2
theta_i))} and \eqn{\varpi}{varpi} from \eqn{IG(1, 1 + 1/\zeta)}{IG(1, 1 + 1/zeta)},
each with the newest values of the others. Every draw is the reciprocal of one gamma variate and consumes one
uniform of R's stream: \eqn{2n + 2}{2n + 2} in all, so results are reproducible under
\code{set.seed}. A gamma variate is continuous: the uniform \eqn{u}{u} seeds a
64-bit Mersenne Twister with \eqn{\lfloor 2^{32} u \rfloor}{floor(2^32 u)},
which drives Marsaglia and Tsang's method (see \code{\link{rgig1}}).

\strong{The new state.} No argument is changed: the update works on copies of
\code{theta} and \code{nu}, and the new values of all four state variables
are the elements of the returned list. Carry them to the next iteration, e.g.
\code{theta <- upd$theta; nu <- upd$nu; zeta <- upd$zeta; varpi <- upd$varpi}.
Entries of \code{theta} and \code{nu} beyond the \eqn{n}{n}-th are returned as
given. The same vector may be passed as \code{theta} and as \code{nu}.
}
\value{
A list with five elements, in this order:
  \item{V_i}{numeric vector of the prior variances
    \eqn{\theta_i \zeta}{theta_i zeta} of the coefficients, with the new
    values, named by \code{names(coefficients)}.}
  \item{theta}{the whole updated \code{theta}, a numeric vector.}
  \item{zeta}{the new global variance.}
  \item{nu}{the whole updated \code{nu}, a numeric vector.}
\code{theta} and \code{nu} keep the names of the vectors passed, or else
take those of \code{coefficients} when the lengths agree.
  \item{varpi}{the new auxiliary variable of the global variance.}
}
\section{Errors}{
Before anything is drawn, the R function refuses, with a message naming the
argument: NA, NaN or infinite values in \code{coefficients} or in the first
\eqn{n}{n} entries of \code{theta} or \code{nu} (\samp{`coefficients` must
contain finite numbers only}), a \code{theta} or \code{nu} shorter than
\code{coefficients}, a non-positive entry of \code{theta} or \code{nu}
(\samp{`theta` must be positive}), a matrix given for a vector
(\samp{`coefficients` must be a vector (or a one-column matrix), not a 2 x 2
matrix}), a \code{zeta} or \code{varpi} that is not a single positive finite
number, and non-numeric arguments.
A gamma scale that is still not positive (for instance \code{zeta} so small
that a scale overflows) stops the update with
\samp{randg(): incorrect distribution parameters; a and b must be greater than zero},
leaving R's stream advanced by the draws already made.
}
\examples{
## One step: the variances given fixed coefficients.
theta <- rep(1, 4)
nu <- rep(1, 4)
set.seed(1)
b <- c(x1 = 0.02, x2 = -1.5, x3 = 0.3, x4 = 2.4)
upd <- sample_variances_horseshoe(b, theta, 1, nu, 1)
upd$V_i                # named after the coefficients
theta                  # unchanged
upd$theta              # the new local variances
upd$zeta

## Inside a Gibbs sampler for a regression y = X beta + e, e ~ N(0, 1),
## with a horseshoe prior on beta.
set.seed(2)
X <- matrix(rnorm(200), 50, 4)
y <- X \%*\% c(2, 0, 0, -1) + rnorm(50)
theta <- rep(1, 4); nu <- rep(1, 4); zeta <- 1; varpi <- 1
V <- theta * zeta
keep <- matrix(NA_real_, 500, 4)
for (s in 1:500) {
  R <- chol(crossprod(X) + diag(1 / V))   # posterior precision of beta
  beta <- backsolve(R, forwardsolve(t(R), crossprod(X, y)) + rnorm(4))[, 1]
  upd <- sample_variances_horseshoe(beta, theta, zeta, nu, varpi)
  theta <- upd$theta
  nu <- upd$nu
  zeta <- upd$zeta
  varpi <- upd$varpi
  V <- upd$V_i
  keep[s, ] <- beta
}
round(colMeans(keep[-(1:100), ]), 2)     # the zero coefficients are shrunk
}
