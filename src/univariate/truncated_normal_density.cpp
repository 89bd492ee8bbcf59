// Density and distribution function of the normal distribution truncated to
// [lower, upper], for the R functions dtnorm and ptnorm, accurate far in the
// tails and in log space.
//
// On the standard scale, with phi and Q the standard normal density and upper
// tail, the mass of an interval [lo, hi] is written Z = phi(A) K, A the
// anchor: the end nearest to zero when the interval lies on one side of zero,
// 0 when it contains zero.  Ratios of masses and densities then need only
// phi(x) / phi(A) = exp(-(x - A)(x + A) / 2), with x - A taken on the
// original scale, and log K, which neither underflows nor cancels:
//   * one side of zero, c = |A| and width w: K = int_0^w exp(-c t - t^2/2) dt
//     = M(c) - exp(-delta) M(c + w), M = Q / phi the Mills ratio and
//     delta = w (c + w / 2) the drop of the exponent over the interval.  The
//     difference cancels only for short intervals (a relative
//     2.5e-16 / (w max(1, c)) is lost), so below w max(1, c) = 0.01 (where
//     delta < 0.015 and the integrand is smooth) K comes from 12-point
//     Gauss-Legendre quadrature instead, to rounding;
//   * containing zero: K = Z / phi(0), Z = (P(|N| <= |lo|) + P(|N| <= hi)) / 2,
//     two positive terms.
#include "routines/univariate.h"

#include <cmath>

namespace {

// 12-point Gauss-Legendre quadrature on [0, 1].
constexpr int quadrature_points = 12;
constexpr double quadrature_nodes[quadrature_points] = {
    0.0092196828766403782, 0.047941371814762601, 0.11504866290284765, 0.20634102285669126,
    0.31608425050090994,   0.43738329574426554,  0.56261670425573451, 0.68391574949909006,
    0.79365897714330869,   0.88495133709715235,  0.95205862818523745, 0.99078031712335957};
constexpr double quadrature_weights[quadrature_points] = {
    0.023587668193255921, 0.053469662997659276, 0.08003916427167318, 0.10158371336153292,
    0.11674626826917739,  0.12457352290670144,  0.12457352290670144, 0.11674626826917739,
    0.10158371336153292,  0.08003916427167318,  0.053469662997659276, 0.023587668193255921};

// log M(x), x >= 0: from R's tail probability below 10 (the two logarithms,
// of size x^2 / 2 at most 50, cancel to a relative 1e-14 at worst), from the
// continued fraction M(x) = 1 / (x + 1 / (x + 2 / (x + ...))) with 20 terms
// above (converged to rounding from x = 6 on).  M(Inf) = 0.
double log_mills(double x) {
  if (x < 10.0) return R::pnorm(x, 0.0, 1.0, 0, 1) - R::dnorm(x, 0.0, 1.0, 1);
  double t = x;
  for (int k = 20; k >= 1; --k) t = x + k / t;
  return -std::log(t);
}

// P(|N(0, 1)| <= t), t >= 0: 1 - 2 Q(t) from 0.5 on (2 Q(t) <= 0.62 there,
// no cancellation), the chi-square distribution with one degree of freedom
// below, which keeps its relative accuracy near 0.
double central_mass(double t) {
  if (t >= 0.5) return 1.0 - 2.0 * R::pnorm(t, 0.0, 1.0, 0, 0);
  return R::pchisq(t * t, 1.0, 1, 0);
}

// The mass of a standardised interval [lo, hi] (lo < hi, width w = hi - lo
// computed from the original scale): its side of zero (1: anchor lo, -1:
// anchor hi, 0: anchor 0) and log K.
struct mass {
  int side;
  double log_k;
};

mass log_mass(double lo, double hi, double w) {
  const double c = std::fmax(lo, -hi);  // negative when the interval contains 0
  if (c >= 0.0) {
    const int side = lo >= 0.0 ? 1 : -1;
    if (w * std::fmax(1.0, c) < 0.01) {
      double sum = 0.0;
      for (int i = 0; i < quadrature_points; ++i) {
        const double t = w * quadrature_nodes[i];
        sum += quadrature_weights[i] * std::exp(-(c * t + t * t / 2.0));
      }
      return {side, std::log(w) + std::log(sum)};
    }
    const double delta = w * (c + w / 2.0);
    const double m = log_mills(c);
    return {side, m + std::log1p(-std::exp(-delta + log_mills(c + w) - m))};
  }
  // Within 1e-10 of zero, where lo^2 or hi^2 could underflow, K is the width
  // itself (to a relative 1e-20).
  if (std::fmax(-lo, hi) < 1e-10) return {0, std::log(w)};
  return {0, std::log((central_mass(-lo) + central_mass(hi)) / 2.0) + M_LN_SQRT_2PI};
}

// The anchor of a mass on the original scale (the bound, or the mean) and on
// the standard scale.
struct anchor {
  double original, standard;
};

anchor anchor_of(int side, double from, double to, double mean, double lo, double hi) {
  if (side == 1) return {from, lo};
  if (side == -1) return {to, hi};
  return {mean, 0.0};
}

// log(1 - exp(x)) for x <= 0, accurate on both sides of log(1/2).
double log_one_minus_exp(double x) {
  return x > -M_LN2 ? std::log(-std::expm1(x)) : std::log1p(-std::exp(x));
}

// One law: N(mean, sd^2) truncated to [lower, upper], with its total mass;
// recomputed only when the parameters change (one law for all elements is
// the common call).
struct law {
  double mean = NAN, sd = NAN, lower = NAN, upper = NAN;
  double lo = 0.0, hi = 0.0;
  mass total{0, 0.0};
  anchor a{0.0, 0.0};

