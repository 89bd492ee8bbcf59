// The mixture indicators of the log-volatility update, eight at a time.
//
// log eps^2 of a standard normal eps is approximated by the ten-component
// normal mixture of Omori, Chib, Shephard and Nakajima (2007): weights p[j],
// means m[j], variances v[j].  Given r = y* - h, the indicator s is drawn
// from P(s = j) proportional to p[j] N(r - m[j]; 0, v[j]), by one uniform u:
// with the log-weights
//   lw[j] = a[j] - w[j] (r - m[j])^2,  a[j] = log p[j] - log(v[j]) / 2,
//                                      w[j] = 0.5 / v[j],
// the weights e[j] = exp(lw[j] - lw[9]), their running sums c[j] and
//   s = 1 + #{j < 9 : c[j] < u c[9]}       (1-based; j from 0).
// Component 9 has the largest variance, so every lw[j] - lw[9] is a concave
// quadratic in r, at most 23.5 (for any r); and e[9] = 1.  The sum therefore
// neither overflows nor underflows, and no largest log-weight has to be
// found.  For |r| > 1e6 (which the caller clamps to +-1e6) component 9 has
// probability 1 to double precision.
//
// The ten exponentials per element are the cost, so the elements are taken
// eight at a time in vectors (GCC's vector extension), with an exponential
// written out below for arguments <= 0.  On x86-64 GNU/Linux the block
// function is compiled for AVX-512 (x86-64-v4), AVX2 and the baseline, and
// the loader picks the best the processor runs, as for the seeding of the
// gamma engine; other compilers take a scalar loop with the same arithmetic.
// No multiply-add is fused, so every compiled form gives the same values.
//
// Pure C++: no R or Armadillo types, so that the file can be compiled on its
// own for comparison with a scalar reference.
#ifndef MORVANTIQUELAX_MIXTURE_INDICATORS_H
#define MORVANTIQUELAX_MIXTURE_INDICATORS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../include/vector_clones.h"

// (Defined empty before this header, the baseline alone.)
#if !defined(MORVANTIQUELAX_MIXTURE_CLONES)
#define MORVANTIQUELAX_MIXTURE_CLONES MORVANTIQUELAX_VECTOR_CLONES
#endif

#if defined(__GNUC__) && !defined(__clang__)
#define MORVANTIQUELAX_MIXTURE_VECTORS 1
#endif

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif

