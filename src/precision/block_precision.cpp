// One draw of x ~ N(P^-1 b, P^-1) for a symmetric positive definite
// block-tridiagonal precision P: T periods of k values, diagonal blocks D_t
// (k x k, symmetric) and blocks S_t = P[t + 1, t] below the diagonal, as in
// the state step of a time-varying-parameter VAR (Chan and Jeliazkov 2009).
//
// The scheme is that of the tridiagonal sampler, with k x k blocks in place
// of numbers.  The Cholesky factor P = L L' is block lower bidiagonal, with
// lower triangular diagonal blocks L_t and full blocks C_t = L[t + 1, t]:
//
//   L_1 L_1'         = D_1
//   C_t              = S_t L_t'^-1
//   L_t+1 L_t+1'     = D_t+1 - C_t C_t'
//
// and with it
//   forward   L y = b:       y_1 = L_1^-1 b_1,  y_t+1 = L_t+1^-1 (b_t+1 - C_t y_t)
//   backward  L' x = y + e:  x_T = L_T'^-1 w_T, x_t = L_t'^-1 (w_t - C_t' x_t+1)
// for w = y + e, e standard normal; x has mean P^-1 b and covariance P^-1.
// O(T k^3) time and O(T k^2) memory: the blocks L_t are kept; C_t serves
// only the factorisation of period t + 1 and its forward step, and the
// backward step forms C_t' x_t+1 as L_t^-1 (S_t' x_t+1), so one block holds
// it.  No kT x kT matrix is formed.
//
// Order: all checks, then the factorisation and the forward substitution,
// period by period (a block that fails to factorise stops the call before
// anything is drawn); then one standard normal fill of the k T values of e,
// in the order of x (period by period, the k values of a period together);
// then the backward substitution.  For k = 1 the fill of the scalar sampler
// is this fill, and the factorisation and forward substitution are its
// operations, quotient for quotient; the backward step forms
// (s x_t+1) / l_t where the scalar sampler forms x_t+1 (s / l_t), so with a
// constant sub-diagonal the two give the same draws up to rounding.
#include "routines/precision.h"
#include "routines/univariate.h"
#include "gaussian_precision.h"
#include "block_tridiagonal.h"
#include "all_finite.h"
#include "result_storage.h"
#include "sizes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace {

using morvantiquelax::precision_form::dims;

// Work between two looks for a user interrupt (multiply-adds): a few ms.
constexpr double block_work_per_poll = 4194304.0;

// Normals drawn at a time into a buffer (even: the chunks but the last are
// whole pairs of the fill, so the chunks together are one fill).
constexpr std::size_t normals_per_chunk = 256;

// The kernels below run over the rows of a column four at a time, with the
// four partial results in registers: a column updated in memory once per
// term would chain every term through a store and a load.  Each partial
// result subtracts its terms in the order of m.

// Four consecutive entries of a column, kept in registers.
struct four {
  double a0, a1, a2, a3;
};

// a -= sum_{m < count} A(r..r+3, m) w[m * stride], for A from row r (column-
// major, leading dimension k).
inline void subtract_products(four& a, const double* A, std::size_t k, const double* w,
                              std::size_t stride, std::size_t count) {
  for (std::size_t m = 0; m < count; ++m) {
    const double c = w[m * stride];
    const double* am = A + m * k;
    a.a0 -= am[0] * c;
    a.a1 -= am[1] * c;
    a.a2 -= am[2] * c;
    a.a3 -= am[3] * c;
  }
}

// The same for one entry: a - sum_{m < count} A(r, m) w[m * stride].
inline double subtract_products(double a, const double* A, std::size_t k, const double* w,
                                std::size_t stride, std::size_t count) {
  for (std::size_t m = 0; m < count; ++m) a -= A[m * k] * w[m * stride];
  return a;
}

inline four load(const double* x) { return {x[0], x[1], x[2], x[3]}; }

inline void store(const four& a, double* x) {
  x[0] = a.a0;
  x[1] = a.a1;
  x[2] = a.a2;
  x[3] = a.a3;
}

