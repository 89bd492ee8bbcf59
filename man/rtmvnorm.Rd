\name{rtmvnorm}
\alias{rtmvnorm}
\title{Truncated Multivariate Normal Draws by Gibbs Sampling}
\description{
Draws from multivariate normal distributions restricted by two-sided linear
inequalities \eqn{lower \le D x \le upper}{lower <= D x <= upper}, by a
coordinate-wise Gibbs sampler in whitened coordinates.
}
\usage{
rtmvnorm(mean, covariance, D, lower, upper, initial, burnin)
}
\arguments{
  \item{mean}{an \eqn{N \times p}{N x p} matrix; row \eqn{k}{k} is the mean of draw
    \eqn{k}{k}. A vector of length \eqn{p}{p} asks for one draw, which is then
    returned as a vector. Its column names (names, for a vector) name the
    coordinates of the draws.}
  \item{covariance}{the common \eqn{p \times p}{p x p} covariance matrix, symmetric
    positive definite (a number when \eqn{p = 1}{p = 1}). Symmetric means
    symmetric up to rounding, as \code{\link{isSymmetric}} judges it; the
    factorisation reads the upper triangle.}
  \item{D}{an \eqn{m \times p}{m x p} constraint matrix; row \eqn{j}{j} holds the
    coefficients of constraint \eqn{j}{j}. A vector is one constraint (one row).}
  \item{lower, upper}{\eqn{R \times m}{R x m} matrices of bounds on \eqn{D x}{D x},
    either one row (the same bounds for every draw) or at least \eqn{N}{N} rows (row
    \eqn{k}{k} for draw \eqn{k}{k}; any number of rows when all rows of
    \code{mean}, \code{lower} and \code{upper} are the same); a vector is one row. \code{-Inf} and
    \code{Inf} are allowed, \code{NA} and \code{NaN} are not; every lower bound
    must be strictly below its upper bound.}
  \item{initial}{an \eqn{R \times p}{R x p} matrix of proposed starting points,
    one per row of \code{lower}; a vector is one row. Not used when
    \eqn{p = 1}{p = 1}.}
  \item{burnin}{the number of Gibbs sweeps discarded before the first kept
    state, a whole number between 0 and 4294967295.}
}
\details{
With \eqn{L L' = \Sigma}{L L' = covariance} the lower Cholesky factor, the
sampler works on \eqn{z}{z} with \eqn{x = L z + \mu}{x = L z + mu}, where the
target is standard normal under the constraints \eqn{M z}{M z} with \eqn{M = D L}{M = D L}.
One sweep redraws \eqn{z_1, \dots, z_p}{z_1, ..., z_p} in turn, each from a
standard normal truncated to the interval that all constraints leave for it
(see \code{rtnormcpp}).

\itemize{
  \item \eqn{p = 1}{p = 1}: no chain; every row is an independent exact draw from the
    univariate truncated normal with bounds \code{lower / D} and
    \code{upper / D} (swapped when \code{D < 0}; untruncated when \code{D == 0}).
    \code{D} must then have one row (one interval for the coordinate): the
    R function stops otherwise, since the native routine would use the
    first constraint only.
    \code{initial} and \code{burnin} are not used.
  \item Rows of \code{mean}, \code{lower} and \code{upper} all identical: one
    chain of \code{burnin + N} sweeps, whose last \eqn{N}{N} states are the rows
    of the result (consecutive, hence correlated, draws).
  \item Otherwise each row gets its own chain of \code{burnin + 1} sweeps from
    its starting point, and only its last state is kept.
}

The chain starts at \code{initial} when every row of it satisfies every
constraint with a margin of \code{1e-8}. Otherwise, for all rows, the start is
the minimum-norm solution of \eqn{D x = t}{D x = t} (through the pseudo-inverse
of \eqn{D'}{D'}), where \eqn{t}{t} is the midpoint of each interval, a point
\code{1e-8} inside its one finite end, or 0. When \code{D} has more rows than
columns, or dependent rows, that solution may lie outside the constraints; a
chain started there could stop half-way at a coordinate left with an empty
interval, depending on the draws. The R function then starts the chains
from a point inside instead: for each row of bounds whose start would lie
outside, the centre of the largest ball inside its constraints (a small
linear programme). If the constraints leave no such point, the call is
refused before any draw. A row of \code{D} that is zero constrains nothing
(as \code{D = 0} when \eqn{p = 1}{p = 1}): the sweep skips it.

Inside a larger Gibbs sampler, one sweep per iteration is obtained with a
one-row \code{mean}, \code{burnin = 0} and the previous draw as
\code{initial}; a previous draw within \code{1e-8} of a bound is replaced by
the point above, so the chain then restarts from there.

All draws come from R's random number stream, so results are reproducible
under \code{set.seed}. A \code{mean} with no column gives an \eqn{N \times 0}{N x 0}
result and no draw.
}
\value{
An \eqn{N \times p}{N x p} matrix of draws, row \eqn{k}{k} for row \eqn{k}{k} of
\code{mean}; for a vector \code{mean}, the one draw as a vector of length
\eqn{p}{p}.
}
\section{Errors}{
Everything is checked before any draw, so a refused call leaves R's random
number stream untouched; the messages name the arguments. Numbers:
\samp{`lower` must not contain NA or NaN}, \samp{`mean` must contain finite
numbers only} (also \code{covariance}, \code{D} and \code{initial}),
\samp{`burnin` must be a whole number}, \samp{`burnin` must be at most
4294967295}. Shapes: \samp{`covariance` must be a 2 x 2 matrix (ncol(mean) =
2)}, \samp{`D` must have ncol(mean) = 2 columns}, \samp{`lower` must have
nrow(D) = 3 columns}, \samp{`upper` must have the shape of `lower` (1 x 3)},
\samp{`lower` must have 1 or nrow(mean) = 5 rows}, \samp{`initial` must
have nrow(lower) x ncol(mean) = 1 x 2 entries}, and, with one column in
\code{mean}, \samp{`D` must have one row when `mean` has one column: ...},
since the draws would use the first constraint only. The covariance:
\samp{`covariance` must be symmetric}, \samp{`covariance` must be positive
definite}, and \samp{`covariance` must be positive definite and not singular
to working precision (...)} when the solve that whitens the start would find
its Cholesky factor singular (a reciprocal condition number below the double
precision) and take an approximate solution. The constraints: \samp{`lower` must
be smaller than `upper` (element by element)}, and \samp{`D`, `lower` and
`upper` must admit a point x with lower < D x < upper: these constraints
admit none (or only within 1e-8 of a bound)}, with the row of the bounds
when each draw has its own. The native routine's own messages (see the C++
interface) are not seen from R.
}
\section{A name shared with tmvtnorm}{
  Package \pkg{tmvtnorm} exports a function \code{rtmvnorm} too, with other
  arguments: \code{tmvtnorm::rtmvnorm(n, mean, sigma, lower, upper, D, ...)}
  takes the number of draws first, the covariance as \code{sigma}, and
  \code{D} after the bounds; here \code{rtmvnorm(mean, covariance, D, lower,
  upper, initial, burnin)} makes one draw per row of \code{mean}. With
  both packages attached, the one attached last masks the other: call each
  by its namespace to be unambiguous, \code{Morvantiquelax::rtmvnorm(...)}
  or \code{tmvtnorm::rtmvnorm(...)}.
}
\section{Interrupts and sizes}{
The sweeps look for user interrupts (and R's time limits) every 1024 sweeps,
and more often for large systems, so that a few million coefficient
operations at most pass between two looks. The steps before them run as one
call of LAPACK or BLAS each, which R cannot interrupt: the Cholesky
factorisation of \code{covariance}, the products of \code{initial} with
\eqn{D'}{D'} and of \eqn{D}{D} with the factor, and, for a start that is not
strictly inside the constraints, the pseudo-inverse of \eqn{D'}{D'}. A step
that would need more than \eqn{10^{11}}{1e11} floating-point operations (about a
minute of CPU time with R's reference BLAS: 54 to 80 s for a Cholesky
factorisation of that size on a 2-core AMD EPYC, more in elapsed time on a
loaded machine) is refused before anything is drawn, with a
message that gives its size, work and memory: a covariance of order above
6694, a \eqn{D}{D} with \eqn{2 m p^2}{2 m p^2} above the limit (order 3684 for a
square one), or a pseudo-inverse of about 2550 constraints on 2550
coordinates. With one coordinate and \code{D = 0} the variance must be finite
and not negative (\samp{the variance covariance[1, 1] must be finite and not
negative}).
}
\examples{
## A correlated pair restricted to the positive quadrant, one chain.
S <- matrix(c(1, 0.8, 0.8, 1), 2)
set.seed(1)
x <- rtmvnorm(mean = matrix(0, 500, 2), covariance = S, D = diag(2),
              lower = matrix(0, 1, 2), upper = matrix(Inf, 1, 2),
              initial = matrix(1, 1, 2), burnin = 10)
colMeans(x)

## A general constraint x1 + x2 <= 1 with a different mean per row:
## an independent short chain for each row.
mu <- cbind(seq(-1, 1, length.out = 5), 0)
rtmvnorm(mean = mu, covariance = S, D = matrix(1, 1, 2),
         lower = matrix(-Inf, 1, 1), upper = matrix(1, 1, 1),
         initial = matrix(0, 1, 2), burnin = 20)

## One Gibbs sweep from the previous draw, as inside a larger sampler:
## vectors for one row, and the draw comes back as a vector.
x1 <- rtmvnorm(c(0.5, 0), S, diag(2), lower = c(0, 0), upper = c(Inf, Inf),
               initial = x[500, ], burnin = 0)
x1

## One dimension: exact draws from N(0, 4) restricted to 1 <= 2 x <= 3.
rtmvnorm(mean = matrix(0, 3, 1), covariance = matrix(4), D = matrix(2),
         lower = matrix(1), upper = matrix(3), initial = matrix(0), burnin = 0)
}
