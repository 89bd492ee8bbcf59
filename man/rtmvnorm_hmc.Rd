\name{rtmvnorm_hmc}
\alias{rtmvnorm_hmc}
\title{Truncated Multivariate Normal Draws by Exact Hamiltonian Monte Carlo}
\description{
Draws a Markov chain from the multivariate normal distribution
\eqn{N(\mu, \Sigma)}{N(mean, covariance)} restricted to the polyhedron
\eqn{F x + g \ge 0}{F x + g >= 0}, by exact Hamiltonian Monte Carlo in
whitened coordinates.
}
\usage{
rtmvnorm_hmc(n, mean, covariance, initial, F, g, burnin)
}
\arguments{
  \item{n}{number of draws kept: the rows of the result. A non-negative whole
    number.}
  \item{mean}{mean vector of the untruncated normal, length \eqn{d}{d}; its names
    name the columns of the result. \code{mean}, \code{initial} and
    \code{g} may be one-row or one-column matrices; any other matrix is
    refused (it would be read column after column).}
  \item{covariance}{\eqn{d \times d}{d x d} covariance matrix (a number when
    \eqn{d = 1}{d = 1}); it is symmetrised,
    \eqn{(A + A')/2}{(A + A')/2}, before its Cholesky factorisation.}
  \item{initial}{starting point of the chain, length \eqn{d}{d}; it must satisfy
    the constraints, up to the tolerance \code{1e-8} of
    \code{\link{verify_constraints}}.}
  \item{F}{\eqn{m \times d}{m x d} constraint matrix (\eqn{m}{m} may be 0); a
    vector is one constraint, a \eqn{1 \times d}{1 x d} matrix.}
  \item{g}{constraint offsets, length \eqn{m}{m}.}
  \item{burnin}{number of transitions discarded before the first kept one.
    Must be non-negative.}
}
\details{
With \eqn{L}{L} the lower Cholesky factor of the covariance, the chain runs on
\eqn{z}{z} with \eqn{x = L z + \mu}{x = L z + mean}, where the target is a standard
normal restricted to \eqn{F L z + (g + F\mu) \ge 0}{F L z + (g + F mean) >= 0}.
Each transition draws a fresh standard normal velocity (\code{d} values of R's
normal generator per attempt) and follows the exact Hamiltonian path for a time
of \eqn{\pi/2}{pi/2}, reflecting off every wall it meets; see
\code{\link{sample_next}}. Kept states are consecutive transitions after the
burn-in (no thinning).

The chain polls for user interrupts at least once per transition.

To use it inside a larger Gibbs sampler, call it with \code{n = 1} and
\code{burnin = 0} at each iteration, passing the previous draw as
\code{initial}: one transition leaves the conditional distribution invariant.
}
\value{
An \code{n} x \eqn{d}{d} matrix whose rows are the kept draws, with the names of
\code{mean} as column names. It is a matrix for every \code{n}, also for
\code{n = 1} (a \eqn{1 \times d}{1 x d} matrix), as \code{rtmvnorm} returns
for a one-row matrix \code{mean} and as \code{mvtnorm::rmvnorm} and
\code{tmvtnorm::rtmvnorm} return: \code{n} is a count, and code that takes
\code{x[k, ]} from the result works whatever the count. (\code{rtmvnorm}
returns a vector only for a vector \code{mean}, a shape this function has no
counterpart of.) Take \code{x[1, ]} for a vector.
}
\section{Errors}{
Before any draw the R function refuses, with a message naming the argument:
a fractional or negative \code{n} or \code{burnin} (\samp{`burnin` must be
non-negative}), \code{NA} or \code{NaN}, infinite numbers other than in
\code{g} (where \code{Inf} is a wall that always holds), shapes that do
not fit (\samp{`covariance` must be a 2 x 2 matrix (length(mean) = 2)},
\samp{`initial` must have length(mean) = 2 elements}, \samp{`F` must be a
matrix with length(mean) = 2 columns}, \samp{`g` must have nrow(F) = 3
elements}), a covariance whose symmetrised form is not positive definite
(\samp{`covariance` must be positive definite}), and an \code{initial}
outside the constraints (\samp{`initial` must satisfy the constraints F
initial + g >= 0}). A transition that fails 501 attempts stops with
\samp{Too many loops.}, and the draws made so far are lost with the call.
The native routine's own messages (\samp{Dimensions of mean and covariance
do not match.}, \samp{Burn-in must be non-negative.}, \samp{Covariance
must be positive definite.}) are those of \code{\link{validate_dimensions}}
and of the C++ interface.
}
\section{Non-finite numbers, interrupts and sizes}{
The compiled routine refuses, before any draw and after the checks above,
numbers that give no draws of the law: \samp{Mean must be finite.},
\samp{Initial value must be finite.}, \samp{F must be finite.}, \samp{g must
not be NaN.} (an infinite \code{g} is a wall that always or never holds), and
a covariance whose Cholesky factor is not finite (\samp{Covariance must be
positive definite.}). A missing \code{n} or \code{burnin} is \samp{Number of
draws must not be NA.} or \samp{Burn-in must not be NA.}; a count beyond an R
integer names the argument.

The transitions look for user interrupts (and R's time limits). The Cholesky
factorisation of the covariance and the product of \code{F} with its factor
each run as one call of Eigen, which R cannot interrupt: a covariance of order
above 6694, or an \code{F} with \eqn{2 m d^2}{2 m d^2} above
\eqn{10^{11}}{1e11} operations, is refused before anything is drawn. The
matrix of draws is set aside before the burn-in, so a size whose memory cannot
be had fails, with the memory it needs, before the stream has moved.
}
\seealso{\code{\link{sample_next}}, \code{\link{transform_initial_point}}}
\examples{
set.seed(1)
S <- matrix(c(1, 0.9, 0.9, 1), 2)
# the positive quadrant: x1 >= 0, x2 >= 0
x <- rtmvnorm_hmc(1000, mean = c(0, 0), covariance = S, initial = c(1, 1),
                  F = diag(2), g = c(0, 0), burnin = 100)
colMeans(x)
# one transition at a time, as inside a larger sampler: a 1 x 2 matrix
x1 <- rtmvnorm_hmc(1, c(a = 0, b = 0), S, x[1000, ], diag(2), c(0, 0), 0)
x1
# a half-space x1 + x2 <= 1
y <- rtmvnorm_hmc(500, c(0, 0), S, c(0, 0), F = matrix(c(-1, -1), 1), g = 1,
                  burnin = 10)
max(rowSums(y))
}
