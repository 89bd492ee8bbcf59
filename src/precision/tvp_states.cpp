// The states of a time-varying-parameter model, all periods at once:
//
//   y[t] = X[t] beta[t] + e[t],   e[t] ~ N(0, Sigma[t])          (N values)
//   beta[t] = beta[t - 1] + u[t], u[t] ~ N(0, Q),  t >= 2        (k values)
//   beta[1] ~ N(m0, V0).
//
// Given y, the states have a normal law whose precision is block-tridiagonal
// (Chan and Jeliazkov 2009):
//
//   P[t, t]     = X[t]' Sigma[t]^-1 X[t] + c[t] Q^-1   (+ V0^-1 for t = 1)
//   P[t + 1, t] = -Q^-1
//   b[t]        = X[t]' Sigma[t]^-1 y[t]               (+ V0^-1 m0 for t = 1)
//
// with c[t] the number of increments beta[t] enters (2 inside, 1 at either
// end, 0 for T = 1).  The blocks are formed here from the arguments, period
// by period, and drawn by the block-tridiagonal draw (block_tridiagonal.h):
// one factorisation for all n draws, each draw its own fill of k T normals.
//
// X[t] is given per period (an N x k x T array) or, for a VAR, as the rows
// x[t]' of a T x p matrix shared by the N equations: X[t] = I_N kron x[t]',
// k = N p, the states ordered equation by equation.  Then
//   X[t]' Sigma^-1 X[t] = Sigma^-1 kron x x',   X[t]' Sigma^-1 y = (Sigma^-1 y) kron x,
// formed block by block without the Kronecker product.  Sigma[t] is given in
// full (N x N x T) or by its diagonal (a T x N matrix of variances).
#include "routines/precision.h"
#include "routines/univariate.h"
#include "all_finite.h"
#include "block_tridiagonal.h"
#include "gaussian_precision.h"
#include "sizes.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using morvantiquelax::precision_form::dims;

// W = F^-1 for the lower triangular k x k factor F (lower triangle of W).
void lower_inverse(const double* F, double* W, std::size_t k) {
  for (std::size_t j = 0; j < k; ++j) {
    W[j + j * k] = 1.0 / F[j + j * k];
    for (std::size_t i = j + 1; i < k; ++i) {
      double a = 0.0;
      for (std::size_t m = j; m < i; ++m) a += F[i + m * k] * W[m + j * k];
      W[i + j * k] = -a / F[i + i * k];
    }
  }
}

// A^-1 = W' W for W = F^-1, both triangles, into out (k x k).
void inverse_from_factor(const double* F, double* out, std::size_t k, double* W) {
  lower_inverse(F, W, k);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t i = j; i < k; ++i) {
      double a = 0.0;
      for (std::size_t m = i; m < k; ++m) a += W[m + i * k] * W[m + j * k];
      out[i + j * k] = a;
      out[j + i * k] = a;
    }
  }
}

// The inverse of a prior matrix given as k x k (symmetric positive definite)
// or as the k values of its diagonal, checked, into out (k x k, full).
void prior_inverse(const arma::mat& A, std::size_t k, const char* name, double* out) {
  using namespace morvantiquelax::precision_form;
  const std::string quoted = std::string("`") + name + "`";
  const bool full = A.n_rows == k && A.n_cols == k;
  const bool diagonal = A.n_elem == k && (A.n_rows == 1 || A.n_cols == 1);
  if (!full && !diagonal) {
    Rcpp::stop(quoted + " must be a k x k matrix or a vector of length k (its diagonal), k = " +
               std::to_string(k) + ", not " + dims(A.n_rows, A.n_cols));
  }
  require_finite(A.memptr(), A.n_elem, name);
  std::fill(out, out + k * k, 0.0);
  if (!full || k == 1) {
    for (std::size_t j = 0; j < k; ++j) {
      if (!(A[j] > 0.0)) {
        Rcpp::stop(quoted + " must be positive definite: its diagonal entry " +
                   std::to_string(j + 1) + " is not positive");
      }
      out[j + j * k] = 1.0 / A[j];
    }
    return;
  }
  require_symmetric(A.memptr(), k, name);
  std::vector<double> F(k * k), W(k * k);
  const std::size_t order = morvantiquelax::block_tridiagonal::cholesky_lower(A.memptr(), F.data(), k);
  if (order > 0) {
    Rcpp::stop(quoted + " must be positive definite: its leading minor of order " +
               std::to_string(order) + " is not");
  }
  inverse_from_factor(F.data(), out, k, W.data());
  if (!morvantiquelax::all_finite(out, k * k)) {
    Rcpp::stop(quoted + " must be positive definite with a finite inverse (it is singular to "
               "working precision)");
  }
}

