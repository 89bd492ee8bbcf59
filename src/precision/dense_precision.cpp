// Draws of x ~ N(P^-1 b, P^-1) for a dense symmetric positive definite
// precision P (k x k) and a vector b, as in the coefficient step of a
// Bayesian regression or VAR.
//
// With the lower Cholesky factor P = L L' and z standard normal,
//   x = L'^-1 (L^-1 b + z)
// has mean L'^-1 L^-1 b = P^-1 b and covariance L'^-1 L^-1 = P^-1.  P is
// factorised once by LAPACK (dpotrf, lower triangle: R's BLAS and LAPACK,
// whichever R was built with); y = L^-1 b is solved once; the n draws share
// both and differ only in their normals.  Draw i takes its own standard
// normal fill of k values, draws in order, so n draws after set.seed are the
// n draws of n successive calls with n = 1.  The back substitutions of the
// draws run together (one triangular solve with several right-hand sides),
// a chunk of draws at a time, with a look for a user interrupt between
// chunks and between fills.
//
// Everything that can refuse the arguments is checked before the first
// normal is drawn: sizes, NA/NaN/Inf, symmetry and the factorisation.  The
// factor uses the lower triangle of P only.
#include "routines/precision.h"
#include "routines/univariate.h"
#include "all_finite.h"
#include "gaussian_precision.h"
#include "sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace morvantiquelax {
namespace precision_form {

std::string dims(arma::uword r, arma::uword c) {
  return std::to_string(r) + " x " + std::to_string(c);
}

std::string dims(arma::uword r, arma::uword c, arma::uword s) {
  return dims(r, c) + " x " + std::to_string(s);
}

void require_finite(const double* x, std::size_t n, const char* name) {
  if (!morvantiquelax::all_finite(x, n)) {
    Rcpp::stop("`" + std::string(name) + "` must contain finite numbers only (no NA, NaN or Inf)");
  }
}

namespace {

bool within_tolerance(const double* a, arma::uword k, arma::uword i, arma::uword j) {
  const double lower = a[i + j * k], upper = a[j + i * k];
  if (lower == upper) return true;
  const double scale = std::max(std::max(std::abs(lower), std::abs(upper)),
                                std::sqrt(std::abs(a[i + i * k])) * std::sqrt(std::abs(a[j + j * k])));
  return std::abs(lower - upper) <= symmetry_tolerance * scale;
}

std::string number(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", x);
  return buffer;
}

[[noreturn]] void asymmetric(const double* a, arma::uword k, const char* name, arma::uword slice) {
  // The first offending pair in column order, for the message.
  for (arma::uword j = 0; j < k; ++j) {
    for (arma::uword i = j + 1; i < k; ++i) {
      if (within_tolerance(a, k, i, j)) continue;
      const std::string s = slice > 0 ? ", " + std::to_string(slice) : "";
      const std::string lower = "[" + std::to_string(i + 1) + ", " + std::to_string(j + 1) + s + "]";
      const std::string upper = "[" + std::to_string(j + 1) + ", " + std::to_string(i + 1) + s + "]";
      Rcpp::stop("`" + std::string(name) + "` must " +
                 (slice > 0 ? "hold symmetric blocks" : "be symmetric") + ": entries " + lower +
                 " = " + number(a[i + j * k]) + " and " + upper + " = " + number(a[j + i * k]) +
                 " differ by more than a relative 1e-8");
    }
  }
  Rcpp::stop("`" + std::string(name) + "` must be symmetric");  // not reached
}

}  // namespace

void require_symmetric(const double* a, arma::uword k, const char* name, arma::uword slice) {
  // Square tiles below the diagonal against their mirror images, so that the
  // transposed reads stay in cache for large k.
  constexpr arma::uword tile = 32;
  bool ok = true;
  for (arma::uword jb = 0; jb < k && ok; jb += tile) {
    const arma::uword j_end = std::min(jb + tile, k);
    for (arma::uword ib = jb; ib < k && ok; ib += tile) {
      const arma::uword i_end = std::min(ib + tile, k);
      for (arma::uword j = jb; j < j_end; ++j) {
        for (arma::uword i = std::max(ib, j + 1); i < i_end; ++i) {
          if (a[i + j * k] != a[j + i * k]) ok = ok && within_tolerance(a, k, i, j);
        }
      }
    }
  }
  if (!ok) asymmetric(a, k, name, slice);
}

}  // namespace precision_form
}  // namespace morvantiquelax

