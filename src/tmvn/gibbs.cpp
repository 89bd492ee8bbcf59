// Multivariate normal draws restricted to a polytope lower <= D x <= upper, by
// a coordinate-wise Gibbs sampler in whitened coordinates.
//
// With L L' = Sigma and x = L z + mu, the target on z is a standard normal
// restricted to
//     a <= M z <= b,   M = D L,   a = lower - D mu,   b = upper - D mu.
// Given all other coordinates, z_i is a standard normal truncated to the
// interval that the m constraints leave for it:
//     a - M_-i z_-i <= w z_i <= b - M_-i z_-i,   w = column i of M,
// which rtnormcpp samples exactly.
//
// Regimes and modes:
//   p = 1   independent exact draws from the univariate truncated normal;
//   p >= 2  one chain for all rows when every row asks for the same
//           distribution (mean, lower and upper with identical rows), else a
//           chain of burnin + 1 sweeps per row, restarted from the start point.
//
// The order of draws from R's stream is fixed by the loops below: rows in
// order, sweeps in order, coordinates 0..p-1 within a sweep, one rtnormcpp
// call per coordinate.
#include "routines/gibbs.h"
#include "routines/univariate.h"
#include "../univariate/truncated_normal_internal.h"
#include "r_boundary.h"
#include "result_storage.h"
#include "sizes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
// On x86 with GCC or Clang, a variant of the dense interval loop for
// processors with AVX is chosen at run time (not on Windows, whose stack
// alignment does not suit 256-bit spills).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32)
#define MORVANTIQUELAX_X86_DISPATCH 1
#include <immintrin.h>
#else
#define MORVANTIQUELAX_X86_DISPATCH 0
#endif

