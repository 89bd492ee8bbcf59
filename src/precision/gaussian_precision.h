// Checks shared by the Gaussian draws in precision form (dense and
// block-tridiagonal).  Each stops with a message that names the argument,
// before anything is drawn.
#ifndef MORVANTIQUELAX_GAUSSIAN_PRECISION_H
#define MORVANTIQUELAX_GAUSSIAN_PRECISION_H

#include <RcppArmadillo.h>

#include "r_boundary.h"

#include <cstddef>
#include <string>

namespace morvantiquelax {
namespace precision_form {

// Relative tolerance of the symmetry check.
constexpr double symmetry_tolerance = 1e-8;

// Stops with "`name` must contain finite numbers only (no NA, NaN or Inf)"
// when one of the n values is not finite.
void require_finite(const double* x, std::size_t n, const char* name);

// Checks that the k x k column-major matrix a is symmetric: for i > j,
//   |a(i, j) - a(j, i)| <= 1e-8 * max(|a(i, j)|, |a(j, i)|, sqrt(|a(i, i) a(j, j)|)),
// so that rounding in entries that cancel to almost 0 (as in X'X) is
// accepted.  Otherwise stops with a message naming `name`, the two entries
// (1-based) and, for slice > 0, the slice of the array (1-based).
void require_symmetric(const double* a, arma::uword k, const char* name, arma::uword slice = 0);

// Looks for a user interrupt whenever the work counted since the last look
// reaches `budget` (in multiply-adds, or normals: units of a few ns).
class interrupt_poller {
 public:
  explicit interrupt_poller(double budget) : budget_(budget) {}
  void add(double work) {
    spent_ += work;
    if (spent_ >= budget_) {
      morvantiquelax::check_interrupt();
      spent_ = 0.0;
    }
  }

 private:
  double budget_;
  double spent_ = 0.0;
};

// "r x c" and "r x c x s", for messages.
std::string dims(arma::uword r, arma::uword c);
std::string dims(arma::uword r, arma::uword c, arma::uword s);

}  // namespace precision_form
}  // namespace morvantiquelax

#endif
