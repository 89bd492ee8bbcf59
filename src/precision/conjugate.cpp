// Draws of the conjugate laws of Gaussian regressions and VARs: matrix normal,
// Wishart, inverse Wishart and their Normal-inverse-Wishart pair.
//
// Bartlett decomposition: with scale = L L' (lower Cholesky) and A lower
// triangular with A[i, i] = sqrt(chi^2_{df - i}) (i = 0, ..., p - 1) and
// A[i, j] ~ N(0, 1) below the diagonal, L A A' L' ~ W(scale, df).  For
// Sigma ~ IW(scale, df) (Sigma^-1 ~ W(scale^-1, df)), with scale = C C':
// C'^-1 is a square root of scale^-1, so Sigma^-1 = C'^-1 A A' C^-1 and
// Sigma = S S' with S = C A'^-1 -- one triangular solve, no inverse of the
// scale, and S serves as the column factor of the matrix normal of
// B | Sigma in the Normal-inverse-Wishart draw.
//
// Matrix normal MN(M, U, V) (Cov(vec B) = V (x) U): B = M + R Z Q' with
// R R' = U and Q Q' = V, Z a matrix of standard normals; from a precision
// U^-1 = F F' the root is R = F'^-1 (a triangular solve).
//
// From R's stream, after all checks: the matrix normal one standard normal
// fill of r x c values (column-major Z) per draw.  The Wishart draws first
// the squared diagonals of all n Bartlett factors, one chi-square fill of n
// values per diagonal entry i (df - i degrees of freedom, i = 0, ..., p - 1),
// then per draw one standard normal fill of the p (p - 1) / 2 entries below
// the diagonal, column by column; rmniw the same diagonals first, then per
// draw the fill below the diagonal and the fill of Z.  (One chi-square fill
// per entry and call, not per draw: a fill seeds its gamma generator from
// one uniform, which costs as much as a few hundred normals.)  The products
// are Eigen's kernels.
#include "routines/precision.h"
#include "routines/univariate.h"
#include "all_finite.h"
#include "gaussian_precision.h"
#include "sizes.h"

#include <Morvantiquelax/eigen.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using morvantiquelax::precision_form::dims;
using EMat = Eigen::MatrixXd;
using EMap = Eigen::Map<EMat>;
using ConstEMap = Eigen::Map<const EMat>;

// Draws between two looks for a user interrupt.
constexpr arma::uword draws_per_poll = 64;

// The lower Cholesky factor of a symmetric positive definite matrix named
// `name`, checked (square, finite, symmetric, positive definite).
EMat checked_factor(const arma::mat& x, const char* routine, const char* name) {
  using morvantiquelax::precision_form::require_finite;
  using morvantiquelax::precision_form::require_symmetric;
  if (x.n_rows == 0 || x.n_rows != x.n_cols) {
    Rcpp::stop("`" + std::string(name) + "` must be a square matrix with at least one row, not " +
               dims(x.n_rows, x.n_cols));
  }
  require_finite(x.memptr(), x.n_elem, name);
  require_symmetric(x.memptr(), x.n_rows, name);
  const double p = x.n_rows;
  morvantiquelax::require_interruptible(routine, "`" + std::string(name) + "` (" +
                                                     dims(x.n_rows, x.n_cols) + ")",
                                        "its Cholesky factorisation", p * p * p / 3.0, 8.0 * p * p);
  const Eigen::LLT<EMat, Eigen::Lower> llt(ConstEMap(x.memptr(), x.n_rows, x.n_cols));
  if (llt.info() != Eigen::Success) {
    Rcpp::stop("`" + std::string(name) + "` must be positive definite");
  }
  return llt.matrixL();
}

void check_count_fits(arma::uword n, double per_draw) {
  if (static_cast<double>(n) * per_draw > 4294967295.0) {
    Rcpp::stop("`n` draws do not fit in one array (at most 4294967295 values)");
  }
}

void check_df(double df, arma::uword p) {
  if (!(std::isfinite(df) && df > static_cast<double>(p) - 1.0)) {
    Rcpp::stop("`df` must be a finite number greater than p - 1 = " + std::to_string(p - 1));
  }
}

