// Symmetric tridiagonal matrices with a constant off-diagonal.
//
// Omega has diagonal d[0..n-1] and every entry next to the diagonal equal to
// one scalar c.  Its Cholesky factor L (Omega = L L') is lower bidiagonal:
// diagonal l[0..n-1], sub-diagonal o[0..n-2].  Matching the entries of L L'
// with those of Omega gives
//
//   l[0]   = sqrt(d[0])
//   o[i]   = c / l[i]
//   l[i+1] = sqrt(d[i+1] - o[i]^2),
//
// and systems with L or L' are solved by one forward or backward sweep.  All
// three routines make one pass over the data and never form an n x n matrix.
//
// The sub-diagonal is stored in a vector of length n whose last entry is 0
// and belongs to no entry of L; the substitutions never read it, so callers
// may pass a vector of n - 1 entries.  Nothing is checked numerically: a
// matrix that is not positive definite, a zero pivot or a NaN input simply
// propagates NaN / Inf through the recurrences.  What is checked are the
// lengths, so that no element outside an argument is ever read.
//
// The loops look for a user interrupt once per block of elements
// (for_blocks); results are written straight into the R objects returned.
#include "routines/precision.h"
#include "tridiagonal_internal.h"
#include "r_boundary.h"
#include "result_storage.h"

#include <cmath>
#include <string>

namespace morvantiquelax {

void require_nonempty(const arma::vec& x, const char* name) {
  if (x.n_elem == 0) Rcpp::stop(std::string(name) + " must have at least one element");
}

}  // namespace morvantiquelax

namespace {

using morvantiquelax::require_nonempty;

// Shared by both substitutions: n is the length of chol_diag, the
// sub-diagonal needs n - 1 entries and the right-hand side n.
void check_substitution_sizes(const arma::vec& chol_diag, const arma::vec& chol_offdiag,
                              const arma::vec& rhs) {
  require_nonempty(chol_diag, "chol_diag");
  const arma::uword n = chol_diag.n_elem;
  if (chol_offdiag.n_elem < n - 1) {
    Rcpp::stop("chol_offdiag must have at least n - 1 = " + std::to_string(n - 1) +
               " elements (n = length of chol_diag), but has " +
               std::to_string(chol_offdiag.n_elem));
  }
  if (rhs.n_elem < n) {
    Rcpp::stop("rhs must have at least n = " + std::to_string(n) +
               " elements (n = length of chol_diag), but has " + std::to_string(rhs.n_elem));
  }
}

}  // namespace

Rcpp::List cholesky_tridiagonal(const arma::vec& precision_diag, const double& precision_offdiag) {
  require_nonempty(precision_diag, "precision_diag");
  const arma::uword n = precision_diag.n_elem;
  const double* d = precision_diag.memptr();

  // The two n x 1 matrices of the result, computed in place.
  using morvantiquelax::list_element;
  const morvantiquelax::result_list factor(
      {list_element::matrix("chol_diag", n, 1), list_element::matrix("chol_offdiag", n, 1)});
  double* l = factor.doubles(0);
  double* o = factor.doubles(1);

  l[0] = std::sqrt(d[0]);
  morvantiquelax::for_blocks(0, n - 1, [&](arma::uword begin, arma::uword end) {
    for (arma::uword i = begin; i < end; ++i) {
      o[i] = precision_offdiag / l[i];
      l[i + 1] = std::sqrt(d[i + 1] - o[i] * o[i]);
    }
  });
  o[n - 1] = 0.0;
  return factor;
}

// Solves L y = rhs from the top: y[i] = (rhs[i] - o[i-1] y[i-1]) / l[i].
arma::vec forward_algorithm(const arma::vec& chol_diag, const arma::vec& chol_offdiag,
                            const arma::vec& rhs) {
  check_substitution_sizes(chol_diag, chol_offdiag, rhs);
  const arma::uword n = chol_diag.n_elem;
  const double* l = chol_diag.memptr();
  const double* o = chol_offdiag.memptr();
  const double* b = rhs.memptr();

  arma::vec y = morvantiquelax::result_vector(n);
  double* out = y.memptr();
  out[0] = b[0] / l[0];
  morvantiquelax::for_blocks(1, n, [&](arma::uword begin, arma::uword end) {
    for (arma::uword i = begin; i < end; ++i) out[i] = (b[i] - out[i - 1] * o[i - 1]) / l[i];
  });
  return y;
}

// Solves L' z = rhs from the bottom: z[i] = (rhs[i] - o[i] z[i+1]) / l[i].
arma::vec backward_algorithm(const arma::vec& chol_diag, const arma::vec& chol_offdiag,
                             const arma::vec& rhs) {
  check_substitution_sizes(chol_diag, chol_offdiag, rhs);
  const arma::uword n = chol_diag.n_elem;
  const double* l = chol_diag.memptr();
  const double* o = chol_offdiag.memptr();
  const double* b = rhs.memptr();

  arma::vec z = morvantiquelax::result_vector(n);
  double* out = z.memptr();
  out[n - 1] = b[n - 1] / l[n - 1];
  morvantiquelax::for_blocks(
      0, n - 1,
      [&](arma::uword begin, arma::uword end) {
        for (arma::uword i = end; i-- > begin;) out[i] = (b[i] - out[i + 1] * o[i]) / l[i];
      },
      true);
  return z;
}
