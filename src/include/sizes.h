// Sizes that a routine refuses up front, and allocations that fail, in words
// a caller can act on: what is too large, how much work and memory it needs.
//
// A factorisation, product or solve of the linear-algebra libraries runs as
// one call of LAPACK, BLAS or Eigen, and R cannot interrupt it: a routine can
// look for an interrupt only between such calls.  So a step whose single call
// would run for minutes is refused before anything is drawn.  The limit is
// 1e11 floating-point operations, about a minute of CPU time with R's
// reference BLAS and LAPACK (measured at 1.7 to 3 GFlop/s for QR and Cholesky
// factorisations on one core: on a 2-core AMD EPYC, 54 to 80 s for the
// lower Cholesky factorisation of the dense Gaussian draw, 35 to 40 s for R's
// chol(); more in elapsed time on a loaded machine, bench/uninterruptible.R)
// and seconds with an optimised BLAS: a QR decomposition of a
// 3347 x 3347 matrix, a Cholesky factorisation of order 6694, a singular value
// decomposition of about 2550 x 2550.  The help pages of the routines say
// which of their steps are such calls.
//
// Include after the routines header of the family, which brings Rcpp.
#ifndef MORVANTIQUELAX_SIZES_H
#define MORVANTIQUELAX_SIZES_H

#ifndef Rcpp_hpp
#error "include the routines header of the family (routines/<family>.h) before sizes.h"
#endif

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace morvantiquelax {

// Work allowed for one call of the linear-algebra libraries.
constexpr double max_uninterruptible_flops = 1e11;

// A number of bytes as "384 MB", "34.4 GB" (decimal units, three figures).
inline std::string memory_text(double bytes) {
  static const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
  int u = 0;
  while (bytes >= 1000.0 && u < 5) {
    bytes /= 1000.0;
    ++u;
  }
  char text[32];
  std::snprintf(text, sizeof text, u == 0 ? "%.0f %s" : "%.3g %s", bytes, units[u]);
  return text;
}

// "4000 x 4000"
inline std::string dims_text(double n_rows, double n_cols) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f x %.0f", n_rows, n_cols);
  return text;
}

// Refuses a step of `flops` floating-point operations that runs as one call
// of the linear-algebra libraries, when that is above the limit: "<routine>:
// <subject> is too large: <step> needs about <flops> floating-point
// operations and <memory> of memory in one call of the linear-algebra
// libraries, which cannot be interrupted (the limit is 1e+11 operations,
// about a minute with R's reference BLAS)".
inline void require_interruptible(const char* routine, const std::string& subject,
                                  const std::string& step, double flops, double bytes) {
  if (!(flops > max_uninterruptible_flops)) return;
  char work[32];
  std::snprintf(work, sizeof work, "%.2g", flops);
  Rcpp::stop(std::string(routine) + ": " + subject + " is too large: " + step + " needs about " +
             work + " floating-point operations and " + memory_text(bytes) +
             " of memory in one call of the linear-algebra libraries, which cannot be "
             "interrupted (the limit is 1e+11 operations, about a minute with R's reference "
             "BLAS)");
}

// Floating-point operations of the Householder QR decomposition of an
// m x n matrix with its orthogonal factor formed: q columns of it (n for the
// economical factor, m for the full one), k = min(m, n) reflections.
inline double qr_flops(double m, double n, double q) {
  const double k = std::fmin(m, n);
  return 2.0 * m * k * k - 2.0 * k * k * k / 3.0 +  // the reflections
         4.0 * m * q * k - 2.0 * (m + q) * k * k + 4.0 * k * k * k / 3.0;  // the factor
}

// Runs make(), an allocation of `bytes` for `what`; std::bad_alloc becomes
// "<routine>: <what> needs <memory> of memory, which could not be allocated".
template <class Make>
decltype(auto) allocate_or_explain(const char* routine, const std::string& what, double bytes,
                                   Make&& make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    Rcpp::stop(std::string(routine) + ": " + what + " needs " + memory_text(bytes) +
               " of memory, which could not be allocated");
  }
}

}  // namespace morvantiquelax

#endif
