// Internal pieces of the exact Hamiltonian Monte Carlo sampler, shared by the
// transforms, the trajectory and the driver.
//
// The routines declared in morvantiquelax.h are the ones R (and other
// packages' native code) call; they check the shapes of their arguments and
// then run the unchecked kernels below.  The driver establishes consistent
// shapes once, through validate_dimensions, and calls the kernels directly, so
// the per-transition path carries no repeated checks.
#ifndef MORVANTIQUELAX_TMVN_HMC_INTERNAL_H
#define MORVANTIQUELAX_TMVN_HMC_INTERNAL_H

#include "routines/hmc.h"
#include "r_boundary.h"

namespace morvantiquelax {
namespace hmc {

constexpr double half_pi = 1.5707963267948966;  // travel time of one transition
constexpr double two_pi = 6.283185307179586;    // a full turn of the phase
constexpr double hit_tolerance = 1e-08;         // times below this count as "now"
constexpr double wall_tolerance = -1e-08;       // feasibility slack of a wall
constexpr int attempt_budget = 502;             // at most 501 attempts per transition
constexpr int interrupt_period = 50;            // steps between interrupt polls

// The first wall met along the current path and when: time -1 when none can
// be met, in which case wall is the index passed in.
struct Hit {
  double time;
  int wall;
};

// Working vectors of one transition, kept across the transitions of a chain
// so that a transition allocates nothing.
struct Scratch {
  Eigen::VectorXd x, v, moved_v, reflected, Fx, Fv;
};

// Kernels; every one assumes the shapes of its public counterpart.
Eigen::MatrixXd symmetrised(const Eigen::MatrixXd& A);
Eigen::VectorXd whitened_offset(const Eigen::MatrixXd& F, const Eigen::VectorXd& mean,
                                const Eigen::VectorXd& g);
Eigen::VectorXd whitened_point(const Eigen::MatrixXd& L, const Eigen::VectorXd& mean,
                               const Eigen::VectorXd& initial);
bool within_walls(const Eigen::VectorXd& x, const Eigen::MatrixXd& F, const Eigen::VectorXd& g);

Hit next_hit(const Eigen::VectorXd& velocity, const Eigen::VectorXd& position,
             const Eigen::MatrixXd& F, const Eigen::VectorXd& g, int cn, Scratch& work);

// One transition from position; the new position is written into out (which
// may not alias position).
void transition(const Eigen::VectorXd& position, int dimension, const Eigen::MatrixXd& F,
                const Eigen::VectorXd& g, Scratch& work, Eigen::VectorXd& out);

// Stops with a message when the two sizes differ.
inline void require_equal(Eigen::Index a, Eigen::Index b, const char* message) {
  if (a != b) Rcpp::stop(message);
}

}  // namespace hmc
}  // namespace morvantiquelax

#endif
