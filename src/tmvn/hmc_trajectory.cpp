// One transition of exact HMC for a standard normal target inside walls
// F z + g >= 0.
//
// Under the Hamiltonian (z'z + v'v) / 2 the particle moves on
//   z(t) = z cos t + v sin t,   v(t) = v cos t - z sin t,
// so the value of wall i along the path is
//   p cos t + q sin t + b = u cos(t + phi) + b,
// with p = f.z, q = f.v, u = sqrt(p^2 + q^2), phi = atan2(-q, p).  It can
// change sign only when u > |b|, at the two phases t = +-acos(-b / u) - phi
// (mod 2 pi).  A transition moves for a total time pi/2 from a fresh normal
// velocity, reflecting the velocity in each wall it meets.
#include "hmc_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvantiquelax {
namespace hmc {

namespace {

// Which of the two crossing phases t1, t2 (both in [0, 2 pi)) of a wall is
// the time at which the particle meets it.  The wall holds between them when
// it holds at their midpoint |t2 - t1| / 2.  A result of 0 means the particle
// sits on the wall and is leaving the feasible side.
inline double hit_candidate(double t1, double t2, double u, double phi, double b, bool just_hit) {
  if (std::fabs(t2) < hit_tolerance || std::fabs(t2 - two_pi) < hit_tolerance) {
    t2 = 0.0;
    if (just_hit) return std::max(t2, t1);
  } else {
    if (just_hit) return std::max(t2, t1);
    if (t1 != 0.0) return std::min(t2, t1);
  }
  const double midpoint = std::fabs(t2 - t1) * 0.5;
  return u * std::cos(midpoint + phi) > -b ? std::max(t2, t1) : 0.0;
}

// Interrupt poll on every interrupt_period-th step, the first included.
inline void step(std::int64_t& steps) {
  if (steps % interrupt_period == 0) check_interrupt();
  ++steps;
}

}  // namespace

Hit next_hit(const Eigen::VectorXd& velocity, const Eigen::VectorXd& position,
             const Eigen::MatrixXd& F, const Eigen::VectorXd& g, int cn, Scratch& work) {
  Hit best{-1.0, cn};
  const Eigen::Index m = F.rows();
  work.Fv.noalias() = F * velocity;
  work.Fx.noalias() = F * position;
  for (Eigen::Index i = 0; i < m; ++i) {
    const double b = g(i);
    const double q = work.Fv(i);
    const double p = work.Fx(i);
    const double u = std::sqrt(q * q + p * p);
    // Also skips walls where anything is NaN.
    if (!(u > b && u > -b)) continue;
    const double phi = std::atan2(-q, p);
    const double a = std::acos(-b / u);
    double t1 = a - phi;
    double t2 = (-t1) - (phi + phi);
    if (t1 < 0.0) t1 += two_pi;
    if (std::fabs(t1) < hit_tolerance || std::fabs(t1 - two_pi) < hit_tolerance) t1 = 0.0;
    if (t2 < 0.0) t2 += two_pi;
    const double h = hit_candidate(t1, t2, u, phi, b, i == cn);
    if (best.time < 0.0 || h < best.time) {
      best.time = h;
      best.wall = static_cast<int>(i);
    }
  }
  return best;
}

namespace {

// Mirror image of v in the hyperplane with normal f: out = v - 2 (f.v / f.f) f.
template <typename Normal>
inline void reflect(const Normal& f, const Eigen::VectorXd& v, Eigen::VectorXd& out) {
  const double ff = f.dot(f);
  double k = f.dot(v) / ff;
  k = k + k;
  out.resize(v.size());
  for (Eigen::Index i = 0; i < v.size(); ++i) out(i) = v(i) - f(i) * k;
}

}  // namespace

void transition(const Eigen::VectorXd& position, int dimension, const Eigen::MatrixXd& F,
                const Eigen::VectorXd& g, Scratch& work, Eigen::VectorXd& out) {
  Eigen::VectorXd& x = work.x;
  Eigen::VectorXd& v = work.v;
  Eigen::VectorXd& vw = work.moved_v;
  const bool no_walls = F.rows() == 0;
  std::int64_t steps = 0;
  int budget = attempt_budget;
  v.resize(dimension);
  for (;;) {  // attempts
    step(steps);
    if (--budget == 0) Rcpp::stop("Too many loops.");
    x = position;
    for (int i = 0; i < dimension; ++i) v(i) = norm_rand();
    double time_left = half_pi;
    int last = -1;
    bool abandoned = false;
    for (;;) {  // bounces
      step(steps);
      if (no_walls) break;
      const Hit hit = next_hit(v, x, F, g, last, work);
      last = hit.wall;
      const double h = hit.time;
      if (h < 0.0 || h > time_left) break;
      if (h < hit_tolerance) {  // on a wall and leaving it
        abandoned = true;
        break;
      }
      const double sh = std::sin(h), ch = std::cos(h);
      vw.resize(x.size());
      for (Eigen::Index i = 0; i < x.size(); ++i) vw(i) = ch * v(i) - sh * x(i);
      for (Eigen::Index i = 0; i < x.size(); ++i) x(i) = ch * x(i) + sh * v(i);
      const auto f = F.row(last).transpose();
      reflect(f, vw, work.reflected);
      if (f.dot(work.reflected) < 0.0) {  // reflected outward
        abandoned = true;
        break;
      }
      time_left -= h;
      v.swap(work.reflected);
    }
    if (abandoned) continue;
    const double sT = std::sin(time_left), cT = std::cos(time_left);
    out.resize(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i) out(i) = x(i) * cT + v(i) * sT;
    if (within_walls(out, F, g)) return;
  }
}

}  // namespace hmc
}  // namespace morvantiquelax

