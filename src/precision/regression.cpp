// The coefficient step of Bayesian regressions: draws of
//   beta ~ N(A^-1 (X' W y + P m), A^-1),   A = X' W X + P,
// W = diag(weights), P the prior precision (diagonal or dense), m the prior
// mean, for one equation or for N equations at once.
//
// Two routes:
//   * Cholesky: A from the weighted cross-product, then the library's dense
//     precision draw (rmvnorm_precision: one LAPACK Cholesky of A and two
//     triangular solves per draw).  O(T k^2 + k^3).
//   * Woodbury (Bhattacharya, Chakraborty and Mallick 2016), for diagonal P:
//     with Phi = W^1/2 X, D = P^-1, alpha = W^1/2 y - Phi m,
//       u ~ N(0, D), delta ~ N(0, I_T), v = Phi u + delta,
//       w = (Phi D Phi' + I_T)^-1 (alpha - v),   beta = m + u + D Phi' w.
//     Only T x T and T x k matrices: O(T^2 k) for the product, T^3 / 3 for
//     its Cholesky, O(T k) per draw.  With Psi = Phi D^1/2 and u = D^1/2 z:
//       beta = m + D^1/2 (z + Psi' M^-1 (alpha - Psi z - delta)),  M = Psi Psi' + I.
//
// The large products (X' W X, Psi Psi', and the products of a batch of
// draws) are Eigen's blocked kernels, run in panels with a look for a user
// interrupt between panels; every single factorisation is checked against
// the library's limit on uninterruptible work before anything is drawn.
#include "routines/precision.h"
#include "routines/univariate.h"
#include "all_finite.h"
#include "gaussian_precision.h"
#include "sizes.h"

#include <Morvantiquelax/eigen.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using morvantiquelax::precision_form::dims;
using morvantiquelax::precision_form::interrupt_poller;

using EMap = Eigen::Map<Eigen::MatrixXd>;
using ConstEMap = Eigen::Map<const Eigen::MatrixXd>;

const char* const routine_name = "sample_regression_coefficients";

// Multiply-adds between two looks for a user interrupt (tens of ms at most).
constexpr double panel_work = 3.2e7;

// Woodbury is chosen by "auto" for a diagonal prior precision when k exceeds
// this multiple of T.  The flop counts are equal at k = T (T k^2 + k^3 / 3
// against T^2 k + T^3 / 3); measured (bench/regression.R, T = 50 and 200),
// the routes take the same time at k = 0.8 T to 0.9 T, since the Cholesky
// route's k x k factorisation is LAPACK's and Woodbury's T x T one Eigen's.
constexpr double woodbury_ratio = 0.8;

enum route { cholesky_route = 1, woodbury_route = 2 };

std::string equation_text(arma::uword j, arma::uword N) {
  return N > 1 ? " of equation " + std::to_string(j + 1) : "";
}

// The regressors of equation j: X (shared or its own), followed, in the
// recursive form, by y[, 0:(j - 1)].
struct design {
  const arma::mat* own;
  arma::uword j;
  bool recursive;
  const arma::mat* y;
  arma::uword rows() const { return own->n_rows; }
  arma::uword cols() const { return own->n_cols + (recursive ? j : 0); }
  const double* column(arma::uword c) const {
    return c < own->n_cols ? own->colptr(c) : y->colptr(c - own->n_cols);
  }
};

// Psi = diag(row_scale) X diag(col_scale) (col_scale may be empty: 1).
Eigen::MatrixXd scaled_design(const design& x, const double* row_scale,
                              const arma::vec& col_scale) {
  const arma::uword T = x.rows(), k = x.cols();
  Eigen::MatrixXd psi(T, k);
  for (arma::uword c = 0; c < k; ++c) {
    const double* from = x.column(c);
    const double s = col_scale.n_elem ? col_scale[c] : 1.0;
    double* to = psi.data() + static_cast<std::size_t>(c) * T;
    for (arma::uword t = 0; t < T; ++t) to[t] = row_scale[t] * from[t] * s;
  }
  return psi;
}

