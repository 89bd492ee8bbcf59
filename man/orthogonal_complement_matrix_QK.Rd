\name{orthogonal_complement_matrix_QK}
\alias{orthogonal_complement_matrix_QK}
\alias{qr_sign_cpp}
\alias{rhaar1}
\title{Orthogonal Complements, Sign-Normalised QR Factors and Haar Draws}
\description{
Three small orthogonal-matrix tools built on the Householder QR decomposition
of LAPACK (no column pivoting): an orthonormal basis of the orthogonal
complement of a column space, the orthogonal QR factor with its column signs
fixed, and a random orthogonal matrix from the Haar (uniform) distribution.
}
\usage{
orthogonal_complement_matrix_QK(x)
qr_sign_cpp(x)
rhaar1(n)
}
\arguments{
\item{x}{a numeric matrix with \code{m} rows and \code{n <= m} columns.}
\item{n}{the order of the orthogonal matrix, a whole number from 0 to 65535.}
}
\details{
\code{orthogonal_complement_matrix_QK} returns the last \code{m - n} columns of
the complete orthogonal factor \code{Q} of \code{x = QR}. They are orthonormal
and orthogonal to every column of \code{x}; their signs are those of the
Householder decomposition, without any normalisation. A matrix with no columns
gives the identity; a square matrix gives an \code{m x 0} matrix.

\code{qr_sign_cpp} returns the orthogonal factor of the economical QR
decomposition with column \code{i} negated wherever \code{R[i, i] < 0}, so that
\code{t(Q) \%*\% x} is upper triangular with a non-negative diagonal. For a
square matrix of full rank this factor is unique.

\code{rhaar1} fills an \code{n x n} matrix with standard normal draws (in
column-major order, from R's random number stream) and returns its
sign-normalised QR factor, which is Haar distributed on the orthogonal group.
Results are reproducible under \code{\link{set.seed}}.
}
\value{
\code{orthogonal_complement_matrix_QK}: an \code{m x (m - n)} matrix.
\code{qr_sign_cpp}: an \code{m x n} matrix with orthonormal columns.
\code{rhaar1}: an \code{n x n} orthogonal matrix.
}
\section{Errors}{
\code{orthogonal_complement_matrix_QK} and \code{qr_sign_cpp} refuse
\code{NA}, \code{NaN} and infinite values in \code{x}, naming it.
\code{orthogonal_complement_matrix_QK} fails with
\samp{Mat::tail_cols(): size out of bounds} when \code{x} has more columns
than rows; \code{qr_sign_cpp} fails with
\samp{Mat::operator(): index out of bounds} in that case;
\code{qr_sign_cpp} also fails with
\samp{Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD}
for more than 65535 rows. \code{rhaar1} refuses an order that is not a whole
number from 0 to 65535 before drawing, with a message naming \code{n}.
}
\section{Interrupts and sizes}{
Each QR decomposition is one call of LAPACK, which R cannot interrupt (the
normal draws of \code{rhaar1} before it look for interrupts as they go).
A decomposition that would need more than \eqn{10^{11}}{1e11} floating-point
operations (about a minute of CPU time with R's reference BLAS: 54 to 80 s
for a Cholesky factorisation of that size on a 2-core AMD EPYC, more in
elapsed time on a loaded machine), is refused before
anything is drawn, with a message that gives the size, the work and the
memory it needs: \code{rhaar1(n)} for \code{n} above 3347 (\code{n = 65535}
would need 137 GB), \code{qr_sign_cpp} of a square matrix of order above 3347
(an \eqn{m \times n}{m x n} matrix when \eqn{4 m n^2 - 4 n^3 / 3}{4 m n^2 - 4 n^3/3}
exceeds the limit), \code{orthogonal_complement_matrix_QK} when its full
decomposition (about \eqn{4 m^2 n}{4 m^2 n} operations for few columns) does.
A size that passes but whose memory cannot be allocated fails with a message
that says how much it needs.
}
\examples{
x <- matrix(c(1, 2, 3), 3)
K <- orthogonal_complement_matrix_QK(x)
round(crossprod(cbind(x / sqrt(14), K)), 12)

Q <- qr_sign_cpp(matrix(c(2, 1, 1, 3), 2))
crossprod(Q, matrix(c(2, 1, 1, 3), 2))  # upper triangular, positive diagonal

set.seed(1)
M <- rhaar1(4)
round(crossprod(M), 12)
}
