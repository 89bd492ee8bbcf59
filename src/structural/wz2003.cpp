// Waggoner-Zha (2003) sign normalisation of structural matrices.
//
// A structural matrix is identified only up to the signs of its rows.  Among
// the candidate sign patterns s, the normalisation picks the one whose
// sign-adjusted matrix D(s) A has an inverse closest to the inverse H of a
// benchmark, in the distance trace(E W E^T), E = inv(D(s) A) - H.
#include "checks.h"
#include "r_boundary.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// 2^N must fit the 32-bit signed count of sign patterns.
constexpr arma::uword max_equations = 30;

void check_equation_count(const char* routine, const char* argument, arma::uword n) {
  if (n > max_equations) {
    Rcpp::stop(std::string(routine) + ": `" + argument + "` has " + std::to_string(n) +
               " rows; at most " + std::to_string(max_equations) +
               " equations are supported, as all 2^N sign patterns are searched");
  }
}

}  // namespace

namespace {

// Sign patterns searched between two looks for a user interrupt.
constexpr arma::uword patterns_per_poll = 1024;

// Index k* of the pattern, among patterns 0 .. K-1 written into `pattern` by
// pattern_at(k, pattern), whose sign-adjusted candidate is closest to the
// benchmark.  The running minimum starts at +infinity and is replaced only by
// a strictly smaller distance, so ties go to the lower index, NaN distances
// are never chosen, and k* = 0 when no distance is finite.  Keeps nothing per
// pattern: the memory used does not grow with K.
template <class PatternAt>
arma::uword closest_pattern(const arma::mat& candidate, const arma::mat& benchmark_inverse,
                            const arma::mat& weight, arma::uword K, PatternAt pattern_at) {
  const arma::uword N = candidate.n_rows;
  const bool square_weight = (weight.n_rows == N && weight.n_cols == N);
  double best = std::numeric_limits<double>::infinity();
  arma::uword chosen = 0;
  arma::rowvec pattern;
  arma::mat E, EW;  // working storage, reused for every pattern
  for (arma::uword k = 0; k < K; ++k) {
    if (k % patterns_per_poll == patterns_per_poll - 1) morvantiquelax::check_interrupt();
    pattern_at(k, pattern);
    E = arma::inv(arma::diagmat(pattern) * candidate);
    E -= benchmark_inverse;
    double distance = 0.0;
    if (N > 0) {
      if (!square_weight) {  // raises the size-mismatch message of e_0 * weight * e_0^T
        distance += arma::as_scalar(E.row(0) * weight * E.row(0).t());
      }
      // e_n W e_n^T for every row e_n of E, from the rows of E W, added in row order.
      EW = E * weight;
      for (arma::uword n = 0; n < N; ++n) {
        double form = 0.0;
        for (arma::uword j = 0; j < N; ++j) form += EW.at(n, j) * E.at(n, j);
        distance += form;
      }
    }
    if (distance < best) {
      best = distance;
      chosen = k;
    }
  }
  return chosen;
}

// 2^N, for N <= max_equations.
arma::uword pattern_count(arma::uword N) {
  return static_cast<arma::uword>(static_cast<int>(std::pow(2.0, static_cast<double>(N))));
}

}  // namespace

// Chooses the row of sign_patterns (the first 2^N rows, in order) whose
// sign-adjusted candidate is closest to the benchmark; ties go to the lower
// row, NaN distances are never chosen.
arma::rowvec normalisation_wz2003_s(const arma::mat& candidate, const arma::mat& benchmark_inverse,
                                    const arma::mat& weight, const arma::mat& sign_patterns) {
  const arma::uword N = candidate.n_rows;
  check_equation_count("normalisation_wz2003_s", "candidate", N);
  const arma::uword K = pattern_count(N);
  // Every one of the 2^N patterns is read; a short table fails before the
  // search, with the message its first missing row would give.
  if (sign_patterns.n_rows < K) throw std::logic_error("Mat::row(): index out of bounds");

  const arma::uword chosen =
      closest_pattern(candidate, benchmark_inverse, weight, K,
                      [&sign_patterns](arma::uword k, arma::rowvec& pattern) { pattern = sign_patterns.row(k); });
  return sign_patterns.row(chosen);
}

// Normalises every slice of draws, in place, against the benchmark and
// returns a copy of the normalised cube.
arma::cube normalisation_wz2003(arma::cube& draws, const arma::mat& benchmark) {
  const arma::uword N = draws.n_rows;

  const arma::mat H = arma::inv(benchmark);
  const arma::mat W = benchmark.t() * benchmark;

  // The search runs over all 2^N patterns; a table of them would exceed the
  // 32-bit element count from N = 28 on, which is where the routine stops.
  // Beyond 30 equations 2^N does not even fit the count.
  if (N >= 28) {
    throw std::logic_error(
        "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD");
  }
  const arma::uword K = pattern_count(N);

  // Pattern k holds +1 in column i where bit N-1-i of k is set and -1
  // elsewhere: pattern 0 is all -1, the last all +1, column 0 follows the
  // leading bit.  Generated as needed rather than stored as a 2^N x N table.
  const auto pattern_at = [N](arma::uword k, arma::rowvec& pattern) {
    pattern.set_size(N);
    for (arma::uword i = 0; i < N; ++i) pattern[i] = ((k >> (N - 1 - i)) & 1U) ? 1.0 : -1.0;
  };

  arma::rowvec pattern;
  for (arma::uword s = 0; s < draws.n_slices; ++s) {
    if (s % patterns_per_poll == patterns_per_poll - 1) morvantiquelax::check_interrupt();
    // A view on the slice's memory: Cube::slice() would keep a matrix object
    // per slice for the lifetime of the cube.
    arma::mat slice(draws.slice_memptr(s), N, draws.n_cols, false, true);
    pattern_at(closest_pattern(slice, H, W, K, pattern_at), pattern);
    slice = arma::diagmat(pattern) * slice;
  }
  return draws;
}