// The choice of route, and the refusal of sizes that one call of the
// linear-algebra libraries could not finish within the library's limit.
int choose_route(int method, bool diagonal, arma::uword T, arma::uword k, arma::uword j,
                 arma::uword N) {
  const double Td = T, kd = k;
  int r = method;
  if (method == 0) {
    r = diagonal && (kd > woodbury_ratio * Td || kd * kd * kd / 3.0 > morvantiquelax::max_uninterruptible_flops)
            ? woodbury_route
            : cholesky_route;
  }
  if (r == woodbury_route && !diagonal) {
    Rcpp::stop("`method` \"woodbury\" needs a diagonal `prior_precision` (a vector of its "
               "diagonal)" + equation_text(j, N));
  }
  const std::string subject = "the regression" + equation_text(j, N) + " (" + dims(T, k) + ")";
  if (r == cholesky_route) {
    morvantiquelax::require_interruptible(routine_name, subject,
                                          "the Cholesky factorisation of its " + dims(k, k) +
                                              " posterior precision",
                                          kd * kd * kd / 3.0, 8.0 * kd * kd);
  } else {
    morvantiquelax::require_interruptible(routine_name, subject,
                                          "the Cholesky factorisation of its " + dims(T, T) +
                                              " matrix Phi D Phi' + I",
                                          Td * Td * Td / 3.0, 8.0 * (Td * Td + Td * kd));
  }
  return r;
}

// Lower triangle of S += A' A (transpose = true, A is T x k, S k x k) or of
// S += A A' (S is T x T), by panels of rows (of columns) of A.
template <class Target>
void rank_update(Target& S, const Eigen::MatrixXd& A, bool transpose) {
  const Eigen::Index T = A.rows(), k = A.cols();
  if (transpose) {
    const Eigen::Index step = std::max<Eigen::Index>(
        1, static_cast<Eigen::Index>(panel_work / (static_cast<double>(k) * k)));
    for (Eigen::Index t = 0; t < T; t += step) {
      const Eigen::Index rows = std::min(step, T - t);
      S.template selfadjointView<Eigen::Lower>().rankUpdate(A.middleRows(t, rows).transpose());
      morvantiquelax::check_interrupt();
    }
  } else {
    const Eigen::Index step = std::max<Eigen::Index>(
        1, static_cast<Eigen::Index>(panel_work / (static_cast<double>(T) * T)));
    for (Eigen::Index c = 0; c < k; c += step) {
      const Eigen::Index cols = std::min(step, k - c);
      S.template selfadjointView<Eigen::Lower>().rankUpdate(A.middleCols(c, cols));
      morvantiquelax::check_interrupt();
    }
  }
}

[[noreturn]] void overflow(arma::uword j, arma::uword N) {
  Rcpp::stop("`X`, `y` and `prior_mean`" + equation_text(j, N) +
             " must be small enough, and `prior_precision` and `weights` large enough, for a "
             "finite draw (the draw overflows)");
}

// n draws (k x n) of equation j by the Cholesky route.
arma::mat cholesky_draws(const design& x, const double* y, const double* w, const arma::mat& P,
                         const arma::vec& m, arma::uword n, arma::uword j, arma::uword N) {
  const arma::uword T = x.rows(), k = x.cols();
  std::vector<double> root(T), wy(T);
  for (arma::uword t = 0; t < T; ++t) {
    root[t] = std::sqrt(w[t]);
    wy[t] = w[t] * y[t];
  }
  const Eigen::MatrixXd phi = scaled_design(x, root.data(), arma::vec());
  arma::mat precision(k, k, arma::fill::zeros);  // A, built in place
  {
    Eigen::Map<Eigen::MatrixXd> A(precision.memptr(), k, k);
    rank_update(A, phi, true);
  }
  arma::vec b(k);
  for (arma::uword c = 0; c < k; ++c) {
    const double* col = x.column(c);
    double s = 0.0;
    for (arma::uword t = 0; t < T; ++t) s += col[t] * wy[t];
    b[c] = s;
  }
  for (arma::uword c = 0; c < k; ++c) {
    for (arma::uword r = c; r < k; ++r) {
      const double a = precision(r, c) + (P.n_cols == 1 ? (r == c ? P[r] : 0.0) : P(r, c));
      precision(r, c) = a;
      precision(c, r) = a;
    }
  }
  b += P.n_cols == 1 ? arma::vec(P.col(0) % m) : arma::vec(P * m);
  if (!morvantiquelax::all_finite(b.memptr(), k) ||
      !morvantiquelax::all_finite(precision.memptr(), precision.n_elem)) {
    overflow(j, N);
  }
  arma::mat draws;
  try {
    draws = rmvnorm_precision(b, precision, n);
  } catch (const Rcpp::exception& e) {
    const std::string what = e.what();
    const std::string pd = "`precision` must be positive definite";
    if (what.compare(0, pd.size(), pd) != 0) throw;
    Rcpp::stop("the posterior precision t(X) %*% diag(weights) %*% X + prior_precision" +
               equation_text(j, N) + " must be positive definite" + what.substr(pd.size()) +
               " (see `prior_precision`)");
  }
  arma::mat out = draws.t();
  if (!morvantiquelax::all_finite(out.memptr(), out.n_elem)) overflow(j, N);
  return out;
}

