// The block-tridiagonal Gaussian draw in pieces, for the routines that
// compose it (rmvnorm_block_precision, its n draws, the states of a
// time-varying-parameter model): the factorisation with the forward
// substitution, made once, and the draws from it, each with its own fill.
#ifndef MORVANTIQUELAX_BLOCK_TRIDIAGONAL_H
#define MORVANTIQUELAX_BLOCK_TRIDIAGONAL_H

#include <RcppArmadillo.h>

#include "gaussian_precision.h"

#include <cstddef>
#include <functional>

namespace morvantiquelax {
namespace block_tridiagonal {

// Where a factorisation failed: the period (1-based) whose block is not
// positive definite once the periods before it are eliminated, and the order
// of its leading minor that is not; period 0 when it succeeded.
struct failure {
  std::size_t period = 0;
  std::size_t order = 0;
};

// Factorises P = L L' for T periods of k values: diagonal blocks D (T blocks
// of k x k, column-major, one after the other), blocks below the diagonal S
// (T - 1 blocks, block t at S + t * s_stride: s_stride = k * k, or 0 for one
// block repeated), and solves L y = b.  L receives the T lower triangular
// diagonal blocks of the factor (k * k * T values), y the k T values; C is
// working memory of k * k values.  No draws.  Stops at the first block that
// fails to factorise and says where.
failure factor_forward(const double* D, const double* S, std::size_t s_stride, const double* b,
                       std::size_t k, std::size_t T, double* L, double* C, double* y,
                       precision_form::interrupt_poller& poll);

// One draw from the factor: x holds y on entry and the draw on return.  One
// standard normal fill of the k T values from R's stream (in the order of x)
// is added, then L' x = y + e is solved period by period; v is working memory
// of k values.
void draw_from_factor(const double* L, const double* S, std::size_t s_stride, std::size_t k,
                      std::size_t T, double* x, double* v, precision_form::interrupt_poller& poll);

// Draws whose backward substitutions draws_from_factor runs together.
constexpr std::size_t draw_lanes = 4;

// `count` draws from the factor, draw after draw each y plus its own fill
// (the fills in draw order), then the backward substitution; draw d is
// handed to store(d, x) (k T values, which store may read and change) in
// order.  The draws are those of `count` calls of draw_from_factor:
// draw_lanes at a time run their backward substitutions together, with the
// same operations for each.  work: draw_lanes (k T + k) values.
void draws_from_factor(const double* L, const double* S, std::size_t s_stride, std::size_t k,
                       std::size_t T, const double* y, std::size_t count, double* work,
                       const std::function<void(std::size_t, double*)>& store,
                       precision_form::interrupt_poller& poll);

// The lower Cholesky factor of the k x k symmetric matrix A (its lower
// triangle is read) into the lower triangle of F: 0, or the order of the
// leading minor that is not positive definite.  No draws.
std::size_t cholesky_lower(const double* A, double* F, std::size_t k);

}  // namespace block_tridiagonal
}  // namespace morvantiquelax

#endif
