// Preparation and checks of the exact HMC problem.
//
// The sampler draws from N(mean, covariance) restricted to F x + g >= 0 by
// working in whitened coordinates z, x = L z + mean with L the lower Cholesky
// factor of the covariance.  There the target is standard normal and the
// walls become F_z z + g_z >= 0 with F_z = F L and g_z = g + F mean.
#include "hmc_internal.h"
#include "sizes.h"

namespace morvantiquelax {
namespace hmc {

Eigen::MatrixXd symmetrised(const Eigen::MatrixXd& A) {
  const Eigen::Index d = A.rows();
  Eigen::MatrixXd B(d, d);
  for (Eigen::Index j = 0; j < d; ++j) {
    for (Eigen::Index i = 0; i < d; ++i) B(i, j) = (A(j, i) + A(i, j)) * 0.5;
  }
  return B;
}

Eigen::VectorXd whitened_offset(const Eigen::MatrixXd& F, const Eigen::VectorXd& mean,
                                const Eigen::VectorXd& g) {
  Eigen::VectorXd v = F * mean;
  for (Eigen::Index i = 0; i < v.size(); ++i) v(i) = g(i) + v(i);
  return v;
}

// Forward substitution with the lower triangle of L; the upper triangle is
// never read, and a zero pivot gives non-finite elements.
Eigen::VectorXd whitened_point(const Eigen::MatrixXd& L, const Eigen::VectorXd& mean,
                               const Eigen::VectorXd& initial) {
  Eigen::VectorXd z = initial - mean;
  L.triangularView<Eigen::Lower>().solveInPlace(z);
  return z;
}

// Each wall's value is accumulated in index order, then offset by g(i).  A NaN
// value compares false and so does not fail the test.
bool within_walls(const Eigen::VectorXd& x, const Eigen::MatrixXd& F, const Eigen::VectorXd& g) {
  const Eigen::Index m = F.rows(), d = F.cols();
  for (Eigen::Index i = 0; i < m; ++i) {
    double s = 0.0;
    for (Eigen::Index j = 0; j < d; ++j) s += F(i, j) * x(j);
    s = s + g(i);
    if (s < wall_tolerance) return false;
  }
  return true;
}

}  // namespace hmc
}  // namespace morvantiquelax

using namespace morvantiquelax::hmc;

void validate_dimensions(const Eigen::MatrixXd& covariance, const Eigen::VectorXd& mean,
                         const Eigen::VectorXd& initial, const Eigen::MatrixXd& F,
                         const Eigen::VectorXd& g) {
  const int d = static_cast<int>(mean.size());
  if (covariance.rows() != covariance.cols()) Rcpp::stop("Covariance must be a square matrix.");
  if (covariance.rows() != d) Rcpp::stop("Dimensions of mean and covariance do not match.");
  if (initial.size() != d) Rcpp::stop("Dimensions of mean and initial value do not match.");
  if (F.cols() != d) Rcpp::stop("Dimensions of mean and columns of F do not match.");
  if (g.size() != F.rows()) Rcpp::stop("Inconsistent dimensions of F and g.");
}

Eigen::MatrixXd symmetrise(const Eigen::MatrixXd& A) {
  require_equal(A.rows(), A.cols(), "A must be a square matrix.");
  return symmetrised(A);
}

Eigen::MatrixXd transform_constraint_matrix(const Eigen::MatrixXd& F, const Eigen::MatrixXd& L) {
  require_equal(L.rows(), L.cols(), "L must be a square matrix.");
  require_equal(F.cols(), L.rows(), "Columns of F and dimension of L do not match.");
  // One product of Eigen, which R cannot interrupt.
  const double walls = static_cast<double>(F.rows()), order = static_cast<double>(L.rows());
  morvantiquelax::require_interruptible(
      "transform_constraint_matrix", "F (" + morvantiquelax::dims_text(walls, order) + ")",
      "the product of F with L", 2.0 * walls * order * order,
      8.0 * (2.0 * walls * order + order * order));
  return F * L;
}

Eigen::VectorXd transform_constraint_offset(const Eigen::MatrixXd& F, const Eigen::VectorXd& mean,
                                            const Eigen::VectorXd& g) {
  require_equal(F.cols(), mean.size(), "Dimensions of mean and columns of F do not match.");
  require_equal(F.rows(), g.size(), "Inconsistent dimensions of F and g.");
  return whitened_offset(F, mean, g);
}

Eigen::VectorXd transform_initial_point(const Eigen::MatrixXd& L, const Eigen::VectorXd& mean,
                                        const Eigen::VectorXd& initial) {
  require_equal(L.rows(), L.cols(), "L must be a square matrix.");
  require_equal(L.rows(), mean.size(), "Dimensions of mean and L do not match.");
  require_equal(initial.size(), mean.size(), "Dimensions of mean and initial value do not match.");
  return whitened_point(L, mean, initial);
}

bool verify_constraints(const Eigen::VectorXd& x, const Eigen::MatrixXd& F,
                        const Eigen::VectorXd& g) {
  require_equal(F.cols(), x.size(), "Dimensions of x and columns of F do not match.");
  require_equal(F.rows(), g.size(), "Inconsistent dimensions of F and g.");
  return within_walls(x, F, g);
}