namespace {

constexpr double feasibility_margin = 1e-08;
constexpr double largest_double = 1.7976931348623157e308;

// NaN is not greater than anything, so it counts as finite here.
inline bool is_finite_bound(double x) { return !(std::fabs(x) > largest_double); }

// An interval [lower, upper] for one coordinate.
struct interval {
  double lower, upper;
};

// Rows j0 .. m - 1 of a dense coordinate one at a time (see below), the ends
// running on from `ends`.
inline interval dense_rows(const double* base, const double* w_prev, double now_prev,
                           const double* w, const double* low, const double* high, double old,
                           arma::uword j0, arma::uword m, double* rest, interval ends) {
  for (arma::uword j = j0; j < m; ++j) {
    const double mz = w_prev ? base[j] + w_prev[j] * now_prev : base[j];
    const double r = mz - w[j] * old;
    rest[j] = r;
    const double q_lo = (low[j] - r) / w[j];
    const double q_up = (high[j] - r) / w[j];
    if (q_lo > ends.lower) ends.lower = q_lo;
    if (q_up < ends.upper) ends.upper = q_up;
  }
  return ends;
}

// One coordinate of the dense sweep (every coefficient of M nonzero): row by
// row, M z = base + w_prev now_prev (base alone when w_prev is null), then
// r = M z - w old, written to rest (which may be base), and the interval for
// z(i) as coordinate_interval gives it, the lower quotient of each row from
// `low`, the upper one from `high`.  The arithmetic of each row is that of
// keeping M z in memory: a product and a sum to move it, then the same for r.
// A vector lane keeps the largest lower and the smallest upper quotient of
// its rows (maxpd and minpd select q > end ? q : end and q < end ? q : end,
// so a NaN never replaces an end), every lane operation the IEEE operation of
// the scalar code; the lanes' ends are combined at the end.  Only the sign of
// a zero end could depend on that order, and the draw does not.
interval dense_coordinate_portable(const double* base, const double* w_prev, double now_prev,
                                   const double* w, const double* low, const double* high,
                                   double old, arma::uword m, double* rest) {
  double lo_end = R_NegInf, up_end = R_PosInf;
  arma::uword j = 0;
#ifdef __SSE2__
  const __m128d old2 = _mm_set1_pd(old);
  const __m128d now2 = _mm_set1_pd(now_prev);
  __m128d lower_end = _mm_set1_pd(R_NegInf);
  __m128d upper_end = _mm_set1_pd(R_PosInf);
  for (; j + 2 <= m; j += 2) {
    __m128d mz = _mm_loadu_pd(base + j);
    if (w_prev) mz = _mm_add_pd(mz, _mm_mul_pd(_mm_loadu_pd(w_prev + j), now2));
    const __m128d w2 = _mm_loadu_pd(w + j);
    const __m128d r = _mm_sub_pd(mz, _mm_mul_pd(w2, old2));
    _mm_storeu_pd(rest + j, r);
    lower_end = _mm_max_pd(_mm_div_pd(_mm_sub_pd(_mm_loadu_pd(low + j), r), w2), lower_end);
    upper_end = _mm_min_pd(_mm_div_pd(_mm_sub_pd(_mm_loadu_pd(high + j), r), w2), upper_end);
  }
  double lanes[4];
  _mm_storeu_pd(lanes, lower_end);
  _mm_storeu_pd(lanes + 2, upper_end);
  lo_end = lanes[1] > lanes[0] ? lanes[1] : lanes[0];
  up_end = lanes[3] < lanes[2] ? lanes[3] : lanes[2];
#endif
  return dense_rows(base, w_prev, now_prev, w, low, high, old, j, m, rest, {lo_end, up_end});
}

#if MORVANTIQUELAX_X86_DISPATCH
// The same with four rows at a time, for processors with AVX.  Only AVX is
// enabled (no FMA), so the arithmetic is the same IEEE operations in the
// same order.
__attribute__((target("avx"))) interval dense_coordinate_avx(
    const double* base, const double* w_prev, double now_prev, const double* w,
    const double* low, const double* high, double old, arma::uword m, double* rest) {
  const __m256d old4 = _mm256_set1_pd(old);
  const __m256d now4 = _mm256_set1_pd(now_prev);
  __m256d lower_end = _mm256_set1_pd(R_NegInf);
  __m256d upper_end = _mm256_set1_pd(R_PosInf);
  arma::uword j = 0;
  for (; j + 4 <= m; j += 4) {
    __m256d mz = _mm256_loadu_pd(base + j);
    if (w_prev) mz = _mm256_add_pd(mz, _mm256_mul_pd(_mm256_loadu_pd(w_prev + j), now4));
    const __m256d w4 = _mm256_loadu_pd(w + j);
    const __m256d r = _mm256_sub_pd(mz, _mm256_mul_pd(w4, old4));
    _mm256_storeu_pd(rest + j, r);
    lower_end =
        _mm256_max_pd(_mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(low + j), r), w4), lower_end);
    upper_end =
        _mm256_min_pd(_mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(high + j), r), w4), upper_end);
  }
  double lanes[8];
  _mm256_storeu_pd(lanes, lower_end);
  _mm256_storeu_pd(lanes + 4, upper_end);
  double lo_end = lanes[0], up_end = lanes[4];
  for (int k = 1; k < 4; ++k) {
    if (lanes[k] > lo_end) lo_end = lanes[k];
    if (lanes[4 + k] < up_end) up_end = lanes[4 + k];
  }
  return dense_rows(base, w_prev, now_prev, w, low, high, old, j, m, rest, {lo_end, up_end});
}
#endif