// n draws (k x n) of equation j by the Woodbury route (diagonal P).
arma::mat woodbury_draws(const design& x, const double* y, const double* w, const arma::vec& p,
                         const arma::vec& m, arma::uword n, arma::uword j, arma::uword N) {
  const arma::uword T = x.rows(), k = x.cols();
  std::vector<double> root(T);
  for (arma::uword t = 0; t < T; ++t) root[t] = std::sqrt(w[t]);
  arma::vec sd(k);  // D^1/2
  for (arma::uword c = 0; c < k; ++c) sd[c] = 1.0 / std::sqrt(p[c]);
  const Eigen::MatrixXd psi = scaled_design(x, root.data(), sd);
  Eigen::MatrixXd M = Eigen::MatrixXd::Identity(T, T);
  rank_update(M, psi, false);
  // alpha = W^1/2 y - Phi m = W^1/2 y - Psi (D^-1/2 m)
  Eigen::VectorXd alpha(T);
  for (arma::uword t = 0; t < T; ++t) alpha[t] = root[t] * y[t];
  Eigen::VectorXd scaled_mean(k);
  for (arma::uword c = 0; c < k; ++c) scaled_mean[c] = m[c] / sd[c];
  if (arma::any(m != 0.0)) alpha.noalias() -= psi * scaled_mean;
  if (!morvantiquelax::all_finite(alpha.data(), T) ||
      !morvantiquelax::all_finite(M.data(), static_cast<std::size_t>(T) * T)) {
    overflow(j, N);
  }
  const Eigen::LLT<Eigen::MatrixXd, Eigen::Lower> llt(M);
  if (llt.info() != Eigen::Success) overflow(j, N);  // M >= I: only non-finite values fail

  // The draws in batches of columns: fill z (k) then delta (T) per draw, in
  // draw order; then r = alpha - Psi z - delta, r <- M^-1 r, z += Psi' r.
  arma::mat out(k, n, arma::fill::none);
  const double per_draw = 4.0 * static_cast<double>(T) * k + static_cast<double>(T) * T;
  const arma::uword batch = static_cast<arma::uword>(std::max(1.0, std::floor(panel_work / per_draw)));
  Eigen::MatrixXd z, r;
  std::vector<double> delta(T);
  for (arma::uword start = 0; start < n; start += batch) {
    const arma::uword cols = std::min(batch, n - start);
    z.resize(k, cols);
    r.resize(T, cols);
    for (arma::uword i = 0; i < cols; ++i) {
      morvantiquelax::randn_fill(z.col(i).data(), k);
      morvantiquelax::randn_fill(delta.data(), T);
      for (arma::uword t = 0; t < T; ++t) r(t, i) = alpha[t] - delta[t];
    }
    r.noalias() -= psi * z;
    llt.solveInPlace(r);
    z.noalias() += psi.transpose() * r;
    for (arma::uword i = 0; i < cols; ++i) {
      double* to = out.colptr(start + i);
      for (arma::uword c = 0; c < k; ++c) to[c] = m[c] + sd[c] * z(c, i);
    }
    morvantiquelax::check_interrupt();
  }
  if (!morvantiquelax::all_finite(out.memptr(), out.n_elem)) overflow(j, N);
  return out;
}

}  // namespace