using namespace morvantiquelax::hmc;

Rcpp::List get_next_linear_hit_time(const Eigen::VectorXd& velocity, const Eigen::VectorXd& position,
                                    const Eigen::MatrixXd& F, const Eigen::VectorXd& g, int cn) {
  require_equal(velocity.size(), position.size(), "Dimensions of position and velocity do not match.");
  require_equal(F.cols(), position.size(), "Dimensions of position and columns of F do not match.");
  require_equal(F.rows(), g.size(), "Inconsistent dimensions of F and g.");
  Scratch work;
  const Hit hit = next_hit(velocity, position, F, g, cn, work);
  return morvantiquelax::result_list({{"hit_time", hit.time}, {"cn", hit.wall}});
}

// A reflection needs a direction: a normal that is zero, or holds an
// infinite or NaN element, and a velocity that is not finite give no mirror
// image and are refused.  The arithmetic is that of the reflection in the
// chain; only where f . f or f . v overflows, or f . f underflows, is the
// normal first scaled by its largest magnitude (the mirror does not depend on
// its length).
Eigen::VectorXd reflect_velocity(const Eigen::VectorXd& normal, const Eigen::VectorXd& velocity) {
  require_equal(normal.size(), velocity.size(), "Dimensions of normal and velocity do not match.");
  if (!normal.allFinite()) Rcpp::stop("Normal must be finite.");
  if (!velocity.allFinite()) Rcpp::stop("Velocity must be finite.");
  const double largest = normal.size() > 0 ? normal.cwiseAbs().maxCoeff() : 0.0;
  if (largest == 0.0) Rcpp::stop("Normal must not be zero.");
  Eigen::VectorXd out;
  const double ff = normal.dot(normal);
  if (ff > 0.0 && std::isfinite(ff) && std::isfinite(normal.dot(velocity))) {
    reflect(normal, velocity, out);
  } else {
    const Eigen::VectorXd scaled = normal / largest;
    reflect(scaled, velocity, out);
  }
  return out;
}

Eigen::VectorXd sample_next(const Eigen::VectorXd& position, int dimension, const Eigen::MatrixXd& F,
                            const Eigen::VectorXd& g) {
  require_equal(dimension, position.size(), "dimension must equal the length of position.");
  require_equal(F.cols(), position.size(), "Dimensions of position and columns of F do not match.");
  require_equal(F.rows(), g.size(), "Inconsistent dimensions of F and g.");
  Scratch work;
  Eigen::VectorXd out;
  transition(position, dimension, F, g, work, out);
  return out;
}
