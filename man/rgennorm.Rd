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
\item{S}{the number of sweeps, each giving one draw; a non-negative integer.}
\item{B}{the starting value, an \code{N x N} numeric matrix. A double matrix
  is overwritten with the draws (it holds the last, unnormalised draw after
  the call).}
\item{row_precisions}{an \code{N x N x K} array with \code{K >= N}; slice
  \code{i} is the precision matrix \code{Omega_i} of row \code{i}. Its row
  count defines \code{N}.}
\item{nu}{the shape count, an integer greater than \code{N}; \code{T = nu - N}.}
\item{restrictions}{a list of at least \code{N} matrices; element \code{i} is
  \code{V_i}, with \code{r_i >= 1} rows and \code{N} columns.}
\item{normalise}{logical; if \code{TRUE} the draws are brought to one sign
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
(normalised if \code{normalise} is \code{TRUE}).
}
\section{Errors}{
\code{nu <= N} fails with \samp{chol(): decomposition failed} before any draw;
a negative \code{S} is refused. Missing or ill-shaped restrictions and
precisions, and a \code{B} of the wrong size, fail with the messages of the
linear-algebra layer. Rows drawn before a failure stay in \code{B}.
}
\examples{
N <- 3
row_precisions <- array(diag(N), c(N, N, N))
restrictions <- list(diag(N), diag(N)[1:2, ], diag(N)[3, , drop = FALSE])
B <- diag(N)
set.seed(1)
draws <- rgennorm(5, B, row_precisions, nu = N + 4, restrictions, normalise = TRUE)
dim(draws)
B  # the last draw
}
