// The routine table of Morvantiquelax: every routine, in registration order,
// with its family, name, result type and (type, name) parameters.
//
//   MORVANTIQUELAX_ROUTINE(family, name, result, (type, parameter), ...)
//
// This is the one place where the routines' signatures are written.  The
// library's own declarations, its .Call registration, its C-callables, the
// signature strings of its validator and the typed client functions of
// <Morvantiquelax.h> are all generated from it.  The file has no include
// guard on purpose: define MORVANTIQUELAX_ROUTINE, include the file, undefine
// the macro.
//
// Families: structural, univariate, precision, gibbs, hmc (the only one with
// Eigen types), shrinkage.
//
// Each row carries the routine's contract for a caller in a few lines: what
// it draws from R's random stream and in which order, what it writes into its
// arguments, and what it throws.  A routine reports a failure by throwing an
// exception whose what() is the message quoted here; through R that message is
// the R error's text.  Array arguments given by non-const reference are
// written in place; a `double&` argument is a local copy at the R boundary,
// so its new value is read from the returned list.
//
// Random draws come only from R's stream: results are reproducible under R's
// set.seed().  A routine polls for a user interrupt in the loops whose length
// the caller controls; an interrupt ends it with
// Rcpp::internal::InterruptedException, drawing nothing more, and R's time
// limit (setTimeLimit) with Rcpp::LongjumpException carrying R's error.  A
// factorisation or product that runs as one call of LAPACK, BLAS or Eigen
// cannot be interrupted: one that would need more than 1e11 floating-point
// operations is refused before any draw, with a message giving its size, work
// and memory.  (With R's reference BLAS and LAPACK on a 2-core AMD EPYC, 1e11
// operations took 54 to 80 s of CPU time in the dense draw's Cholesky
// factorisation, 35 to 40 s in R's chol(), and minutes of elapsed time on a
// loaded machine; seconds with an optimised BLAS.)  An int argument given as a
// number beyond an R integer is refused at the R boundary, naming the
// parameter, as is an R object whose dim attribute does not match its length,
// before it is read; an array argument written in place must be an ordinary
// double R object, not an ALTREP one.

#ifndef MORVANTIQUELAX_ROUTINE
#error "define MORVANTIQUELAX_ROUTINE(family, name, result, ...) before including this table"
#endif

// ---- structural matrix tools -------------------------------------------------------

// Orthonormal basis of the orthogonal complement of the columns of x
// (m x n, m >= n), from a full QR decomposition: an m x (m - n) matrix.  No
// draws.  Throws "Mat::tail_cols(): size out of bounds" when n > m.
MORVANTIQUELAX_ROUTINE(structural, orthogonal_complement_matrix_QK, arma::mat,
                       (const arma::mat&, x))

// WZ2003 sign choice for one N x N draw: of the 2^N rows of sign_patterns,
// the one whose sign-adjusted inverse is closest to benchmark_inverse in the
// weighted distance; a 1 x N copy of that row.  No draws.  Throws
// "Mat::row(): index out of bounds" when sign_patterns has fewer than 2^N
// rows, the inverse's messages for singular or non-square matrices, and
// Armadillo's size-mismatch messages.
MORVANTIQUELAX_ROUTINE(structural, normalisation_wz2003_s, arma::rowvec,
                       (const arma::mat&, candidate), (const arma::mat&, benchmark_inverse),
                       (const arma::mat&, weight), (const arma::mat&, sign_patterns))

// WZ2003 normalisation of every slice of draws (N x N x S) against benchmark.
// Writes the normalised slices into draws and returns a copy.  No draws.  On
// a failure at slice s, slices before s are already normalised.
MORVANTIQUELAX_ROUTINE(structural, normalisation_wz2003, arma::cube, (arma::cube&, draws),
                       (const arma::mat&, benchmark))

// S sweeps of the restricted structural row sampler; slice s of the result is
// the N x N matrix after sweep s (WZ2003-normalised when normalise is true).
// Refuses, before any draw, a negative or NA S, a B with an infinite or NaN
// element, an array of draws beyond 4294967295 elements or beyond memory.
// B holds the start and is overwritten row by row with the draws (after the
// call: the last, unnormalised draw).  Draws, per sweep and row in order, the
// row's generalised-normal coordinate and its normal coordinates from R's
// stream.
// row_precisions needs N slices and restrictions N matrices; throws
// Armadillo's messages on shape mismatches, leaving B with the rows drawn.
MORVANTIQUELAX_ROUTINE(structural, rgennorm, arma::cube, (const int, S), (arma::mat&, B),
                       (const arma::cube&, row_precisions), (const int&, nu),
                       (const arma::field<arma::mat>&, restrictions), (const bool, normalise))

