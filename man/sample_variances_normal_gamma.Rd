\name{sample_variances_normal_gamma}
\alias{sample_variances_normal_gamma}
\title{One Gibbs Update of the Variances of a Normal-Gamma Prior}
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
  \item{coefficients}{numeric vector of the \eqn{n}{n} current coefficients
    \eqn{\beta_i}{beta_i}, finite (a one-column matrix is taken as a vector);
    not changed. Its names name the variances in the result.}
  \item{theta_tilde}{numeric vector of at least \eqn{n}{n} positive local
    variances; not changed (the updated vector is in the returned list).}
  \item{zeta}{the global variance \eqn{\zeta}{zeta}, a single positive number;
    not changed.}
  \item{NG_a}{the shape \eqn{a}{a} of the prior, a single positive number; not
    changed.}
  \item{NG_a_grid}{numeric vector of positive candidate values for \eqn{a}{a};
    read only when \code{hyperprior} is true, and then it must not be empty.
    Without the hyperprior it may be anything numeric, e.g.
    \code{numeric(0)}.}
  \item{zeta_prior_shape, zeta_prior_scale}{shape and scale of the inverse
    gamma prior of \eqn{\zeta}{zeta}.}
  \item{hyperprior}{\code{TRUE} or \code{FALSE}: whether a new \eqn{a}{a} is
    drawn from \code{NG_a_grid}.}
  \item{min_share}{floor on each local variance's share of the total of all
    entries of \code{theta_tilde}, a single number such as \code{1e-4}; no
    floor unless it is greater than 0 (0, a negative value or \code{NA}
    switch it off).}
}
\details{
The model: \eqn{\beta_i \mid v_i \sim N(0, v_i)}{beta_i | v_i ~ N(0, v_i)},
\eqn{v_i \mid a, \zeta \sim Gamma(a, \mathrm{scale} = 2\zeta/a)}{v_i | a, zeta ~
Gamma(a, scale = 2 zeta / a)},
\eqn{\zeta}{zeta} inverse gamma with shape \code{zeta_prior_shape} and scale
\code{zeta_prior_scale}, and, with the hyperprior, \eqn{a}{a} uniform over \code{NG_a_grid}. The update:
\enumerate{
  \item For \eqn{i = 1, \dots, n}{i = 1, ..., n}: \eqn{v_i \sim GIG(a - 1/2, \beta_i^2,
    a/\zeta)}{v_i ~ GIG(a - 1/2, beta_i^2, a / zeta)} (density proportional to
    \eqn{x^{\lambda-1}\exp(-(\chi/x + \psi x)/2)}{x^(lambda - 1) exp(-(chi / x
    + psi x) / 2)}), drawn by \code{rgig1}, and written into
    \code{theta_tilde[i]}.
  \item If \code{min_share > 0}: with \eqn{s}{s} the sum of all entries of
    \code{theta_tilde}, every entry becomes \eqn{s \max(\mathrm{entry}/s,
    \mathrm{min\_share})}{s * max(entry / s, min_share)}.
  \item \eqn{1/\zeta}{1/zeta} is drawn from the gamma distribution with shape
    \eqn{n a}{n a} + \code{zeta_prior_shape} and rate \eqn{(a/2) \sum_{i \le n}
    v_i}{(a/2) sum_{i <= n} v_i} + \code{zeta_prior_scale}, with the floored
    values; one uniform of R's stream.
  \item If \code{hyperprior}: the new \eqn{a}{a} is \code{NG_a_grid[k]} with
    probability proportional to the product over \eqn{i}{i} of
    \code{dgamma(v[i], NG_a_grid[k], scale = 2 * zeta / NG_a_grid[k])}, using
    the local variances before the floor and the \eqn{\zeta}{zeta} just
    drawn, so that the three steps form a valid Gibbs update of
    \eqn{(v, \zeta, a)}{(v, zeta, a)}; drawn with one multinomial trial from
    R's stream.
}
All draws come from R's stream, so results are reproducible under
\code{set.seed}.

\strong{The new state.} No argument is changed: the update works on a copy of
\code{theta_tilde}, and the new values of \code{theta_tilde}, \code{zeta}
and (with the hyperprior) \code{NG_a} are the elements of the returned list.
Carry them to the next iteration, e.g. \code{theta_tilde <- upd$theta_tilde};
the entries beyond the \eqn{n}{n}-th are included, also when the floor rewrites
them.
}
\value{
A list whose first three elements are, in this order:
  \item{V_i}{numeric vector: the first \eqn{n}{n} entries of the
    updated \code{theta_tilde}, the prior variances of the coefficients,
    named by \code{names(coefficients)}.}
  \item{theta_tilde}{the whole updated \code{theta_tilde}, a numeric vector
    (with the names of \code{theta_tilde}, or else of \code{coefficients}
    when the lengths agree).}
  \item{zeta}{the new global variance.}
When the hyperprior step runs (\code{hyperprior} true), a fourth element
follows:
  \item{NG_a}{the new shape drawn from \code{NG_a_grid}.}
Without the hyperprior step the list has only the first three elements.
}
\section{Errors}{
Before anything is drawn, the R function refuses, with a message naming the
argument: NA, NaN or infinite values in \code{coefficients} or the first
\eqn{n}{n} entries of \code{theta_tilde}, entries of \code{theta_tilde} that
are not positive, a \code{theta_tilde} shorter than \code{coefficients}, a
matrix given for a vector (\samp{`coefficients` must be a vector (or a
one-column matrix), not a 2 x 2 matrix}), a \code{zeta} or \code{NG_a} that
is not a single positive finite number, a \code{zeta_prior_shape} or
\code{zeta_prior_scale} that is not a single positive finite number (the
prior of \eqn{\zeta}{zeta} must be a proper inverse gamma law: an improper
one is refused, not used), with the hyperprior an \code{NG_a_grid} that is
empty or holds values that are not positive and finite, NA or NaN in
\code{NG_a_grid}, a \code{min_share} above 1 or infinite, non-numeric
arguments and a \code{hyperprior} other than \code{TRUE} or \code{FALSE}.

Called through \code{.Call} or from C++, the compiled routine does not
check these: a shape or scale of the global draw that is not positive fails
with
\samp{randg(): incorrect distribution parameters; a and b must be greater than zero};
an empty \code{NG_a_grid} with the hyperprior on with
\samp{Mat::max(): object has no elements}; non-finite grid probabilities (for
instance from a negative grid value) with
\samp{sample_V_i_NG (NG_a = 'hyperprior'): non-finite weights}; and
probabilities that sum to zero with
\samp{sample_V_i_NG (NG_a = 'hyperprior'): zero weights}. The last three are
raised after the global draw. A failure leaves behind the local variances
R's stream advanced by the draws already made; the arguments are unchanged.
}
\examples{
## One step with the hyperprior on the shape a.
theta_tilde <- rep(1, 4)
set.seed(1)
upd <- sample_variances_normal_gamma(c(0.02, -1.5, 0.3, 2.4), theta_tilde,
                                     zeta = 1, NG_a = 0.5,
                                     NG_a_grid = c(0.1, 0.5, 1),
                                     zeta_prior_shape = 0.01,
                                     zeta_prior_scale = 0.01,
                                     hyperprior = TRUE, min_share = 0)
theta_tilde            # unchanged
upd$theta_tilde        # the new local variances
upd$zeta
upd$NG_a

## Inside a Gibbs sampler for a regression y = X beta + e, e ~ N(0, 1),
## with a normal-gamma prior on beta whose shape is drawn from a grid.
set.seed(2)
X <- matrix(rnorm(200), 50, 4)
y <- X \%*\% c(2, 0, 0, -1) + rnorm(50)
theta_tilde <- rep(1, 4); zeta <- 1; a <- 0.5
grid <- seq(0.1, 1, by = 0.1)
keep <- matrix(NA_real_, 500, 4)
a_draws <- numeric(500)
for (s in 1:500) {
  R <- chol(crossprod(X) + diag(1 / theta_tilde))   # posterior precision
  beta <- backsolve(R, forwardsolve(t(R), crossprod(X, y)) + rnorm(4))[, 1]
  upd <- sample_variances_normal_gamma(beta, theta_tilde, zeta, a, grid,
                                       zeta_prior_shape = 0.01,
                                       zeta_prior_scale = 0.01,
                                       hyperprior = TRUE, min_share = 1e-8)
  theta_tilde <- upd$theta_tilde
  zeta <- upd$zeta
  a <- upd$NG_a
  keep[s, ] <- beta
  a_draws[s] <- a
}
round(colMeans(keep[-(1:100), ]), 2)     # the zero coefficients are shrunk
table(a_draws[-(1:100)])                 # posterior of the shape on the grid
}
