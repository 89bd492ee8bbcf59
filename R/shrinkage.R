# One Gibbs update of the variances of a horseshoe prior.  `theta` and `nu`
# are updated in place when they are double vectors; the new zeta and varpi
# come back in the list only.
sample_variances_horseshoe <- function(coefficients, theta, zeta, nu, varpi) {
  .Call(`_Morvantiquelax_sample_variances_horseshoe`, coefficients, theta, zeta, nu, varpi)
}

# One Gibbs update of the variances of a normal-gamma prior, with an optional
# draw of the prior's shape from a grid.  `theta_tilde` is updated in place
# when it is a double vector; the new zeta (and NG_a) come back in the list.
sample_variances_normal_gamma <- function(coefficients, theta_tilde, zeta, NG_a, NG_a_grid,
                                          zeta_prior_shape, zeta_prior_scale, hyperprior,
                                          min_share) {
  .Call(`_Morvantiquelax_sample_variances_normal_gamma`, coefficients, theta_tilde, zeta, NG_a,
        NG_a_grid, zeta_prior_shape, zeta_prior_scale, hyperprior, min_share)
}