// ---- univariate samplers ----------------------------------------------------------

// One draw of the rescaled GIG(lambda, omega) law by the rejection sampler for
// 0 <= lambda < 1, 0 < omega <= 1, times alpha; lambda0 is the original shape
// (a negative one gives the reciprocal).  Draws R uniforms in pairs until
// acceptance.  Throws "invalid parameters" before any draw when lambda >= 1
// or omega > 1.
MORVANTIQUELAX_ROUTINE(univariate, univar_rgig_newapproach1, double, (double, lambda),
                       (double, lambda0), (double, omega), (double, alpha))

// One GIG(lambda, chi, psi) draw, density proportional to
// x^(lambda - 1) exp(-(chi / x + psi x) / 2); chi = 0 stands for the smallest
// positive normal double.  Gamma and inverse-gamma limits where chi psi is so
// small that they hold to double precision, the rejection sampler above for
// |lambda| < 1 and sqrt(chi psi) < 1 where GIGrvg's would lose the law, a
// log-scale sampler centred at the mode for extreme parameters, GIGrvg's
// sampler otherwise; all draws from R's stream.  Throws "do_rgig1 invalid
// input." before any draw for a non-finite parameter, chi < 0, psi < 0, or
// psi = 0 with lambda >= 0; "psi is too small for lambda and chi: ..." or
// "chi is too small for lambda and psi: ..." when the law's mode lies beyond
// the positive doubles.
MORVANTIQUELAX_ROUTINE(univariate, rgig1, double, (double, lambda), (double, chi),
                       (double, psi))

// ---- structural matrix tools (continued) -------------------------------------------

// QR decomposition of x (m x n, m >= n) with the signs normalised so that R
// has a non-negative diagonal; returns Q.  No draws.
MORVANTIQUELAX_ROUTINE(structural, qr_sign_cpp, arma::mat, (const arma::mat&, x))

// One n x n Haar-distributed orthogonal matrix: n * n standard normals from
// R's stream (column after column), then qr_sign_cpp.  n from 0 to 3347 (the
// QR decomposition's limit); a negative n is refused with "rhaar1: `n` must be
// a non-negative order, not <n>", n > 65535 with Armadillo's size message.
MORVANTIQUELAX_ROUTINE(structural, rhaar1, arma::mat, (const int&, n))

// ---- univariate samplers (continued) -------------------------------------------------

// n scaled inverse chi-square draws numerator / X, X ~ chi-square(df), in
// order.  Throws "n must be non-negative" and, for NA, "n must be a
// non-negative count, not NA".
MORVANTIQUELAX_ROUTINE(univariate, rig2, arma::vec, (const int, n), (const double, numerator),
                       (const double, df))

// ---- banded precision sampler ---------------------------------------------------------

// Cholesky factor of the symmetric tridiagonal matrix with diagonal
// precision_diag and constant off-diagonal precision_offdiag: a list
// ("chol_diag", "chol_offdiag"), the last off-diagonal entry 0.  No draws,
// no checks (a matrix that is not positive definite gives NaN entries).
MORVANTIQUELAX_ROUTINE(precision, cholesky_tridiagonal, Rcpp::List,
                       (const arma::vec&, precision_diag), (const double&, precision_offdiag))

// Solution y of L y = rhs for the bidiagonal factor (chol_diag, chol_offdiag).
// No draws.  The size is the length of chol_diag.
MORVANTIQUELAX_ROUTINE(precision, forward_algorithm, arma::vec, (const arma::vec&, chol_diag),
                       (const arma::vec&, chol_offdiag), (const arma::vec&, rhs))

// Solution z of L' z = rhs for the bidiagonal factor.  No draws.
MORVANTIQUELAX_ROUTINE(precision, backward_algorithm, arma::vec, (const arma::vec&, chol_diag),
                       (const arma::vec&, chol_offdiag), (const arma::vec&, rhs))

// One draw of N(Omega^-1 location, Omega^-1) for the tridiagonal precision
// Omega, in linear time: n standard normals from R's stream first.  Throws
// "addition: incompatible matrix dimensions: ..." when location and
// precision_diag differ in length.
MORVANTIQUELAX_ROUTINE(precision, rmvnorm1_precision_sampler, arma::vec,
                       (const arma::vec&, location), (const arma::vec&, precision_diag),
                       (const double&, precision_offdiag))

