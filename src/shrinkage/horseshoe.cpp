// One Gibbs update of the variances of a horseshoe prior.
//
// Auxiliary-variable form of the prior (every half-Cauchy scale written as a
// mixture of inverse gammas):
//   beta_i | theta_i, zeta ~ N(0, theta_i * zeta)
//   theta_i | nu_i ~ IG(1/2, 1/nu_i),   nu_i ~ IG(1/2, 1)
//   zeta | varpi   ~ IG(1/2, 1/varpi),  varpi ~ IG(1/2, 1)
// Every full conditional is inverse gamma; each is drawn as the reciprocal of
// a gamma variate with the matching scale (= 1 / rate):
//   theta_i | . ~ IG(1, 1/nu_i + beta_i^2 / (2 zeta))
//   nu_i    | . ~ IG(1, 1 + 1/theta_i)
//   zeta    | . ~ IG((n+1)/2, 1/varpi + sum_i beta_i^2 / (2 theta_i))
//   varpi   | . ~ IG(1, 1 + 1/zeta)
// The draws are made in exactly this order (theta_0, nu_0, theta_1, nu_1, ...,
// zeta, varpi), one R uniform per gamma variate.
//
// Every gamma variate takes one R uniform, which seeds a private generator
// (gamma_engine.h).  The seeding recurrences of different variates are
// independent once their uniforms are known, so the local steps run in blocks:
// the uniforms of a block are drawn in the order above, the recurrences of the
// whole block advance together, and then the variates are formed in order.
// A block is taken only when none of its draws can fail (the scales of the
// theta_i depend on the inputs alone; with those finite and below 1e300 every
// nu_i scale is valid), so a failure happens, as in the one-by-one loop, before
// the uniform of the failing draw, with every earlier entry written.
#include "routines/shrinkage.h"
#include "routines/univariate.h"

#include "../univariate/gamma_engine.h"
#include "r_boundary.h"

#include <algorithm>
#include <stdexcept>

namespace {

namespace ge = morvantiquelax::gamma_engine;

const char* const index_message = "Mat::operator(): index out of bounds";

// Variates per block: theta_i and nu_i of lanes / 2 coefficients.
constexpr int lanes = 32;
constexpr arma::uword block_coefficients = lanes / 2;
// A theta_i scale up to this bound gives a finite gamma variate (at most about
// 141 times the scale for shape 1), hence a valid scale for nu_i.
constexpr double safe_scale = 1e300;
// Coefficients between two checks for a user interrupt.
constexpr arma::uword interrupt_interval = 1024;

}  // namespace

Rcpp::List sample_variances_horseshoe(const arma::vec coefficients, arma::vec& theta, double& zeta,
                                      arma::vec& nu, double& varpi) {
  const arma::uword n = coefficients.n_elem;
  const double zeta_old = zeta;
  const ge::gamma_shape unit_shape(1.0);

  // Local variances and their auxiliary variables, coefficient by coefficient.
  // theta and nu may lie over the caller's R vectors: every entry written here
  // stays written if a later draw fails.
  const arma::uword checked = std::min({n, nu.n_elem, theta.n_elem});
  arma::uword i = 0, since_poll = 0;
  while (i < checked) {
    const arma::uword count = std::min(block_coefficients, checked - i);
    double scale_theta[block_coefficients];
    arma::uword valid = 0;
    for (; valid < count; ++valid) {
      const double b = coefficients[i + valid];
      const double s = 1.0 / (b * b / (zeta_old + zeta_old) + 1.0 / nu[i + valid]);
      if (!(s > 0.0 && s <= safe_scale)) break;
      scale_theta[valid] = s;
    }
    if (valid < count) break;  // the rest one by one
    if (since_poll >= interrupt_interval) {
      morvantiquelax::check_interrupt();
      since_poll = 0;
    }

    ge::seed_block<lanes> block;
    for (int l = 0; l < lanes; ++l) {
      block.seeds[l] = (static_cast<arma::uword>(l) < 2 * count)
                           ? ge::seed_from_uniform(R::runif(0.0, 1.0))
                           : 0;
    }
    block.run();
    // Shape-1 variates of scale 1; with scale s the variate is unit * s.
    double unit[lanes];
    ge::unit_gamma_block(block, static_cast<int>(2 * count), unit_shape, unit);
    for (arma::uword k = 0; k < count; ++k) {
      theta[i + k] = 1.0 / (unit[2 * k] * scale_theta[k]);
      const double s = 1.0 / (1.0 / theta[i + k] + 1.0);
      nu[i + k] = 1.0 / (unit[2 * k + 1] * s);
    }
    i += count;
    since_poll += count;
  }
  for (; i < n; ++i) {
    if (++since_poll >= interrupt_interval) {
      morvantiquelax::check_interrupt();
      since_poll = 0;
    }
    if (i >= nu.n_elem) throw std::logic_error(index_message);
    const double b = coefficients[i];
    double s = 1.0 / (b * b / (zeta_old + zeta_old) + 1.0 / nu[i]);
    double g = morvantiquelax::gamma_draw(1.0, s);
    if (i >= theta.n_elem) throw std::logic_error(index_message);
    theta[i] = 1.0 / g;

    s = 1.0 / (1.0 / theta[i] + 1.0);
    g = morvantiquelax::gamma_draw(1.0, s);
    nu[i] = 1.0 / g;
  }

  // Global variance, given the new local variances.  The sum of the terms
  // b_i^2 / theta_i is the library sum (even and odd positions apart).
  double even = 0.0, odd = 0.0;
  for (arma::uword j = 0; j < n; ++j) {
    const double b = coefficients[j];
    const double term = b * b / theta[j];
    if (j % 2 == 0) {
      even += term;
    } else {
      odd += term;
    }
  }
  const double shape = (static_cast<double>(n) + 1.0) * 0.5;
  const double S = 0.5 * (even + odd);
  double s = 1.0 / (1.0 / varpi + S);
  double g = morvantiquelax::gamma_draw(shape, s);
  zeta = 1.0 / g;

  // Its auxiliary variable, given the new zeta.
  s = 1.0 / (1.0 / zeta + 1.0);
  g = morvantiquelax::gamma_draw(1.0, s);
  varpi = 1.0 / g;

  // The list; the prior variances of the coefficients are written straight
  // into its n x 1 matrix "V_i" (a plain vector beyond R's matrix dimension
  // limit).
  using morvantiquelax::list_element;
  const morvantiquelax::result_list out({list_element::matrix("V_i", n, 1), {"theta", theta},
                                         {"zeta", zeta}, {"nu", nu}, {"varpi", varpi}});
  double* v = out.doubles(0);
  const double z = zeta;
  morvantiquelax::for_blocks(0, n, [&](arma::uword begin, arma::uword end) {
    for (arma::uword j = begin; j < end; ++j) v[j] = theta[j] * z;
  });
  return out;
}