// C = S L'^-1 for the lower triangular L, column after column:
// C(:, j) = (S(:, j) - sum_{m < j} C(:, m) L(j, m)) / L(j, j).
// The work of each column is counted by `poll` (when given), which looks for
// an interrupt between columns (a block of k = 3000 is 1.4e10 multiply-adds).
void right_solve_transposed(const double* S, const double* L, double* C, std::size_t k,
                            morvantiquelax::precision_form::interrupt_poller* poll = nullptr) {
  for (std::size_t j = 0; j < k; ++j) {
    const double* sj = S + j * k;
    const double* lj = L + j;  // row j of L: L(j, m) = lj[m * k]
    const double d = L[j + j * k];
    double* cj = C + j * k;
    std::size_t i = 0;
    for (; i + 4 <= k; i += 4) {
      four a = load(sj + i);
      subtract_products(a, C + i, k, lj, k, j);
      store({a.a0 / d, a.a1 / d, a.a2 / d, a.a3 / d}, cj + i);
    }
    for (; i < k; ++i) cj[i] = subtract_products(sj[i], C + i, k, lj, k, j) / d;
    if (poll != nullptr) poll->add(static_cast<double>(k) * j);
  }
}

// Lower Cholesky factor of D - C C' (of D when C is null) into the lower
// triangle of L, column after column (left-looking):
// L(i, j) = (D(i, j) - sum_m C(i, m) C(j, m) - sum_{m < j} L(i, m) L(j, m)) / L(j, j)
// (the quotient as a product with 1 / L(j, j), as LAPACK forms it).
// Returns 0, or the order of the leading minor that is not positive definite
// (a pivot that is not above 0, or NaN); L is then incomplete.  The work of
// each column is counted by `poll` (when given), which looks for an interrupt
// between columns.
std::size_t factor_pivot_block(const double* D, const double* C, double* L, std::size_t k,
                               morvantiquelax::precision_form::interrupt_poller* poll = nullptr) {
  // Without C no term of it is read (any valid address serves).
  const std::size_t c_terms = C != nullptr ? k : 0;
  if (C == nullptr) C = D;
  for (std::size_t j = 0; j < k; ++j) {
    const double* dj = D + j * k;
    double* lj = L + j * k;
    std::size_t i = j;
    for (; i + 4 <= k; i += 4) {
      four a = load(dj + i);
      subtract_products(a, C + i, k, C + j, k, c_terms);
      subtract_products(a, L + i, k, L + j, k, j);
      store(a, lj + i);
    }
    for (; i < k; ++i) {
      const double a = subtract_products(dj[i], C + i, k, C + j, k, c_terms);
      lj[i] = subtract_products(a, L + i, k, L + j, k, j);
    }
    const double pivot = lj[j];
    if (!(pivot > 0.0)) return j + 1;
    const double d = std::sqrt(pivot);
    lj[j] = d;
    const double inverse = 1.0 / d;
    for (std::size_t r = j + 1; r < k; ++r) lj[r] *= inverse;
    if (poll != nullptr) poll->add(static_cast<double>(k - j) * static_cast<double>(c_terms + j));
  }
  return 0;
}

// y = L^-1 (b - C y_prev), or L^-1 b when C is null.
void forward_period(const double* L, const double* C, const double* y_prev, const double* b,
                    double* y, std::size_t k) {
  const std::size_t c_terms = C != nullptr ? k : 0;
  if (C == nullptr) {
    C = L;
    y_prev = b;
  }
  std::size_t i = 0;
  for (; i + 4 <= k; i += 4) {
    four a = load(b + i);
    subtract_products(a, C + i, k, y_prev, 1, c_terms);
    store(a, y + i);
  }
  for (; i < k; ++i) y[i] = subtract_products(b[i], C + i, k, y_prev, 1, c_terms);
  // L y = r, row after row: y_i = (r_i - sum_{m < i} L(i, m) y_m) / L(i, i).
  for (std::size_t r = 0; r < k; ++r) y[r] = subtract_products(y[r], L + r, k, y, 1, r) / L[r + r * k];
}

