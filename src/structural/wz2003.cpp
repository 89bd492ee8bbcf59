// Waggoner-Zha (2003) sign normalisation of structural matrices.
//
// A structural matrix is identified only up to the signs of its rows.  Among
// the candidate sign patterns s, the normalisation picks the one whose
// sign-adjusted matrix D(s) A has an inverse closest to the inverse H of a
// benchmark, in the distance trace(E W E^T), E = inv(D(s) A) - H.
#include "checks.h"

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

// Chooses the row of sign_patterns (the first 2^N rows, in order) whose
// sign-adjusted candidate is closest to the benchmark; ties go to the lower
// row, NaN distances are never chosen.
arma::rowvec normalisation_wz2003_s(const arma::mat& candidate, const arma::mat& benchmark_inverse,
                                    const arma::mat& weight, const arma::mat& sign_patterns) {
  const arma::uword N = candidate.n_rows;
  check_equation_count("normalisation_wz2003_s", "candidate", N);
  const int K = static_cast<int>(std::pow(2.0, static_cast<double>(N)));

  arma::vec distance(K, arma::fill::zeros);
  const bool square_weight = (weight.n_rows == N && weight.n_cols == N);
  arma::mat E, EW;  // working storage, reused for every pattern
  for (int k = 0; k < K; ++k) {
    E = arma::inv(arma::diagmat(sign_patterns.row(k)) * candidate);
    E -= benchmark_inverse;
    if (N == 0) continue;  // no rows, no quadratic forms
    if (!square_weight) {  // raises the size-mismatch message of e_0 * weight * e_0^T
      distance[k] += arma::as_scalar(E.row(0) * weight * E.row(0).t());
    }
    // e_n W e_n^T for every row e_n of E, from the rows of E W, added in row order.
    EW = E * weight;
    for (arma::uword n = 0; n < N; ++n) {
      double form = 0.0;
      for (arma::uword j = 0; j < N; ++j) form += EW.at(n, j) * E.at(n, j);
      distance[k] += form;
    }
  }

  // Running minimum replaced only by a strictly smaller value.
  double best = std::numeric_limits<double>::infinity();
  arma::uword chosen = 0;
  for (int k = 0; k < K; ++k) {
    if (distance[k] < best) {
      best = distance[k];
      chosen = static_cast<arma::uword>(k);
    }
  }
  return sign_patterns.row(chosen);
}

// Normalises every slice of draws, in place, against the benchmark and
// returns a copy of the normalised cube.
arma::cube normalisation_wz2003(arma::cube& draws, const arma::mat& benchmark) {
  const arma::uword N = draws.n_rows;

  const arma::mat H = arma::inv(benchmark);
  const arma::mat W = benchmark.t() * benchmark;

  // The 2^N x N table exceeds the 32-bit element count from N = 28 on, where
  // sizing it fails with the size-limit message.  Beyond 30 equations 2^N
  // does not even fit the count, so the same message is raised without
  // computing it.
  if (N > max_equations) {
    throw std::logic_error(
        "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD");
  }
  const arma::uword K = static_cast<arma::uword>(std::pow(2.0, static_cast<double>(N)));

  // Row k holds +1 in column i where bit N-1-i of k is set and -1 elsewhere:
  // row 0 is all -1, the last row all +1, column 0 follows the leading bit.
  arma::mat sign_patterns(K, N);  // exceeds the 32-bit element count for N >= 28
  for (arma::uword i = 0; i < N; ++i) {
    const arma::uword shift = N - 1 - i;
    for (arma::uword k = 0; k < K; ++k) {
      sign_patterns.at(k, i) = ((k >> shift) & 1U) ? 1.0 : -1.0;
    }
  }

  for (arma::uword s = 0; s < draws.n_slices; ++s) {
    const arma::rowvec pattern = normalisation_wz2003_s(draws.slice(s), H, W, sign_patterns);
    draws.slice(s) = arma::diagmat(pattern) * draws.slice(s);
  }
  return draws;
}
