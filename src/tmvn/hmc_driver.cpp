// Exact HMC chain for N(mean, covariance) restricted to F x + g >= 0.
//
// The covariance is symmetrised and factorised once, the walls and the
// starting point are moved into whitened coordinates once, and the chain then
// runs entirely in those coordinates; each kept state is mapped back by
// x = L z + mean.
#include "hmc_internal.h"

using namespace morvantiquelax::hmc;

Eigen::MatrixXd rtmvnorm_hmc(int n, const Eigen::VectorXd& mean, const Eigen::MatrixXd& covariance,
                             const Eigen::VectorXd& initial, const Eigen::MatrixXd& F,
                             const Eigen::VectorXd& g, int burnin) {
  validate_dimensions(covariance, mean, initial, F, g);
  if (burnin < 0) Rcpp::stop("Burn-in must be non-negative.");
  if (n < 0) Rcpp::stop("Number of draws must be non-negative.");
  const int d = static_cast<int>(mean.size());

  const Eigen::LLT<Eigen::MatrixXd> llt(symmetrised(covariance));
  if (llt.info() != Eigen::Success) Rcpp::stop("Covariance must be positive definite.");
  const Eigen::MatrixXd L = llt.matrixL();  // zeros above the diagonal

  const Eigen::MatrixXd Fz = F * L;
  const Eigen::VectorXd gz = whitened_offset(F, mean, g);
  Eigen::VectorXd z = whitened_point(L, mean, initial);
  Eigen::VectorXd next(d), y(d);
  Scratch work;

  for (int b = 0; b < burnin; ++b) {
    transition(z, d, Fz, gz, work, next);
    z.swap(next);
  }
  Eigen::MatrixXd draws = Eigen::MatrixXd::Zero(n, d);
  for (int k = 0; k < n; ++k) {
    transition(z, d, Fz, gz, work, next);
    z.swap(next);
    y.noalias() = L * z;
    for (int j = 0; j < d; ++j) draws(k, j) = y(j) + mean(j);
  }
  return draws;
}