std::string sigma_failure(std::size_t t, const std::string& what) {
  return "`Sigma` must be positive definite in every period: in period " + std::to_string(t + 1) +
         " " + what;
}

}  // namespace

arma::cube sample_tvp_states(const arma::mat& y, const arma::cube& X, const arma::cube& Sigma,
                             const arma::mat& Q, const arma::vec& m0, const arma::mat& V0,
                             const arma::uword n) {
  using namespace morvantiquelax::precision_form;
  namespace bt = morvantiquelax::block_tridiagonal;
  const std::size_t T = y.n_rows, N = y.n_cols;
  if (T == 0 || N == 0) {
    Rcpp::stop("`y` must be a T x N matrix with T >= 1 periods and N >= 1 equations, not " +
               dims(y.n_rows, y.n_cols));
  }
  // X: shared rows x[t]' (T x p, one slice) or one N x k block per period.
  const bool shared = X.n_slices == 1 && X.n_rows == T;
  if (!shared && !(X.n_rows == N && X.n_slices == T)) {
    Rcpp::stop("`X` must be an N x k x T array or a T x p matrix shared by the N equations "
               "(N = " + std::to_string(N) + ", T = " + std::to_string(T) + "), not " +
               dims(X.n_rows, X.n_cols, X.n_slices));
  }
  const std::size_t p = X.n_cols;
  const std::size_t k = shared ? N * p : p;
  if (k == 0) Rcpp::stop("`X` must have at least one column (k >= 1 states)");
  // Sigma: a T x N matrix of variances (one slice) or N x N x T.
  const bool sigma_full = Sigma.n_rows == N && Sigma.n_cols == N && Sigma.n_slices == T;
  const bool sigma_diag = Sigma.n_rows == T && Sigma.n_cols == N && Sigma.n_slices == 1;
  if (!sigma_full && !sigma_diag) {
    Rcpp::stop("`Sigma` must be an N x N x T array or a T x N matrix of variances (N = " +
               std::to_string(N) + ", T = " + std::to_string(T) + "), not " +
               dims(Sigma.n_rows, Sigma.n_cols, Sigma.n_slices));
  }
  if (m0.n_elem != k) {
    Rcpp::stop("`m0` must have k = " + std::to_string(k) + " elements, not " +
               std::to_string(m0.n_elem));
  }
  const double kd = static_cast<double>(k);
  const double kk = kd * kd;
  // Each period's block is factorised in one step, and Q and V0 are inverted
  // in one step each: refused beyond the work of one uninterruptible step.
  morvantiquelax::require_interruptible("sample_tvp_states", "the state of one period (k = " +
                                            std::to_string(k) + ")",
                                        "the factorisation of a period's block (and the inversion of `Q` and `V0`)",
                                        kk * kd, 16.0 * kk);
  require_finite(y.memptr(), y.n_elem, "y");
  require_finite(X.memptr(), X.n_elem, "X");
  require_finite(Sigma.memptr(), Sigma.n_elem, "Sigma");
  const std::size_t kk_n = k * k;
  std::vector<double> Qi(kk_n), V0i(kk_n);
  prior_inverse(Q, k, "Q", Qi.data());
  require_finite(m0.memptr(), k, "m0");
  prior_inverse(V0, k, "V0", V0i.data());

  const double blocks_bytes = 8.0 * (2.0 * kk * T + 3.0 * kd * T);
  std::unique_ptr<double[]> storage = morvantiquelax::allocate_or_explain(
      "sample_tvp_states", "the blocks of the precision (" + dims(k, k, T) + ", twice)",
      blocks_bytes,
      [&] { return std::unique_ptr<double[]>(new double[kk_n * (2 * T + 2) + k * (3 * T + 1)]); });
  double* D = storage.get();
  double* L = D + kk_n * T;
  double* S = L + kk_n * T;  // the block below the diagonal, the same in every period
  double* C = S + kk_n;      // working memory of the factorisation
  double* b = C + kk_n;
  double* yv = b + k * T;  // L y = b
  double* x = yv + k * T;
  double* v = x + k * T;
  arma::cube draws = morvantiquelax::allocate_or_explain(
      "sample_tvp_states", "the array of `n` draws (" + dims(n, T, k) + ")",
      8.0 * static_cast<double>(n) * T * kd,
      [&] { return arma::cube(n, T, k, arma::fill::none); });

  // The blocks, period by period.
  std::vector<double> F(N * N), W(N * N), Si(N * N), Z(N * k), z(N), w(N);
  interrupt_poller poll(4194304.0);
  const double form_work = static_cast<double>(N) * N * N + static_cast<double>(N) * kk;
  for (std::size_t t = 0; t < T; ++t) {
    double* Dt = D + t * kk_n;
    double* bt_ = b + t * k;
    std::fill(Dt, Dt + kk_n, 0.0);
    std::fill(bt_, bt_ + k, 0.0);
    // Sigma[t]^-1 in factored or diagonal form.
    if (sigma_diag) {
      for (std::size_t i = 0; i < N; ++i) {
        const double s = Sigma[t + i * T];
        if (!(s > 0.0)) {
          Rcpp::stop(sigma_failure(t, "the variance of equation " + std::to_string(i + 1) +
                                          " is not positive"));
        }
        w[i] = 1.0 / s;
      }
    } else {
      const double* St = Sigma.slice_memptr(t);
      require_symmetric(St, N, "Sigma", t + 1);
      const std::size_t order = bt::cholesky_lower(St, F.data(), N);
      if (order > 0) {
        Rcpp::stop(sigma_failure(t, "its leading minor of order " + std::to_string(order) +
                                        " is not"));
      }
    }
    if (shared) {
      const double* xt = X.memptr() + t;  // x[t][m] = xt[m * T]
      // S = Sigma^-1 (N x N), u = S y[t]
      if (sigma_diag) {
        std::fill(Si.begin(), Si.end(), 0.0);
        for (std::size_t i = 0; i < N; ++i) Si[i + i * N] = w[i];
      } else {
        inverse_from_factor(F.data(), Si.data(), N, W.data());
      }
      for (std::size_t i = 0; i < N; ++i) {
        double a = 0.0;
        for (std::size_t j = 0; j < N; ++j) a += Si[i + j * N] * y[t + j * T];
        z[i] = a;
      }
      for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t m = 0; m < p; ++m) bt_[i * p + m] = z[i] * xt[m * T];
        for (std::size_t j = 0; j < N; ++j) {
          const double s = Si[i + j * N];
          if (s == 0.0) continue;
          // block (i, j): s x x'
          for (std::size_t c = 0; c < p; ++c) {
            const double sc = s * xt[c * T];
            double* col = Dt + (j * p + c) * k + i * p;
            for (std::size_t r = 0; r < p; ++r) col[r] = sc * xt[r * T];
          }
        }
      }
    } else {
      const double* Xt = X.slice_memptr(t);  // N x k
      if (sigma_diag) {
        // sum_i x_i x_i' / s_i over the rows x_i of X[t]
        for (std::size_t c = 0; c < k; ++c) {
          double* col = Dt + c * k;
          for (std::size_t i = 0; i < N; ++i) {
            const double a = Xt[i + c * N] * w[i];
            if (a == 0.0) continue;
            for (std::size_t r = 0; r < k; ++r) col[r] += a * Xt[i + r * N];
          }
        }
        for (std::size_t i = 0; i < N; ++i) {
          const double a = y[t + i * T] * w[i];
          for (std::size_t r = 0; r < k; ++r) bt_[r] += Xt[i + r * N] * a;
        }
      } else {
        // Z = F^-1 X[t], z = F^-1 y[t]: X' Sigma^-1 X = Z'Z, X' Sigma^-1 y = Z'z
        for (std::size_t i = 0; i < N; ++i) {
          const double d = F[i + i * N];
          for (std::size_t c = 0; c < k; ++c) {
            double a = Xt[i + c * N];
            for (std::size_t m = 0; m < i; ++m) a -= F[i + m * N] * Z[m + c * N];
            Z[i + c * N] = a / d;
          }
          double a = y[t + i * T];
          for (std::size_t m = 0; m < i; ++m) a -= F[i + m * N] * z[m];
          z[i] = a / d;
        }
        for (std::size_t c = 0; c < k; ++c) {
          double* col = Dt + c * k;
          for (std::size_t r = c; r < k; ++r) {
            double a = 0.0;
            for (std::size_t i = 0; i < N; ++i) a += Z[i + r * N] * Z[i + c * N];
            col[r] = a;
            Dt[c + r * k] = a;
          }
          double a = 0.0;
          for (std::size_t i = 0; i < N; ++i) a += Z[i + c * N] * z[i];
          bt_[c] = a;
        }
      }
    }
    const double c_t = (t > 0 ? 1.0 : 0.0) + (t + 1 < T ? 1.0 : 0.0);
    for (std::size_t i = 0; i < kk_n; ++i) Dt[i] += c_t * Qi[i];
    if (t == 0) {
      for (std::size_t i = 0; i < kk_n; ++i) Dt[i] += V0i[i];
      for (std::size_t r = 0; r < k; ++r) {
        double a = 0.0;
        for (std::size_t c = 0; c < k; ++c) a += V0i[r + c * k] * m0[c];
        bt_[r] += a;
      }
    }
    if (!morvantiquelax::all_finite(Dt, kk_n) || !morvantiquelax::all_finite(bt_, k)) {
      Rcpp::stop("`X` and `y` must be small enough against the variances for a finite "
                 "precision: X[t]' Sigma[t]^-1 X[t] or X[t]' Sigma[t]^-1 y[t] overflows in "
                 "period " + std::to_string(t + 1));
    }
    poll.add(form_work);
  }

  for (std::size_t i = 0; i < kk_n; ++i) S[i] = -Qi[i];
  const bt::failure f = bt::factor_forward(D, S, 0, b, k, T, L, C, yv, poll);
  if (f.period > 0) {
    Rcpp::stop("`X`, `Sigma`, `Q` and `V0` must give a precision that factorises in floating "
               "point: the block of period " + std::to_string(f.period) +
               " fails to factorise (its leading minor of order " + std::to_string(f.order) +
               " is not positive definite" +
               (f.period > 1 ? " once the periods before it are eliminated)" : ")"));
  }
  const std::size_t m = k * T;
  double* out = draws.memptr();
  const std::size_t nn = n;
  auto store = [&](std::size_t d, double* xd) {
    if (!morvantiquelax::all_finite(xd, m)) {
      Rcpp::stop("`y` and `m0` must be small enough for a finite draw (the draw overflows)");
    }
    // out(d, t, j) = x[j + k t]
    for (std::size_t t = 0; t < T; ++t) {
      for (std::size_t j = 0; j < k; ++j) out[d + nn * (t + T * j)] = xd[j + k * t];
    }
  };
  if (nn == 1) {
    std::copy(yv, yv + m, x);
    bt::draw_from_factor(L, S, 0, k, T, x, v, poll);
    store(0, x);
  } else if (nn > 1) {
    std::unique_ptr<double[]> work(new double[bt::draw_lanes * (m + k)]);
    bt::draws_from_factor(L, S, 0, k, T, yv, nn, work.get(), store, poll);
  }
  return draws;
}