Rcpp::List sample_regression_coefficients(const arma::field<arma::mat>& X, const arma::mat& y,
                                          const arma::mat& weights,
                                          const arma::field<arma::mat>& prior_precision,
                                          const arma::field<arma::mat>& prior_mean,
                                          const bool recursive, const arma::uword n,
                                          const int method) {
  using morvantiquelax::precision_form::require_finite;
  using morvantiquelax::precision_form::require_symmetric;
  const arma::uword N = y.n_cols, T = y.n_rows;
  if (N == 0 || T == 0) {
    Rcpp::stop("`y` must have at least one observation and one equation, not " + dims(T, N));
  }
  if (X.n_elem != 1 && X.n_elem != N) {
    Rcpp::stop("`X` must be one design matrix or one per equation (" + std::to_string(N) +
               "), not " + std::to_string(X.n_elem));
  }
  if (recursive && X.n_elem != 1) {
    Rcpp::stop("`recursive` needs one shared design matrix `X`");
  }
  if (weights.n_rows != T || weights.n_cols != N) {
    Rcpp::stop("`weights` must be " + dims(T, N) + " like `y`, not " +
               dims(weights.n_rows, weights.n_cols));
  }
  if (prior_precision.n_elem != N || prior_mean.n_elem != N) {
    Rcpp::stop("`prior_precision` and `prior_mean` must have one entry per equation (" +
               std::to_string(N) + ")");
  }
  if (method < 0 || method > 2) Rcpp::stop("`method` must be \"auto\", \"cholesky\" or \"woodbury\"");
  require_finite(y.memptr(), y.n_elem, "y");
  require_finite(weights.memptr(), weights.n_elem, "weights");
  for (arma::uword i = 0; i < weights.n_elem; ++i) {
    if (!(weights[i] > 0.0)) Rcpp::stop("`weights` must be positive");
  }

  // Every check of every equation before the first draw.
  std::vector<int> routes(N);
  for (arma::uword j = 0; j < N; ++j) {
    const arma::mat& own = X(X.n_elem == 1 ? 0 : j);
    const design x{&own, j, recursive, &y};
    const arma::uword k = x.cols();
    if (own.n_rows != T) {
      Rcpp::stop("`X`" + equation_text(j, X.n_elem) + " must have one row per row of `y` (" +
                 std::to_string(T) + "), not " + std::to_string(own.n_rows));
    }
    if (k == 0) Rcpp::stop("`X`" + equation_text(j, N) + " must have at least one column");
    if (j == 0 || X.n_elem > 1) require_finite(own.memptr(), own.n_elem, "X");
    const arma::mat& P = prior_precision(j);
    const bool diagonal = P.n_cols == 1 && P.n_rows == k;
    if (!diagonal && !(P.n_rows == k && P.n_cols == k)) {
      Rcpp::stop("`prior_precision`" + equation_text(j, N) + " must be a vector of length " +
                 std::to_string(k) + " or a " + dims(k, k) + " matrix, not " +
                 dims(P.n_rows, P.n_cols));
    }
    require_finite(P.memptr(), P.n_elem, "prior_precision");
    if (diagonal) {
      for (arma::uword c = 0; c < k; ++c) {
        if (!(P[c] > 0.0)) {
          Rcpp::stop("`prior_precision`" + equation_text(j, N) + " must be positive");
        }
      }
    } else {
      require_symmetric(P.memptr(), k, "prior_precision", N > 1 ? j + 1 : 0);
      for (arma::uword c = 0; c < k; ++c) {
        if (!(P(c, c) >= 0.0)) {
          Rcpp::stop("`prior_precision`" + equation_text(j, N) +
                     " must have a non-negative diagonal");
        }
      }
    }
    const arma::mat& m = prior_mean(j);
    if (m.n_elem != k) {
      Rcpp::stop("`prior_mean`" + equation_text(j, N) + " must have length " + std::to_string(k) +
                 ", not " + std::to_string(m.n_elem));
    }
    require_finite(m.memptr(), m.n_elem, "prior_mean");
    routes[j] = choose_route(method, diagonal, T, k, j, N);
    if (static_cast<double>(k) * n > 4294967295.0) {
      Rcpp::stop("`n` draws of " + std::to_string(k) +
                 " coefficients each do not fit in one matrix (at most 4294967295 values)");
    }
  }

  Rcpp::List out(N);
  for (arma::uword j = 0; j < N; ++j) {
    const arma::mat& own = X(X.n_elem == 1 ? 0 : j);
    const design x{&own, j, recursive, &y};
    const arma::vec m = arma::vectorise(prior_mean(j));
    if (routes[j] == cholesky_route) {
      out[j] = Rcpp::wrap(cholesky_draws(x, y.colptr(j), weights.colptr(j), prior_precision(j), m,
                                         n, j, N));
    } else {
      out[j] = Rcpp::wrap(woodbury_draws(x, y.colptr(j), weights.colptr(j),
                                         arma::vectorise(prior_precision(j)), m, n, j, N));
    }
    morvantiquelax::check_interrupt();
  }
  return out;
}
