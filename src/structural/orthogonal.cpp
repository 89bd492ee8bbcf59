// Orthogonal complements, QR factors with a sign normalisation, and Haar
// draws on the orthogonal group.
//
// All QR factorisations are Armadillo's (LAPACK dgeqrf + dorgqr: Householder
// reflections, no pivoting).  The column signs of a Householder factor are
// part of the results, so no other factorisation may be substituted.
//
// Each decomposition is one LAPACK call, which R cannot interrupt: sizes
// whose decomposition would run for minutes are refused first (sizes.h).
#include "checks.h"
#include "sizes.h"

#include <algorithm>
#include <string>

// Orthonormal basis of the orthogonal complement of the column space of x
// (m x n, m >= n): the last m - n columns of the full Householder Q.
arma::mat orthogonal_complement_matrix_QK(const arma::mat& x) {
  const double m = x.n_rows, n = x.n_cols;
  morvantiquelax::require_interruptible(
      "orthogonal_complement_matrix_QK", "x (" + morvantiquelax::dims_text(m, n) + ")",
      "its full QR decomposition, with an orthogonal factor of " + morvantiquelax::dims_text(m, m) + ",",
      morvantiquelax::qr_flops(m, n, m), 8.0 * (2.0 * m * m + m * n));
  arma::mat Q, R;
  arma::qr(Q, R, x);  // on failure Q and R are left empty
  // Unsigned on purpose: n > m wraps to a huge count that tail_cols rejects.
  const arma::uword count = x.n_rows - x.n_cols;
  return Q.tail_cols(count);
}

// Orthogonal factor of the economical QR decomposition, with each column
// negated where the matching diagonal element of R is negative, so that
// Q^T x has a non-negative diagonal.
arma::mat qr_sign_cpp(const arma::mat& x) {
  const arma::uword m = x.n_rows;
  // Both factors would first be sized m x m; only the size limit of that
  // step is kept here, without allocating two m x m matrices that the
  // economical decomposition replaces anyway.
  if (m > 0xFFFF && double(m) * double(m) > double(ARMA_MAX_UWORD)) {
    throw std::logic_error(
        "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD");
  }
  const double rows = m, cols = x.n_cols, k = std::min(rows, cols);
  morvantiquelax::require_interruptible(
      "qr_sign_cpp", "x (" + morvantiquelax::dims_text(rows, cols) + ")", "its QR decomposition",
      morvantiquelax::qr_flops(rows, cols, k), 8.0 * (2.0 * rows * k + k * cols));
  arma::mat Q, R;
  arma::qr_econ(Q, R, x);  // m < n falls back to the full decomposition
  for (arma::uword i = 0; i < R.n_cols; ++i) {
    if (R(i, i) < 0.0) Q.col(i) *= -1.0;  // checked access: fails at i = m when m < n
  }
  return Q;
}

// Haar-distributed n x n orthogonal matrix: the sign-normalised QR factor of
// a matrix of independent standard normals.
// Everything about the size is settled before the first draw: the order, the
// limit of the matrix type (n > 65535), the work of the decomposition and the
// memory of the matrix.  The fill looks for an interrupt as it goes
// (randn_fill); the decomposition cannot be interrupted.
arma::mat rhaar1(const int& n) {
  if (n < 0) {
    Rcpp::stop("rhaar1: `n` must be a non-negative order, not " +
               (n == NA_INTEGER ? std::string("NA") : std::to_string(n)));
  }
  const arma::uword order = static_cast<arma::uword>(n);
  const double size = static_cast<double>(n) * static_cast<double>(n);
  if (size > static_cast<double>(ARMA_MAX_UWORD)) {
    throw std::logic_error(
        "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD");
  }
  // The normals, the two factors and the result.
  const double bytes = 8.0 * 4.0 * size;
  morvantiquelax::require_interruptible(
      "rhaar1", "n = " + std::to_string(n),
      "the QR decomposition of the " + morvantiquelax::dims_text(n, n) + " matrix of normals",
      morvantiquelax::qr_flops(n, n, n), bytes);
  arma::mat X = morvantiquelax::allocate_or_explain(
      "rhaar1", "the " + morvantiquelax::dims_text(n, n) + " orthogonal matrix", bytes,
      [order] { return arma::mat(order, order, arma::fill::none); });
  morvantiquelax::randn_fill(X.memptr(), X.n_elem);
  return qr_sign_cpp(X);
}