// Everything a sweep reads, built once per call.  The one-element vectors are
// the arguments of the per-coordinate rtnormcpp call: they are filled in
// place, and since Armadillo keeps vectors this short in the object itself,
// neither they nor the one-element result touch the heap.
struct sweep_context {
  arma::uword p;
  arma::uword m;
  const arma::mat& M;  // D L, m x p
  arma::vec zero;      // {0.0}, the mean of every coordinate update
  arma::vec lo;        // {t}
  arma::vec up;        // {u}
  arma::vec s;         // M_-i z_-i (or M z when kept current), length m
  bool running;        // keep M z current instead of recomputing M_-i z_-i
  // The nonzero coefficients of M by column (compressed columns), for the
  // sweep that keeps M z current: in column i, the positive coefficients at
  // col_start[i] .. col_negative[i] - 1, then the negative ones up to
  // col_start[i + 1] - 1.  rest holds M_-i z_-i at those rows.
  std::vector<arma::uword> col_start, col_negative, row;
  std::vector<double> value, rest;
  // When no coefficient of M is zero (and M has four rows or more), the
  // sweep runs densely, row by row:
  // for row j of column i, the bound whose quotient gives the lower end of
  // the interval (a(j) for a positive coefficient, b(j) for a negative one)
  // at the same place in bound_low (m x p, by column), the other in
  // bound_high; rest_dense holds M_-i z_-i by row.
  bool dense;
  std::vector<double> bound_low, bound_high, rest_dense;
  interval (*dense_coordinate)(const double*, const double*, double, const double*,
                               const double*, const double*, double, arma::uword,
                               double*) = dense_coordinate_portable;

  sweep_context(const arma::mat& M_)
      : p(M_.n_cols), m(M_.n_rows), M(M_), zero(1, arma::fill::zeros), lo(1), up(1), s(M_.n_rows),
        running(M_.is_finite()), dense(false) {
    if (!running) return;
    col_start.reserve(p + 1);
    col_negative.reserve(p);
    col_start.push_back(0);
    for (arma::uword i = 0; i < p; ++i) {
      for (int positive = 1; positive >= 0; --positive) {
        if (!positive) col_negative.push_back(row.size());
        for (arma::uword j = 0; j < m; ++j) {
          const double w = M.at(j, i);
          if (positive ? (w > 0.0) : (w < 0.0)) {
            row.push_back(j);
            value.push_back(w);
          }
        }
      }
      col_start.push_back(row.size());
    }
    rest.resize(row.size());
    // Worth it from four rows on; below, the compressed columns are as quick.
    dense = m >= 4 && row.size() == static_cast<std::size_t>(m) * p;
    if (!dense) return;
    bound_low.resize(row.size());
    bound_high.resize(row.size());
    rest_dense.resize(m);
#if MORVANTIQUELAX_X86_DISPATCH
    // MORVANTIQUELAX_NO_AVX=1 keeps the portable loop (the tests compare the
    // two).
    const char* no_avx = std::getenv("MORVANTIQUELAX_NO_AVX");
    __builtin_cpu_init();
    if (!(no_avx && no_avx[0] == '1') && __builtin_cpu_supports("avx")) {
      dense_coordinate = dense_coordinate_avx;
    }
#endif
  }

  // The bounds of a chain, a <= M z <= b.
  void set_bounds(const arma::vec& a, const arma::vec& b) {
    if (!dense) return;
    const double* w = M.memptr();
    for (arma::uword i = 0; i < p; ++i) {
      for (arma::uword j = 0; j < m; ++j) {
        const std::size_t k = static_cast<std::size_t>(i) * m + j;
        bound_low[k] = w[k] > 0.0 ? a[j] : b[j];
        bound_high[k] = w[k] > 0.0 ? b[j] : a[j];
      }
    }
  }
};