// ---- truncated univariate normal ------------------------------------------------------

// The four elementary samplers: one standard normal draw restricted to
// [a, b] (standard scale), by normal, uniform, half-normal or translated
// exponential proposals, each efficient in the region where rtnormcpp uses
// it.  They draw from R's stream until acceptance.
MORVANTIQUELAX_ROUTINE(univariate, norm_rej, double, (const double, a), (const double, b))
MORVANTIQUELAX_ROUTINE(univariate, unif_rej, double, (const double, a), (const double, b))
MORVANTIQUELAX_ROUTINE(univariate, halfnorm_rej, double, (const double, a), (const double, b))
MORVANTIQUELAX_ROUTINE(univariate, exp_rej, double, (const double, a), (const double, b))

// Normal draws N(mean[j], sd^2) restricted to [lower, upper], one per element
// of mean, drawn in element order; lower and upper have length 1 (one
// interval for all) or the length of mean.  Checks before any draw and
// throws "lower must be a row vector or have the same number of rows as
// mean", "lower and upper must have the same number of rows" or "lower bound
// must be smaller than upper bound".
MORVANTIQUELAX_ROUTINE(univariate, rtnormcpp, arma::vec, (const arma::vec&, mean),
                       (const double, sd), (const arma::vec&, lower), (const arma::vec&, upper))

// ---- truncated multivariate normal: Gibbs ------------------------------------------------

// N x p draws of N(mean, covariance) restricted to lower <= D x <= upper, by a
// coordinate-wise Gibbs sampler in whitened coordinates started at initial,
// burnin sweeps discarded; rows of mean, lower and upper may differ (one
// chain per row) or agree (one chain).  Draws through rtnormcpp, coordinate
// after coordinate, sweep after sweep.  Throws "lower bound must be smaller
// than upper bound", "chol(): decomposition failed" and Armadillo's
// size-mismatch messages; a failure mid-chain leaves R's stream advanced.
MORVANTIQUELAX_ROUTINE(gibbs, rtmvnorm, arma::mat, (const arma::mat&, mean),
                       (const arma::mat&, covariance), (const arma::mat&, D),
                       (const arma::mat&, lower), (const arma::mat&, upper),
                       (const arma::mat&, initial), (const arma::uword, burnin))

// ---- truncated multivariate normal: exact HMC ----------------------------------------------

// Checks the shapes for rtmvnorm_hmc and throws the first of "Covariance must
// be a square matrix.", "Dimensions of mean and covariance do not match.",
// "Dimensions of mean and initial value do not match.", "Dimensions of mean
// and columns of F do not match.", "Inconsistent dimensions of F and g.".
MORVANTIQUELAX_ROUTINE(hmc, validate_dimensions, void, (const Eigen::MatrixXd&, covariance),
                       (const Eigen::VectorXd&, mean), (const Eigen::VectorXd&, initial),
                       (const Eigen::MatrixXd&, F), (const Eigen::VectorXd&, g))

// (A + A') / 2.  No draws, no checks.
MORVANTIQUELAX_ROUTINE(hmc, symmetrise, Eigen::MatrixXd, (const Eigen::MatrixXd&, A))

// F L: the constraint matrix in whitened coordinates.  No draws.  A product
// above the limit of 1e11 operations (2 m d^2) is refused before any work.
MORVANTIQUELAX_ROUTINE(hmc, transform_constraint_matrix, Eigen::MatrixXd,
                       (const Eigen::MatrixXd&, F), (const Eigen::MatrixXd&, L))

// g + F mean: the constraint offset in whitened coordinates.  No draws.
MORVANTIQUELAX_ROUTINE(hmc, transform_constraint_offset, Eigen::VectorXd,
                       (const Eigen::MatrixXd&, F), (const Eigen::VectorXd&, mean),
                       (const Eigen::VectorXd&, g))

// z with L z = initial - mean.  No draws.
MORVANTIQUELAX_ROUTINE(hmc, transform_initial_point, Eigen::VectorXd,
                       (const Eigen::MatrixXd&, L), (const Eigen::VectorXd&, mean),
                       (const Eigen::VectorXd&, initial))

