\name{rwishart}
\alias{rwishart}
\alias{rinvwishart}
\alias{rmatnorm}
\alias{rmniw}
\title{Matrix-Normal, Wishart, Inverse-Wishart and Normal-Inverse-Wishart Draws}
\description{
  The conjugate draws of Gaussian regressions and VARs: the matrix normal
  \eqn{MN(M, U, V)}{MN(M, U, V)} (given row and column variances or
  precisions), the Wishart \eqn{W(S, \nu)}{W(S, df)} and inverse Wishart
  \eqn{IW(S, \nu)}{IW(S, df)} laws by the Bartlett decomposition, and the
  Normal-inverse-Wishart pair of a conjugate VAR's posterior.
}
\usage{
rmatnorm(n, mean, row_var = NULL, col_var = NULL, row_precision = NULL,
         col_precision = NULL)
rwishart(n, df, scale)
rinvwishart(n, df, scale)
rmniw(n, mean, row_var, scale, df)
}
\arguments{
  \item{n}{the number of draws.}
  \item{mean}{the \eqn{r \times c}{r x c} mean matrix \eqn{M}{M} (for
    \code{rmniw}, \eqn{k \times p}{k x p}: coefficients by equations).}
  \item{row_var, row_precision}{the \eqn{r \times r}{r x r} row covariance
    \eqn{U}{U}, or its inverse; give exactly one of the two.}
  \item{col_var, col_precision}{the \eqn{c \times c}{c x c} column covariance
    \eqn{V}{V}, or its inverse; give exactly one of the two.}
  \item{df}{degrees of freedom \eqn{\nu > p - 1}{df > p - 1} (a real number).}
  \item{scale}{the \eqn{p \times p}{p x p} symmetric positive definite scale
    \eqn{S}{S}.}
}
\details{
  \eqn{B \sim MN(M, U, V)}{B ~ MN(M, U, V)} means
  \eqn{\mathrm{Cov}(\mathrm{vec}\,B) = V \otimes U}{Cov(vec B) = kron(V, U)};
  a draw is \eqn{M + R Z Q^\top}{M + R Z Q'} with \eqn{R R^\top = U}{R R' = U},
  \eqn{Q Q^\top = V}{Q Q' = V} (Cholesky factors; from a precision
  \eqn{F F^\top = U^{-1}}{F F' = U^-1}, \eqn{R = F^{-\top}}{R = F'^-1} by a
  triangular solve) and \eqn{Z}{Z} standard normal.

  \eqn{W \sim W(S, \nu)}{W ~ W(S, df)} has mean \eqn{\nu S}{df S}; a draw is
  \eqn{L A A^\top L^\top}{L A A' L'} with \eqn{S = L L^\top}{S = L L'} and the
  Bartlett factor \eqn{A}{A}: lower triangular, \eqn{A_{ii}^2 \sim
  \chi^2_{\nu - i + 1}}{A[i, i]^2 ~ chi^2(df - i + 1)}, standard normal below
  the diagonal. \eqn{\Sigma \sim IW(S, \nu)}{Sigma ~ IW(S, df)} (that is,
  \eqn{\Sigma^{-1} \sim W(S^{-1}, \nu)}{Sigma^-1 ~ W(S^-1, df)}) has mean
  \eqn{S / (\nu - p - 1)}{S / (df - p - 1)}; a draw is \eqn{T T^\top}{T T'}
  with \eqn{T = C A^{-\top}}{T = C A'^-1}, \eqn{S = C C^\top}{S = C C'}: one
  triangular solve, no inverse. \code{rmniw} draws \eqn{\Sigma \sim IW(S,
  \nu)}{Sigma ~ IW(scale, df)} and then \eqn{B \mid \Sigma \sim MN(M, U,
  \Sigma)}{B | Sigma ~ MN(mean, row_var, Sigma)}, using \eqn{T}{T} as the
  column factor.

  \strong{Draw order}, from R's random number stream after all checks:
  \code{rmatnorm} one standard normal fill of \eqn{r c}{r c} values per draw
  (\eqn{Z}{Z} column by column); \code{rwishart} and \code{rinvwishart}
  first the squared diagonals of all \code{n} Bartlett factors, one
  chi-square fill of \code{n} values per diagonal entry \eqn{i}{i}
  (\eqn{\nu - i + 1}{df - i + 1} degrees of freedom, \eqn{i = 1, \dots,
  p}{i = 1, ..., p}), then per draw one standard normal fill of the
  \eqn{p(p-1)/2}{p (p - 1) / 2} entries below the diagonal, column by
  column; \code{rmniw} the same diagonals first, then per draw the fill
  below the diagonal and the fill of \eqn{Z}{Z}. So \code{n} draws are not
  the draws of \code{n} calls with \code{n = 1} (a chi-square fill seeds its
  generator from one uniform, which costs as much as a few hundred normals:
  one fill per entry and call, not per draw). The factorisations of the
  arguments are made once for all draws.
}
\value{
  For \code{n = 1} a matrix, else an array with the draws along its third
  dimension (dimension names from \code{mean} or \code{scale}). \code{rmniw}
  returns the list (\code{B}, \code{Sigma}) of two such objects.
}
\section{Names shared with mniw}{
  Package \pkg{mniw} exports functions \code{rwishart} and \code{rmniw} too,
  with other arguments (\code{mniw::rwishart(n, Psi, nu, inverse = FALSE)},
  the scale before the degrees of freedom). With both packages attached, the
  one attached last masks the other: call each by its namespace to be
  unambiguous, \code{Morvantiquelax::rwishart(...)} or
  \code{mniw::rwishart(...)}.
}
\section{Errors}{
  Before anything is drawn, with a message naming the argument: sizes that
  do not fit \code{mean}, \code{NA}, \code{NaN} or infinite values, a
  covariance, precision or scale that is not symmetric or not positive
  definite (\samp{`scale` must be positive definite}), \samp{`df` must be a
  finite number greater than p - 1 = ...}, both or neither of
  \code{row_var} and \code{row_precision}. A draw that overflows is refused
  (\samp{`scale` must be small enough for a finite draw (the draw
  overflows)}) and R's random number state put back as it was.
}
\seealso{\code{\link{sample_regression_coefficients}}; \code{\link[stats]{rWishart}}.}
\examples{
set.seed(1)
S <- matrix(c(2, 0.5, 0.5, 1), 2)
rwishart(1, 5, S)
apply(rinvwishart(2000, 6, S), 1:2, mean)   # about S / 3
dim(rmatnorm(3, matrix(0, 4, 2), row_var = diag(4), col_precision = S))
str(rmniw(2, matrix(0, 3, 2), diag(3), S, 6))
}
\keyword{distribution}
