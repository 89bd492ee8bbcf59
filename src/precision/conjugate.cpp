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
// Per draw, from R's stream: the matrix normal one standard normal fill of
// r x c values (column-major Z); the Bartlett factor p chi-square draws (one
// chi-square fill of one value per diagonal entry, in order) then one
// standard normal fill of the p (p - 1) / 2 entries below the diagonal
// (column by column); rmniw first the Bartlett factor of Sigma, then the fill
// of Z.
#include "routines/precision.h"
#include "routines/univariate.h"
#include "all_finite.h"
#include "gaussian_precision.h"
#include "sizes.h"

#include <cmath>
#include <string>

namespace {

using morvantiquelax::precision_form::dims;

// The lower Cholesky factor of a symmetric positive definite matrix named
// `name`, checked (square, finite, symmetric, positive definite).
arma::mat checked_factor(const arma::mat& x, const char* routine, const char* name) {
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
  arma::mat factor;
  if (!arma::chol(factor, x, "lower")) {
    Rcpp::stop("`" + std::string(name) + "` must be positive definite");
  }
  return factor;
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

// The Bartlett factor A (p x p, lower triangular) of W(I, df).
arma::mat bartlett(arma::uword p, double df) {
  arma::mat a(p, p, arma::fill::zeros);
  for (arma::uword i = 0; i < p; ++i) {
    double chi2;
    morvantiquelax::chi2_fill(&chi2, 1, df - static_cast<double>(i));
    a(i, i) = std::sqrt(chi2);
  }
  if (p > 1) {
    arma::vec z(p * (p - 1) / 2);
    morvantiquelax::randn_fill(z.memptr(), z.n_elem);
    arma::uword e = 0;
    for (arma::uword j = 0; j < p; ++j) {
      for (arma::uword i = j + 1; i < p; ++i) a(i, j) = z[e++];
    }
  }
  return a;
}

// S with S S' ~ IW(C C', df): S = C A'^-1, i.e. S A' = C.
arma::mat inverse_wishart_root(const arma::mat& c, double df) {
  const arma::mat a = bartlett(c.n_rows, df);
  // S = C A'^-1  <=>  A S' = C'
  return arma::solve(arma::trimatl(a), c.t(), arma::solve_opts::fast).t();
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
  const arma::mat r = checked_factor(row, "rmatnorm", row_name);
  const arma::mat q = checked_factor(col, "rmatnorm", col_name);
  check_count_fits(n, static_cast<double>(mean.n_elem));
  arma::cube out(mean.n_rows, mean.n_cols, n, arma::fill::none);
  arma::mat z(mean.n_rows, mean.n_cols);
  for (arma::uword s = 0; s < n; ++s) {
    morvantiquelax::randn_fill(z.memptr(), z.n_elem);
    // rows: R z (variance) or F'^-1 z (precision)
    arma::mat x = row_is_precision ? arma::mat(arma::solve(arma::trimatu(r.t()), z, arma::solve_opts::fast))
                                   : arma::mat(arma::trimatl(r) * z);
    // columns: x Q' (variance) or x F^-1 (precision): solve F' y' = x'
    if (col_is_precision) {
      x = arma::solve(arma::trimatu(q.t()), x.t(), arma::solve_opts::fast).t();
    } else {
      x = x * arma::trimatu(q.t());
    }
    out.slice(s) = mean + x;
    morvantiquelax::check_interrupt();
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
  const arma::mat factor = checked_factor(scale, routine, "scale");
  const arma::uword p = factor.n_rows;
  check_df(df, p);
  check_count_fits(n, static_cast<double>(p) * p);
  arma::cube out(p, p, n, arma::fill::none);
  for (arma::uword s = 0; s < n; ++s) {
    const arma::mat root = inverse ? inverse_wishart_root(factor, df)
                                   : arma::mat(arma::trimatl(factor) * bartlett(p, df));
    out.slice(s) = root * root.t();
    morvantiquelax::check_interrupt();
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
  const arma::mat r = checked_factor(row_var, "rmniw", "row_var");
  const arma::mat c = checked_factor(scale, "rmniw", "scale");
  const arma::uword p = c.n_rows;
  check_df(df, p);
  check_count_fits(n, static_cast<double>(mean.n_elem) + static_cast<double>(p) * p);
  arma::cube coefficients(mean.n_rows, mean.n_cols, n, arma::fill::none);
  arma::cube covariance(p, p, n, arma::fill::none);
  arma::mat z(mean.n_rows, mean.n_cols);
  for (arma::uword s = 0; s < n; ++s) {
    const arma::mat root = inverse_wishart_root(c, df);
    covariance.slice(s) = root * root.t();
    morvantiquelax::randn_fill(z.memptr(), z.n_elem);
    coefficients.slice(s) = mean + arma::trimatl(r) * z * root.t();
    morvantiquelax::check_interrupt();
  }
  if (!morvantiquelax::all_finite(covariance.memptr(), covariance.n_elem) ||
      !morvantiquelax::all_finite(coefficients.memptr(), coefficients.n_elem)) {
    overflow("`scale`, `row_var` and `mean` must be small enough, and `df` not so close to p - 1, "
             "for a finite draw");
  }
  return Rcpp::List::create(Rcpp::Named("B") = coefficients, Rcpp::Named("Sigma") = covariance);
}
