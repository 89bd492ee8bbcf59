// Exact HMC chain for N(mean, covariance) restricted to F x + g >= 0.
//
// The covariance is symmetrised and factorised once, the walls and the
// starting point are moved into whitened coordinates once, and the chain then
// runs entirely in those coordinates; each kept state is mapped back by
// x = L z + mean.
//
// Everything that can fail for the arguments' sake fails before the first
// draw: the shapes, the counts, non-finite numbers, the size of the
// factorisation (one uninterruptible call) and the memory of the draws.
#include "hmc_internal.h"
#include "sizes.h"

#include <string>

using namespace morvantiquelax::hmc;

Eigen::MatrixXd rtmvnorm_hmc(int n, const Eigen::VectorXd& mean, const Eigen::MatrixXd& covariance,
                             const Eigen::VectorXd& initial, const Eigen::MatrixXd& F,
                             const Eigen::VectorXd& g, int burnin) {
  validate_dimensions(covariance, mean, initial, F, g);
  if (burnin == NA_INTEGER) Rcpp::stop("Burn-in must not be NA.");
  if (burnin < 0) Rcpp::stop("Burn-in must be non-negative.");
  if (n == NA_INTEGER) Rcpp::stop("Number of draws must not be NA.");
  if (n < 0) Rcpp::stop("Number of draws must be non-negative.");
  // Infinite or NaN numbers give no draws of the law: NaN draws, or walls
  // that are never met.  An infinite g is a wall that always (+Inf) or never
  // (-Inf) holds.
  if (!mean.allFinite()) Rcpp::stop("Mean must be finite.");
  if (!initial.allFinite()) Rcpp::stop("Initial value must be finite.");
  if (!F.allFinite()) Rcpp::stop("F must be finite.");
  if (g.hasNaN()) Rcpp::stop("g must not be NaN.");
  const int d = static_cast<int>(mean.size());

  // The factorisation and the product F L each run as one call of Eigen,
  // which R cannot interrupt.
  const double order = static_cast<double>(d), walls = static_cast<double>(F.rows());
  morvantiquelax::require_interruptible(
      "rtmvnorm_hmc", "covariance (" + morvantiquelax::dims_text(order, order) + ")",
      "its Cholesky factorisation", order * order * order / 3.0, 8.0 * 3.0 * order * order);
  morvantiquelax::require_interruptible(
      "rtmvnorm_hmc", "F (" + morvantiquelax::dims_text(walls, order) + ")",
      "the product of F with the Cholesky factor", 2.0 * walls * order * order,
      8.0 * (2.0 * walls * order + order * order));
  const Eigen::LLT<Eigen::MatrixXd> llt(symmetrised(covariance));
  if (llt.info() != Eigen::Success) Rcpp::stop("Covariance must be positive definite.");
  const Eigen::MatrixXd L = llt.matrixL();  // zeros above the diagonal
  // An infinite or NaN covariance passes the factorisation's pivot test.
  if (!L.allFinite()) Rcpp::stop("Covariance must be positive definite.");

  // The draws' memory before the burn-in, so that a size that cannot be had
  // fails before the stream has moved; every row is written below.
  const double elements = static_cast<double>(n) * order;
  Eigen::MatrixXd draws = morvantiquelax::allocate_or_explain(
      "rtmvnorm_hmc",
      "the " + morvantiquelax::dims_text(n, order) + " matrix of draws", 8.0 * elements,
      [n, d] { return Eigen::MatrixXd(n, d); });

  const Eigen::MatrixXd Fz = F * L;
  const Eigen::VectorXd gz = whitened_offset(F, mean, g);
  Eigen::VectorXd z = whitened_point(L, mean, initial);
  Eigen::VectorXd next(d), y(d);
  Scratch work;

  for (int b = 0; b < burnin; ++b) {
    transition(z, d, Fz, gz, work, next);
    z.swap(next);
  }
  for (int k = 0; k < n; ++k) {
    transition(z, d, Fz, gz, work, next);
    z.swap(next);
    y.noalias() = L * z;
    for (int j = 0; j < d; ++j) draws(k, j) = y(j) + mean(j);
  }
  return draws;
}
