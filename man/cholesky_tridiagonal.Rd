\name{cholesky_tridiagonal}
\alias{cholesky_tridiagonal}
\alias{forward_algorithm}
\alias{backward_algorithm}
\title{Cholesky Factor of a Tridiagonal Matrix and Substitutions with It}
\description{
  Linear-time Cholesky factorisation of a symmetric tridiagonal matrix whose
  off-diagonal entries all equal one scalar, and forward and backward
  substitution with the resulting lower bidiagonal factor.
}
\usage{
cholesky_tridiagonal(precision_diag, precision_offdiag)
forward_algorithm(chol_diag, chol_offdiag, rhs)
backward_algorithm(chol_diag, chol_offdiag, rhs)
}
\arguments{
  \item{precision_diag}{numeric vector of the \eqn{n \ge 1}{n >= 1} diagonal
    entries of the tridiagonal matrix \eqn{\Omega}{Omega}.}
  \item{precision_offdiag}{a single number, the common value of every entry
    next to the diagonal of \eqn{\Omega}{Omega}.}
  \item{chol_diag}{numeric vector of the \eqn{n \ge 1}{n >= 1} diagonal entries
    of the bidiagonal factor \eqn{L}{L}; its length sets the problem size \eqn{n}{n}.}
  \item{chol_offdiag}{numeric vector whose first \eqn{n - 1}{n - 1} entries are the
    sub-diagonal of \eqn{L}{L}; further entries are ignored.}
  \item{rhs}{numeric vector whose first \eqn{n}{n} entries are the right-hand
    side; further entries are ignored.}
}
\details{
  \code{cholesky_tridiagonal} computes \eqn{L}{L} with \eqn{\Omega = L L^\top}{Omega = L L'}
  by \eqn{l_1 = \sqrt{d_1}}{l[1] = sqrt(d[1])},
  \eqn{o_i = c / l_i}{o[i] = c / l[i]} and
  \eqn{l_{i+1} = \sqrt{d_{i+1} - o_i^2}}{l[i+1] = sqrt(d[i+1] - o[i]^2)}.
  \code{forward_algorithm} solves \eqn{L y = b}{L y = b}, \code{backward_algorithm}
  solves \eqn{L^\top z = b}{L' z = b}; applying both in turn solves
  \eqn{\Omega z = b}{Omega z = b}. Each takes \eqn{O(n)}{O(n)} time and no
  \eqn{n \times n}{n x n} matrix is formed.

  Positive definiteness is not checked: a negative pivot gives \code{NaN},
  which spreads to the later entries, without an error. \code{NA},
  \code{NaN} and infinite inputs are refused, naming the argument (the
  compiled routines, called from C++, propagate them in the same way).
}
\value{
  \code{cholesky_tridiagonal} returns a list with elements \code{chol_diag}
  and \code{chol_offdiag}, each an \eqn{n \times 1}{n x 1} matrix; the last
  entry of \code{chol_offdiag} is 0 and belongs to no entry of \eqn{L}{L}.
  \code{forward_algorithm} and \code{backward_algorithm} return the solution as
  an \eqn{n \times 1}{n x 1} matrix.
}
\section{Errors}{
  An empty \code{precision_diag} or \code{chol_diag} stops with
  \samp{precision_diag must have at least one element} (or \samp{chol_diag
  ...}); a \code{chol_offdiag} shorter than \eqn{n - 1}{n - 1} and a \code{rhs}
  shorter than \eqn{n}{n} stop with a message that names the argument and gives
  both lengths, such as \samp{rhs must have at least n = 3 elements (n =
  length of chol_diag), but has 2}.
}
\section{Interrupts}{
  The recurrences look for user interrupts (and R's time limits) every 65536
  entries, and the results are written straight into the matrices returned,
  so a long call stops within milliseconds of an interrupt.
}
\seealso{\code{\link{rmvnorm1_precision_sampler}}}
\examples{
f <- cholesky_tridiagonal(c(4, 5, 5), 2)
f
y <- forward_algorithm(f$chol_diag, f$chol_offdiag, c(2, 5, 5))
z <- backward_algorithm(f$chol_diag, f$chol_offdiag, y)
z
# the same as a dense solve
Omega <- diag(c(4, 5, 5)); Omega[abs(row(Omega) - col(Omega)) == 1] <- 2
solve(Omega, c(2, 5, 5))
}
\keyword{algebra}
