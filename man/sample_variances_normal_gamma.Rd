\name{sample_variances_normal_gamma}
\alias{sample_variances_normal_gamma}
\title{One Gibbs update of the variances of a normal-gamma prior}
\description{
Draws, given the current coefficients, new local variances from their
generalised inverse Gaussian full conditionals, optionally keeps each above a
share of their total, draws a new global variance from its inverse gamma full
conditional and, when asked, a new shape of the prior from a grid of candidate
values.
}
\usage{
sample_variances_normal_gamma(coefficients, theta_tilde, zeta, NG_a, NG_a_grid,
                              zeta_prior_shape, zeta_prior_scale, hyperprior,
                              min_share)
}
\arguments{
  \item{coefficients}{numeric vector of the \eqn{n} current coefficients
    \eqn{\beta_i}; not changed.}
  \item{theta_tilde}{numeric vector of at least \eqn{n} local variances.
    \strong{Overwritten in place} when it is a double vector; see Details.}
  \item{zeta}{the global variance \eqn{\zeta}, a single number; not changed.}
  \item{NG_a}{the shape \eqn{a} of the prior, a single number; not changed.}
  \item{NG_a_grid}{numeric vector of candidate values for \eqn{a}; read only
    when \code{hyperprior} is true (it may then not be empty).}
  \item{zeta_prior_shape, zeta_prior_scale}{shape and scale of the inverse
    gamma prior of \eqn{\zeta}.}
  \item{hyperprior}{logical: whether a new \eqn{a} is drawn from
    \code{NG_a_grid} (\code{NA} counts as \code{TRUE}).}
  \item{min_share}{floor on each local variance's share of their total; no
    floor unless it is greater than 0.}
}
\details{
The model: \eqn{\beta_i \mid v_i \sim N(0, v_i)}{beta_i | v_i ~ N(0, v_i)},
\eqn{v_i \mid a, \zeta \sim Gamma(a, \mathrm{scale} = 2\zeta/a)}{v_i | a, zeta ~
Gamma(a, scale = 2 zeta / a)},
\eqn{\zeta} inverse gamma with shape \code{zeta_prior_shape} and scale
\code{zeta_prior_scale}, and, with the hyperprior, \eqn{a} uniform over \code{NG_a_grid}. The update:
\enumerate{
  \item For \eqn{i = 1, \dots, n}: \eqn{v_i \sim GIG(a - 1/2, \beta_i^2,
    a/\zeta)}{v_i ~ GIG(a - 1/2, beta_i^2, a / zeta)} (density proportional to
    \eqn{x^{\lambda-1}\exp(-(\chi/x + \psi x)/2)}{x^(lambda - 1) exp(-(chi / x
    + psi x) / 2)}), drawn by \code{rgig1}, and written into
    \code{theta_tilde[i]}.
  \item If \code{min_share > 0}: with \eqn{s} the sum of all entries of
    \code{theta_tilde}, every entry becomes \eqn{s \max(\mathrm{entry}/s,
    \mathrm{min\_share})}{s * max(entry / s, min_share)}.
  \item \eqn{1/\zeta} is drawn from the gamma distribution with shape
    \eqn{n a} + \code{zeta_prior_shape} and rate \eqn{(a/2) \sum_{i \le n}
    v_i}{(a/2) sum_{i <= n} v_i} + \code{zeta_prior_scale}, with the floored
    values; one uniform of R's stream.
  \item If \code{hyperprior}: the new \eqn{a} is \code{NG_a_grid[k]} with
    probability proportional to the product over \eqn{i} of
    \code{dgamma(v[i], NG_a_grid[k], scale = 2 * zeta / NG_a_grid[k])}, using
    the local variances before the floor and the \eqn{\zeta} given on entry;
    drawn with one multinomial trial from R's stream.
}
All draws come from R's stream, so results are reproducible under
\code{set.seed}.

\strong{In-place writes.} \code{theta_tilde} is written into directly: when it
is a double vector, the R object passed (and every variable bound to it) holds
the new values after the call, including entries beyond the \eqn{n}-th when the
floor rewrites them. An integer or logical vector is converted to a temporary
copy first, and then nothing is written back. \code{zeta} and \code{NG_a} are
never written back: their new values are found only in the returned list,
which is the way to obtain them.

\strong{Failures.} Invalid GIG parameters stop with
\code{"do_rgig1 invalid input."}; a \code{theta_tilde} shorter than
\code{coefficients} with \code{"Mat::operator(): index out of bounds"} (after
the draw for the first missing index); a shape or scale of the global draw that
is not positive with
\code{"randg(): incorrect distribution parameters; a and b must be greater than zero"};
an empty \code{NG_a_grid} with the hyperprior on with
\code{"Mat::max(): object has no elements"}; non-finite grid probabilities (for
instance from a negative grid value) with
\code{"sample_V_i_NG (NG_a = 'hyperprior'): non-finite weights"}; and
probabilities that sum to zero with
\code{"sample_V_i_NG (NG_a = 'hyperprior'): zero weights"}. A failure leaves
behind the local variances already written (and the floor, if applied), and
R's stream advanced by the draws already made.
}
\value{
A list whose first three elements are, in this order:
  \item{V_i}{\eqn{n \times 1}{n x 1} matrix: the first \eqn{n} entries of the
    updated \code{theta_tilde}, the prior variances of the coefficients.}
  \item{theta_tilde}{the whole updated \code{theta_tilde}, as a one-column
    matrix.}
  \item{zeta}{the new global variance.}
When the hyperprior step runs (\code{hyperprior} true), a fourth element
follows:
  \item{NG_a}{the new shape drawn from \code{NG_a_grid}.}
Without the hyperprior step the list has only the first three elements.
}
\examples{
set.seed(1)
beta <- c(0.02, -1.5, 0.3, 2.4)
theta_tilde <- rep(1, 4)
zeta <- 1
a <- 0.5
for (sweep in 1:5) {
  upd <- sample_variances_normal_gamma(beta, theta_tilde, zeta, a,
                                       NG_a_grid = c(0.1, 0.5, 1),
                                       zeta_prior_shape = 0.01,
                                       zeta_prior_scale = 0.01,
                                       hyperprior = TRUE, min_share = 1e-4)
  zeta <- upd$zeta     # the scalars come back in the list only
  a <- upd$NG_a
}
theta_tilde            # updated in place
c(zeta = zeta, NG_a = a)
}
