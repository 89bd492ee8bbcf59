// Normal, gamma and chi-square variates driven by R's uniform stream.
//
// Normal fills reproduce, value for value, the generator that the
// linear-algebra layer binds to R with an integer range of 32767: pairs by the
// polar method on uniforms scaled to (-1, 1) through that range.  Gamma and
// chi-square variates come from a private 64-bit Mersenne Twister seeded with
// floor(u * 2^32) for one uniform u of R's stream, and Marsaglia and Tsang's
// method written out in gamma_engine.h.
#include "routines/univariate.h"

#include "gamma_engine.h"

#include <cmath>
#include <cstdint>

namespace morvantiquelax {

namespace {

constexpr double integer_range = 32767.0;
constexpr double inverse_range = 3.051850947599719e-05;  // 1 / 32767

// Elements of a chi-square fill between two checks for a user interrupt.
constexpr arma::uword interrupt_interval = 10000;

}  // namespace

void randn_fill(double* out, arma::uword n) {
  arma::uword k = 0;
  for (; k + 1 < n; k += 2) {
    double p, q, s;
    do {
      const double u1 = R::runif(0.0, integer_range);
      const double u2 = R::runif(0.0, integer_range);
      p = (u1 + u1) * inverse_range - 1.0;
      q = (u2 + u2) * inverse_range - 1.0;
      s = p * p + q * q;
    } while (s >= 1.0);
    const double f = std::sqrt((std::log(s) * -2.0) / s);
    out[k] = p * f;
    out[k + 1] = q * f;
  }
  if (k < n) {  // odd length: one more value from uniforms on (0, 1)
    double p, q, s;
    do {
      const double u1 = R::runif(0.0, 1.0);
      const double u2 = R::runif(0.0, 1.0);
      p = 2.0 * u1 - 1.0;
      q = 2.0 * u2 - 1.0;
      s = p * p + q * q;
    } while (s >= 1.0);
    out[k] = p * std::sqrt((std::log(s) * -2.0) / s);
  }
}

arma::vec randn_vec(arma::uword n) {
  arma::vec out(n);
  randn_fill(out.memptr(), n);
  return out;
}

arma::mat randn_mat(arma::uword n_rows, arma::uword n_cols) {
  arma::mat out(n_rows, n_cols);
  randn_fill(out.memptr(), out.n_elem);
  return out;
}

double gamma_draw(double a, double s) {
  if (!(a > 0.0 && s > 0.0)) {
    throw std::logic_error(
        "randg(): incorrect distribution parameters; a and b must be greater than zero");
  }
  return gamma_from_uniform(a, s, R::runif(0.0, 1.0));
}

namespace {

// variate(engine, cache) on a private generator seeded from the uniform u.
template <class Variate>
double from_seeded_engine(double u, Variate variate) {
  gamma_engine::seed_block<1> block;
  block.seeds[0] = gamma_engine::seed_from_uniform(u);
  block.run();
  gamma_engine::lazy_engine engine(block, 0);
  gamma_engine::normal_cache cache;
  return variate(engine, cache);
}

}  // namespace

double gamma_from_uniform(double a, double s, double u) {
  return from_seeded_engine(u, [&](auto& engine, auto& cache) {
    return gamma_engine::gamma_variate(engine, cache, gamma_engine::gamma_shape(a), s);
  });
}

double log_gamma_from_uniform(double a, double log_s, double u) {
  return from_seeded_engine(u, [&](auto& engine, auto& cache) {
    return gamma_engine::log_gamma_variate(engine, cache, gamma_engine::gamma_shape(a), log_s);
  });
}

arma::vec chi2_fill(arma::uword n, double df) {
  arma::vec out(n);
  if (!(df > 0.0)) {
    out.fill(arma::datum::nan);
    return out;
  }
  gamma_engine::seed_block<1> block;
  block.seeds[0] = gamma_engine::seed_from_uniform(R::runif(0.0, 1.0));
  block.run();
  gamma_engine::lazy_engine engine(block, 0);
  gamma_engine::normal_cache cache;  // one cache: a kept normal serves the next element
  const gamma_engine::gamma_shape shape(df / 2.0);
  for (arma::uword i = 0; i < n; ++i) {
    if (i % interrupt_interval == interrupt_interval - 1) Rcpp::checkUserInterrupt();
    out[i] = gamma_engine::gamma_variate(engine, cache, shape, 2.0);
  }
  return out;
}

double library_sum(const double* x, arma::uword n) {
  double even = 0.0, odd = 0.0;
  arma::uword i = 0;
  for (; i + 1 < n; i += 2) {
    even += x[i];
    odd += x[i + 1];
  }
  if (i < n) even += x[i];
  return even + odd;
}

}  // namespace morvantiquelax