// The squared diagonals of the Bartlett factors of n draws: entry (i, s),
// chi^2(df - i), for draw s; one chi-square fill of n values per i.
EMat bartlett_diagonals(Eigen::Index p, arma::uword n, double df) {
  EMat chi2(n, p);
  for (Eigen::Index i = 0; i < p; ++i) {
    morvantiquelax::chi2_fill(chi2.col(i).data(), n, df - static_cast<double>(i));
  }
  return chi2.transpose();
}

// The Bartlett factor A (p x p, lower triangular) of W(I, df), given its
// squared diagonal.
EMat bartlett(const double* squared_diagonal, Eigen::Index p) {
  EMat a = EMat::Zero(p, p);
  if (p > 1) {
    std::vector<double> normals(p * (p - 1) / 2);
    morvantiquelax::randn_fill(normals.data(), normals.size());
    Eigen::Index e = 0;
    for (Eigen::Index j = 0; j < p; ++j) {
      for (Eigen::Index i = j + 1; i < p; ++i) a(i, j) = normals[e++];
    }
  }
  for (Eigen::Index i = 0; i < p; ++i) a(i, i) = std::sqrt(squared_diagonal[i]);
  return a;
}

// out = S S' (p x p), from its lower triangle (half the products).
void outer_square(const EMat& root, double* out) {
  const Eigen::Index p = root.rows();
  EMap w(out, p, p);
  w.setZero();
  w.selfadjointView<Eigen::Lower>().rankUpdate(root);
  for (Eigen::Index j = 1; j < p; ++j) {
    for (Eigen::Index i = 0; i < j; ++i) w(i, j) = w(j, i);
  }
}

// S with S S' ~ W(L L', df) (inverse = false: S = L A) or ~ IW(L L', df)
// (inverse: S = L A'^-1, from A S' = L').
EMat wishart_root(const EMat& l, const double* squared_diagonal, bool inverse) {
  const EMat a = bartlett(squared_diagonal, l.rows());
  if (!inverse) return l.triangularView<Eigen::Lower>() * a;
  return a.triangularView<Eigen::Lower>().solve(l.transpose()).transpose();
}

[[noreturn]] void overflow(const char* names) {
  Rcpp::stop(std::string(names) + " (the draw overflows)");
}

}  // namespace

arma::cube rmatnorm(const arma::uword n, const arma::mat& mean, const arma::mat& row,
                    const arma::mat& col, const bool row_is_precision, const bool col_is_precision) {
  const char* row_name = row_is_precision ? "row_precision" : "row_var";
  const char* col_name = col_is_precision ? "col_precision" : "col_var";
  morvantiquelax::precision_form::require_finite(mean.memptr(), mean.n_elem, "mean");
  if (row.n_rows != mean.n_rows || row.n_cols != mean.n_rows) {
    Rcpp::stop("`" + std::string(row_name) + "` must be " + dims(mean.n_rows, mean.n_rows) +
               " (the rows of `mean`), not " + dims(row.n_rows, row.n_cols));
  }
  if (col.n_rows != mean.n_cols || col.n_cols != mean.n_cols) {
    Rcpp::stop("`" + std::string(col_name) + "` must be " + dims(mean.n_cols, mean.n_cols) +
               " (the columns of `mean`), not " + dims(col.n_rows, col.n_cols));
  }
  const EMat r = checked_factor(row, "rmatnorm", row_name);
  const EMat q = checked_factor(col, "rmatnorm", col_name);
  check_count_fits(n, static_cast<double>(mean.n_elem));
  const ConstEMap m(mean.memptr(), mean.n_rows, mean.n_cols);
  arma::cube out(mean.n_rows, mean.n_cols, n, arma::fill::none);
  EMat z(mean.n_rows, mean.n_cols), x(mean.n_rows, mean.n_cols);
  for (arma::uword s = 0; s < n; ++s) {
    morvantiquelax::randn_fill(z.data(), z.size());
    // rows: R z (variance) or F'^-1 z (precision)
    if (row_is_precision) {
      x = r.transpose().triangularView<Eigen::Upper>().solve(z);
    } else {
      x.noalias() = r.triangularView<Eigen::Lower>() * z;
    }
    // columns: x Q' (variance) or x F^-1 (precision)
    EMap slice(out.slice_memptr(s), mean.n_rows, mean.n_cols);
    if (col_is_precision) {
      slice = m + q.triangularView<Eigen::Lower>().solve<Eigen::OnTheRight>(x);
    } else {
      slice = m + x * q.transpose().triangularView<Eigen::Upper>();
    }
    if (s % draws_per_poll == draws_per_poll - 1) morvantiquelax::check_interrupt();
  }
  if (!morvantiquelax::all_finite(out.memptr(), out.n_elem)) {
    overflow("`mean` must be small enough for a finite draw");
  }
  return out;
}