// s = M_-i z_-i: the product of M without column i and z without element i.
// Every s(j) is accumulated from 0 over k = 0..p-1 (k != i) in order, as a
// column-major matrix-vector product does; the rows are taken eight (then two)
// at a time so that their sums proceed side by side.
inline void product_without_column(const double* M, arma::uword m, arma::uword p, arma::uword i,
                                   const double* z, double* s) {
  arma::uword j = 0;
  for (; j + 8 <= m; j += 8) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, s5 = 0.0, s6 = 0.0, s7 = 0.0;
    const double* row = M + j;
    for (arma::uword k = 0; k < p; ++k) {
      if (k == i) continue;
      const double zk = z[k];
      const double* c = row + static_cast<std::size_t>(k) * m;
      s0 += c[0] * zk;
      s1 += c[1] * zk;
      s2 += c[2] * zk;
      s3 += c[3] * zk;
      s4 += c[4] * zk;
      s5 += c[5] * zk;
      s6 += c[6] * zk;
      s7 += c[7] * zk;
    }
    s[j] = s0;
    s[j + 1] = s1;
    s[j + 2] = s2;
    s[j + 3] = s3;
    s[j + 4] = s4;
    s[j + 5] = s5;
    s[j + 6] = s6;
    s[j + 7] = s7;
  }
  for (; j + 2 <= m; j += 2) {
    double s0 = 0.0, s1 = 0.0;
    const double* row = M + j;
    for (arma::uword k = 0; k < p; ++k) {
      if (k == i) continue;
      const double zk = z[k];
      const double* c = row + static_cast<std::size_t>(k) * m;
      s0 += c[0] * zk;
      s1 += c[1] * zk;
    }
    s[j] = s0;
    s[j + 1] = s1;
  }
  for (; j < m; ++j) {
    double acc = 0.0;
    for (arma::uword k = 0; k < p; ++k) {
      if (k == i) continue;
      acc += M[j + static_cast<std::size_t>(k) * m] * z[k];
    }
    s[j] = acc;
  }
}

// Narrows [t, u] by one constraint: (lo_bound - r) / w from below and
// (up_bound - r) / w from above.
inline void narrow(double lo_bound, double up_bound, double r, double w, double& t, double& u) {
#ifdef __SSE2__
  // Both quotients in one packed subtraction and division: each lane is the
  // IEEE operation of the scalar code below.
  const __m128d q =
      _mm_div_pd(_mm_sub_pd(_mm_set_pd(up_bound, lo_bound), _mm_set1_pd(r)), _mm_set1_pd(w));
  const double q_lo = _mm_cvtsd_f64(q);
  const double q_up = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
#else
  const double q_lo = (lo_bound - r) / w;
  const double q_up = (up_bound - r) / w;
#endif
  if (q_lo > t) t = q_lo;
  if (q_up < u) u = q_up;
}

// The interval for z(i) left by the m constraints r_lo <= w z(i) <= r_up,
// r_lo = a - s, r_up = b - s.  A zero coefficient gives no bound; a NaN
// quotient never replaces a running bound.
inline void coordinate_interval(const double* w, const double* am, const double* bm,
                                const double* s, arma::uword m, double& t, double& u) {
  t = R_NegInf;
  u = R_PosInf;
  for (arma::uword j = 0; j < m; ++j) {
    const double wj = w[j];
    if (wj == 0.0) continue;
    if (wj > 0.0) {
      narrow(am[j], bm[j], s[j], wj, t, u);
    } else {
      narrow(bm[j], am[j], s[j], wj, t, u);
    }
  }
}

