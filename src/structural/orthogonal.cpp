// Orthogonal complements, QR factors with a sign normalisation, and Haar
// draws on the orthogonal group.
//
// All QR factorisations are Armadillo's (LAPACK dgeqrf + dorgqr: Householder
// reflections, no pivoting).  The column signs of a Householder factor are
// part of the results, so no other factorisation may be substituted.
#include "checks.h"

#include <algorithm>

// Orthonormal basis of the orthogonal complement of the column space of x
// (m x n, m >= n): the last m - n columns of the full Householder Q.
arma::mat orthogonal_complement_matrix_QK(const arma::mat& x) {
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
  arma::mat Q, R;
  arma::qr_econ(Q, R, x);  // m < n falls back to the full decomposition
  for (arma::uword i = 0; i < R.n_cols; ++i) {
    if (R(i, i) < 0.0) Q.col(i) *= -1.0;  // checked access: fails at i = m when m < n
  }
  return Q;
}

// Haar-distributed n x n orthogonal matrix: the sign-normalised QR factor of
// a matrix of independent standard normals.
arma::mat rhaar1(const int& n) {
  const arma::uword order = static_cast<arma::uword>(n);  // a negative n reads as >= 2^31
  arma::mat X(order, order);  // applies the size limit before anything is drawn
  // Filled in chunks of an even length, which draws exactly what one fill of
  // all n * n values would, looking for a user interrupt between chunks.
  constexpr arma::uword chunk = arma::uword(1) << 16;
  for (arma::uword start = 0; start < X.n_elem; start += chunk) {
    if (start > 0) Rcpp::checkUserInterrupt();
    morvantiquelax::randn_fill(X.memptr() + start, std::min(chunk, X.n_elem - start));
  }
  return qr_sign_cpp(X);
}
