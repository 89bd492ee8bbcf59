\name{validate_dimensions}
\alias{validate_dimensions}
\alias{symmetrise}
\alias{transform_constraint_matrix}
\alias{transform_constraint_offset}
\alias{transform_initial_point}
\alias{verify_constraints}
\title{Whitening Transforms and Checks of the Exact HMC Problem}
\description{
Preparation of the problem solved by \code{\link{rtmvnorm_hmc}}: shape checks,
symmetrisation of the covariance, the move of constraints and starting point
into whitened coordinates \eqn{x = L z + \mu}{x = L z + mean}, and the
feasibility test.
}
\usage{
validate_dimensions(covariance, mean, initial, F, g)
symmetrise(A)
transform_constraint_matrix(F, L)
transform_constraint_offset(F, mean, g)
transform_initial_point(L, mean, initial)
verify_constraints(x, F, g)
}
\arguments{
  \item{covariance}{\eqn{d \times d}{d x d} covariance matrix.}
  \item{mean}{mean vector, length \eqn{d}{d}.}
  \item{initial}{starting point, length \eqn{d}{d}.}
  \item{F}{\eqn{m \times d}{m x d} constraint matrix; constraints are
    \eqn{F x + g \ge 0}{F x + g >= 0}.}
  \item{g}{constraint offsets, length \eqn{m}{m}.}
  \item{A}{a square matrix.}
  \item{L}{\eqn{d \times d}{d x d} lower Cholesky factor;
    \code{transform_initial_point} reads only its lower triangle.}
  \item{x}{a point, length \eqn{d}{d}.}
}
\details{
\code{validate_dimensions} stops with the first of "Covariance must be a
square matrix.", "Dimensions of mean and covariance do not match.",
"Dimensions of mean and initial value do not match.", "Dimensions of mean and
columns of F do not match." and "Inconsistent dimensions of F and g." that
applies; values are not checked.

\code{symmetrise} returns \eqn{(A + A')/2}{(A + A') / 2}, exactly symmetric.
\code{transform_constraint_matrix} returns \eqn{F L}{F L} and
\code{transform_constraint_offset} returns \eqn{g + F\mu}{g + F mean}, so that
\eqn{x = L z + \mu}{x = L z + mean} satisfies the constraints exactly when
\eqn{F L z + g + F\mu \ge 0}{F L z + g + F mean >= 0}.
\code{transform_initial_point} solves \eqn{L z = x_0 - \mu}{L z = initial - mean}
by forward substitution. \code{verify_constraints} is \code{TRUE} when every
wall value \eqn{(F x)_i + g_i}{(F x)[i] + g[i]} is at least -1e-8 (a NaN value
does not fail), also when there are no walls.
}
\value{
\code{validate_dimensions}: \code{NULL}, invisibly. \code{symmetrise},
\code{transform_constraint_matrix}: a matrix. \code{transform_constraint_offset},
\code{transform_initial_point}: a numeric vector. \code{verify_constraints}: a
single logical.
}
\section{Errors}{
\code{validate_dimensions} stops with the messages listed above. The other
five functions check that the shapes of their arguments agree and stop with a
message naming the arguments otherwise, such as \samp{Columns of F and
dimension of L do not match.}. The R functions \code{symmetrise} and
\code{transform_*} refuse \code{NA}, \code{NaN} and infinite numbers, naming
the argument (an infinite offset \code{g} is a wall that always or never
holds, and is accepted; \code{NA} and \code{NaN} in it are refused);
\code{verify_constraints} keeps its answer for \code{NaN} wall values. \code{transform_constraint_matrix} refuses, before any
work, a product \eqn{F L}{F L} that would need more than \eqn{10^{11}}{1e11}
floating-point operations (\eqn{2 m d^2}{2 m d^2}), one call of Eigen that R
cannot interrupt.
}
\seealso{\code{\link{rtmvnorm_hmc}}}
\examples{
symmetrise(matrix(c(1, 4, 2, 3), 2))
L <- matrix(c(2, 1, 0, 1), 2)
transform_initial_point(L, mean = c(1, 1), initial = c(3, 4))
transform_constraint_matrix(diag(2), L)
transform_constraint_offset(diag(2), c(1, 2), c(0, 0))
verify_constraints(c(-5e-9, 1), diag(2), c(0, 0))
validate_dimensions(diag(2), c(0, 0), c(1, 1), diag(2), c(0, 0))
}