// One Gibbs sweep keeping the product M z current: it is computed afresh at
// the start of the sweep (so rounding cannot build up over the chain), and
// for coordinate i, M_-i z_-i = M z - w z(i) with w = column i of M; after
// the draw, M z moves by w (z(i)_new - z(i)_old).  O(m) per coordinate
// instead of O(m p).  Used when M is finite, where both forms agree to
// rounding.
template <bool dense>
void gibbs_sweep_running(sweep_context& ctx, const arma::vec& a, const arma::vec& b,
                         arma::vec& z) {
  const arma::uword p = ctx.p;
  const arma::uword m = ctx.m;
  const double* Mmem = ctx.M.memptr();
  double* Mz = ctx.s.memptr();
  const double* am = a.memptr();
  const double* bm = b.memptr();
  double* zm = z.memptr();
  const arma::uword* start = ctx.col_start.data();
  const arma::uword* negative = ctx.col_negative.data();
  const arma::uword* row = ctx.row.data();
  const double* value = ctx.value.data();
  double* rest = ctx.rest.data();

  // M z: the product without a column, with the column index past the end.
  product_without_column(Mmem, m, p, p, zm, Mz);

  // With a dense M, M z moves with each new z(i) only through rest_dense:
  // coordinate i starts from M_-(i-1) z_-(i-1) and the new z(i-1).
  double* rest_row = ctx.rest_dense.data();
  for (arma::uword i = 0; i < p; ++i) {
    const arma::uword first = start[i], mid = negative[i], last = start[i + 1];
    const double old = zm[i];
    // The interval for z(i), as coordinate_interval gives it, over the
    // constraints with a nonzero coefficient; the sign of the coefficient
    // says which bound each quotient moves.
    double t = R_NegInf;
    double u = R_PosInf;
    if constexpr (dense) {
      const std::size_t offset = static_cast<std::size_t>(i) * m;
      const interval tu = ctx.dense_coordinate(
          i == 0 ? Mz : rest_row, i == 0 ? nullptr : Mmem + offset - m, i == 0 ? 0.0 : zm[i - 1],
          Mmem + offset, ctx.bound_low.data() + offset, ctx.bound_high.data() + offset, old, m,
          rest_row);
      t = tu.lower;
      u = tu.upper;
    } else {
      // Positive coefficients: the lower bound gives the lower quotient;
      // negative ones: the upper bound does.
      for (arma::uword k = first; k < mid; ++k) {
        const arma::uword j = row[k];
        const double r = Mz[j] - value[k] * old;
        rest[k] = r;
        narrow(am[j], bm[j], r, value[k], t, u);
      }
      for (arma::uword k = mid; k < last; ++k) {
        const arma::uword j = row[k];
        const double r = Mz[j] - value[k] * old;
        rest[k] = r;
        narrow(bm[j], am[j], r, value[k], t, u);
      }
    }
    // What rtnormcpp({0}, 1, {t}, {u}) draws, without building its vectors.
    if (t >= u) Rcpp::stop(morvantiquelax::msg_lower_not_below_upper);
    const double now = morvantiquelax::rtnorm_one(0.0, 1.0, t, u);
    zm[i] = now;
    if constexpr (!dense) {
      for (arma::uword k = first; k < last; ++k) Mz[row[k]] = rest[k] + value[k] * now;
    }
  }
}

// One Gibbs sweep over z, coordinate by coordinate; each new z(i) is used at
// once by the later coordinates.  a and b are the bounds last given to
// ctx.set_bounds.
void gibbs_sweep(sweep_context& ctx, const arma::vec& a, const arma::vec& b, arma::vec& z) {
  if (ctx.running) {
    if (ctx.dense) {
      gibbs_sweep_running<true>(ctx, a, b, z);
    } else {
      gibbs_sweep_running<false>(ctx, a, b, z);
    }
    return;
  }
  const arma::uword p = ctx.p;
  const arma::uword m = ctx.m;
  const double* Mmem = ctx.M.memptr();
  double* s = ctx.s.memptr();
  const double* am = a.memptr();
  const double* bm = b.memptr();

  for (arma::uword i = 0; i < p; ++i) {
    product_without_column(Mmem, m, p, i, z.memptr(), s);

    const double* w = Mmem + static_cast<std::size_t>(i) * m;
    double t, u;
    coordinate_interval(w, am, bm, s, m, t, u);

    ctx.lo[0] = t;
    ctx.up[0] = u;
    z[i] = rtnormcpp(ctx.zero, 1.0, ctx.lo, ctx.up)[0];
  }
}