// Time and index of the first wall F x + g = 0 that the trajectory
// x(t) = velocity sin t + position cos t hits, skipping wall cn: a list
// (hit_time, cn).  No draws.
MORVANTIQUELAX_ROUTINE(hmc, get_next_linear_hit_time, Rcpp::List,
                       (const Eigen::VectorXd&, velocity), (const Eigen::VectorXd&, position),
                       (const Eigen::MatrixXd&, F), (const Eigen::VectorXd&, g), (int, cn))

// Whether F x + g >= 0 holds for every wall, within the tolerance.  No draws.
MORVANTIQUELAX_ROUTINE(hmc, verify_constraints, bool, (const Eigen::VectorXd&, x),
                       (const Eigen::MatrixXd&, F), (const Eigen::VectorXd&, g))

// The velocity reflected at the wall with the given normal.  No draws.
// Throws "Normal must be finite.", "Velocity must be finite." and "Normal must
// not be zero.".
MORVANTIQUELAX_ROUTINE(hmc, reflect_velocity, Eigen::VectorXd, (const Eigen::VectorXd&, normal),
                       (const Eigen::VectorXd&, velocity))

// One exact HMC transition from position (whitened coordinates): draws a
// velocity of `dimension` normals from R's stream per attempt; throws "Too
// many loops." after 501 abandoned attempts.
MORVANTIQUELAX_ROUTINE(hmc, sample_next, Eigen::VectorXd, (const Eigen::VectorXd&, position),
                       (int, dimension), (const Eigen::MatrixXd&, F), (const Eigen::VectorXd&, g))

// n draws (rows) of N(mean, covariance) restricted to F x + g >= 0 by exact
// HMC from initial, after burnin transitions.  Throws the shape messages of
// validate_dimensions, "Burn-in must not be NA.", "Burn-in must be
// non-negative.", "Number of draws must not be NA.", "Number of draws must be
// non-negative.", "Mean must be finite.", "Initial value must be finite.", "F
// must be finite.", "g must not be NaN.", "Covariance must be positive
// definite." (also for a non-finite factor) and the message of a matrix of
// draws that cannot be allocated, all before any draw, and "Too many loops.".
MORVANTIQUELAX_ROUTINE(hmc, rtmvnorm_hmc, Eigen::MatrixXd, (int, n),
                       (const Eigen::VectorXd&, mean), (const Eigen::MatrixXd&, covariance),
                       (const Eigen::VectorXd&, initial), (const Eigen::MatrixXd&, F),
                       (const Eigen::VectorXd&, g), (int, burnin))

// ---- shrinkage variance samplers ----------------------------------------------------------

// One Gibbs update of a horseshoe prior's variances given the coefficients:
// a list ("V_i", "theta", "zeta", "nu", "varpi").  Writes the new local
// variances into theta and the auxiliaries into nu (in place); zeta and varpi
// are returned in the list.  Draws, in order: theta_0, nu_0, theta_1, nu_1,
// ..., zeta, varpi, each the reciprocal of a gamma variate (one R uniform).
MORVANTIQUELAX_ROUTINE(shrinkage, sample_variances_horseshoe, Rcpp::List,
                       (const arma::vec, coefficients), (arma::vec&, theta), (double&, zeta),
                       (arma::vec&, nu), (double&, varpi))

// One Gibbs update of a normal-gamma prior's variances: a list ("V_i",
// "theta_tilde", "zeta").  Writes the new variances into theta_tilde (in
// place); the new zeta is in the list.  Draws, in order: one GIG draw per
// coefficient, one gamma draw for zeta, and with hyperprior = true one
// multinomial trial for the shape over NG_a_grid (whose result stays inside
// the routine: NG_a is a local copy at the R boundary).
MORVANTIQUELAX_ROUTINE(shrinkage, sample_variances_normal_gamma, Rcpp::List,
                       (const arma::vec, coefficients), (arma::vec&, theta_tilde), (double&, zeta),
                       (double&, NG_a), (const arma::vec, NG_a_grid),
                       (const double, zeta_prior_shape), (const double, zeta_prior_scale),
                       (const bool, hyperprior), (const double, min_share))

// ---- stochastic volatility --------------------------------------------------------------

