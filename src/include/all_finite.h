// Whether n doubles are all finite (no NA, NaN or +-Inf), in one pass: x - x
// is 0 for finite x and NaN otherwise; four sums side by side.
#ifndef MORVANTIQUELAX_ALL_FINITE_H
#define MORVANTIQUELAX_ALL_FINITE_H

#include <cstddef>

namespace morvantiquelax {

inline bool all_finite(const double* x, std::size_t n) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    s0 += x[k] - x[k];
    s1 += x[k + 1] - x[k + 1];
    s2 += x[k + 2] - x[k + 2];
    s3 += x[k + 3] - x[k + 3];
  }
  for (; k < n; ++k) s0 += x[k] - x[k];
  return (s0 + s1) + (s2 + s3) == 0.0;
}

}  // namespace morvantiquelax

#endif
