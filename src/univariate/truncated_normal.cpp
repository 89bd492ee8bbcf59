// Standard normal variates restricted to an interval [a, b].
//
// Four rejection samplers, each efficient in one region of (a, b):
//   norm_rej      the normal itself (interval containing a lot of mass near 0),
//   halfnorm_rej  |N(0, 1)| (interval starting just right of 0),
//   unif_rej      uniform proposals (short intervals),
//   exp_rej       a translated exponential with Robert's (1995) optimal rate
//                 (tails).
// rtnormcpp standardises each element, picks a sampler by the region rules and
// maps the draw back.  The order of draws from R's stream is fixed: it is what
// makes results reproducible under set.seed.
//
// Speed.  The variates are taken from R's generators directly, computing what
// R's checking wrappers compute for the arguments used here (see the draw_*
// helpers), so the numbers are those of Rf_rnorm(0, 1), Rf_runif(lo, hi) and
// Rf_rweibull(1, scale).  The sampler choice and its thresholds depend on the
// standardised interval only; rtnormcpp keeps the choice of the previous
// element and reuses it while the interval stays the same (one shared interval
// and equal means: the usual case).  The acceptance tests u <= exp(x), x <= 0,
// are first tried against the Taylor bounds
//     1 + x + x^2/2 + x^3/6 <= exp(x) <= 1 + x + x^2/2,
// with a margin far above their rounding error, so exp is evaluated only when u
// falls between them; the decision is always the one exp itself gives.
#include "routines/univariate.h"
#include "truncated_normal_internal.h"
#include "result_storage.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

namespace {

// Messages of the checks, one place for each.
const char* const msg_nan_bound = "the bounds `a` and `b` must not be NA or NaN";
const char* const msg_empty = "the interval [a, b] is empty: `a` must be smaller than `b`";
const char* const msg_unif_infinite = "the uniform proposal needs finite bounds `a` and `b`";
const char* const msg_halfnorm_negative =
    "`b` must be positive: the half-normal proposal draws no negative values";
const char* const msg_exp_infinite = "the exponential proposal needs a finite lower bound `a`";
const char* const msg_sd = "`sd` must be a positive finite number";
const char* const msg_sds = "`sd` must contain positive finite numbers only";
const char* const msg_sd_length = "`sd` must have length 1 or the length of `mean`";
const char* const msg_mean_infinite = "`mean` must not contain infinite values";

// The region choice and the samplers' loops are in truncated_normal_internal.h,
// shared with the Gibbs sweep.
using namespace morvantiquelax::truncated_normal_detail;

// The bounds of the elementary samplers: no NaN, a < b.
void check_interval(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) Rcpp::stop(msg_nan_bound);
  if (a >= b) Rcpp::stop(msg_empty);
}

}  // namespace

namespace morvantiquelax {

const char* const msg_lower_not_below_upper = "lower bound must be smaller than upper bound";

}  // namespace morvantiquelax

namespace {

// log P(a <= Z <= b) for a standard normal Z and a < b, from the tail on the
// side of the interval, so that far tails do not underflow.
double log_normal_mass(double a, double b) {
  if (a > 0.0) {
    const double la = R::pnorm(a, 0.0, 1.0, 0, 1), lb = R::pnorm(b, 0.0, 1.0, 0, 1);
    return la + std::log1p(-std::exp(lb - la));
  }
  if (b < 0.0) {
    const double lb = R::pnorm(b, 0.0, 1.0, 1, 1), la = R::pnorm(a, 0.0, 1.0, 1, 1);
    return lb + std::log1p(-std::exp(la - lb));
  }
  return std::log(R::pnorm(b, 0.0, 1.0, 1, 0) - R::pnorm(a, 0.0, 1.0, 1, 0));
}

// A proposal accepted with probability below 1e-9 per pass would keep a call
// drawing for minutes to (far out in the tails) practically for ever; such
// intervals are refused before anything is drawn.  The routines' own region
// choice never uses a sampler there.
const double log_least_acceptance = std::log(1e-9);
const double log_sqrt_2pi = 0.91893853320467274;

void check_acceptance(double log_p, const char* proposal) {
  if (!(log_p >= log_least_acceptance)) {
    Rcpp::stop("the %s proposal is almost never accepted on [a, b] (acceptance probability "
               "below 1e-9 per proposal)", proposal);
  }
}

}  // namespace