// x = L'^-1 (x - C' x_next) in place, with C' x_next = L^-1 (S' x_next)
// formed in v (k values); x = L'^-1 x when S is null.
void backward_period(const double* L, const double* S, const double* x_next, double* x,
                     double* v, std::size_t k) {
  if (S != nullptr) {
    // v = S' x_next, four columns of S at a time.
    std::size_t i = 0;
    for (; i + 4 <= k; i += 4) {
      const double* s0 = S + i * k;
      const double* s1 = s0 + k;
      const double* s2 = s1 + k;
      const double* s3 = s2 + k;
      double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
      for (std::size_t m = 0; m < k; ++m) {
        const double u = x_next[m];
        a0 += s0[m] * u;
        a1 += s1[m] * u;
        a2 += s2[m] * u;
        a3 += s3[m] * u;
      }
      v[i] = a0;
      v[i + 1] = a1;
      v[i + 2] = a2;
      v[i + 3] = a3;
    }
    for (; i < k; ++i) {
      const double* si = S + i * k;
      double a = 0.0;
      for (std::size_t m = 0; m < k; ++m) a += si[m] * x_next[m];
      v[i] = a;
    }
    // v = L^-1 v, then x -= v
    for (std::size_t r = 0; r < k; ++r) {
      v[r] = subtract_products(v[r], L + r, k, v, 1, r) / L[r + r * k];
      x[r] -= v[r];
    }
  }
  // L' x = r from the bottom: x_j = (r_j - sum_{m > j} L(m, j) x_m) / L(j, j).
  for (std::size_t j = k; j-- > 0;) {
    const double* lj = L + j * k;
    x[j] = subtract_products(x[j], lj + j + 1, 1, x + j + 1, 1, k - j - 1) / lj[j];
  }
}

}  // namespace

namespace morvantiquelax {
namespace block_tridiagonal {

failure factor_forward(const double* D, const double* S, std::size_t s_stride, const double* b,
                       std::size_t k, std::size_t T, double* L, double* C, double* y,
                       precision_form::interrupt_poller& poll) {
  const std::size_t kk = k * k;
  const double factor_work = 1.5 * static_cast<double>(kk) * k + 2.0 * kk;
  for (std::size_t t = 0; t < T; ++t) {
    const double* Ct = nullptr;
    if (t > 0) {
      right_solve_transposed(S + (t - 1) * s_stride, L + (t - 1) * kk, C, k, &poll);
      Ct = C;
    }
    const std::size_t order = factor_pivot_block(D + t * kk, Ct, L + t * kk, k, &poll);
    if (order > 0) return {t + 1, order};
    forward_period(L + t * kk, Ct, t > 0 ? y + (t - 1) * k : nullptr, b + t * k, y + t * k, k);
    poll.add(factor_work);
  }
  return {};
}

namespace {

// x += one standard normal fill of its n values, drawn a chunk at a time.
void add_normal_fill(double* x, std::size_t n, precision_form::interrupt_poller& poll) {
  double e[normals_per_chunk];
  for (std::size_t start = 0; start < n; start += normals_per_chunk) {
    const std::size_t m = std::min(normals_per_chunk, n - start);
    morvantiquelax::randn_fill(e, static_cast<arma::uword>(m));
    double* w = x + start;
    for (std::size_t i = 0; i < m; ++i) w[i] += e[i];
    poll.add(16.0 * m);
  }
}

// backward_period for R draws at once (x[r] and x_next[r] the periods of draw
// r; v holds R blocks of k values): for each draw the operations of
// backward_period, in its order, so the same values; the R independent
// chains of divisions overlap.
template <std::size_t R>
void backward_period_lanes(const double* L, const double* S, double* const* x_next,
                           double* const* x, double* v, std::size_t k) {
  if (S != nullptr) {
    for (std::size_t i = 0; i < k; ++i) {
      const double* si = S + i * k;
      double a[R] = {};
      for (std::size_t m = 0; m < k; ++m) {
        const double s = si[m];
        for (std::size_t r = 0; r < R; ++r) a[r] += s * x_next[r][m];
      }
      for (std::size_t r = 0; r < R; ++r) v[r * k + i] = a[r];
    }
    for (std::size_t row = 0; row < k; ++row) {
      double a[R];
      for (std::size_t r = 0; r < R; ++r) a[r] = v[r * k + row];
      for (std::size_t m = 0; m < row; ++m) {
        const double l = L[row + m * k];
        for (std::size_t r = 0; r < R; ++r) a[r] -= l * v[r * k + m];
      }
      const double d = L[row + row * k];
      for (std::size_t r = 0; r < R; ++r) {
        v[r * k + row] = a[r] / d;
        x[r][row] -= v[r * k + row];
      }
    }
  }
  for (std::size_t j = k; j-- > 0;) {
    const double* lj = L + j * k;
    double a[R];
    for (std::size_t r = 0; r < R; ++r) a[r] = x[r][j];
    for (std::size_t m = j + 1; m < k; ++m) {
      const double l = lj[m];
      for (std::size_t r = 0; r < R; ++r) a[r] -= l * x[r][m];
    }
    for (std::size_t r = 0; r < R; ++r) x[r][j] = a[r] / lj[j];
  }
}

}  // namespace

void draw_from_factor(const double* L, const double* S, std::size_t s_stride, std::size_t k,
                      std::size_t T, double* x, double* v, precision_form::interrupt_poller& poll) {
  const std::size_t kk = k * k;
  add_normal_fill(x, k * T, poll);
  for (std::size_t t = T; t-- > 0;) {
    const bool last = t + 1 == T;
    backward_period(L + t * kk, last ? nullptr : S + t * s_stride,
                    last ? nullptr : x + (t + 1) * k, x + t * k, v, k);
    poll.add(2.0 * kk);
  }
}

void draws_from_factor(const double* L, const double* S, std::size_t s_stride, std::size_t k,
                       std::size_t T, const double* y, std::size_t count, double* work,
                       const std::function<void(std::size_t, double*)>& store,
                       precision_form::interrupt_poller& poll) {
  const std::size_t kk = k * k;
  const std::size_t n = k * T;
  constexpr std::size_t lanes = draw_lanes;
  double* v = work + lanes * n;
  std::size_t d = 0;
  for (; d + lanes <= count; d += lanes) {
    double* x[lanes];
    double* x_next[lanes];
    for (std::size_t r = 0; r < lanes; ++r) {
      x[r] = work + r * n;
      std::copy(y, y + n, x[r]);
      add_normal_fill(x[r], n, poll);
    }
    for (std::size_t t = T; t-- > 0;) {
      const bool last = t + 1 == T;
      for (std::size_t r = 0; r < lanes; ++r) {
        x_next[r] = work + r * n + (t + 1) * k;
        x[r] = work + r * n + t * k;
      }
      backward_period_lanes<lanes>(L + t * kk, last ? nullptr : S + t * s_stride, x_next, x, v, k);
      poll.add(2.0 * lanes * kk);
    }
    for (std::size_t r = 0; r < lanes; ++r) store(d + r, work + r * n);
  }
  for (; d < count; ++d) {
    std::copy(y, y + n, work);
    draw_from_factor(L, S, s_stride, k, T, work, v, poll);
    store(d, work);
  }
}

std::size_t cholesky_lower(const double* A, double* F, std::size_t k) {
  return factor_pivot_block(A, nullptr, F, k);
}

}  // namespace block_tridiagonal
}  // namespace morvantiquelax