// Row r of `result` = (L z + mu)': each element the sum over the lower
// triangle of L's row, from 0 in the order of the columns, as the
// column-by-column product accumulates it, then the mean.  The sums are kept
// in registers.
inline void store_state(const arma::mat& L, const arma::vec& z, const arma::vec& mu,
                        arma::mat& result, arma::uword r) {
  const arma::uword p = L.n_rows;
  const double* Lm = L.memptr();
  const double* zm = z.memptr();
  for (arma::uword j = 0; j < p; ++j) {
    double x = 0.0;
    for (arma::uword k = 0; k <= j; ++k) x += Lm[j + k * p] * zm[k];
    result.at(r, j) = x + mu[j];
  }
}

// At most one row, or every element equal to the one above it (NaN != NaN,
// so a NaN makes two rows different).
bool has_identical_rows(const arma::mat& X) {
  const arma::uword r = X.n_rows;
  if (r <= 1) return true;
  for (arma::uword c = 0; c < X.n_cols; ++c) {
    for (arma::uword k = 1; k < r; ++k) {
      if (!(X.at(k, c) == X.at(k - 1, c))) return false;
    }
  }
  return true;
}

// Polling for an interrupt draws nothing; once in 1024 sweeps keeps it cheap.
// Large systems poll more often (a power of two fewer sweeps), so that about
// 2^22 coefficient operations at most pass between two looks: a sweep costs
// about p m of them when M z is kept current, p^2 m otherwise.
std::uint64_t sweeps_per_poll(const sweep_context& ctx) {
  const double rows = ctx.m > 0 ? static_cast<double>(ctx.m) : 1.0;
  const double work = static_cast<double>(ctx.p) * rows * (ctx.running ? 1.0 : ctx.p);
  std::uint64_t period = 1024;
  while (period > 1 && static_cast<double>(period) * work > 4194304.0) period /= 2;
  return period;
}

inline void poll_interrupt(std::uint64_t sweep, std::uint64_t period) {
  if ((sweep & (period - 1)) == period - 1) morvantiquelax::check_interrupt();
}

// p = 1: independent draws, no chain.
arma::mat univariate_draws(const arma::mat& mean, const arma::mat& covariance, const arma::mat& D,
                           const arma::mat& lower, const arma::mat& upper) {
  const arma::uword N = mean.n_rows;
  const double d = D(0, 0);
  // A binding constraint needs a spread to truncate: with a zero, negative,
  // infinite or NaN variance the draw would have no law on the interval.
  if ((d > 0.0 || d < 0.0) && !(covariance(0, 0) > 0.0 && std::isfinite(covariance(0, 0)))) {
    Rcpp::stop("the variance covariance[1, 1] must be positive and finite");
  }
  // Without one, a variance of 0 gives the mean, but a negative, infinite or
  // NaN one gives no normal draw either: refused before drawing.  (An empty
  // covariance fails where the variance is read, after the draws.)
  if (covariance.n_elem > 0 && !(covariance(0, 0) >= 0.0 && std::isfinite(covariance(0, 0)))) {
    Rcpp::stop("the variance covariance[1, 1] must be finite and not negative");
  }
  // Every branch below writes the whole column, the draws straight into it.
  arma::mat result = morvantiquelax::result_matrix(N, 1);
  double* out = result.memptr();
  if (d > 0.0) {
    const double sd = std::sqrt(covariance(0, 0));
    const arma::vec lo = lower.col(0) / d;
    const arma::vec up = upper.col(0) / d;
    morvantiquelax::rtnormcpp_into(mean.colptr(0), N, sd, lo, up, out);
  } else if (d < 0.0) {
    const double sd = std::sqrt(covariance(0, 0));
    const arma::vec lo = upper.col(0) / d;
    const arma::vec up = lower.col(0) / d;
    morvantiquelax::rtnormcpp_into(mean.colptr(0), N, sd, lo, up, out);
  } else {
    // d = 0 (or NaN): the constraint is void.  The normals first, then the
    // variance is read.
    for (arma::uword k = 0; k < N; ++k) out[k] = norm_rand();
    const double sd = std::sqrt(covariance(0, 0));
    const double* mu = mean.colptr(0);
    for (arma::uword k = 0; k < N; ++k) out[k] = out[k] * sd + mu[k];
  }
  return result;
}