double norm_rej(const double a, const double b) {
  check_interval(a, b);
  check_acceptance(log_normal_mass(a, b), "normal");
  return normal_until(a, b);
}

double halfnorm_rej(const double a, const double b) {
  check_interval(a, b);
  if (b <= 0.0) Rcpp::stop(msg_halfnorm_negative);
  // |Z| in [a, b] with probability 2 P(max(a, 0) <= Z <= b).
  check_acceptance(std::log(2.0) + log_normal_mass(std::max(a, 0.0), b), "half-normal");
  return halfnormal_until(a, b);
}

double unif_rej(const double a, const double b) {
  check_interval(a, b);
  if (!std::isfinite(a) || !std::isfinite(b)) Rcpp::stop(msg_unif_infinite);
  // Acceptance P(a <= Z <= b) sqrt(2 pi) exp(c / 2) / (b - a), c the smallest
  // z^2 on [a, b].
  const double c = a > 0.0 ? a * a : (b < 0.0 ? b * b : 0.0);
  check_acceptance(log_normal_mass(a, b) + log_sqrt_2pi + c / 2.0 - std::log(b - a), "uniform");
  return uniform_until(a, b);
}

double exp_rej(const double a, const double b) {
  check_interval(a, b);
  if (!std::isfinite(a)) Rcpp::stop(msg_exp_infinite);
  const double lambda = exponential_rate(a);
  // Acceptance lambda exp(lambda a - lambda^2 / 2) sqrt(2 pi) P(a <= Z <= b).
  // Far out in the tail (a >= 1e5) the exponential factor is 1 - O(1 / a^2)
  // and only the cut at b counts: P(Exp(lambda) <= b - a).
  const double log_p =
      a >= 1e5 ? std::log(-std::expm1(-lambda * (b - a)))
               : std::log(lambda) + lambda * a - lambda * lambda / 2.0 + log_sqrt_2pi +
                     log_normal_mass(a, b);
  check_acceptance(log_p, "exponential");
  return exponential_until(a, b, lambda);
}

