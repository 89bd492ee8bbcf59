# Structural matrix tools: orthogonal complements, sign-normalised QR factors,
# Haar draws, the WZ2003 sign normalisation and the restricted row sampler.
# Each function passes its arguments unchanged to the native routine, so
# the arrays that a routine writes into (`draws`, `B`) are the caller's own.

orthogonal_complement_matrix_QK <- function(x) {
  .Call(`_Morvantiquelax_orthogonal_complement_matrix_QK`, x)
}

qr_sign_cpp <- function(x) {
  .Call(`_Morvantiquelax_qr_sign_cpp`, x)
}

rhaar1 <- function(n) {
  .Call(`_Morvantiquelax_rhaar1`, n)
}

normalisation_wz2003_s <- function(candidate, benchmark_inverse, weight, sign_patterns) {
  .Call(`_Morvantiquelax_normalisation_wz2003_s`, candidate, benchmark_inverse, weight,
        sign_patterns)
}

normalisation_wz2003 <- function(draws, benchmark) {
  .Call(`_Morvantiquelax_normalisation_wz2003`, draws, benchmark)
}

rgennorm <- function(S, B, row_precisions, nu, restrictions, normalise) {
  .Call(`_Morvantiquelax_rgennorm`, S, B, row_precisions, nu, restrictions, normalise)
}