namespace {

// The checks of rmvnorm_block_precision and rmvnorm_block_precision_n, in
// their order, before anything is drawn.
void check_block_arguments(const arma::vec& location, const arma::cube& diagonal_blocks,
                           const arma::cube& subdiagonal_blocks) {
  using namespace morvantiquelax::precision_form;
  const std::size_t k = diagonal_blocks.n_rows;
  const std::size_t T = diagonal_blocks.n_slices;
  if (k == 0 || diagonal_blocks.n_cols != k || T == 0) {
    Rcpp::stop("`diagonal_blocks` must be a k x k x T array (square blocks, k >= 1, T >= 1), not " +
               dims(diagonal_blocks.n_rows, diagonal_blocks.n_cols, diagonal_blocks.n_slices));
  }
  // With one period there is no block below the diagonal: any empty array.
  const bool sub_ok = T == 1 ? subdiagonal_blocks.n_slices == 0
                             : subdiagonal_blocks.n_rows == k && subdiagonal_blocks.n_cols == k &&
                                   subdiagonal_blocks.n_slices == T - 1;
  if (!sub_ok) {
    Rcpp::stop("`subdiagonal_blocks` must be a k x k x (T - 1) array, here " +
               dims(k, k, T - 1) + ", not " +
               dims(subdiagonal_blocks.n_rows, subdiagonal_blocks.n_cols,
                    subdiagonal_blocks.n_slices));
  }
  const std::size_t n = k * T;
  if (location.n_elem != n) {
    Rcpp::stop("`location` must have k T = " + std::to_string(n) + " elements (k = " +
               std::to_string(k) + " values in each of T = " + std::to_string(T) +
               " periods), not " + std::to_string(location.n_elem));
  }
  const std::size_t kk = k * k;
  require_finite(location.memptr(), n, "location");
  require_finite(diagonal_blocks.memptr(), kk * T, "diagonal_blocks");
  require_finite(subdiagonal_blocks.memptr(), subdiagonal_blocks.n_elem, "subdiagonal_blocks");
  for (std::size_t t = 0; t < T; ++t) {
    require_symmetric(diagonal_blocks.slice_memptr(t), k, "diagonal_blocks", t + 1);
  }
}

// `count` draws of rmvnorm_block_precision from one factorisation, after its
// checks; draw d is handed to store(d, x) (k T values) as soon as it is
// made.  A draw with a value that is not finite stops the call.
template <class Store>
void block_precision_draws(const arma::vec& location, const arma::cube& diagonal_blocks,
                           const arma::cube& subdiagonal_blocks, std::size_t count, double* x,
                           Store&& store) {
  using namespace morvantiquelax::block_tridiagonal;
  const std::size_t k = diagonal_blocks.n_rows;
  const std::size_t T = diagonal_blocks.n_slices;
  const std::size_t kk = k * k;
  const std::size_t n = k * T;
  // The T blocks L_t; C_t is needed only while period t + 1 is factorised
  // (the backward substitution forms C_t' x_t+1 as L_t^-1 S_t' x_t+1), so
  // one block holds it, k values the vector of the backward step, and k T
  // values y.
  std::unique_ptr<double[]> storage(new double[kk * (T + 1) + k + (count > 1 ? n : 0)]);
  double* L = storage.get();
  double* C = L + kk * T;
  double* v = C + kk;
  double* y = count > 1 ? v + k : x;  // one draw: y is made in place

  morvantiquelax::precision_form::interrupt_poller poll(block_work_per_poll);
  const failure f = factor_forward(diagonal_blocks.memptr(), subdiagonal_blocks.memptr(), kk,
                                   location.memptr(), k, T, L, C, y, poll);
  if (f.period > 0) {
    Rcpp::stop("`diagonal_blocks` and `subdiagonal_blocks` must form a positive definite "
               "precision: the block of period " +
               std::to_string(f.period) + " fails to factorise (its leading minor of order " +
               std::to_string(f.order) + " is not positive definite" +
               (f.period > 1 ? " once the periods before it are eliminated)" : ")"));
  }
  auto checked_store = [&](std::size_t d, double* xd) {
    if (!morvantiquelax::all_finite(xd, n)) {
      Rcpp::stop("`location` must be small enough for a finite draw (the draw overflows)");
    }
    store(d, xd);
  };
  if (count == 1) {
    draw_from_factor(L, subdiagonal_blocks.memptr(), kk, k, T, x, v, poll);
    checked_store(0, x);
  } else {
    draws_from_factor(L, subdiagonal_blocks.memptr(), kk, k, T, y, count, x, checked_store, poll);
  }
}

}  // namespace