namespace {

using morvantiquelax::precision_form::dims;

// Work between two looks for a user interrupt (multiply-adds): a few ms.
constexpr double work_per_poll = 4194304.0;

// L with P = L L' (in the lower triangle; the strict upper triangle is left
// uninitialised and is never read), by LAPACK's dpotrf on a copy of P's lower triangle.  Stops
// naming the leading minor that is not positive definite.
arma::mat lower_factor(const arma::mat& precision) {
  const arma::uword k = precision.n_rows;
  arma::mat factor(k, k, arma::fill::none);  // strict upper triangle never read
  for (arma::uword j = 0; j < k; ++j) {
    std::memcpy(factor.colptr(j) + j, precision.colptr(j) + j, (k - j) * sizeof(double));
  }
  char uplo = 'L';
  arma::blas_int order = static_cast<arma::blas_int>(k), info = 0;
  arma::lapack::potrf(&uplo, &order, factor.memptr(), &order, &info);
  if (info > 0) {
    Rcpp::stop("`precision` must be positive definite: its leading minor of order " +
               std::to_string(info) + " is not");
  }
  if (info < 0) Rcpp::stop("dpotrf: argument " + std::to_string(-info) + " had an illegal value");
  return factor;
}

// Solves L x = rhs (trans 'N') or L' x = rhs (trans 'T') in place for the
// `columns` columns of rhs (k rows, leading dimension k).
void lower_solve(const arma::mat& factor, char trans, double* rhs, arma::uword columns) {
  char uplo = 'L', diag = 'N';
  arma::blas_int order = static_cast<arma::blas_int>(factor.n_rows),
                 nrhs = static_cast<arma::blas_int>(columns), info = 0;
  arma::lapack::trtrs(&uplo, &trans, &diag, &order, &nrhs, factor.memptr(), &order, rhs, &order,
                      &info);
}

}  // namespace

arma::mat rmvnorm_precision(const arma::vec& location, const arma::mat& precision,
                            const arma::uword n) {
  using namespace morvantiquelax::precision_form;
  const arma::uword k = precision.n_rows;
  if (k == 0 || precision.n_cols != k) {
    Rcpp::stop("`precision` must be a square matrix with at least one row, not " +
               dims(precision.n_rows, precision.n_cols));
  }
  if (location.n_elem != k) {
    Rcpp::stop("`location` must have one element per row of `precision` (" + std::to_string(k) +
               "), not " + std::to_string(location.n_elem));
  }
  require_finite(location.memptr(), k, "location");
  require_finite(precision.memptr(), static_cast<std::size_t>(k) * k, "precision");
  require_symmetric(precision.memptr(), k, "precision");
  if (static_cast<double>(n) * static_cast<double>(k) > 4294967295.0) {
    Rcpp::stop("`n` draws of " + std::to_string(k) +
               " values each do not fit in one matrix (at most 4294967295 values)");
  }

  const double kd = static_cast<double>(k);
  morvantiquelax::require_interruptible("rmvnorm_precision", "`precision` (" + dims(k, k) + ")",
                                        "its Cholesky factorisation", kd * kd * kd / 3.0,
                                        8.0 * kd * kd);
  const arma::mat factor = lower_factor(precision);
  arma::vec y(location);
  lower_solve(factor, 'N', y.memptr(), 1);  // L y = b

  // Column i of w: y + z_i, then, solved in place, draw i.
  arma::mat w = morvantiquelax::allocate_or_explain(
      "rmvnorm_precision", "the " + dims(n, k) + " matrix of draws",
      16.0 * static_cast<double>(n) * kd, [&] { return arma::mat(k, n, arma::fill::none); });
  interrupt_poller poll(work_per_poll);
  for (arma::uword i = 0; i < n; ++i) {
    double* column = w.colptr(i);
    morvantiquelax::randn_fill(column, k);
    for (arma::uword r = 0; r < k; ++r) column[r] += y[r];
    poll.add(16.0 * k);  // a normal costs about as much as 16 multiply-adds
  }
  const double per_draw = static_cast<double>(k) * k / 2.0;
  const arma::uword chunk =
      static_cast<arma::uword>(std::max(1.0, std::floor(work_per_poll / per_draw)));
  for (arma::uword start = 0; start < n; start += chunk) {
    const arma::uword columns = std::min(chunk, n - start);
    lower_solve(factor, 'T', w.colptr(start), columns);  // L' x = y + z
    poll.add(per_draw * columns);
  }
  return w.t();
}