// One Gibbs update of the log-volatilities h (T x N, one series per column)
// of y[t, i] = exp(h[t, i] / 2) eps[t, i], h[t, i] - mu_i = phi_i (h[t-1, i]
// - mu_i) + sigma_i eta[t, i], by the ten-component mixture approximation of
// log eps^2 (Omori, Chib, Shephard and Nakajima 2007) with y* = log(y^2 +
// offset): the mixture indicators given h, then (h[0, i], ..., h[T, i])
// jointly by the tridiagonal precision draw.  h[0, i] has the stationary law
// when h0_mean and h0_var are empty, else N(h0_mean_i, h0_var_i).  mu, phi,
// sigma, h0_mean and h0_var hold one value per series or one for all.  A list
// ("h" T x N, "h0" length N, "indicators" T x N integers in 1..10).  Draws,
// series after series: T uniforms (runif(0, 1)), one per indicator in the
// order of t, then the standard normal fill of T + 1 values for h[0], h[1],
// ..., h[T].  Everything is checked before any draw (finite y and h, y^2 +
// offset > 0, |phi| <= 1, sigma in [1e-150, 1e150], h0_var in [1e-300,
// 1e300], lengths 1 or N, the initial state's prior where |phi| = 1); the
// messages begin with the argument's name in backquotes (e.g. "`sigma` must
// be positive and finite").
MORVANTIQUELAX_ROUTINE(precision, sample_log_volatility, Rcpp::List, (const arma::mat&, y),
                       (const arma::mat&, h), (const arma::vec&, mu), (const arma::vec&, phi),
                       (const arma::vec&, sigma), (const arma::vec&, h0_mean),
                       (const arma::vec&, h0_var), (const double, offset))

// ---- univariate samplers (continued) -------------------------------------------------

// n GIG(lambda[i], chi[i], psi[i]) draws, the parameters recycled (element i
// takes entry i modulo each length); with one value each, exactly the draws
// of n calls of rgig1, the set-up made once.  Every parameter triple is
// checked before the first draw, with rgig1's messages; also throws "n must
// be non-negative", for NA "n must be a non-negative count, not NA", and
// "lambda must have at least one element" (likewise chi, psi) when n > 0.
MORVANTIQUELAX_ROUTINE(univariate, rgig_n, arma::vec, (const int, n), (const arma::vec&, lambda),
                       (const arma::vec&, chi), (const arma::vec&, psi))

// ---- Gaussian draws in precision form --------------------------------------------------

// n draws (the rows of an n x k matrix) of N(P^-1 location, P^-1) for the
// k x k symmetric positive definite precision P: one LAPACK Cholesky
// factorisation P = L L' (lower triangle), then x = L'^-1 (L^-1 location + z).
// Draws, after all checks and the factorisation, one standard normal fill of
// k values per draw, draw after draw, from R's stream (so n draws are those
// of n calls with n = 1).  Throws, before any draw, "`precision` must be a
// square matrix ...", "`location` must have one element per row of
// `precision` ...", "`location` (`precision`) must contain finite numbers
// only (no NA, NaN or Inf)", "`precision` must be symmetric: ..." (beyond a
// relative 1e-8), "`n` draws of k values each do not fit in one matrix ..."
// and "`precision` must be positive definite: its leading minor of order j
// is not".
MORVANTIQUELAX_ROUTINE(precision, rmvnorm_precision, arma::mat, (const arma::vec&, location),
                       (const arma::mat&, precision), (const arma::uword, n))

// One draw of N(P^-1 location, P^-1) for the symmetric positive definite
// block-tridiagonal precision P with T diagonal blocks (k x k x T, each
// symmetric) and T - 1 blocks below the diagonal (k x k x (T - 1), block t
// holding P[t + 1, t]); location and the result have k T elements, period by
// period.  Block Cholesky factorisation in O(T k^3) time and O(T k^2)
// memory, then, after all checks and the factorisation, one standard normal
// fill of k T values from R's stream, in the order of the result.  For k = 1
// and a constant sub-diagonal the draw is that of rmvnorm1_precision_sampler
// (the same normals), up to rounding.  Throws, before any draw, messages naming the argument for
// wrong sizes, NA/NaN/Inf and a diagonal block that is not symmetric, and
// "`diagonal_blocks` and `subdiagonal_blocks` must form a positive definite
// precision: the block of period t fails to factorise ...".
MORVANTIQUELAX_ROUTINE(precision, rmvnorm_block_precision, arma::vec,
                       (const arma::vec&, location), (const arma::cube&, diagonal_blocks),
                       (const arma::cube&, subdiagonal_blocks))

// ---- truncated univariate normal (continued) ----------------------------------------------