namespace morvantiquelax {
namespace mixture {

constexpr int components = 10;
constexpr double weight[components] = {0.00609, 0.04775, 0.13057, 0.20674, 0.22715,
                                        0.18842, 0.12047, 0.05591, 0.01575, 0.00115};
constexpr double mean[components] = {1.92677,  1.34744,  0.73504,  0.02266,  -0.85173,
                                     -1.97278, -3.46788, -5.55246, -8.68384, -14.65000};
constexpr double variance[components] = {0.11265, 0.17788, 0.26768, 0.40611, 0.62699,
                                         0.98583, 1.57469, 2.54498, 4.16591, 7.33342};

// The constants of the log-weights, and 1 / v[j] for the state step.
struct table {
  double a[components], w[components], m[components], inv_v[components];
  table() {
    for (int j = 0; j < components; ++j) {
      a[j] = std::log(weight[j]) - 0.5 * std::log(variance[j]);
      w[j] = 0.5 / variance[j];
      m[j] = mean[j];
      inv_v[j] = 1.0 / variance[j];
    }
  }
};

constexpr int lanes = 8;

#if defined(MORVANTIQUELAX_MIXTURE_VECTORS)
typedef double double8 __attribute__((vector_size(64)));
typedef std::uint64_t word8 __attribute__((vector_size(64)));
#endif

// The comparisons of the vector code are written as sign bits of
// differences: a - b < 0 exactly when a < b, for finite a and b (a difference
// of unequal doubles is never zero, and that of equal ones is +0).  Shifts,
// subtractions and masks of 64-bit integers exist in every vector instruction
// set, where a comparison of eight doubles would be split into scalar code
// on some.
// (Vectors are passed by reference, whose calling convention does not
// depend on the instruction set.)
template <class D, class W>
inline void add_sign_bits(const D& x, W& sum) {
  W bits;
  std::memcpy(&bits, &x, sizeof bits);
  sum += bits >> 63;
}

// exp(x) for -708 <= x <= 709, to about one unit in the last place; 0 below
// -708 (where exp is below the smallest normal double).  x = n log 2 + r
// with n = round(x / log 2), |r| <= log(2) / 2, log 2 split in a part whose
// products with n are exact and a remainder (Cody and Waite); e^r by its
// Taylor polynomial of degree 13 (truncation below 1e-17), times 2^n built in
// the exponent field.  D is double or a vector of doubles, W the matching
// unsigned 64-bit integer type; x is replaced by its exponential.
template <class D, class W>
inline void exp_in_range(D& x) {
  constexpr double log2e = 1.4426950408889634;
  constexpr double shifter = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
  constexpr double ln2_hi = 6.93147180369123816490e-01;
  constexpr double ln2_lo = 1.90821492927058770002e-10;
  const D t = x * log2e + shifter;  // n sits in the low bits of t
  const D n = t - shifter;
  const D r = (x - n * ln2_hi) - n * ln2_lo;
  D p = r * (1.0 / 6227020800.0) + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  // 2^n: the low bits of t hold 0x4338000000000000 + n, so adding the bias
  // 1023 and shifting by 52 leaves (n + 1023) in the exponent field.
  W bits;
  std::memcpy(&bits, &t, sizeof bits);
  bits = (bits + static_cast<std::uint64_t>(1023)) << 52;
  // 0 where x < -708: a mask of ones where x + 708 >= 0, else zeros.
  W mask = bits - bits;
  add_sign_bits<D, W>(x + 708.0, mask);
  bits &= mask - static_cast<std::uint64_t>(1);
  D scale;
  std::memcpy(&scale, &bits, sizeof scale);
  x = p * scale;
}

// One element, with the arithmetic of the vector form.
inline int indicator_one(double r, double u, const table& tab) {
  constexpr int last = components - 1;
  const double d_last = r - tab.m[last];
  const double lw_last = tab.a[last] - tab.w[last] * (d_last * d_last);
  double cum[components];
  double acc = 0.0;
  for (int j = 0; j < components; ++j) {
    const double d = r - tab.m[j];
    double e = (tab.a[j] - tab.w[j] * (d * d)) - lw_last;
    exp_in_range<double, std::uint64_t>(e);
    acc = acc + e;
    cum[j] = acc;
  }
  const double target = u * acc;
  std::uint64_t count = 0;
  for (int j = 0; j < last; ++j) {
    add_sign_bits<double, std::uint64_t>(cum[j] - target, count);  // cum[j] < target
  }
  return 1 + static_cast<int>(count);
}

#if defined(MORVANTIQUELAX_MIXTURE_VECTORS)
// Elements 0 .. 8 blocks - 1.
MORVANTIQUELAX_MIXTURE_CLONES
static void indicator_blocks(const double* r, const double* u, std::size_t blocks,
                             const table& tab, int* s) {
  constexpr int last = components - 1;
  for (std::size_t b = 0; b < blocks; ++b) {
    double8 x, uu;
    std::memcpy(&x, r + lanes * b, sizeof x);
    std::memcpy(&uu, u + lanes * b, sizeof uu);
    const double8 d_last = x - tab.m[last];
    const double8 lw_last = tab.a[last] - tab.w[last] * (d_last * d_last);
    double8 cum[components];
    double8 acc = x - x;  // zeros
    for (int j = 0; j < components; ++j) {
      const double8 d = x - tab.m[j];
      double8 e = (tab.a[j] - tab.w[j] * (d * d)) - lw_last;
      exp_in_range<double8, word8>(e);
      acc = acc + e;
      cum[j] = acc;
    }
    const double8 target = uu * acc;
    word8 count = (word8)(x - x);  // zeros
    for (int j = 0; j < last; ++j) add_sign_bits<double8, word8>(cum[j] - target, count);
    for (int l = 0; l < lanes; ++l) s[lanes * b + l] = 1 + static_cast<int>(count[l]);
  }
}
#endif

// s[k] for residuals r[k] = y*[k] - h[k] and uniforms u[k], k < n.
inline void draw_indicators(const double* r, const double* u, std::size_t n, const table& tab,
                            int* s) {
  std::size_t k = 0;
#if defined(MORVANTIQUELAX_MIXTURE_VECTORS)
  const std::size_t blocks = n / lanes;
  if (blocks > 0) indicator_blocks(r, u, blocks, tab, s);
  k = blocks * lanes;
#endif
  for (; k < n; ++k) s[k] = indicator_one(r[k], u[k], tab);
}

}  // namespace mixture
}  // namespace morvantiquelax

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

#endif