namespace {

// `count` elements that share one normal or half-normal plan (the same
// interval and mean): each takes proposals from R's stream until one is
// accepted, exactly as draw_element does element after element.  The
// proposals are drawn in batches of at most as many as elements remain, so
// that no batch draws a normal the elements would not have used (every
// element uses at least one); within a batch the proposals are drawn one
// after another without a test between them, then each is mapped back and
// written to the next free place, which is kept if the proposal is accepted.
void normal_run(const plan& p, double mean, double sd, double lo, double up, double* out,
                arma::uword count) {
  constexpr arma::uword batch = 256;
  double proposal[batch];
  const bool half = p.kind == plan::halfnormal;
  const double a = p.a, b = p.b;
  const double scale = p.negate ? -sd : sd;
  arma::uword done = 0;
  std::uint64_t drawn = 0;
  while (done < count) {
    const arma::uword k = std::min(batch, count - done);
    if (half) {
      for (arma::uword i = 0; i < k; ++i) proposal[i] = std::fabs(draw_normal());
    } else {
      for (arma::uword i = 0; i < k; ++i) proposal[i] = draw_normal();
    }
    for (arma::uword i = 0; i < k; ++i) {
      const double z = proposal[i];
      // z mapped back (a mirrored plan's -z times sd is z times -sd).
      out[done] = to_element(z, mean, scale, lo, up);
      // Both comparisons evaluated, combined without a branch (a rejection
      // is a coin flip the branch predictor cannot learn).
      const unsigned outside = static_cast<unsigned>(a > z) | static_cast<unsigned>(z > b);
      done += 1u - outside;
    }
    // A poll once in 2^16 proposals, as in the one-element loops.
    drawn += k;
    if ((drawn & 0xFFFFu) < k && drawn >= 0x10000u) morvantiquelax::check_interrupt();
  }
}

// The standard deviation of element j: one shared by all elements, or one
// per element.  The driver below is compiled once for each; with one shared
// value the per-element accessor and comparison fold away.
struct shared_sd {
  double value;
  static constexpr bool varies = false;
  double at(arma::uword) const { return value; }
};

struct element_sd {
  const double* values;
  static constexpr bool varies = true;
  double at(arma::uword j) const { return values[j]; }
};

// The checks of the bounds' lengths and order, shared by both forms.
void check_bounds(arma::uword n, const arma::vec& lower, const arma::vec& upper) {
  const arma::uword m = lower.n_elem;
  const double* lo_mem = lower.memptr();
  const double* up_mem = upper.memptr();
  if (m != n && m != 1) {
    Rcpp::stop("lower must be a row vector or have the same number of rows as mean");
  }
  if (upper.n_elem != m) Rcpp::stop("lower and upper must have the same number of rows");
  for (arma::uword i = 0; i < m; ++i) {
    if (lo_mem[i] >= up_mem[i]) Rcpp::stop(morvantiquelax::msg_lower_not_below_upper);
  }
}

// An infinite mean leaves no finite point of the standardised interval;
// whether a mean is NaN.
bool check_means(const double* mu, arma::uword n) {
  bool mean_has_nan = false;
  for (arma::uword j = 0; j < n; ++j) {
    if (std::isinf(mu[j])) Rcpp::stop(msg_mean_infinite);
    if (std::isnan(mu[j])) mean_has_nan = true;
  }
  return mean_has_nan;
}

// rtnormcpp's checks, before anything is drawn or allocated; whether a mean
// is NaN.
bool check_arguments(const double* mu, arma::uword n, const double sd, const arma::vec& lower,
                     const arma::vec& upper) {
  if (!(sd > 0.0 && std::isfinite(sd))) Rcpp::stop(msg_sd);
  const bool mean_has_nan = check_means(mu, n);
  check_bounds(n, lower, upper);
  return mean_has_nan;
}

// rtnormcpp's draws, written to out[0 .. n); sd.at(j) is element j's
// standard deviation.
template <typename Sd>
void draw_truncated_normals(const double* mu, arma::uword n, const Sd sd, const arma::vec& lower,
                            const arma::vec& upper, bool mean_has_nan, double* out) {
  const arma::uword m = lower.n_elem;
  const double* lo_mem = lower.memptr();
  const double* up_mem = upper.memptr();
  const bool per_element = (m == n);

  // The elements in blocks of 2^16, with a poll for a user interrupt between
  // blocks (polling draws nothing).
  constexpr arma::uword block = 65536;

  if (!per_element && m == 1 && lo_mem[0] == R_NegInf && up_mem[0] == R_PosInf &&
      !mean_has_nan) {
    // No bound: the normal sampler on (-Inf, Inf) accepts its first draw, so
    // each element is that draw mapped back (nothing to reject or clamp).
    // (A NaN mean takes the general path below, which draws as it always has.)
    for (arma::uword start = 0; start < n; start += block) {
      if (start > 0) morvantiquelax::check_interrupt();
      const arma::uword end = std::min(n, start + block);
      for (arma::uword j = start; j < end; ++j) out[j] = draw_normal() * sd.at(j) + mu[j];
    }
    return;
  }

  // The choice made for the previous element, reused while its bounds, mean
  // and standard deviation repeat (NaN never compares equal, so it is never
  // reused for NaN).
  double last_lo = 0.0, last_up = 0.0, last_mu = 0.0, last_sd = 0.0;
  bool have_plan = false;
  plan p{};
  for (arma::uword j = 0; j < n; ++j) {
    if (j > 0 && j % block == 0) morvantiquelax::check_interrupt();
    const double lo = per_element ? lo_mem[j] : lo_mem[0];
    const double up = per_element ? up_mem[j] : up_mem[0];
    const double mj = mu[j];
    const double sj = sd.at(j);
    bool same = have_plan && lo == last_lo && up == last_up && mj == last_mu;
    if constexpr (Sd::varies) same = same && sj == last_sd;
    if (!same) {
      p = choose((lo - mj) / sj, (up - mj) / sj);
      last_lo = lo;
      last_up = up;
      last_mu = mj;
      last_sd = sj;
      have_plan = true;
    }
    if (p.kind == plan::normal || p.kind == plan::halfnormal) {
      // A run of elements with this interval, mean and standard deviation,
      // up to the end of the polling block, drawn together.
      const arma::uword block_end = std::min(n, (j / block + 1) * block);
      arma::uword end = j + 1;
      const auto same_sd = [&](arma::uword k) {
        if constexpr (Sd::varies) return sd.at(k) == sj;
        return true;
      };
      if (!per_element) {
        while (end < block_end && mu[end] == mj && same_sd(end)) ++end;
      } else {
        while (end < block_end && mu[end] == mj && lo_mem[end] == lo && up_mem[end] == up &&
               same_sd(end)) {
          ++end;
        }
      }
      if (end - j > 1) {
        normal_run(p, mj, sj, lo, up, out + j, end - j);
        j = end - 1;
        continue;
      }
    }
    out[j] = draw_element(p, mj, sj, lo, up);
  }
}

}  // namespace