// rtnormcpp with one standard deviation per element: element j is drawn from
// N(mean[j], sd[j]^2) restricted to its interval, by the same region choice
// and samplers, in element order; sd of length 1 gives rtnormcpp's draws.
// Checks before any draw and throws "`sd` must have length 1 or the length of
// `mean`", "`sd` must contain positive finite numbers only", "`mean` must not
// contain infinite values" and rtnormcpp's messages for the bounds.
MORVANTIQUELAX_ROUTINE(univariate, rtnormcpp_sds, arma::vec, (const arma::vec&, mean),
                       (const arma::vec&, sd), (const arma::vec&, lower), (const arma::vec&, upper))

// ---- Gaussian draws in precision form: several draws, time-varying states ----------------

// n draws of rmvnorm1_precision_sampler (the rows of an n x m matrix, m the
// length of precision_diag) from one factorisation.  Checks the lengths
// first and throws "precision_diag must have at least one element" and
// "`location` must have the length of `precision_diag` (m), not ..." before
// any draw; then draws, draw after draw, one standard normal fill of m
// values each, so that the n draws are those of n calls of
// rmvnorm1_precision_sampler.  No check of the values (as there).
MORVANTIQUELAX_ROUTINE(precision, rmvnorm1_precision_sampler_n, arma::mat,
                       (const arma::vec&, location), (const arma::vec&, precision_diag),
                       (const double&, precision_offdiag), (const arma::uword, n))

// n draws of rmvnorm_block_precision (the rows of an n x kT matrix) from one
// factorisation: after its checks (with its messages) and the factorisation,
// one standard normal fill of k T values per draw, draw after draw, so that
// the n draws are those of n calls of rmvnorm_block_precision.  Throws "`location` must be small
// enough for a finite draw (the draw overflows)" when a draw is not finite
// (R's stream has then advanced).
MORVANTIQUELAX_ROUTINE(precision, rmvnorm_block_precision_n, arma::mat,
                       (const arma::vec&, location), (const arma::cube&, diagonal_blocks),
                       (const arma::cube&, subdiagonal_blocks), (const arma::uword, n))

// n draws of the states beta[1..T] (k values each) of the time-varying-
// parameter model y[t] = X[t] beta[t] + e[t], e[t] ~ N(0, Sigma[t]),
// beta[t] = beta[t - 1] + u[t], u[t] ~ N(0, Q), beta[1] ~ N(m0, V0), given
// y (T x N): an n x T x k array.  X is an N x k x T array (X[t] per period)
// or a T x p x 1 array of rows x[t]' shared by the N equations, X[t] = I_N
// kron x[t]', k = N p (states equation by equation).  Sigma is N x N x T or
// a T x N x 1 array of variances (diagonal Sigma[t]).  Q and V0 are k x k or
// hold their diagonal (k x 1 or 1 x k).  The block-tridiagonal precision is
// formed period by period, then factorised once (as rmvnorm_block_precision);
// draws one standard normal fill of k T values per draw, period by period,
// draw after draw (n = 1: the draw of rmvnorm_block_precision with those
// blocks).  Throws before any draw, naming the argument: shapes ("`X` must be
// an N x k x T array or a T x p matrix shared by the N equations ..."), NA,
// NaN or Inf, "`Q` must be positive definite: ..." (likewise V0), "`Sigma`
// must be positive definite in every period: in period t ...", the size of a
// step beyond the 1e11-operation limit, memory that cannot be allocated, and
// precisions that overflow or do not factorise in floating point, naming the
// period; after drawing, "`y` and `m0` must be small enough for a finite
// draw (the draw overflows)".
MORVANTIQUELAX_ROUTINE(precision, sample_tvp_states, arma::cube, (const arma::mat&, y),
                       (const arma::cube&, X), (const arma::cube&, Sigma), (const arma::mat&, Q),
                       (const arma::vec&, m0), (const arma::mat&, V0), (const arma::uword, n))

// ---- stochastic volatility (continued) ---------------------------------------------------