// Starting points in the original coordinates, one row per row of lower:
// `initial` when it lies inside every constraint by the margin in every row,
// otherwise the minimum-norm solution of D x = target, the target inside each
// interval (midpoint, or just inside the one finite end, or 0).
arma::mat starting_points(const arma::mat& D, const arma::mat& lower, const arma::mat& upper,
                          const arma::mat& initial) {
  const arma::mat V = initial * D.t();
  const arma::umat inside = (lower + feasibility_margin <= V) && (V <= upper - feasibility_margin);
  const arma::uword m = D.n_rows;
  const arma::uword feasible_constraints = arma::accu(arma::all(inside, 0));
  if (feasible_constraints == m) return initial;

  // The pseudo-inverse of D' is one singular value decomposition; measured
  // at about 2.2 times the time of a QR decomposition of the same square
  // matrix, counted as 6 max(m, p) min(m, p)^2 operations.
  const double rows = static_cast<double>(D.n_cols), cols = static_cast<double>(m);
  const double small = std::fmin(rows, cols), large = std::fmax(rows, cols);
  morvantiquelax::require_interruptible(
      "rtmvnorm", "D (" + morvantiquelax::dims_text(cols, rows) + ")",
      "the pseudo-inverse of D' that finds a starting point inside the constraints",
      6.0 * large * small * small, 8.0 * (2.0 * rows * cols + small * small));

  const arma::uword R = lower.n_rows;
  arma::mat T(R, m);
  for (arma::uword k = 0; k < R; ++k) {
    for (arma::uword j = 0; j < m; ++j) {
      const double lo = lower.at(k, j);
      const double up = upper.at(k, j);
      const bool lo_finite = is_finite_bound(lo);
      const bool up_finite = is_finite_bound(up);
      double target;
      if (lo_finite && up_finite) {
        target = (lo + up) * 0.5;
      } else if (lo_finite) {
        target = lo + feasibility_margin;
      } else if (up_finite) {
        target = up - feasibility_margin;
      } else {
        target = 0.0;
      }
      T.at(k, j) = target;
    }
  }
  return T * arma::pinv(D.t());
}

// The steps before the sweeps that run as one call of LAPACK or BLAS, which
// R cannot interrupt: the Cholesky factorisation of the covariance, the
// products initial D' (the feasibility test) and D L.  Refused up front when
// one of them needs more than the limit of sizes.h.  (The pseudo-inverse for
// an infeasible start is checked where it is needed.)
void require_uninterrupted_steps_fit(const arma::mat& covariance, const arma::mat& D,
                                     const arma::mat& initial) {
  const double p = covariance.n_rows, m = D.n_rows, starts = initial.n_rows;
  morvantiquelax::require_interruptible(
      "rtmvnorm", "covariance (" + morvantiquelax::dims_text(p, covariance.n_cols) + ")",
      "its Cholesky factorisation", p * p * p / 3.0, 8.0 * 3.0 * p * p);
  const std::string shape = "D (" + morvantiquelax::dims_text(m, D.n_cols) + ")";
  morvantiquelax::require_interruptible("rtmvnorm", shape,
                                        "the product of D with the Cholesky factor",
                                        2.0 * m * p * p, 8.0 * (2.0 * m * p + p * p));
  morvantiquelax::require_interruptible(
      "rtmvnorm", shape, "the product of initial (" + std::to_string(initial.n_rows) +
                             " rows) with D', which tests the start,",
      2.0 * starts * m * D.n_cols, 8.0 * (starts * (m + D.n_cols) + m * D.n_cols));
}

}  // namespace