arma::vec rtnormcpp(const arma::vec& mean, const double sd, const arma::vec& lower,
                    const arma::vec& upper) {
  const arma::uword n = mean.n_elem;
  const bool mean_has_nan = check_arguments(mean.memptr(), n, sd, lower, upper);
  // Every element is written.
  arma::vec result = morvantiquelax::result_vector(n);
  draw_truncated_normals(mean.memptr(), n, shared_sd{sd}, lower, upper, mean_has_nan,
                         result.memptr());
  return result;
}

arma::vec rtnormcpp_sds(const arma::vec& mean, const arma::vec& sd, const arma::vec& lower,
                        const arma::vec& upper) {
  const arma::uword n = mean.n_elem;
  const arma::uword k = sd.n_elem;
  if (k == 1) return rtnormcpp(mean, sd[0], lower, upper);
  if (k != n) Rcpp::stop(msg_sd_length);
  const double* s = sd.memptr();
  for (arma::uword j = 0; j < n; ++j) {
    if (!(s[j] > 0.0 && std::isfinite(s[j]))) Rcpp::stop(msg_sds);
  }
  const bool mean_has_nan = check_means(mean.memptr(), n);
  check_bounds(n, lower, upper);
  arma::vec result = morvantiquelax::result_vector(n);
  draw_truncated_normals(mean.memptr(), n, element_sd{s}, lower, upper, mean_has_nan,
                         result.memptr());
  return result;
}

void morvantiquelax::rtnormcpp_into(const double* mean, arma::uword n, const double sd,
                                    const arma::vec& lower, const arma::vec& upper, double* out) {
  const bool mean_has_nan = check_arguments(mean, n, sd, lower, upper);
  draw_truncated_normals(mean, n, shared_sd{sd}, lower, upper, mean_has_nan, out);
}

double morvantiquelax::rtnormcpp_single(double mean, double sd, double lower, double upper) {
  const arma::vec lower_vec(&lower, 1), upper_vec(&upper, 1);
  double out;
  rtnormcpp_into(&mean, 1, sd, lower_vec, upper_vec, &out);
  return out;
}