// The parameters (mu_i, phi_i, sigma_i) of the N series of sample_log_volatility's
// model given their paths (h0_i, h[, i]) (h T x N, h0 length N; neither is
// written): per series, (mu, phi, sigma^2) jointly by one independence
// Metropolis-Hastings step (sigma^2 and then (mu (1 - phi), phi) proposed
// from the conjugate regression of h[t] on (1, h[t-1]); the exact ratio
// includes the priors and the stationary initial state).  With a parameter
// fixed: sigma^2 from its exact GIG conditional given (mu, phi) by rgig1,
// then (mu, phi) by MH (regression proposal), or phi alone by MH (mu fixed),
// or mu from its normal conditional (phi fixed).  Priors: rows of
// prior_mu (normal mean, sd), prior_phi (Beta(a, b) on (phi + 1) / 2) and
// prior_sigma2 (gamma shape, rate; with sigma2_inverse_gamma, inverse-gamma
// shape, scale), 2 x 1 for all series or 2 x N; a 1 x 1 or 1 x N matrix
// fixes the parameter (prior_sigma2 then holds sigma^2).  h0_mean and h0_var
// as in sample_log_volatility.  A list ("mu", "phi", "sigma" length N;
// "accepted" ints: 1/0 for the MH step, NA where phi is fixed).  Draws,
// series after series: rgig1's uniforms for sigma^2 (none when fixed), then
// the normal fill of 2 values and one uniform (mu and phi free), 1 value and
// one uniform (mu fixed), 1 value (phi fixed, not 1), or nothing.  Everything is checked before any draw with messages beginning
// with the argument's name in backquotes; throws "`mu` of series i
// overflowed ..." (likewise sigma) for a draw that is not finite.
MORVANTIQUELAX_ROUTINE(precision, sample_sv_parameters, Rcpp::List, (const arma::mat&, h),
                       (const arma::vec&, h0), (const arma::vec&, mu), (const arma::vec&, phi),
                       (const arma::vec&, sigma), (const arma::mat&, prior_mu),
                       (const arma::mat&, prior_phi), (const arma::mat&, prior_sigma2),
                       (const bool, sigma2_inverse_gamma), (const arma::vec&, h0_mean),
                       (const arma::vec&, h0_var))

// One full update of N stochastic-volatility series, series after series:
// sample_log_volatility's latent step at the current (mu, phi, sigma) (its
// draws), then sample_sv_parameters's centred step given the new path (its
// draws), then, with interweave, the non-centred step given the same
// indicators (ancillarity-sufficiency interweaving): (mu, sigma) from the
// regression of log(y^2 + offset) - m[s] on (1, (h - mu) / sigma), the normal
// fill of 2 values (1 where mu or sigma is fixed), and one uniform for an MH
// correction where the prior of sigma is not conjugate there (any but the
// gamma prior with shape 1/2 under the stationary initial state); h and h0
// move with (mu, sigma).  Skipped where phi is 1.  h0 is the state's initial
// value; the latent step redraws it.  nu (length 1 or N, each > 2 or Inf):
// where finite, Student-t errors y = exp(h / 2) sqrt(tau) eps, tau ~
// IG(nu / 2, nu / 2), nu - 2 ~ exponential(rate 0.1); before the latent step
// the series draws tau given (y, h, nu) (the chi-square fill of T values,
// df nu + 1), then nu given tau (an independence MH step: two uniforms), and
// the latent step takes y / sqrt(tau).  A list ("h" T x N, "h0", "mu", "phi",
// "sigma" length N, "indicators" T x N ints in 1..10, "tau" T x N (1 where
// nu is Inf), "nu" length N).  Checks as sample_log_volatility and
// sample_sv_parameters, before any draw; throws "`nu` must be greater than 2
// (or Inf for normal errors)".
MORVANTIQUELAX_ROUTINE(precision, sample_sv, Rcpp::List, (const arma::mat&, y),
                       (const arma::mat&, h), (const arma::vec&, h0), (const arma::vec&, mu),
                       (const arma::vec&, phi), (const arma::vec&, sigma),
                       (const arma::mat&, prior_mu), (const arma::mat&, prior_phi),
                       (const arma::mat&, prior_sigma2), (const bool, sigma2_inverse_gamma),
                       (const arma::vec&, h0_mean), (const arma::vec&, h0_var),
                       (const double, offset), (const arma::vec&, nu),
                       (const bool, interweave))

// ---- Bayesian regression coefficients --------------------------------------------------