int morvantiquelax::gibbs_covariance_status(const arma::mat& covariance) {
  const arma::uword p = covariance.n_rows;
  for (arma::uword j = 0; j < p; ++j) {
    for (arma::uword i = 0; i < j; ++i) {
      if (!(covariance.at(i, j) == covariance.at(j, i))) return 1;
    }
  }
  arma::mat upper_factor;
  if (!arma::chol(upper_factor, covariance)) return 2;
  const arma::mat L = upper_factor.t();
  // The rtmvnorm solve, without its fallback: it fails exactly when the
  // solve would find L singular; the right-hand side plays no part in that.
  arma::vec z;
  if (!arma::solve(z, L, arma::vec(p, arma::fill::ones), arma::solve_opts::no_approx)) return 3;
  return 0;
}

arma::mat rtmvnorm(const arma::mat& mean, const arma::mat& covariance, const arma::mat& D,
                   const arma::mat& lower, const arma::mat& upper, const arma::mat& initial,
                   const arma::uword burnin) {
  const arma::uword N = mean.n_rows;
  const arma::uword p = mean.n_cols;

  if (p == 1) return univariate_draws(mean, covariance, D, lower, upper);
  if (p == 0) return arma::mat(N, 0);
  // Every row is written below (one per state kept, or one per chain).
  arma::mat result = morvantiquelax::result_matrix(N, p);

  // Materialised, so that a shape mismatch is reported by operator>= itself.
  const arma::umat empty_interval = (lower >= upper);
  if (arma::any(arma::vectorise(empty_interval))) {
    Rcpp::stop("lower bound must be smaller than upper bound");
  }

  require_uninterrupted_steps_fit(covariance, D, initial);
  const arma::mat X0 = starting_points(D, lower, upper, initial);

  const arma::mat L = arma::chol(covariance).t();
  const arma::mat M = D * L;
  sweep_context ctx(M);

  // Sweep counts in 64 bits, so that burnin + N cannot wrap around.
  const std::uint64_t burn = burnin;

  if (has_identical_rows(mean) && has_identical_rows(lower) && has_identical_rows(upper)) {
    // One chain; its successive states after the burn-in are the rows.
    const arma::vec mu = mean.row(0).t();
    const arma::vec Dmu = D * mu;
    const arma::vec a = lower.row(0).t() - Dmu;
    const arma::vec b = upper.row(0).t() - Dmu;
    ctx.set_bounds(a, b);
    arma::vec z = arma::solve(L, X0.row(0).t() - mu);
    const std::uint64_t total = burn + N;
    const std::uint64_t period = sweeps_per_poll(ctx);
    for (std::uint64_t sweep = 0; sweep < total; ++sweep) {
      gibbs_sweep(ctx, a, b, z);
      if (sweep >= burn) store_state(L, z, mu, result, static_cast<arma::uword>(sweep - burn));
      poll_interrupt(sweep, period);
    }
    return result;
  }

  // One chain of burnin + 1 sweeps per row, each from its starting point.
  const bool shared_bounds = (lower.n_rows == 1);
  const std::uint64_t total = burn + 1;
  arma::vec lo, up, x0;
  if (shared_bounds) {
    lo = lower.row(0).t();
    up = upper.row(0).t();
    x0 = X0.row(0).t();
  }
  std::uint64_t sweeps_done = 0;
  const std::uint64_t period = sweeps_per_poll(ctx);
  for (arma::uword k = 0; k < N; ++k) {
    const arma::vec mu = mean.row(k).t();
    if (!shared_bounds) {
      lo = lower.row(k).t();
      up = upper.row(k).t();
      x0 = X0.row(k).t();
    }
    const arma::vec Dmu = D * mu;
    const arma::vec a = lo - Dmu;
    const arma::vec b = up - Dmu;
    ctx.set_bounds(a, b);
    arma::vec z = arma::solve(L, x0 - mu);
    for (std::uint64_t sweep = 0; sweep < total; ++sweep) {
      gibbs_sweep(ctx, a, b, z);
      poll_interrupt(sweeps_done++, period);
    }
    store_state(L, z, mu, result, k);
  }
  return result;
}
