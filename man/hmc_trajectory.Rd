\name{sample_next}
\alias{sample_next}
\alias{get_next_linear_hit_time}
\alias{reflect_velocity}
\title{One Transition of Exact HMC for a Truncated Standard Normal}
\description{
The building blocks of \code{\link{rtmvnorm_hmc}} in whitened coordinates,
where the target is a standard normal restricted to
\eqn{F z + g \ge 0}{F z + g >= 0}: one transition, the first wall met along a
path, and the reflection of a velocity in a wall.
}
\usage{
sample_next(position, dimension, F, g)
get_next_linear_hit_time(velocity, position, F, g, cn)
reflect_velocity(normal, velocity)
}
\arguments{
  \item{position}{current position \eqn{z}{z}, a vector of length \eqn{d}{d}.}
  \item{dimension}{the integer \eqn{d}{d}; must equal \code{length(position)}.}
  \item{F}{\eqn{m \times d}{m x d} matrix of walls (\eqn{m}{m} may be 0).}
  \item{g}{wall offsets, length \eqn{m}{m}.}
  \item{velocity}{velocity \eqn{v}{v}, same length as \code{position} (for
    \code{reflect_velocity}, the same length as \code{normal}).}
  \item{cn}{integer: 0-based index of the wall hit last, or -1 for none.}
  \item{normal}{the normal of the wall, a row of \code{F}.}
}
\details{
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
\code{sample_next} and \code{reflect_velocity}: a numeric vector.
\code{get_next_linear_hit_time}: a list with elements \code{hit_time}
(double) and \code{cn} (integer, the 0-based index of the wall, or the
argument \code{cn} when no wall can be met).
}
\section{Errors}{
All three check that the shapes of their arguments agree and stop with a
message naming the arguments otherwise, such as \samp{dimension must equal
the length of position.} or \samp{Dimensions of position and columns of F do
not match.}. \code{sample_next} stops with \samp{Too many loops.} after 501
failed attempts. The R functions \code{sample_next} and
\code{get_next_linear_hit_time} refuse \code{NA}, \code{NaN} and infinite
numbers in the position, velocity and \code{F}, naming the argument (an
infinite or \code{NaN} offset \code{g} is accepted: such a wall is never
met).
}
\seealso{\code{\link{rtmvnorm_hmc}}, \code{\link{verify_constraints}}}
\examples{
# the wall z1 + 1 >= 0, approached at speed 2 from the origin: met at pi/6
get_next_linear_hit_time(c(-2, 0), c(0, 0), matrix(c(1, 0), 1), 1, -1L)
reflect_velocity(c(1, 0), c(-3, 2))
set.seed(1)
sample_next(c(0.5, 0.5), 2L, diag(2), c(0, 0))
}
