// Row-by-row sampler of restricted structural matrices.
//
// Row i of B is restricted to b_i V_i.  Given the other rows, it is redrawn
// as beta^T W^T U_i V_i, where U_i^T U_i = T (V_i Omega_i V_i^T)^{-1},
// T = nu - N, W is an orthogonal basis of R^{r_i} whose first column is the
// normalised image w1n = w^T V_i^T U_i^T / |.| of the unit direction w
// orthogonal to the other rows, beta[0] has density proportional to
// |t|^T exp(-T t^2 / 2) (a signed square root of chi^2_{T+1} / T) and
// beta[1..] are N(0, 1/T).
//
// Why W^T: with h = beta^T W^T (coordinates of beta in the basis W), the row's
// component along the determinant direction is h . w1n = beta[0], so the
// conditional density |det B|^T exp(-b P_i b^T / 2) becomes
// |beta[0]|^T exp(-T |beta|^2 / 2).  With W itself in place of W^T that holds
// only when W is symmetric, which the basis from the Householder QR of w1n is
// for one sign of w1n[0] and not for the other; beta^T W would then put the
// generalised-normal coordinate on the wrong direction.  For r_i = 1, or
// whenever W is symmetric, both products are the same.
#include "checks.h"
#include "r_boundary.h"
#include "sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Normal draws held at a time (even, so that every chunk but the last is
// drawn in whole pairs) and sweeps between looks for a user interrupt.  Rows
// between looks: 64 for small systems, every row from 100 equations on (a row
// costs a QR decomposition of order N, 3e6 operations at N = 100).
constexpr arma::uword normals_per_chunk = 8192;
constexpr arma::uword rows_per_poll = 64;
constexpr arma::uword every_row_from = 100;
constexpr arma::uword sweeps_per_poll = 1024;

// Sum of squares of n standard normals each multiplied by `scale`, drawn by
// the standard normal fill: the same draws, products and two-accumulator
// summation order as filling all n values, scaling them and summing their
// squares with library_sum, but through a buffer of normals_per_chunk values
// (T + 1 can be 2^31), looking for an interrupt between chunks.
double scaled_square_sum(arma::uword n, double scale, arma::vec& chunk) {
  double even = 0.0, odd = 0.0;  // sums over the even and the odd positions
  for (arma::uword start = 0; start < n; start += normals_per_chunk) {
    if (start > 0) morvantiquelax::check_interrupt();
    const arma::uword m = std::min(normals_per_chunk, n - start);
    morvantiquelax::randn_fill(chunk.memptr(), m);
    arma::uword i = 0;
    for (; i + 1 < m; i += 2) {
      const double a = chunk[i] * scale, b = chunk[i + 1] * scale;
      even += a * a;
      odd += b * b;
    }
    if (i < m) {  // only in the last chunk, when n is odd
      const double a = chunk[i] * scale;
      even += a * a;
    }
  }
  return even + odd;
}

}  // namespace

