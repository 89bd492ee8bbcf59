// Normal, gamma and chi-square variates driven by R's uniform stream.
//
// These reproduce, value for value, the generators that the linear-algebra
// layer binds to R with an integer range of 32767: normal pairs by the polar
// method on uniforms scaled to (-1, 1) through that range, and gamma /
// chi-square variates from a private 64-bit Mersenne Twister seeded by one
// truncated uniform on (0, 32767).  They are written out here rather than
// taken from the binding, whose range follows the C library's RAND_MAX.
#include "morvantiquelax.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

namespace morvantiquelax {

namespace {

constexpr double integer_range = 32767.0;
constexpr double inverse_range = 3.051850947599719e-05;  // 1 / 32767

// One integer seed in [0, 32767) from R's stream.
std::mt19937_64::result_type draw_seed() {
  return static_cast<std::mt19937_64::result_type>(
      static_cast<long>(R::runif(0.0, integer_range)));
}

// The output sequence of std::mt19937_64 seeded with one integer, without
// paying for the whole 312-word state when only a few outputs are used (a
// gamma variate needs two or three).  Output k < 156 of the first twist
// depends only on seed words k, k + 1 and k + 156, so the first `eager`
// outputs need the seeding recurrence up to word 156 + eager and nothing else.
// Past those outputs the real engine takes over, advanced by the same count,
// so the sequence is the engine's in every case.
class seeded_mt19937_64 {
 public:
  using result_type = std::mt19937_64::result_type;
  static constexpr result_type min() { return std::mt19937_64::min(); }
  static constexpr result_type max() { return std::mt19937_64::max(); }

  explicit seeded_mt19937_64(result_type seed) : seed_(seed) {
    std::uint64_t x = seed;
    words_[0] = x;
    for (int i = 1; i < shift + eager + 1; ++i) {
      x = 6364136223846793005ULL * (x ^ (x >> 62)) + static_cast<std::uint64_t>(i);
      words_[i] = x;
    }
  }

  result_type operator()() {
    if (next_ < eager) {
      constexpr std::uint64_t upper = ~std::uint64_t(0) << 31, lower = ~upper;
      const std::uint64_t y = (words_[next_] & upper) | (words_[next_ + 1] & lower);
      std::uint64_t z = words_[next_ + shift] ^ (y >> 1) ^ ((y & 1) ? 0xb5026f5aa96619e9ULL : 0);
      ++next_;
      z ^= (z >> 29) & 0x5555555555555555ULL;  // tempering
      z ^= (z << 17) & 0x71d67fffeda60000ULL;
      z ^= (z << 37) & 0xfff7eee000000000ULL;
      z ^= z >> 43;
      return z;
    }
    if (!engine_) {
      engine_.emplace(seed_);
      engine_->discard(eager);
    }
    return (*engine_)();
  }

 private:
  static constexpr int shift = 156;  // the engine's middle distance
  static constexpr int eager = 8;
  result_type seed_;
  int next_ = 0;
  std::uint64_t words_[shift + eager + 1];
  std::optional<std::mt19937_64> engine_;
};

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
  seeded_mt19937_64 engine(draw_seed());
  std::gamma_distribution<double> gamma(a, s);
  return gamma(engine);
}

arma::vec chi2_fill(arma::uword n, double df) {
  arma::vec out(n);
  if (!(df > 0.0)) {
    out.fill(arma::datum::nan);
    return out;
  }
  seeded_mt19937_64 engine(draw_seed());
  std::gamma_distribution<double> gamma(df / 2.0, 2.0);  // one object: its cached normal carries over
  for (arma::uword i = 0; i < n; ++i) out[i] = gamma(engine);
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
