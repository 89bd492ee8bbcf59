\name{Morvantiquelax-internal}
\alias{Morvantiquelax-internal}
\alias{validate_dimensions}
\alias{symmetrise}
\alias{transform_constraint_matrix}
\alias{transform_constraint_offset}
\alias{transform_initial_point}
\alias{verify_constraints}
\alias{sample_next}
\alias{get_next_linear_hit_time}
\alias{reflect_velocity}
\title{Internal Functions: the Pieces of Exact HMC}
\description{
These functions are not exported, so that their generic names (such as
\code{symmetrise} or \code{sample_next}) do not land on a user's search path.
They are the building blocks of \code{\link{rtmvnorm_hmc}}, callable for
tests and experiments with three colons, \code{Morvantiquelax:::symmetrise(A)}
and so on; their \code{.Call} entry points (\code{_Morvantiquelax_symmetrise},
...) and their C++ functions (\code{<Morvantiquelax/hmc.h>}) are unchanged.

Preparation of the problem: shape checks, symmetrisation of the covariance,
the move of constraints and starting point into whitened coordinates
\eqn{x = L z + \mu}{x = L z + mean}, and the feasibility test. Then, in
whitened coordinates, where the target is a standard normal restricted to
\eqn{F z + g \ge 0}{F z + g >= 0}: one transition, the first wall met along
a path, and the reflection of a velocity in a wall.
}
\usage{
validate_dimensions(covariance, mean, initial, F, g)
symmetrise(A)
transform_constraint_matrix(F, L)
transform_constraint_offset(F, mean, g)
transform_initial_point(L, mean, initial)
verify_constraints(x, F, g)
sample_next(position, dimension, F, g)
get_next_linear_hit_time(velocity, position, F, g, cn)
reflect_velocity(normal, velocity)
}
\arguments{
  \item{covariance}{\eqn{d \times d}{d x d} covariance matrix.}
  \item{mean}{mean vector, length \eqn{d}{d}.}
  \item{initial}{starting point, length \eqn{d}{d}.}
  \item{F}{\eqn{m \times d}{m x d} constraint matrix (\eqn{m}{m} may be 0);
    constraints (walls) are \eqn{F x + g \ge 0}{F x + g >= 0}.}
  \item{g}{constraint offsets, length \eqn{m}{m}.}
  \item{A}{a square matrix.}
  \item{L}{\eqn{d \times d}{d x d} lower Cholesky factor;
    \code{transform_initial_point} reads only its lower triangle.}
  \item{x}{a point, length \eqn{d}{d}.}
  \item{position}{current position \eqn{z}{z}, a vector of length \eqn{d}{d}.}
  \item{dimension}{the integer \eqn{d}{d}; must equal \code{length(position)}.}
  \item{velocity}{velocity \eqn{v}{v}, same length as \code{position} (for
    \code{reflect_velocity}, the same length as \code{normal}).}
  \item{cn}{integer: 0-based index of the wall hit last, or -1 for none.}
  \item{normal}{the normal of the wall, a row of \code{F}.}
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

Along the path \eqn{z(t) = z \cos t + v \sin t}{z(t) = z cos t + v sin t} the
value of wall \eqn{i}{i} is \eqn{u \cos(t + \phi) + g_i}{u cos(t + phi) + g[i]};
\code{get_next_linear_hit_time} returns the earliest time at which a wall is met
(ties go to the smaller index), or -1 when no wall can be met. A time of 0 means
the particle sits on a wall and is leaving the feasible side.

\code{reflect_velocity} returns \eqn{v - 2 (f'v / f'f) f}{v - 2 (f.v / f.f) f}.

\code{sample_next} draws \code{dimension} standard normal values as velocity
(one call of R's normal generator each), moves for a total time
\eqn{\pi/2}{pi/2} reflecting off the walls, and returns the end point. An
attempt that finds the particle leaving a wall, reflects outward, or ends
outside the walls (by more than 1e-8) is repeated with a new velocity. User
interrupts are polled at the first and then every 50th step.
}
\value{
\code{validate_dimensions}: \code{NULL}, invisibly. \code{symmetrise},
\code{transform_constraint_matrix}: a matrix. \code{transform_constraint_offset},
\code{transform_initial_point}: a numeric vector. \code{verify_constraints}: a
single logical.
\code{sample_next} and \code{reflect_velocity}: a numeric vector.
\code{get_next_linear_hit_time}: a list with elements \code{hit_time}
(double) and \code{cn} (integer, the 0-based index of the wall, or the
argument \code{cn} when no wall can be met).
}
\section{Errors}{
\code{validate_dimensions} stops with the messages listed above. The other
eight functions check that the shapes of their arguments agree and stop with
a message naming the arguments otherwise, such as \samp{Columns of F and
dimension of L do not match.}, \samp{dimension must equal the length of
position.} or \samp{Dimensions of position and columns of F do
not match.}. \code{sample_next} stops with \samp{Too many loops.} after 501
failed attempts.

The R functions refuse \code{NA}, \code{NaN} and infinite numbers, naming the
argument: \code{symmetrise} and \code{transform_*} in every argument but the
offset \code{g} (an infinite offset is a wall that always or never holds, and
is accepted; \code{NA} and \code{NaN} in it are refused); \code{sample_next}
and \code{get_next_linear_hit_time} in the position, velocity and \code{F}
(an infinite or \code{NaN} offset is a wall that is never met).
\code{verify_constraints} keeps its answer for \code{NaN} wall values.
\code{transform_constraint_matrix} refuses, before any work, a product
\eqn{F L}{F L} that would need more than \eqn{10^{11}}{1e11} floating-point
operations (\eqn{2 m d^2}{2 m d^2}), one call of Eigen that R cannot interrupt.
}
\seealso{\code{\link{rtmvnorm_hmc}}}
\examples{
Morvantiquelax:::symmetrise(matrix(c(1, 4, 2, 3), 2))
L <- matrix(c(2, 1, 0, 1), 2)
Morvantiquelax:::transform_initial_point(L, mean = c(1, 1), initial = c(3, 4))
Morvantiquelax:::transform_constraint_matrix(diag(2), L)
Morvantiquelax:::transform_constraint_offset(diag(2), c(1, 2), c(0, 0))
Morvantiquelax:::verify_constraints(c(-5e-9, 1), diag(2), c(0, 0))
Morvantiquelax:::validate_dimensions(diag(2), c(0, 0), c(1, 1), diag(2), c(0, 0))
# the wall z1 + 1 >= 0, approached at speed 2 from the origin: met at pi/6
Morvantiquelax:::get_next_linear_hit_time(c(-2, 0), c(0, 0), matrix(c(1, 0), 1), 1, -1L)
Morvantiquelax:::reflect_velocity(c(1, 0), c(-3, 2))
set.seed(1)
Morvantiquelax:::sample_next(c(0.5, 0.5), 2L, diag(2), c(0, 0))
}
\keyword{internal}