arma::cube rgennorm(const int S, arma::mat& B, const arma::cube& row_precisions, const int& nu,
                    const arma::field<arma::mat>& restrictions, const bool normalise) {
  if (S < 0) {
    Rcpp::stop("rgennorm: `S` must be a non-negative number of draws, not " +
               (S == NA_INTEGER ? std::string("NA") : std::to_string(S)));
  }
  // The starting matrix enters every draw: an infinite or NaN element would
  // give NaN draws, not draws of the law.
  if (!B.is_finite()) Rcpp::stop("rgennorm: `B` must contain finite numbers only");
  const arma::uword N = row_precisions.n_rows;
  // In 64 bits, so that an extreme nu cannot wrap around to a positive T.
  const double T = static_cast<double>(static_cast<long long>(nu) - static_cast<long long>(N));
  const double scale = std::pow(T, -0.5);

  // Sizes, before anything is drawn: the decomposition that every row draw
  // makes (one LAPACK call), and the array of draws.
  const double order = N;
  if (N >= 2) {
    morvantiquelax::require_interruptible(
        "rgennorm", "N = " + std::to_string(N),
        "the QR decomposition of the " + morvantiquelax::dims_text(order, order - 1.0) +
            " matrix of the other rows, made for every row drawn,",
        morvantiquelax::qr_flops(order, order - 1.0, order),
        8.0 * (3.0 * order * order));
  }
  const double elements = order * order * static_cast<double>(S);
  const std::string array = "the " + morvantiquelax::dims_text(order, order) + " x " +
                            std::to_string(S) + " array of draws";
  if (elements > static_cast<double>(ARMA_MAX_UWORD)) {
    char count[32];
    std::snprintf(count, sizeof count, "%.4g", elements);
    Rcpp::stop("rgennorm: S = " + std::to_string(S) + " is too large: " + array + " has " +
               count + " elements (" + morvantiquelax::memory_text(8.0 * elements) +
               "), more than the 4294967295 that an array of this library can hold");
  }
  arma::cube draws = morvantiquelax::allocate_or_explain(
      "rgennorm", array, 8.0 * elements, [N, S] {
        // Every slice is written below before the next is drawn.
        return arma::cube(N, N, static_cast<arma::uword>(S), arma::fill::none);
      });
  const arma::uword row_poll = N >= every_row_from ? 1 : rows_per_poll;
  arma::field<arma::mat> U(N);  // per-equation factors, computed in the first sweep
  arma::vec chunk(normals_per_chunk);
  arma::uword rows_drawn = 0;

  for (arma::uword s = 0; s < draws.n_slices; ++s) {
    if (N == 0 && s % sweeps_per_poll == sweeps_per_poll - 1) morvantiquelax::check_interrupt();
    for (arma::uword i = 0; i < N; ++i) {
      if (++rows_drawn % row_poll == 0) morvantiquelax::check_interrupt();
      const arma::mat& V = restrictions(i);
      if (s == 0) {
        const arma::mat& Omega = row_precisions.slice(i);
        const arma::mat Q = V * Omega * V.t();
        const arma::mat P = (Q + Q.t()) * 0.5;
        arma::mat scaled_inverse = arma::inv_sympd(P);
        scaled_inverse *= T;
        U(i) = arma::chol(scaled_inverse);
      }
      const arma::mat& Ui = U(i);
      const arma::uword r = V.n_rows;

      // Unit direction orthogonal to every other row of B.
      arma::mat others = B;
      others.shed_row(i);
      const arma::mat w = orthogonal_complement_matrix_QK(others.t());

      const arma::rowvec w1 = w.t() * V.t() * Ui.t();
      const double length = std::sqrt(arma::dot(w1, w1));
      const arma::rowvec w1n = w1 / length;

      arma::mat W;
      if (r == 1) {
        W = w1n;
      } else {
        W = arma::join_rows(w1n.t(), orthogonal_complement_matrix_QK(w1n.t()));
      }

      arma::vec beta(r, arma::fill::zeros);
      beta(0) = std::pow(scaled_square_sum(static_cast<arma::uword>(T + 1.0), scale, chunk), 0.5);
      if (R::runif(0.0, 1.0) < 0.5) beta(0) = -beta(0);
      if (r > 1) {
        arma::vec z2 = morvantiquelax::randn_vec(r - 1);
        z2 *= scale;
        beta.subvec(1, r - 1) = z2;
      }

      const arma::rowvec b = beta.t() * W.t() * Ui;
      B.row(i) = b * V;
    }
    // Copied into the slice's memory: Cube::slice() would keep a matrix
    // object per slice for the lifetime of the cube.
    if (B.n_rows != N || B.n_cols != N) {
      throw std::logic_error("Mat::init(): size is fixed and hence cannot be changed");
    }
    std::copy(B.memptr(), B.memptr() + B.n_elem, draws.slice_memptr(s));
  }

  if (normalise) {
    const arma::mat benchmark = arma::diagmat(arma::sign(B.diag())) * B;
    normalisation_wz2003(draws, benchmark);  // in place; its returned copy is not needed
  }
  return draws;
}