// n draws of beta_j ~ N(A_j^-1 (X_j' W_j y_j + P_j m_j), A_j^-1), A_j = X_j' W_j X_j
// + P_j, for the N equations j (the columns of y, T x N), in equation order;
// a list of N matrices, k_j x n.  X holds one design matrix (T x k, shared)
// or one per equation; with recursive, equation j's regressors are the
// shared X followed by y[, 1:(j - 1)] (a recursive structural form).
// weights (T x N) gives W_j = diag(weights[, j]); prior_precision[j] is the
// diagonal of P_j (k_j x 1) or P_j itself (k_j x k_j, symmetric);
// prior_mean[j] is m_j.  method 0 chooses the route (2 for diagonal P_j
// when k_j > 0.8 T or when the k_j x k_j factorisation is beyond the limit,
// else 1): 1 factorises A_j (Eigen's blocked products in panels, then
// rmvnorm_precision's Cholesky and draws: one standard normal fill of k_j
// values per draw); 2 is the algorithm of Bhattacharya, Chakraborty and
// Mallick (2016) for diagonal P_j in O(T^2 k_j), drawing per draw one fill
// of k_j then one of T values.  Every size, value and route is checked for
// every equation before any draw; throws messages naming the argument (and
// the equation when N > 1): shapes, "`y` (`X`, `weights`, `prior_precision`,
// `prior_mean`) must contain finite numbers only (no NA, NaN or Inf)",
// "`weights` must be positive", "`prior_precision` must be positive", a
// factorisation beyond the limit, "`method` \"woodbury\" needs a diagonal
// `prior_precision` ..."; at equation j, after the draws of equations
// before it, "the posterior precision ... of equation j must be positive
// definite ..." and, for a draw that overflows, "`X`, `y` and `prior_mean`
// ... must be small enough ... (the draw overflows)".
MORVANTIQUELAX_ROUTINE(precision, sample_regression_coefficients, Rcpp::List,
                       (const arma::field<arma::mat>&, X), (const arma::mat&, y),
                       (const arma::mat&, weights),
                       (const arma::field<arma::mat>&, prior_precision),
                       (const arma::field<arma::mat>&, prior_mean), (const bool, recursive),
                       (const arma::uword, n), (const int, method))

// ---- conjugate draws: matrix normal, Wishart, inverse Wishart ---------------------------

// n draws (r x c x n) of the matrix normal MN(mean, U, V), Cov(vec B) = V (x)
// U: B = mean + R Z Q' with R R' = U, Q Q' = V (lower Cholesky factors).
// row is U, or U^-1 when row_is_precision (then R = F'^-1 for U^-1 = F F');
// likewise col and V.  Draws one standard normal fill of r c values (Z,
// column-major) per draw.  Throws, before any draw, "`row_var` must be r x r
// ..." (or `row_precision`, `col_var`, `col_precision`), "... must contain
// finite numbers only ...", "... must be symmetric ...", "... must be positive
// definite"; "`mean` must be small enough for a finite draw (the draw
// overflows)" after the draws.
MORVANTIQUELAX_ROUTINE(precision, rmatnorm, arma::cube, (const arma::uword, n),
                       (const arma::mat&, mean), (const arma::mat&, row), (const arma::mat&, col),
                       (const bool, row_is_precision), (const bool, col_is_precision))

// n draws (p x p x n) of the Wishart law W(scale, df), E = df scale, by the
// Bartlett decomposition L A A' L' (scale = L L'), A[i, i]^2 ~ chi^2(df -
// i), i = 0, ..., p - 1: first one chi-square fill of n values per i (entry
// i of every draw), then per draw one standard normal fill of the p (p - 1)
// / 2 entries below the diagonal, column by column.  Throws, before any draw, "`scale`
// must be a square matrix ...", "... finite ...", "... symmetric ...",
// "`scale` must be positive definite", "`df` must be a finite number greater
// than p - 1 = ...".
MORVANTIQUELAX_ROUTINE(precision, rwishart, arma::cube, (const arma::uword, n), (const double, df),
                       (const arma::mat&, scale))

// n draws (p x p x n) of the inverse Wishart law IW(scale, df) (Sigma^-1 ~
// W(scale^-1, df); E = scale / (df - p - 1)): Sigma = S S', S = C A'^-1 with
// scale = C C' and A the Bartlett factor, drawn as in rwishart.  Throws
// rwishart's messages.
MORVANTIQUELAX_ROUTINE(precision, rinvwishart, arma::cube, (const arma::uword, n),
                       (const double, df), (const arma::mat&, scale))

// n draws of the Normal-inverse-Wishart pair: Sigma ~ IW(scale, df), then B |
// Sigma ~ MN(mean, row_var, Sigma) (mean k x p): the list ("B" k x p x n,
// "Sigma" p x p x n).  The Bartlett diagonals of all draws as in
// rinvwishart, then per draw the fill below the diagonal and one standard
// normal fill of k p values.  Throws, before
// any draw, rmatnorm's and rinvwishart's messages for its arguments.
MORVANTIQUELAX_ROUTINE(precision, rmniw, Rcpp::List, (const arma::uword, n),
                       (const arma::mat&, mean), (const arma::mat&, row_var),
                       (const arma::mat&, scale), (const double, df))
