# Fixed calls of every routine, through its registered entry point, whose
# results are kept in fixtures/pinned-values.R.  A change of toolchain, C++
# library, BLAS or R version that moves any value shows up against that file
# (the R reference versions of the other tests move together with the code
# and cannot catch it).  After a deliberate change of values, regenerate with
#   R_LIBS=lib Rscript tests/testthat/fixtures/record-pinned.R
# from the repository root.
#
# Each case: the routine, its arguments, the seed set before the call, and
# whether its values pass through BLAS / LAPACK products or factorisations
# (compared to a relative 1e-12) or are formed by scalar code alone (exact).

pinned_cases <- function() {
  cube <- function(...) array(c(...), c(2, 2, length(c(...)) / 4))
  poly_F <- rbind(diag(2), c(-1, -1))
  poly_g <- c(0, 0, 2)
  S2 <- matrix(c(1, 0.3, 0.3, 2), 2)
  list(
    list(name = "orthogonal_complement_matrix_QK", args = list(matrix(c(1, 2, 3, 0, 1, 1), 3)),
         seed = 1, linalg = TRUE),
    list(name = "normalisation_wz2003_s",
         args = list(matrix(c(2, 0.5, -0.3, 1.5), 2), solve(matrix(c(1, 0.2, 0.1, 1), 2)),
                     crossprod(matrix(c(1, 0.2, 0.1, 1), 2)),
                     rbind(c(-1, -1), c(-1, 1), c(1, -1), c(1, 1))),
         seed = 1, linalg = TRUE),
    list(name = "normalisation_wz2003",
         args = list(cube(2, 0.5, -0.3, 1.5, -1, 0.2, 0.4, -2, 0.7, -0.1, 0.3, 1.1),
                     matrix(c(1, 0.2, 0.1, 1), 2)),
         seed = 1, linalg = TRUE),
    list(name = "rgennorm",
         args = list(4L, diag(2), cube(2, 0.3, 0.3, 1, 1.5, -0.2, -0.2, 2), 6L,
                     list(diag(2), matrix(c(1, 0), 1)), FALSE),
         seed = 2, linalg = TRUE),
    list(name = "rgennorm",
         args = list(3L, matrix(c(1, 0.2, -0.1, 1), 2), cube(2, 0.3, 0.3, 1, 1.5, -0.2, -0.2, 2),
                     5L, list(diag(2), diag(2)), TRUE),
         seed = 3, linalg = TRUE),
    list(name = "univar_rgig_newapproach1", args = list(0.3, -1, 0.4, 2), seed = 4, linalg = FALSE),
    list(name = "rgig1", args = list(0, 0.25, 1), seed = 5, linalg = FALSE),     # own sampler
    list(name = "rgig1", args = list(2, 0, 1), seed = 6, linalg = FALSE),        # gamma limit
    list(name = "rgig1", args = list(-0.4, 0.5, 0), seed = 7, linalg = FALSE),   # inverse gamma
    list(name = "rgig1", args = list(0.7, 1, 3), seed = 8, linalg = FALSE),      # GIGrvg
    list(name = "qr_sign_cpp", args = list(matrix(c(2, -1, 0.5, 1, 3, -2, 0, 1, 1), 3)),
         seed = 1, linalg = TRUE),
    list(name = "rhaar1", args = list(3L), seed = 9, linalg = TRUE),
    list(name = "rig2", args = list(40L, 2.5, 0.7), seed = 10, linalg = FALSE),
    list(name = "cholesky_tridiagonal", args = list(c(2, 3, 2.5, 4), -0.7), seed = 1,
         linalg = FALSE),
    list(name = "forward_algorithm", args = list(c(1.4, 1.6, 1.5), c(-0.5, -0.4), c(1, -2, 0.5)),
         seed = 1, linalg = FALSE),
    list(name = "backward_algorithm", args = list(c(1.4, 1.6, 1.5), c(-0.5, -0.4), c(1, -2, 0.5)),
         seed = 1, linalg = FALSE),
    list(name = "rmvnorm1_precision_sampler", args = list(c(0.5, -1, 2, 0), c(2, 3, 2.5, 4), -0.7),
         seed = 11, linalg = FALSE),
    list(name = "norm_rej", args = list(-1, 2), seed = 12, linalg = FALSE),
    list(name = "unif_rej", args = list(0.2, 0.6), seed = 13, linalg = FALSE),
    list(name = "halfnorm_rej", args = list(0.3, 4), seed = 14, linalg = FALSE),
    list(name = "exp_rej", args = list(2.5, 6), seed = 15, linalg = FALSE),
    list(name = "rtnormcpp",
         args = list(c(0, 0, 0, 0, 0), 1, c(-1, 0.2, 0.3, 2.5, -Inf), c(2, 0.6, 4, 6, 0.1)),
         seed = 16, linalg = FALSE),
    list(name = "rtmvnorm",
         args = list(matrix(c(0.5, -0.2), 6, 2, byrow = TRUE), S2, matrix(c(1, 1, 0, 1), 2),
                     matrix(c(-1, 0), 1), matrix(c(2, Inf), 1), matrix(c(0.5, 0.5), 1), 3),
         seed = 17, linalg = TRUE),
    list(name = "validate_dimensions", args = list(diag(2), c(0, 0), c(0.5, 0.5), poly_F, poly_g),
         seed = 1, linalg = FALSE),
    list(name = "symmetrise", args = list(matrix(c(1, 2, 3, 4), 2)), seed = 1, linalg = FALSE),
    list(name = "transform_constraint_matrix", args = list(poly_F, t(chol(S2))), seed = 1,
         linalg = TRUE),
    list(name = "transform_constraint_offset", args = list(poly_F, c(0.3, 0.1), poly_g), seed = 1,
         linalg = TRUE),
    list(name = "transform_initial_point", args = list(t(chol(S2)), c(0.3, 0.1), c(0.6, 0.5)),
         seed = 1, linalg = TRUE),
    list(name = "get_next_linear_hit_time", args = list(c(-1, 0.5), c(0.5, 0.5), poly_F, poly_g, -1L),
         seed = 1, linalg = TRUE),
    list(name = "verify_constraints", args = list(c(0.5, 0.5), poly_F, poly_g), seed = 1,
         linalg = TRUE),
    list(name = "reflect_velocity", args = list(c(1, 1) / sqrt(2), c(-1, 0.5)), seed = 1,
         linalg = TRUE),
    list(name = "sample_next", args = list(c(0.5, 0.5), 2L, poly_F, poly_g), seed = 18,
         linalg = TRUE),
    list(name = "rtmvnorm_hmc", args = list(6L, c(0.3, 0.1), S2, c(0.6, 0.5), poly_F, poly_g, 2L),
         seed = 19, linalg = TRUE),
    list(name = "sample_variances_horseshoe",
         args = list(c(0.5, -1.2, 0, 3, 0.01), c(1, 2, 0.5, 4, 1), 0.7, c(1, 1, 2, 0.3, 5), 1.5),
         seed = 20, linalg = FALSE),
    list(name = "sample_variances_normal_gamma",
         args = list(c(0.5, -1.2, 0.02, 3), rep(1, 4), 0.7, 0.8, c(0.3, 0.8, 1.5, 3), 2, 1, TRUE,
                     0.05),
         seed = 21, linalg = FALSE),
    list(name = "sample_log_volatility",
         args = list(matrix(c(0.3, -1.2, 0.8, 2, -0.1, 0.05), 3), matrix(c(0, -1, 0.5, 1, 0, -2), 3),
                     c(0, 0.5), c(0.9, -0.2), 0.4, numeric(0), numeric(0), 0),
         seed = 22, linalg = FALSE),
    list(name = "sample_log_volatility",
         args = list(matrix(c(0.3, 0, 0.8, 2, -0.1), 5), matrix(c(0, -1, 0.5, 1, 0), 5), NA, 1, 0.2,
                     -0.5, 4, 1e-6),
         seed = 23, linalg = FALSE),
    # the parameters of two series: both free (stationary h0) and mu fixed
    # with an inverse-gamma prior and a given h0 prior
    list(name = "sample_sv_parameters",
         args = list(matrix(c(-1, -0.8, -1.3, -0.9, -1.1, 0.2, 0.5, 0.1, 0.4, 0.3), 5), c(-1.2, 0.3),
                     c(-1, 0.3), c(0.9, 0.5), 0.3, cbind(c(0, 10), c(0, 1)), matrix(c(5, 1.5)),
                     matrix(c(0.5, 0.5)), FALSE, numeric(0), numeric(0)),
         seed = 28, linalg = FALSE),
    list(name = "sample_sv_parameters",
         args = list(matrix(c(-1, -0.8, -1.3, -0.9, -1.1), 5), 0, -1, 0.9, 0.3, matrix(-1, 1, 1),
                     matrix(c(5, 1.5)), matrix(c(2.5, 0.1)), TRUE, 0, 4),
         seed = 29, linalg = FALSE),
    list(name = "sample_sv",
         args = list(matrix(c(0.3, -1.2, 0.8, 2, -0.1, 0.05), 3), matrix(c(0, -1, 0.5, 1, 0, -2), 3),
                     c(0, 0), c(0, 0.5), c(0.9, -0.2), 0.4, matrix(c(0, 100)), matrix(c(5, 1.5)),
                     matrix(c(0.5, 0.5)), FALSE, numeric(0), numeric(0), 0, c(Inf, 5), TRUE),
         seed = 30, linalg = FALSE),
    # gamma limits 32 at a time, GIGrvg in one call, the own sampler at small
    # omega, the log-scale sampler at the mode, and recycled parameters
    list(name = "rgig_n", args = list(40L, 0.3, 0, 2), seed = 22, linalg = FALSE),
    list(name = "rgig_n", args = list(5L, 0.7, 1, 3), seed = 23, linalg = FALSE),
    list(name = "rgig_n", args = list(5L, 0.01, 1e-20, 1), seed = 24, linalg = FALSE),
    list(name = "rgig_n", args = list(5L, -3, 1e10, 1e10), seed = 25, linalg = FALSE),
    list(name = "rgig_n", args = list(6L, c(-1, 0.5, 2), c(1, 0), c(1, 2, 3, 0.5)), seed = 26,
         linalg = FALSE),
    list(name = "rmvnorm_precision",
         args = list(c(1, -0.5, 2), matrix(c(2, 0.5, 0.1, 0.5, 1, 0.2, 0.1, 0.2, 1.5), 3), 3),
         seed = 22, linalg = TRUE),
    list(name = "rmvnorm_block_precision",
         args = list(c(0.5, -1, 2, 0, 1, -0.3), cube(2, 0.4, 0.4, 1.5, 3, -0.2, -0.2, 2, 2.5, 0, 0, 1),
                     cube(-0.6, 0.1, 0.3, -0.5, -1, 0.2, 0, -0.4)),
         seed = 23, linalg = FALSE),
    # a standard deviation per element, through several regions; a run of
    # equal (mean, sd) pairs
    list(name = "rtnormcpp_sds",
         args = list(c(0, 1, 1, 1, -2, 0.5), c(1, 0.5, 0.5, 0.5, 3, 2),
                     c(-1, 0.2, 0.2, 0.2, -Inf, 7), c(2, Inf, Inf, Inf, -5, 8)),
         seed = 27, linalg = FALSE),
    # n draws from one factorisation; the states of a TVP model (a regression
    # with per-period variances, a VAR with full Sigma[t] and shared rows)
    list(name = "rmvnorm1_precision_sampler_n", args = list(c(1, -0.5, 2, 0.3), c(3, 2.5, 4, 2),
                                                            -0.7, 3),
         seed = 28, linalg = FALSE),
    list(name = "rmvnorm_block_precision_n",
         args = list(c(0.5, -1, 2, 0, 1, -0.3), cube(2, 0.4, 0.4, 1.5, 3, -0.2, -0.2, 2, 2.5, 0, 0, 1),
                     cube(-0.6, 0.1, 0.3, -0.5, -1, 0.2, 0, -0.4), 2),
         seed = 29, linalg = FALSE),
    list(name = "sample_tvp_states",
         args = list(matrix(c(0.5, -1, 2, 0.3), 4), array(c(1, 1, 1, 1, 0.2, -0.4, 1.1, 0.7), c(4, 2, 1)),
                     array(c(0.5, 1, 2, 0.8), c(4, 1, 1)), matrix(c(0.1, 0.02, 0.02, 0.05), 2),
                     c(0, 1), matrix(c(4, 0, 0, 2), 2), 2),
         seed = 30, linalg = FALSE),
    list(name = "sample_tvp_states",
         args = list(matrix(c(0.5, -1, 2, 0.3, 1, 0), 3), array(c(1, 1, 1, 0.2, -0.4, 1.1), c(3, 2, 1)),
                     array(c(1, 0.3, 0.3, 2, 0.5, -0.1, -0.1, 1, 2, 0, 0, 3), c(2, 2, 3)),
                     matrix(c(0.1, 0.2, 0.05, 0.3), 4), c(0, 1, 0, -1), matrix(c(4, 3, 2, 1), 1), 1),
         seed = 31, linalg = FALSE),
    # two equations sharing X, a diagonal and a dense prior precision, both
    # routes; the recursive form
    list(name = "sample_regression_coefficients",
         args = list(list(matrix(c(1, 0.5, -1, 2, 0, 1, 0.3, -0.2), 4)), matrix(c(1, 2, 0, -1, 0.5, 0.1, 1, 2), 4),
                     matrix(c(1, 2, 0.5, 1, 1, 1, 3, 0.2), 4), list(matrix(c(1, 2)), matrix(c(2, 0.3, 0.3, 1), 2)),
                     list(matrix(c(0, 1)), matrix(c(-1, 0))), FALSE, 2, 1L),
         seed = 22, linalg = TRUE),
    list(name = "sample_regression_coefficients",
         args = list(list(matrix(c(1, 0.5, -1, 0, 1, 0.3), 3)), matrix(c(1, 2, 0, -1, 0.5, 0.1), 3),
                     matrix(1, 3, 2), list(matrix(c(1, 2)), matrix(c(1, 2, 0.5))),
                     list(matrix(c(0, 1)), matrix(c(0, 0, 0))), TRUE, 2, 2L),
         seed = 23, linalg = TRUE),
    list(name = "rmatnorm",
         args = list(2, matrix(c(1, 2, 3, 4, 5, 6), 2), matrix(c(2, 0.5, 0.5, 1), 2), diag(3) + 0.2,
                     TRUE, FALSE),
         seed = 22, linalg = TRUE),
    list(name = "rwishart", args = list(2, 4.5, matrix(c(2, 0.5, 0.1, 0.5, 1, 0.2, 0.1, 0.2, 1.5), 3)),
         seed = 22, linalg = TRUE),
    list(name = "rinvwishart", args = list(2, 6.5, matrix(c(2, 0.5, 0.1, 0.5, 1, 0.2, 0.1, 0.2, 1.5), 3)),
         seed = 23, linalg = TRUE),
    list(name = "rmniw", args = list(2, matrix(c(1, 2, 3, 4), 2), matrix(c(2, 0.5, 0.5, 1), 2),
                                     matrix(c(1, 0.2, 0.2, 2), 2), 5),
         seed = 24, linalg = TRUE)
  )
}

# One case: its result, the arguments after the call (some routines write
# into theirs) and the next uniform of the stream (which tells how many
# numbers the call drew).
run_pinned <- function(case) {
  args <- lapply(case$args, function(a) if (is.double(a)) a + 0 else a)  # fresh copies
  set.seed(case$seed)
  value <- do.call(.Call, c(list(paste0("_Morvantiquelax_", case$name)), args,
                            list(PACKAGE = "Morvantiquelax")))
  list(value = value, args = args, next_uniform = runif(1))
}

pinned_label <- function(case) {
  paste0(case$name, "(seed ", case$seed, ")")
}
