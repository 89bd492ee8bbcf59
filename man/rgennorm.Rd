\name{rgennorm}
\alias{rgennorm}
\title{Row-by-Row Sampler of Restricted Structural Matrices}
\description{
Draws an \code{N x N} structural matrix \code{B} by Gibbs sweeps over its
rows. Row \code{i} is restricted to \code{b_i V_i}, with \code{V_i} the
equation's restriction matrix; given the other rows it is redrawn from its
generalised-normal full conditional.
}
\usage{
rgennorm(S, B, row_precisions, nu, restrictions, normalise)
}
\arguments{
\item{S}{the number of sweeps, each giving one draw; a non-negative whole number.}
\item{B}{the starting value, an \code{N x N} numeric matrix; not changed.}
\item{row_precisions}{an \code{N x N x K} array with \code{K >= N}; slice
  \code{i} is the precision matrix \code{Omega_i} of row \code{i}. Its row
  count defines \code{N}.}
\item{nu}{the shape count, a whole number greater than \code{N}; \code{T = nu - N}.}
\item{restrictions}{a list of at least \code{N} matrices; element \code{i} is
  \code{V_i}, with \code{r_i >= 1} rows and \code{N} columns.}
\item{normalise}{\code{TRUE} or \code{FALSE}; if \code{TRUE} the draws are brought to one sign
  convention by \code{\link{normalisation_wz2003}} against the final \code{B}
  with each row signed by its diagonal element.}
}
\details{
With \code{U_i = chol(T * solve(P_i))}, \code{P_i} the symmetric part of
\code{V_i Omega_i t(V_i)} (computed once per call), row \code{i} becomes
\code{t(beta) t(W) U_i V_i}. Here \code{w} is the unit vector orthogonal to the
other rows of \code{B} (from \code{\link{orthogonal_complement_matrix_QK}}),
\code{W} is an orthogonal basis whose first column is the normalised
\code{t(w) t(V_i) t(U_i)}, \code{beta[1]} has density proportional to
\code{|t|^T exp(-T t^2 / 2)} (a random sign times the square root of a
chi-square variate with \code{T + 1} degrees of freedom divided by \code{T}),
and the other elements of \code{beta} are normal with variance \code{1/T}.
Since \code{beta} holds the coordinates of the new row's coefficients in the
basis \code{W}, the generalised-normal coordinate \code{beta[1]} is the
component along the direction that moves \code{det(B)}, which makes each row
an exact draw from its conditional density, proportional to
\code{|det(B)|^T exp(-b_i P_i t(b_i) / 2)}.
For every row the draws are, in order: \code{T + 1} standard normals, one
uniform for the sign, then \code{r_i - 1} standard normals; all come from R's
random number stream, so results are reproducible under \code{\link{set.seed}}.
}
\value{
An \code{N x N x S} array; slice \code{s} is \code{B} after sweep \code{s}
(normalised if \code{normalise} is \code{TRUE}). Its attribute \code{"B"}
is the state after the last sweep: the last draw, never normalised (with
\code{S = 0}, the starting value). Pass \code{attr(draws, "B")} as \code{B}
to continue the chain.
}
\section{Errors}{
A fractional \code{S} or \code{nu}, a \code{B} that is not a numeric
matrix, NA or NaN in \code{B}, NA, NaN or infinite values in
\code{row_precisions} or \code{restrictions}, a \code{normalise} other than
\code{TRUE} or \code{FALSE}, and the shapes of the system are refused before
anything is drawn, with a message naming the argument: \code{row_precisions}
must be an \code{N x N x N} array, \code{B} an \code{N x N} matrix,
\code{restrictions} a list of \code{N} matrices with \code{N} columns,
\code{nu} greater than \code{N}, and each \eqn{V_i \Omega_i V_i'}{V_i Omega_i
V_i'} positive definite (checked up to \code{N = 1000}; beyond, the first
sweep's inversion reports it). A negative \code{S} is refused. The compiled
routine, called from C++, reports ill-shaped restrictions and precisions,
and a \code{B} of the wrong size, with the messages of the linear-algebra
layer.
}
\section{Interrupts and sizes}{
The sweeps look for user interrupts (and R's time limits) between rows (every
64 rows for fewer than 100 equations, every row from 100 on) and while drawing
the \code{T + 1} normals of a row. Every row draw makes one QR decomposition
of the other rows, one LAPACK call that R cannot interrupt: an \code{N} whose
decomposition would need more than \eqn{10^{11}}{1e11} floating-point
operations (\code{N} above 3347) is refused before anything is drawn. The
compiled routine also refuses, before drawing, an infinite element of
\code{B} (\samp{rgennorm: `B` must contain finite numbers only}), an array of
draws with more than 4294967295 elements (the message gives its size and
memory), and one whose memory cannot be allocated (the message says how much
it needs).
}
\examples{
N <- 3
row_precisions <- array(diag(N), c(N, N, N))
restrictions <- list(diag(N), diag(N)[1:2, ], diag(N)[3, , drop = FALSE])
B <- diag(N)
set.seed(1)
draws <- rgennorm(5, B, row_precisions, nu = N + 4, restrictions, normalise = TRUE)
dim(draws)
B                 # unchanged
attr(draws, "B")  # the last draw, unnormalised: the start of a next call
more <- rgennorm(5, attr(draws, "B"), row_precisions, nu = N + 4, restrictions, TRUE)
}