  void set(double m, double s, double l, double u) {
    if (m == mean && s == sd && l == lower && u == upper) return;
    mean = m;
    sd = s;
    lower = l;
    upper = u;
    lo = (l - m) / s;
    hi = (u - m) / s;
    total = log_mass(lo, hi, (u - l) / s);
    a = anchor_of(total.side, l, u, m, lo, hi);
  }
};

// Element k of an argument of length 1 or n.
struct recycled {
  const double* values;
  R_xlen_t length;
  double operator[](R_xlen_t k) const { return values[length == 1 ? 0 : k]; }
};

// out[k] = value(x[k], law of element k) for k = 0 .. n-1, where `value`
// receives the law only when x[k] is a number inside [lower[k], upper[k]]
// and is told otherwise where x[k] lies (NaN: x[k] itself is written).  The
// law is set up anew only when its parameters change.  Polls for a user
// interrupt every 2^16 elements.
enum class where { below, inside, above };

template <typename Value>
void fill(const morvantiquelax::tnorm_arguments& args, double* out, R_xlen_t n, Value value) {
  const recycled x{args.x, args.nx}, mean{args.mean, args.nmean}, sd{args.sd, args.nsd},
      lower{args.lower, args.nlower}, upper{args.upper, args.nupper};
  law f;
  for (R_xlen_t k = 0; k < n; ++k) {
    if ((k & 0xFFFF) == 0xFFFF) R_CheckUserInterrupt();
    const double xk = x[k];
    if (std::isnan(xk)) {
      out[k] = xk;
    } else if (xk < lower[k]) {
      out[k] = value(xk, where::below, f);
    } else if (xk > upper[k]) {
      out[k] = value(xk, where::above, f);
    } else {
      f.set(mean[k], sd[k], lower[k], upper[k]);
      out[k] = value(xk, where::inside, f);
    }
  }
}

}  // namespace

void morvantiquelax::dtnorm_fill(const tnorm_arguments& args, bool log_density, double* out,
                                 R_xlen_t n) {
  fill(args, out, n, [log_density](double x, where w, const law& f) {
    if (w != where::inside) return log_density ? R_NegInf : 0.0;
    // log phi(z) - log phi(A) - log K - log sd
    const double value = -((x - f.a.original) / f.sd) * ((x - f.mean) / f.sd + f.a.standard) / 2.0 -
                         f.total.log_k - std::log(f.sd);
    return log_density ? value : std::exp(value);
  });
}

void morvantiquelax::ptnorm_fill(const tnorm_arguments& args, bool lower_tail, bool log_p,
                                 double* out, R_xlen_t n) {
  fill(args, out, n, [lower_tail, log_p](double q, where w, const law& f) {
    // log P(X <= q) and log P(X > q): the smaller computed directly, the
    // other as its complement.  At the bounds the interval has all or none
    // of the mass.
    double low, up;
    if (w == where::below || q == f.lower) {
      low = R_NegInf;
      up = 0.0;
    } else if (w == where::above || q == f.upper) {
      low = 0.0;
      up = R_NegInf;
    } else {
      const double zq = (q - f.mean) / f.sd;
      // log of a part's mass over the total's, from their anchors and log K.
      const auto share = [&](double from, double to, double lo, double hi, double width) {
        const mass part = log_mass(lo, hi, width);
        const anchor a = anchor_of(part.side, from, to, f.mean, lo, hi);
        return std::fmin(0.0, -((a.original - f.a.original) / f.sd) *
                                      (a.standard + f.a.standard) / 2.0 +
                                  part.log_k - f.total.log_k);
      };
      const double l = share(f.lower, q, f.lo, zq, (q - f.lower) / f.sd);
      const double u = share(q, f.upper, zq, f.hi, (f.upper - q) / f.sd);
      if (l <= u) {
        low = l;
        up = log_one_minus_exp(l);
      } else {
        up = u;
        low = log_one_minus_exp(u);
      }
    }
    const double value = lower_tail ? low : up;
    return log_p ? value : std::exp(value);
  });
}
