\name{rig2}
\alias{rig2}
\title{Scaled Inverse Chi-Square (Inverse-Gamma) Variates}
\description{
  Independent draws of \code{numerator / X} with \eqn{X} chi-square with
  \code{df} degrees of freedom, i.e. inverse-gamma variates with shape
  \code{df/2} and scale \code{numerator/2}.
}
\usage{
rig2(n, numerator, df)
}
\arguments{
  \item{n}{number of draws, a non-negative integer.}
  \item{numerator}{the value divided by each chi-square variate.}
  \item{df}{degrees of freedom of the chi-square variates.}
}
\details{
  One uniform of R's random number stream seeds a private 64-bit Mersenne
  Twister from which the \code{n} chi-square variates are drawn, so each call
  advances R's stream by exactly one uniform (also when \code{n = 0}) and
  \code{set.seed} makes the draws reproducible. When \code{df} is not
  positive (or is \code{NaN}) every element is \code{NaN} and nothing is
  drawn. A negative \code{n} is an error.
}
\value{An \code{n} x 1 matrix.}
\seealso{\code{\link{rgig1}}}
\examples{
set.seed(1)
rig2(5, numerator = 2, df = 4)
x <- rig2(1000, 3, 6)
mean(x)   # close to 3 / (6 - 2)
}
\keyword{distribution}