arma::vec rmvnorm_block_precision(const arma::vec& location, const arma::cube& diagonal_blocks,
                                  const arma::cube& subdiagonal_blocks) {
  check_block_arguments(location, diagonal_blocks, subdiagonal_blocks);
  arma::vec x(diagonal_blocks.n_rows * diagonal_blocks.n_slices);  // y, then y + e, then the draw
  block_precision_draws(location, diagonal_blocks, subdiagonal_blocks, 1, x.memptr(),
                        [](std::size_t, const double*) {});
  return x;
}

arma::mat rmvnorm_block_precision_n(const arma::vec& location, const arma::cube& diagonal_blocks,
                                    const arma::cube& subdiagonal_blocks, const arma::uword n) {
  check_block_arguments(location, diagonal_blocks, subdiagonal_blocks);
  const std::size_t m = diagonal_blocks.n_rows * diagonal_blocks.n_slices;
  arma::mat draws = morvantiquelax::allocate_or_explain(
      "rmvnorm_block_precision_n", "the matrix of `n` draws",
      8.0 * static_cast<double>(n) * static_cast<double>(m),
      [&] { return morvantiquelax::result_matrix(n, m); });
  if (n == 0) return draws;
  // draw_lanes draws at a time and the backward step's k values for each
  std::unique_ptr<double[]> x(
      new double[morvantiquelax::block_tridiagonal::draw_lanes * (m + diagonal_blocks.n_rows)]);
  double* out = draws.memptr();
  block_precision_draws(location, diagonal_blocks, subdiagonal_blocks, n, x.get(),
                        [&](std::size_t d, const double* xd) {
                          for (std::size_t i = 0; i < m; ++i) out[d + i * n] = xd[i];
                        });
  return draws;
}
