# Structural matrix tools: orthogonal complements, sign-normalised QR factors,
# Haar draws, the WZ2003 sign normalisation and the restricted row sampler.
# The native normalisation and row sampler write into the arrays they are
# given; the R functions pass fresh copies and return the new state.

orthogonal_complement_matrix_QK <- function(x) {
  .Call(`_Morvantiquelax_orthogonal_complement_matrix_QK`, x)
}

qr_sign_cpp <- function(x) {
  .Call(`_Morvantiquelax_qr_sign_cpp`, x)
}

rhaar1 <- function(n) {
  .check_count(n, "n", max = 65535)
  .Call(`_Morvantiquelax_rhaar1`, n)
}

normalisation_wz2003_s <- function(candidate, benchmark_inverse, weight, sign_patterns) {
  .Call(`_Morvantiquelax_normalisation_wz2003_s`, candidate, benchmark_inverse, weight,
        sign_patterns)
}

normalisation_wz2003 <- function(draws, benchmark) {
  .check_numbers(draws, "draws")
  .Call(`_Morvantiquelax_normalisation_wz2003`, .fresh(draws), benchmark)
}

# The cube of draws carries the state after the last sweep (the last draw,
# never normalised) as attribute "B", the starting value of a next call.
rgennorm <- function(S, B, row_precisions, nu, restrictions, normalise) {
  # A negative or missing S is refused by the native routine, with its own
  # message; a fraction would be truncated there.
  .check_numbers(S, "S", len = 1L, na = TRUE, whole = TRUE)
  .check_numbers(B, "B")
  if (length(dim(B)) != 2L) .arg_error("B", "be a matrix")
  .check_numbers(row_precisions, "row_precisions")
  .check_count(nu, "nu")
  .check_flag(normalise, "normalise")
  B_next <- .fresh(B)
  draws <- .Call(`_Morvantiquelax_rgennorm`, S, B_next, row_precisions, nu, restrictions,
                 normalise)
  attr(draws, "B") <- B_next
  draws
}