namespace {

// n Wishart (inverse = false) or inverse Wishart draws, S S' with S = L A
// or S = C A'^-1.
arma::cube wishart_draws(const arma::uword n, const double df, const arma::mat& scale,
                         const char* routine, const bool inverse) {
  const EMat factor = checked_factor(scale, routine, "scale");
  const Eigen::Index p = factor.rows();
  check_df(df, p);
  check_count_fits(n, static_cast<double>(p) * p);
  arma::cube out(p, p, n, arma::fill::none);
  const EMat chi2 = bartlett_diagonals(p, n, df);
  for (arma::uword s = 0; s < n; ++s) {
    const EMat root = wishart_root(factor, chi2.col(s).data(), inverse);
    outer_square(root, out.slice_memptr(s));
    if (s % draws_per_poll == draws_per_poll - 1) morvantiquelax::check_interrupt();
  }
  if (!morvantiquelax::all_finite(out.memptr(), out.n_elem)) {
    overflow(inverse ? "`scale` must be small enough, and `df` not so close to p - 1, for a finite draw"
                     : "`scale` must be small enough for a finite draw");
  }
  return out;
}

}  // namespace

arma::cube rwishart(const arma::uword n, const double df, const arma::mat& scale) {
  return wishart_draws(n, df, scale, "rwishart", false);
}

arma::cube rinvwishart(const arma::uword n, const double df, const arma::mat& scale) {
  return wishart_draws(n, df, scale, "rinvwishart", true);
}

Rcpp::List rmniw(const arma::uword n, const arma::mat& mean, const arma::mat& row_var,
                 const arma::mat& scale, const double df) {
  morvantiquelax::precision_form::require_finite(mean.memptr(), mean.n_elem, "mean");
  if (row_var.n_rows != mean.n_rows || row_var.n_cols != mean.n_rows) {
    Rcpp::stop("`row_var` must be " + dims(mean.n_rows, mean.n_rows) +
               " (the rows of `mean`), not " + dims(row_var.n_rows, row_var.n_cols));
  }
  if (scale.n_rows != mean.n_cols || scale.n_cols != mean.n_cols) {
    Rcpp::stop("`scale` must be " + dims(mean.n_cols, mean.n_cols) +
               " (the columns of `mean`), not " + dims(scale.n_rows, scale.n_cols));
  }
  const EMat r = checked_factor(row_var, "rmniw", "row_var");
  const EMat c = checked_factor(scale, "rmniw", "scale");
  const Eigen::Index p = c.rows(), k = r.rows();
  check_df(df, p);
  check_count_fits(n, static_cast<double>(mean.n_elem) + static_cast<double>(p) * p);
  const ConstEMap m(mean.memptr(), k, p);
  arma::cube coefficients(k, p, n, arma::fill::none);
  arma::cube covariance(p, p, n, arma::fill::none);
  EMat z(k, p), rz(k, p);
  const EMat chi2 = bartlett_diagonals(p, n, df);
  for (arma::uword s = 0; s < n; ++s) {
    const EMat root = wishart_root(c, chi2.col(s).data(), true);
    outer_square(root, covariance.slice_memptr(s));
    morvantiquelax::randn_fill(z.data(), z.size());
    rz.noalias() = r.triangularView<Eigen::Lower>() * z;
    EMap b(coefficients.slice_memptr(s), k, p);
    b = m;
    b.noalias() += rz * root.transpose();
    if (s % draws_per_poll == draws_per_poll - 1) morvantiquelax::check_interrupt();
  }
  if (!morvantiquelax::all_finite(covariance.memptr(), covariance.n_elem) ||
      !morvantiquelax::all_finite(coefficients.memptr(), coefficients.n_elem)) {
    overflow("`scale`, `row_var` and `mean` must be small enough, and `df` not so close to p - 1, "
             "for a finite draw");
  }
  return Rcpp::List::create(Rcpp::Named("B") = coefficients, Rcpp::Named("Sigma") = covariance);
}
