\name{normalisation_wz2003}
\alias{normalisation_wz2003}
\alias{normalisation_wz2003_s}
\title{Waggoner-Zha (2003) Sign Normalisation of Structural Matrices}
\description{
A structural matrix is identified only up to the signs of its rows. The WZ2003
normalisation chooses, for each draw, the row signs that bring the inverse of
the sign-adjusted draw closest to the inverse of a benchmark matrix.
}
\usage{
normalisation_wz2003_s(candidate, benchmark_inverse, weight, sign_patterns)
normalisation_wz2003(draws, benchmark)
}
\arguments{
\item{candidate}{an \code{N x N} matrix to normalise, \code{N <= 30}.}
\item{benchmark_inverse}{the \code{N x N} inverse of the benchmark.}
\item{weight}{an \code{N x N} weighting matrix.}
\item{sign_patterns}{a matrix of candidate sign patterns, one per row, with
  \code{N} columns and at least \code{2^N} rows; only the first \code{2^N}
  rows are read, and they are used as given.}
\item{draws}{an \code{N x N x S} numeric array of draws, one per slice; not
  changed (the result is a new array).}
\item{benchmark}{the \code{N x N} benchmark matrix.}
}
\details{
For a sign pattern \code{s}, let \code{E = solve(s * candidate) - benchmark_inverse}
(row \code{i} of \code{candidate} multiplied by \code{s[i]}). Its distance is
the sum over the rows \code{e} of \code{E} of \code{e W t(e)}, that is
\code{trace(E W t(E))}. \code{normalisation_wz2003_s} returns the pattern of
smallest distance; ties go to the earlier row, and NaN distances are never
chosen (if no distance is finite the first row is returned).

\code{normalisation_wz2003} inverts \code{benchmark}, takes
\code{W = t(benchmark) \%*\% benchmark}, builds the \code{2^N x N} table of all
sign patterns (row \code{k}, counting from 0, holds \code{+1} in column
\code{i} when bit \code{N-1-i} of \code{k} is set and \code{-1} otherwise), and
multiplies the rows of each slice by the pattern chosen for it. The search is
exhaustive, so the cost doubles with each added equation; from \code{N = 28}
on the table exceeds the size limit of 32-bit matrices and the call fails with
\samp{Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD}
(after the benchmark has been inverted). \code{normalisation_wz2003_s} refuses
more than 30 equations with an error of its own.
}
\value{
\code{normalisation_wz2003_s}: the chosen row of \code{sign_patterns}, as a
\code{1 x N} matrix. \code{normalisation_wz2003}: the normalised draws, an
\code{N x N x S} array, a new object; assign it to keep the normalised draws
(\code{draws <- normalisation_wz2003(draws, benchmark)}).
}
\section{Errors}{
\code{normalisation_wz2003} checks the shapes first, before any work, naming
the argument: \code{draws} must be an \code{N x N x S} array and
\code{benchmark} a finite \code{N x N} matrix. Otherwise the messages of
the linear-algebra layer are passed on unchanged, e.g.
\samp{inv(): matrix is singular} for a singular benchmark or sign-adjusted
draw, \samp{Mat::row(): index out of bounds} when \code{sign_patterns} has
fewer than \code{2^N} rows, and the size-mismatch messages of products and
differences for arguments of inconsistent sizes. \code{draws} is left as it
was also when a slice fails.
}
\examples{
I2 <- diag(2)
patterns <- rbind(c(-1, -1), c(-1, 1), c(1, -1), c(1, 1))
normalisation_wz2003_s(I2, I2, I2, patterns)

benchmark <- matrix(c(2, 1, 0, 1), 2)
draws <- array(c(-benchmark, c(1, -1) * benchmark), c(2, 2, 2))
normalised <- normalisation_wz2003(draws, benchmark)
normalised[, , 2]  # the benchmark's signs
draws[, , 2]       # unchanged
}
